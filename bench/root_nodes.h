// Rendering a part of the scene alone: everything under the root camera but the nodes a test keeps is
// hidden for a scope, and a frame is rendered over and over with its time per frame counted ("us").
#pragma once
#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "engine3d/object.h"
#include "engine3d/records.h"
#include "engine3d/render.h"
#include "engine3d/workarea.h"

namespace bench_scene {

// What was hidden before stays so; the rest comes back at the end of the scope.
struct OnlyUnderRoot {
    std::vector<OBJ_Handle> hidden;
    explicit OnlyUnderRoot(const std::function<bool(OBJ_Handle)> &keep)
    {
        for (OBJ_Handle h = Get_Obj_Child(0); h > 0; h = Get_Obj_Sibling(h)) {
            const Addr record = Get_Hierarchy_Record(h);
            const bool was_hidden = (uint32_t(W_Get32(record + Addr(offsetof(OBJ_Record, flags)))) & OBJ_FLAG_SKIP_TREE) != 0;
            if (!keep(h) && !was_hidden && Hide_Obj_Tree(h) == 0) {
                hidden.push_back(h);
            }
        }
    }
    ~OnlyUnderRoot()
    {
        for (OBJ_Handle h : hidden) {
            Show_Obj_Tree(h);
        }
    }
};

inline void TimeFrames(benchmark::State &state, uint16_t *frame)
{
    for (auto _ : state) {
        Render_Frame(frame);
        benchmark::ClobberMemory();
    }
    state.counters["us"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace bench_scene
