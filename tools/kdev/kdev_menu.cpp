// kdev menu: the options screen's, the in-game menu's, its panels' and the save-slot list's pictures,
// as the goldens show them.
#include "tools/kdev/kdev_menu.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/demo_level.h"
#include "tests/support/hud_pictures.h"
#include "tests/support/menu_pictures.h"
#include "tests/support/panel_pictures.h"
#include "tests/support/png16.h"
#include "tests/support/slot_pictures.h"
#include "tests/support/temp_drives.h"

namespace {

bool write(const char *outdir, const char *name, const uint16_t *pixels, int width, int height)
{
    const std::string path = std::string(outdir) + "/" + name + ".png";
    if (!kalder_test::WritePng16(path, pixels, width, height, false)) {
        std::fprintf(stderr, "kdev menu: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("picture %s\n", path.c_str());
    return true;
}

} // namespace

int KdevMenu(const char *outdir)
{
    std::error_code error;
    std::filesystem::create_directories(outdir, error);
    {
        const kalder_test::DemoFonts fonts;
        const struct {
            const char *name;
            int width, height;
        } options[] = {{"options-640x480", 640, 480}, {"options-320x200", 320, 200}, {"options-400x300", 400, 300}};
        for (const auto &o : options) {
            const kalder_test::Picture16 picture = kalder_test::OptionsPicture(o.width, o.height);
            if (!write(outdir, o.name, picture.pixels.data(), o.width, o.height)) {
                return 1;
            }
        }
        const kalder_test::Picture16 modes = kalder_test::ResolutionsPicture(640, 480);
        if (!write(outdir, "resolutions-640x480", modes.pixels.data(), 640, 480)) {
            return 1;
        }
        const kalder_test::Picture16 text = kalder_test::SystemTextPicture();
        if (!write(outdir, "menu-text-640x480", text.pixels.data(), 640, 480)) {
            return 1;
        }
    }
    // The spells and objects panels, over the icons of the demo's pack.
    {
        const kalder_test::DemoHud hud;
        for (const kalder_test::PanelGolden &p : kalder_test::PanelGoldens()) {
            const kalder_test::Picture16 picture = kalder_test::PanelPicture(p.scene, p.width, p.height);
            if (!write(outdir, p.name.c_str(), picture.pixels.data(), p.width, p.height)) {
                return 1;
            }
        }
    }
    // The save-slot list in the menu and on the title, on the demo icons and fonts.
    {
        const kalder_test::DemoHud hud;
        for (const kalder_test::SlotListPicture &p : kalder_test::SlotListPictures()) {
            if (!write(outdir, p.name, p.pixels.data(), p.width, p.height)) {
                return 1;
            }
        }
    }
    // The fade-in over the demo level, from a demo installation of its own.
    kalder_test::TempDrives drives("CD");
    if (!kalder_test::WriteDemoInstallation(drives)) {
        std::fprintf(stderr, "kdev menu: cannot write the demo installation\n");
        return 1;
    }
    const std::vector<uint16_t> frame = kalder_test::MenuFadeInFrame();
    if (frame.size() != size_t(640 * 480)) {
        std::fprintf(stderr, "kdev menu: the menu did not open\n");
        return 1;
    }
    if (!write(outdir, "menu-fade-in-1-640x480", frame.data(), 640, 480)) {
        return 1;
    }
    // The ring, the system rows, the load list and the options screen inside the menu.
    for (const kalder_test::MenuGolden &golden : kalder_test::MenuGoldens()) {
        if (golden.pixels.size() != size_t(golden.width * golden.height)) {
            std::fprintf(stderr, "kdev menu: the menu did not open for %s\n", golden.name);
            return 1;
        }
        if (!write(outdir, golden.name, golden.pixels.data(), golden.width, golden.height)) {
            return 1;
        }
    }
    return 0;
}
