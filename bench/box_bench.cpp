// Collision boxes and their pairs.
// - Update_All_Boxes on 500 objects of 4 boxes each: microseconds per frame.
// - Pairs_Sweep on 256 boxes drifting a little each frame, against the brute-force test of every pair's
//   bounds and, when Bullet is built in, its incremental sweep and prune (btAxisSweep3) on the same boxes.
// - Pair_Test_Shapes per call on 64 pairs of turned boxes near each other, warm (the features kept
//   from call to call, as the pairs keep them from frame to frame) and cold (from 0 and 0), against
//   Bullet's GJK closest points (btGjkPairDetector) on the same boxes.
// A summary after the table gives the figures and the ratios, "not available" for a missing peer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#ifdef KALDER_HAVE_BULLET
#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#endif

#include "bench/summary.h"
#include "engine3d/boxes.h"
#include "engine3d/boxfeat.h"
#include "engine3d/pairs.h"
#include "engine3d/render.h"
#include "tests/support/scenes.h"

using namespace kalder_test;

namespace {

// ---- Update_All_Boxes ----------------------------------------------------------------------------

void BM_Update_All_Boxes(benchmark::State &state)
{
    SceneArea area;
    // Object 0 is the root "boxes". The 500 objects pushed after it are its children with four
    // boxes each, 2000 boxes in all, which is the item count below.
    std::vector<ObjectSpec> objects(1);
    objects[0].name = "boxes";
    for (int i = 0; i < 500; i++) {
        ObjectSpec o;
        o.name = std::string("O").append(std::to_string(i));
        o.parent = 0;
        // The objects form a grid of 25 columns by 20 rows, 200 apart in x and 100 apart in y,
        // with depth cycling from 3000 to 3600 in steps of 100.
        o.position = {(i % 25) * 200 - 2500, (i / 25) * 100 - 1000, 3000 + (i % 7) * 100};
        for (int b = 0; b < 4; b++) {
            // The four boxes sit 30 apart along x, and each is turned by angles that vary with the
            // box and with the object.
            o.box_corners.push_back(BoxAround({float(b * 30), 0, 0}, {40, 50, 60}, 0.1 * b, 0.05 * i));
        }
        objects.push_back(o);
    }
    // A negative handle from Load means the scene did not load, and the run is skipped.
    if (area.Load("boxes.3dc", HierarchyImage(objects, {})) < 0) {
        state.SkipWithError("the scene does not load");
        return;
    }
    // The camera is placed and the tree transformed once before the loop, so each timed iteration
    // is Update_All_Boxes alone.
    PlaceRootCamera({100, -50, -200}, 150);
    XForm_Tree(0);
    for (auto _ : state) {
        Update_All_Boxes();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}

// ---- Sweeps --------------------------------------------------------------------------------------

constexpr int Sweep_Boxes = 256;

// 256 boxes in a cube of 2000 units, each drifting by its own small velocity and bouncing off the
// walls: the same motion for every contender.
struct Drift {
    // Box b's x, y, z sit at 3b, 3b + 1 and 3b + 2 of each vector.
    std::vector<float> lo, hi, velocity; // 3 per box
    explicit Drift(uint32_t seed)
    {
        std::mt19937 rng(seed);
        // lo starts in 0..2000 and the extent is 20..120, so hi starts at most at 2120. Velocities
        // are -2..2 units a frame on each axis.
        std::uniform_real_distribution<float> at(0, 2000), size(20, 120), speed(-2, 2);
        for (int b = 0; b < Sweep_Boxes; b++) {
            for (int k = 0; k < 3; k++) {
                lo.push_back(at(rng));
                hi.push_back(lo.back() + size(rng));
                velocity.push_back(speed(rng));
            }
        }
    }
    void Step()
    {
        for (size_t i = 0; i < lo.size(); i++) {
            // The test looks one step ahead. If a move would take lo below 0 or hi above 2200,
            // that axis's velocity flips before moving, so a box that starts in range stays within
            // 0..2200.
            if (lo[i] + velocity[i] < 0 || hi[i] + velocity[i] > 2200) {
                velocity[i] = -velocity[i];
            }
            lo[i] += velocity[i];
            hi[i] += velocity[i];
        }
    }
};

void BM_Pairs_Sweep(benchmark::State &state)
{
    SceneArea area;
    ObjectSpec root, many;
    root.name = "sweep";
    many.name = "Many";
    many.parent = 0;
    many.boxes = Sweep_Boxes;
    // h is one past the handle Load returns; "Many", the second object listed, holds the 256
    // boxes.
    const OBJ_Handle h = area.Load("sweep.3dc", HierarchyImage({root, many}, {})) + 1;
    // The pair structures are sized for the 256 boxes. Each box is added once and kept until
    // Pairs_Free.
    Pairs_Init(Sweep_Boxes);
    Drift drift(7);
    std::vector<uint8_t *> boxes;
    for (int b = 0; b < Sweep_Boxes; b++) {
        boxes.push_back(Get_Box(h, b));
        Pairs_Add_Box(h, b);
    }
    auto write = [&] {
        for (int b = 0; b < Sweep_Boxes; b++) {
            // The bounds are written straight into each box record as 3 floats, 12 bytes at each
            // of BOX_MINIMUM and BOX_MAXIMUM. Pairs_Sweep therefore sees the same drift as the
            // brute force and Bullet runs, all seeded with 7.
            std::memcpy(boxes[size_t(b)] + BOX_MINIMUM, &drift.lo[size_t(3 * b)], 12);
            std::memcpy(boxes[size_t(b)] + BOX_MAXIMUM, &drift.hi[size_t(3 * b)], 12);
        }
    };
    // A first sweep runs untimed, so each timed frame follows one already swept, as in the Bullet
    // run.
    write();
    Pairs_Sweep();
    for (auto _ : state) {
        drift.Step();
        write();
        Pairs_Sweep();
    }
    // This is the count of active pairs after the run's last frame, and it depends on how many
    // frames the run stepped.
    state.counters["pairs"] = Pairs.active_count;
    Pairs_Free();
}

void BM_Brute_Force(benchmark::State &state)
{
    Drift drift(7);
    std::vector<std::pair<int, int>> pairs;
    // Half of 256² is 32768 slots, which covers all 256 · 255 / 2 = 32640 pairs, so push_back
    // never reallocates inside the timed loop.
    pairs.reserve(Sweep_Boxes * Sweep_Boxes / 2);
    for (auto _ : state) {
        drift.Step();
        pairs.clear();
        for (int a = 0; a < Sweep_Boxes; a++) {
            for (int b = a + 1; b < Sweep_Boxes; b++) {
                bool overlap = true;
                // Two boxes overlap on an axis when each one's lo is at most the other's hi, and
                // the test stops at the first separating axis. For example, x [10, 50] against
                // [60, 90] fails at 60 ≤ 50.
                for (int k = 0; k < 3 && overlap; k++) {
                    overlap = drift.lo[size_t(3 * a + k)] <= drift.hi[size_t(3 * b + k)] &&
                              drift.lo[size_t(3 * b + k)] <= drift.hi[size_t(3 * a + k)];
                }
                if (overlap) {
                    pairs.push_back({a, b});
                }
            }
        }
        benchmark::DoNotOptimize(pairs.data());
    }
    state.counters["pairs"] = double(pairs.size());
}

#ifdef KALDER_HAVE_BULLET
void BM_btAxisSweep3(benchmark::State &state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    // The world bounds of -100..2300 enclose the drift range 0..2200 with a margin, and the handle
    // count is the 256 boxes plus 2.
    btAxisSweep3 sweep(btVector3(-100, -100, -100), btVector3(2300, 2300, 2300), Sweep_Boxes + 2);
    Drift drift(7);
    std::vector<btBroadphaseProxy *> proxies;
    auto v = [](const std::vector<float> &x, int b) { return btVector3(x[size_t(3 * b)], x[size_t(3 * b + 1)], x[size_t(3 * b + 2)]); };
    for (int b = 0; b < Sweep_Boxes; b++) {
        // Filter group 1 with mask -1, all bits, lets every proxy pair with every other.
        proxies.push_back(sweep.createProxy(v(drift.lo, b), v(drift.hi, b), BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher));
    }
    // An untimed first pass, matching the Pairs_Sweep run.
    sweep.calculateOverlappingPairs(&dispatcher);
    for (auto _ : state) {
        drift.Step();
        for (int b = 0; b < Sweep_Boxes; b++) {
            // Each frame moves every proxy to its drifted bounds before the pairs are
            // recalculated.
            sweep.setAabb(proxies[size_t(b)], v(drift.lo, b), v(drift.hi, b), &dispatcher);
        }
        sweep.calculateOverlappingPairs(&dispatcher);
    }
    state.counters["pairs"] = sweep.getOverlappingPairCache()->getNumOverlappingPairs();
    for (btBroadphaseProxy *p : proxies) {
        sweep.destroyProxy(p, &dispatcher);
    }
}
#endif

// ---- Closest features ----------------------------------------------------------------------------

struct BoxPair {
    // Box A is always centred at the origin. The half sizes and angles are kept so that Bullet's
    // shapes and transforms are built from the same numbers as the byte records.
    std::array<float, 3> centre_b, half_a, half_b;
    double yaw_a, pitch_a, yaw_b, pitch_b;
    std::vector<uint8_t> a, b; // box records with their world corners
};

std::vector<BoxPair> Make_Pairs()
{
    std::mt19937 rng(11);
    // B's centre lies 180..320 from the origin in a random direction, and each half size is
    // 40..100. Depending on the turn, the two boxes can touch or stand apart.
    std::uniform_real_distribution<float> half(40, 100), dir(-1, 1), distance(180, 320);
    std::uniform_real_distribution<double> angle(0, 6.283);
    std::vector<BoxPair> pairs(64);
    for (BoxPair &p : pairs) {
        float d[3] = {dir(rng), dir(rng), dir(rng)};
        // The added 1e-3 keeps the division finite if all three components come out 0, and the
        // direction is scaled to length about r.
        const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) + 1e-3f, r = distance(rng);
        p.centre_b = {d[0] / n * r, d[1] / n * r, d[2] / n * r};
        p.half_a = {half(rng), half(rng), half(rng)};
        p.half_b = {half(rng), half(rng), half(rng)};
        p.yaw_a = angle(rng);
        p.pitch_a = angle(rng);
        p.yaw_b = angle(rng);
        p.pitch_b = angle(rng);
        const BoxSpec a = BoxAround({0, 0, 0}, p.half_a, p.yaw_a, p.pitch_a);
        const BoxSpec b = BoxAround(p.centre_b, p.half_b, p.yaw_b, p.pitch_b);
        // The records are zeroed to BOX_SIZE, and only the 96 bytes of world corners at BOX_WORLD
        // are filled.
        p.a.assign(BOX_SIZE, 0);
        p.b.assign(BOX_SIZE, 0);
        std::memcpy(p.a.data() + BOX_WORLD, a.data(), 96);
        std::memcpy(p.b.data() + BOX_WORLD, b.data(), 96);
    }
    return pairs;
}

void BM_Pair_Test_Shapes(benchmark::State &state, bool warm)
{
    const std::vector<BoxPair> pairs = Make_Pairs();
    // There are two feature slots per pair, one for each box. Warm runs keep them from call to
    // call, while cold runs reset both to 0 before every call.
    std::vector<int32_t> features(2 * pairs.size(), 0);
    float pa[3], pb[3];
    int64_t steps = 0, calls = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < pairs.size(); i++) {
            if (!warm) {
                features[2 * i] = features[2 * i + 1] = 0;
            }
            // The returned step counts are summed, and pa and pb receive the closest points on
            // each call.
            steps += Pair_Test_Shapes(pairs[i].a.data(), pa, &features[2 * i], pairs[i].b.data(), pb, &features[2 * i + 1]);
            calls++;
        }
        benchmark::DoNotOptimize(pa);
    }
    state.SetItemsProcessed(calls);
    // The steps counter is the average per call, and the guard avoids a division by zero when no
    // call ran.
    state.counters["steps"] = double(steps) / double(calls ? calls : 1);
}

