// Fuzzes the material images (.3DM) as the objects use them: the input is served for every material a
// scene names, loaded through the material cache with the scene, and drawn once on an RGB565 display,
// then once more after the cache's colour tables were turned to RGB555, as a 15-bit display has them.
// Inputs of even length draw the alpha layers' scene (opaque, translucent, alpha and 16-bit texels),
// odd ones the keyed scene (holed quads and fences).
#include <cstdint>
#include <vector>

#include "core/dsp.h"
#include "engine3d/image.h"
#include "engine3d/matcache.h"
#include "engine3d/object.h"
#include "engine3d/render.h"
#include "plat/test.h"
#include "tests/support/mem_file_source.h"
#include "tests/support/scenes.h"

namespace {

std::vector<uint8_t> Scene_File(const char *name)
{
    std::vector<kalder_test::ObjectSpec> objects;
    std::vector<kalder_test::MaterialSpec> materials;
    kalder_test::SceneSpecs(name, objects, materials);
    return kalder_test::HierarchyImage(objects, materials).Finish().bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::vector<uint8_t> scenes[2] = {Scene_File("alpha-layers"), Scene_File("keyed")};
    static std::vector<uint16_t> frame(320 * 240);
    test::SetExitHook(test::ThrowOnExit);
    try {
        // The scene with three materials of the largest seed's size takes about 700 KB: an area of
        // 1 MB holds it, and the start clears the whole area for every input.
        kalder_test::SceneArea area(1000000, 320, 240);
        kalder_test::SetGoldenView();
        kalder_test::MemFiles_Add("SCENE.3DC", scenes[size % 2]);
        kalder_test::MemFiles_SetAnyMaterial(std::vector<uint8_t>(data, data + size));
        const OBJ_Handle h = Load_Obj("SCENE.3DC");
        if (h != -1 && Link_Obj(h, 0) == 0) {
            DSP_Rgb555 = 0;
            Render_Frame(frame.data());
            Convert_Cache_To_555();
            DSP_Rgb555 = 1;
            Render_Frame(frame.data());
            DSP_Rgb555 = 0;
            Unlink_Obj(h);
        }
    } catch (const test::ExitCalled &) {
        // The library's own stop ("Heap overflow") ends this input.
    }
    kalder_test::MemFiles_SetAnyMaterial({});
    test::Reset();
    return 0;
}