#ifdef KALDER_HAVE_BULLET
btTransform Placement(const std::array<float, 3> &centre, double yaw, double pitch)
{
    const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    // The turn of BoxAround: yaw about y, then pitch about x.
    const btMatrix3x3 m(btScalar(cy), 0, btScalar(sy), btScalar(-sp * -sy), btScalar(cp), btScalar(-sp * cy),
                        btScalar(cp * -sy), btScalar(sp), btScalar(cp * cy));
    return btTransform(m, btVector3(centre[0], centre[1], centre[2]));
}

void BM_btGjkPairDetector(benchmark::State &state)
{
    const std::vector<BoxPair> pairs = Make_Pairs();
    std::vector<btBoxShape> a, b;
    // Shapes and both transforms are built once, outside the timed loop.
    std::vector<btGjkPairDetector::ClosestPointInput> inputs(pairs.size());
    a.reserve(pairs.size());
    b.reserve(pairs.size());
    for (size_t i = 0; i < pairs.size(); i++) {
        a.emplace_back(btVector3(pairs[i].half_a[0], pairs[i].half_a[1], pairs[i].half_a[2]));
        b.emplace_back(btVector3(pairs[i].half_b[0], pairs[i].half_b[1], pairs[i].half_b[2]));
        inputs[i].m_transformA = Placement({0, 0, 0}, pairs[i].yaw_a, pairs[i].pitch_a);
        inputs[i].m_transformB = Placement(pairs[i].centre_b, pairs[i].yaw_b, pairs[i].pitch_b);
    }
    // The two solvers are shared across calls, and a fresh detector is built for each call.
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    int64_t calls = 0;
    double distance = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < pairs.size(); i++) {
            btGjkPairDetector detector(&a[i], &b[i], &simplex, &depth);
            btPointCollector out;
            detector.getClosestPoints(inputs[i], out, nullptr);
            // Summing the distances, then DoNotOptimize, keeps the calls from being optimised
            // away.
            distance += out.m_distance;
            calls++;
        }
    }
    benchmark::DoNotOptimize(distance);
    state.SetItemsProcessed(calls);
}
#endif

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // The names given here are the keys the summary below looks up in reporter.figures.
    benchmark::RegisterBenchmark("Update_All_Boxes", BM_Update_All_Boxes)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Pairs_Sweep", BM_Pairs_Sweep)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BruteForce", BM_Brute_Force)->Unit(benchmark::kMicrosecond);
#ifdef KALDER_HAVE_BULLET
    benchmark::RegisterBenchmark("btAxisSweep3", BM_btAxisSweep3)->Unit(benchmark::kMicrosecond);
#endif
    benchmark::RegisterBenchmark("Pair_Test_Shapes/warm", BM_Pair_Test_Shapes, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Pair_Test_Shapes/cold", BM_Pair_Test_Shapes, false)->Unit(benchmark::kMicrosecond);
#ifdef KALDER_HAVE_BULLET
    benchmark::RegisterBenchmark("btGjkPairDetector", BM_btGjkPairDetector)->Unit(benchmark::kMicrosecond);
#endif
    // Figures are seconds per iteration, where an iteration is one frame or one pass over the 64
    // pairs. us() turns these into microseconds.
    SummaryReporter reporter(PickSecondsPerIteration);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto us = [&reporter](const char *name) {
        auto it = reporter.figures.find(name);
        // The text stays "not available" when a run produced no figure, for example a Bullet run
        // that was not built.
        char text[32] = "not available";
        if (it != reporter.figures.end()) {
            std::snprintf(text, sizeof text, "%.2f", it->second * 1e6);
        }
        return std::string(text);
    };
    std::printf("\nUpdate_All_Boxes, 500 objects of 4 boxes: %s us per frame\n", us("Update_All_Boxes").c_str());
    std::printf("Sweep of 256 drifting boxes, us per frame: Pairs_Sweep %s, brute force %s, btAxisSweep3 %s\n",
                us("Pairs_Sweep").c_str(), us("BruteForce").c_str(), us("btAxisSweep3").c_str());
    std::printf("  brute force / Pairs_Sweep: %s, btAxisSweep3 / Pairs_Sweep: %s\n",
                Ratio(reporter, "BruteForce", "Pairs_Sweep").c_str(), Ratio(reporter, "btAxisSweep3", "Pairs_Sweep").c_str());
    std::printf("Closest points of 64 box pairs, us per 64 calls: warm %s, cold %s, btGjkPairDetector %s\n",
                us("Pair_Test_Shapes/warm").c_str(), us("Pair_Test_Shapes/cold").c_str(), us("btGjkPairDetector").c_str());
    std::printf("  btGjkPairDetector / warm: %s, btGjkPairDetector / cold: %s\n",
                Ratio(reporter, "btGjkPairDetector", "Pair_Test_Shapes/warm").c_str(),
                Ratio(reporter, "btGjkPairDetector", "Pair_Test_Shapes/cold").c_str());
    return 0;
}
