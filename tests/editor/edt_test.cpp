// The editor's frame: its key table, the screen scheduler, the frame in and out of editor mode, the
// way in through the developer tools only, the pointer's events and the database saved at the end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/game_frame.h"
#include "core/inp.h"
#include "core/mgm.h"
#include "core/que.h"
#include "editor/edt.h"
#include "editor/edt_pick.h"
#include "editor/edt_records.h"
#include "editor/edt_tools.h"
#include "plat/files.h"
#include "plat/test.h"
#include "tests/editor/edt_fixture.h"
#include "tests/support/core_state.h"
#include "tests/support/demo_level.h"
#include "tests/support/editor_driver.h"
#include "tests/support/editor_keys.h"
#include "tests/support/golden.h"
#include "tests/support/level_start.h"
#include "tests/support/level_writer.h"
#include "tests/support/play_run.h"
#include "tests/support/temp_drives.h"
#include "tests/support/tga.h"
#include "world/actor.h"
#include "world/prj.h"
#include "world/tex.h"
#include "world/tex_sample.h"

namespace {

using edt_test::field;
using edt_test::put;

class EdtKeysTest : public edt_test::BuiltProject {
protected:
    static int32_t open_screens()
    {
        int32_t n = 0;
        for (int32_t open : EDT_ScreenOpen) {
            n += open;
        }
        return n;
    }
    static void press(uint16_t code, bool shift = false)
    {
        INP_KeyTable[0x10] = shift ? INP_KEY_HELD : 0;
        GAME_LastKey = code;
        EDT_HandleKeys();
    }
};

TEST_F(EdtKeysTest, EachKeyOfTheTableOpensItsScreen)
{
    const struct {
        uint16_t code;
        EDT_Screen screen;
    } cases[] = {
        {0x41, EDT_NEW_PROJECT},     {0x51, EDT_EDIT_PROJECT},     {0x57, EDT_STORE_PROJECT},
        {0x5A, EDT_NEW_OBJECT},      {0x53, EDT_EDIT_OBJECT},      {0x58, EDT_STORE_OBJECT},
        {0x45, EDT_NEW_LINK},        {0x44, EDT_EDIT_LINK},        {0x43, EDT_STORE_LINK},
        {0x52, EDT_NEW_BOX},         {0x46, EDT_EDIT_BOX},         {0x56, EDT_STORE_BOX},
        {0x54, EDT_NEW_ADVLINK},     {0x47, EDT_EDIT_ADVLINK},     {0x42, EDT_STORE_ADVLINK},
        {0x31, EDT_PROJECT_FILM_PICK}, {0x32, EDT_OBJECT_MESH_PICK}, {0x33, EDT_LINK_SCENE},
        {0x34, EDT_ADD_POINT},       {0x35, EDT_REMOVE_POINT},     {0x36, EDT_OBJECT_SYMBOL_PICK},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        std::memset(EDT_ScreenOpen, 0, sizeof EDT_ScreenOpen);
        press(c.code);
        EXPECT_EQ(EDT_ScreenOpen[c.screen], 1);
        EXPECT_EQ(open_screens(), 1);
    }
}

// Each clipboard key by its code, then as kshow edit types it in the window: the five codes no key of
// the window sends come from kshow's keys of their own.
TEST_F(EdtKeysTest, TheClipboardKeysCopyAndPasteAtOnce)
{
    for (bool window : {false, true}) {
        SCOPED_TRACE(window ? "kshow's window keys" : "the codes");
        SetUp();
        auto key = [&](uint16_t code) {
            uint16_t sent = code;
            for (const kalder_test::EditorWindowKey &k : kalder_test::kEditorWindowKeys) {
                sent = window && k.code == code ? k.key : sent;
            }
            press(window ? kalder_test::EditorKeyFromWindow(sent) : sent);
        };
        LevelRecord &p = PRJ_CurrentRecord;
        // Copies: each edited copy into its clipboard.
        put(EDT_EditedObject.name, 12, "LAMP");
        put(EDT_EditedBox.name, 12, "POOL");
        put(EDT_EditedLink.name, 12, "DOOR");
        p.view_distance = 55;
        as_read();
        key(0x2F);
        key(0x25);
        key(0x3A);
        key(0x3F);
        EXPECT_EQ(field(EDT_ObjectClipboard.name, 12), "LAMP");
        EXPECT_EQ(field(EDT_BoxClipboard.name, 12), "POOL");
        EXPECT_EQ(field(EDT_LinkClipboard.name, 12), "DOOR");
        EXPECT_EQ(EDT_ProjectClipboard.view_distance, 55);
        // Pastes: new records from the clipboards, the project's over the current record.
        key(0xF5);
        key(0xE6);
        key(0x21);
        EXPECT_EQ(p.elements[0].flags_a & 1, 1);
        EXPECT_EQ(field(p.elements[0].name, 12), "OBJET0");
        EXPECT_EQ(field(p.zones[0].name, 12), "BOX0");
        EXPECT_EQ(field(p.exits[0].name, 12), "LINK0");
        EDT_EditedProject.view_distance = 0;
        key(0x2E);
        EXPECT_EQ(EDT_EditedProject.view_distance, 55);
        EXPECT_EQ(p.view_distance, 55);
        EXPECT_EQ(open_screens(), 0);
    }
}

TEST_F(EdtKeysTest, CodesOutsideTheTableDoNothing)
{
    std::vector<uint16_t> codes;
    for (uint16_t c = 0; c <= 0x20; c++) {
        codes.push_back(c);
    }
    for (uint16_t c = 0xF6; c <= 0xFF; c++) {
        codes.push_back(c);
    }
    for (uint16_t c : {0x22, 0x30, 0x37, 0x39, 0x48, 0x50, 0x59, 0x60, 0x70, 0xE5, 0xF4, 0x1F5}) {
        codes.push_back(c);
    }
    // kshow's keys for the clipboard codes are no command of their own.
    for (const kalder_test::EditorWindowKey &k : kalder_test::kEditorWindowKeys) {
        codes.push_back(k.key);
    }
    put(EDT_EditedObject.name, 12, "LAMP");
    for (uint16_t code : codes) {
        SCOPED_TRACE(code);
        press(code);
        EXPECT_EQ(open_screens(), 0);
    }
    EXPECT_EQ(EDT_ObjectClipboard.name[0], 0);
    EXPECT_EQ(PRJ_CurrentRecord.elements[0].flags_a, 0);
}

TEST_F(EdtKeysTest, ShiftOpensTheScreensWithoutAKey)
{
    const struct {
        uint16_t code;
        EDT_Screen screen;
    } cases[] = {
        {0x51, EDT_DELETE_PROJECT},       {0x53, EDT_DELETE_OBJECT},        {0x44, EDT_DELETE_LINK},
        {0x46, EDT_DELETE_BOX},           {0x47, EDT_DELETE_ADVLINK},       {0x31, EDT_ADVLINK_FILM_PICK},
        {0x32, EDT_LINK_CONDITION_PICK},  {0x33, EDT_PROJECT_MESH_PICK},    {0x54, EDT_ADVLINK_OBJECT1_PICK},
        {0x59, EDT_ADVLINK_OBJECT2_PICK}, {0x55, EDT_ADVLINK_BOX1_PICK},    {0x49, EDT_ADVLINK_BOX2_PICK},
        {0x35, EDT_ANIM_TEXTURE_PICK},    {0x36, EDT_SCROLL_TEXTURE_PICK},  {0x37, EDT_FLOW_TEXTURE_PICK},
        {0x38, EDT_ANIM_FILM_PICK},       {0x5A, EDT_NEW_OBJECT}, // no Shift screen: the plain key's
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        std::memset(EDT_ScreenOpen, 0, sizeof EDT_ScreenOpen);
        press(c.code, true);
        EXPECT_EQ(EDT_ScreenOpen[c.screen], 1);
        EXPECT_EQ(open_screens(), 1);
    }
}

// Shift and the key as the keyboard scan leaves them in the round of the key: Shift's generic and left
// codes (0x10, 0xA0) or right code (0xA1), the key's bits, and the round's last key, which is Shift's
// sided code when both went down together (the round posts its keys in code order).
TEST_F(EdtKeysTest, ShiftStruckWithTheKeyInOneRoundStillCounts)
{
    constexpr uint8_t kDown = INP_KEY_DOWN | INP_KEY_HELD;
    const struct {
        const char *what;
        uint8_t shift;  // bits of 0x10 and of the sided code
        uint16_t sided; // 0xA0 or 0xA1
        uint16_t code;
        uint8_t key;
        uint16_t last;
        EDT_Screen screen; // EDT_SCREEN_COUNT: none opens
    } cases[] = {
        {"Shift held since an earlier round", INP_KEY_HELD, 0xA0, 'Q', kDown, 'Q', EDT_DELETE_PROJECT},
        {"left Shift and Q in one round", kDown, 0xA0, 'Q', kDown, 0xA0, EDT_DELETE_PROJECT},
        {"right Shift and S in one round", kDown, 0xA1, 'S', kDown, 0xA1, EDT_DELETE_OBJECT},
        {"Shift and 8 in one round", kDown, 0xA0, '8', kDown, 0xA0, EDT_ANIM_FILM_PICK},
        {"Shift and Z (no Shift screen) in one round", kDown, 0xA0, 'Z', kDown, 0xA0, EDT_NEW_OBJECT},
        {"Shift let go in the round of the key", INP_KEY_UP, 0xA0, 'D', kDown, 'D', EDT_DELETE_LINK},
        {"Shift let go a round before the key", 0, 0xA0, 'D', kDown, 'D', EDT_EDIT_LINK},
        {"Shift alone", kDown, 0xA0, 'Q', 0, 0xA0, EDT_SCREEN_COUNT},
        {"Shift with a key held from before", kDown, 0xA0, 'Q', INP_KEY_HELD, 0xA0, EDT_SCREEN_COUNT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(EDT_ScreenOpen, 0, sizeof EDT_ScreenOpen);
        std::memset(INP_KeyTable, 0, sizeof INP_KeyTable);
        INP_KeyTable[0x10] = c.shift;
        INP_KeyTable[c.sided] = c.shift;
        INP_KeyTable[c.code] = c.key;
        GAME_LastKey = c.last;
        EDT_HandleKeys();
        if (c.screen == EDT_SCREEN_COUNT) {
            EXPECT_EQ(open_screens(), 0);
        } else {
            EXPECT_EQ(EDT_ScreenOpen[c.screen], 1);
            EXPECT_EQ(open_screens(), 1);
        }
    }
    std::memset(INP_KeyTable, 0, sizeof INP_KeyTable);

    // The capture switch on P, struck together with Shift, and P after Shift was let go.
    INP_KeyTable[0x10] = INP_KeyTable[0xA0] = kDown;
    INP_KeyTable['P'] = kDown;
    GAME_LastKey = 0xA0;
    EDT_HandleKeys();
    EXPECT_EQ(EDT_CaptureOnce, 1);
    EDT_CaptureOnce = 0;
    INP_KeyTable[0x10] = INP_KeyTable[0xA0] = 0;
    GAME_LastKey = 'P';
    EDT_HandleKeys();
    EXPECT_EQ(EDT_CaptureOnce, 0) << "P alone is no command";
    std::memset(INP_KeyTable, 0, sizeof INP_KeyTable);
}

TEST_F(EdtKeysTest, TheSchedulerServesTheFirstOpenScreenOnly)
{
    EDT_ScreenOpen[EDT_NEW_LINK] = 1;
    EDT_ScreenOpen[EDT_NEW_OBJECT] = 1;
    EXPECT_EQ(EDT_RunScreens(), 1);
    EXPECT_EQ(EDT_LastServed, EDT_NEW_OBJECT);
    EXPECT_EQ(EDT_ScreenOpen[EDT_NEW_LINK], 1) << "served on a later frame";
    EXPECT_EQ(EDT_ScreenOpen[EDT_NEW_OBJECT], 0);
    EXPECT_EQ(EDT_ScreenOpen[EDT_OBJECT_MESH_PICK], 1) << "a new object goes on to its mesh";

    // The stores open the project's store after them, which marks the database modified.
    for (EDT_Screen store : {EDT_STORE_ADVLINK, EDT_STORE_OBJECT, EDT_STORE_LINK, EDT_STORE_BOX}) {
        SCOPED_TRACE(store);
        std::memset(EDT_ScreenOpen, 0, sizeof EDT_ScreenOpen);
        EDT_ScreenOpen[store] = 1;
        EXPECT_EQ(EDT_RunScreens(), 1);
        EXPECT_EQ(EDT_ScreenOpen[store], 0);
        EXPECT_EQ(EDT_ScreenOpen[EDT_STORE_PROJECT], 1);
        EDT_Modified = 0;
        EXPECT_EQ(EDT_RunScreens(), 1);
        EXPECT_EQ(EDT_LastServed, EDT_STORE_PROJECT);
        EXPECT_EQ(EDT_Modified, 1);
    }
}

TEST_F(EdtKeysTest, WithoutAScreenTheLiveColoursFollowTheProject)
{
    PRJ_CurrentRecord.colour_a[0] = 40;
    PRJ_CurrentRecord.colour_b[1] = 7;
    PRJ_CurrentRecord.colour_c[0] = -3;
    EXPECT_EQ(EDT_RunScreens(), 0);
    EXPECT_EQ(TEX_Shading.tint[0], 40);
    EXPECT_EQ(TEX_Shading.flicker[1], 7);
    EXPECT_EQ(TEX_Shading.colour_c[2], -3) << "colour C is kept in reverse";
    PRJ_CurrentRecord.colour_a[0] = 41;
    EDT_ScreenOpen[EDT_ADD_POINT] = 1;
    EXPECT_EQ(EDT_RunScreens(), 1);
    EXPECT_EQ(TEX_Shading.tint[0], 40) << "not while a screen is served";
    EXPECT_EQ(EDT_RunScreens(), 0);
    EXPECT_EQ(TEX_Shading.tint[0], 41);
}

// The pointer's events exist only while the editor runs.
TEST_F(EdtKeysTest, ThePollPostsThePointerOnlyInTheEditor)
{
    ASSERT_EQ(INP_Init(64), 1);
    struct Posted {
        uint8_t type;
        int32_t a, b;
    };
    auto poll = [] {
        INP_Poll();
        std::vector<Posted> events;
        MGM_Event event;
        while (QUE_Read(MGM_InputQueue, &event)) {
            if (event.type >= '4' && event.type <= '8') {
                events.push_back({event.type, int32_t(event.a), int32_t(event.b)});
            }
        }
        return events;
    };
    EDT_Active = 0;
    test::PointerMove(300, 200);
    test::PointerButton(1, true);
    EXPECT_TRUE(poll().empty());
    EDT_Active = 1;
    std::vector<Posted> events = poll();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, '4');
    EXPECT_EQ(events[0].a, (300 << 16) | 200);
    EXPECT_EQ(events[0].b, (300 << 16) | 200);
    EXPECT_EQ(events[1].type, '5');
    test::PointerMove(290, 210);
    test::PointerButton(1, false);
    test::PointerButton(2, true);
    events = poll();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, '4');
    EXPECT_EQ(events[0].b, int32_t((uint32_t(uint16_t(-10)) << 16) | 10)) << "the motion as signed halves";
    EXPECT_EQ(events[1].type, '6');
    EXPECT_EQ(events[2].type, '7');
    EXPECT_TRUE(poll().empty()) << "nothing changed";
    EDT_Active = 0;
    INP_Shutdown();
}

// The demo installation, written once for the runs of the whole program.
class EdtDemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kalder_test::ResetCore();
        drives_ = new kalder_test::TempDrives("CD");
        ASSERT_TRUE(kalder_test::WriteDemoInstallation(*drives_));
        std::ifstream in(database_path(), std::ios::binary);
        database_ = new std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void TearDownTestSuite()
    {
        delete drives_;
        drives_ = nullptr;
        delete database_;
        database_ = nullptr;
    }
    void SetUp() override
    {
        // Each run starts from the demo's own database.
        std::ofstream out(database_path(), std::ios::binary | std::ios::trunc);
        out.write(database_->data(), std::streamsize(database_->size()));
        out.close();
        test::Reset();
        test::MapDrive('C', drives_->Host('C'));
        test::MapDrive('D', drives_->Host('D'));
    }
    // The program's start-up made the particle pool, which its shutdown keeps: a later level load in
    // this process would field particles that a fresh process, which has no pool, does not. The
    // editor's words, a file fault a case armed and its run never reached, and the drives mapped to
    // this suite's folders go back as a fresh start has them too.
    void TearDown() override
    {
        kalder_test::FreeParticles();
        EDT_Modified = 0;
        EDT_Active = 0;
        test::Reset();
    }
    static std::string database_path() { return drives_->Host('D') + "/kalder.dat"; }
    static std::vector<char> database_file()
    {
        std::ifstream in(database_path(), std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static kalder_test::EditorResult run(const std::string &script, kalder_test::EditorOptions options = {})
    {
        EXPECT_EQ(kalder_test::ParseEditorScript(script, options.events), "");
        kalder_test::EditorResult result = kalder_test::EditorRun(options);
        EXPECT_EQ(result.play.exit_code, 0);
        return result;
    }
    static inline kalder_test::TempDrives *drives_ = nullptr;
    static inline std::vector<char> *database_ = nullptr;
};

TEST_F(EdtDemoTest, NothingButTheToolsEntersTheEditor)
{
    kalder_test::PlayOptions options;
    options.frames = 20;
    bool hooked = false;
    bool active = false;
    int32_t pointer = 0;
    options.at_first_frame = [] {
        test::PointerMove(320, 240);
        test::PointerButton(1, true);
    };
    options.between_rounds = [&](int) {
        hooked = hooked || GAME_DeveloperHook != nullptr;
        active = active || EDT_Active != 0;
        pointer |= GAME_RawInput.pointer_x | GAME_RawInput.button1;
    };
    const kalder_test::PlayResult result = kalder_test::PlayRun(options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_FALSE(hooked);
    EXPECT_FALSE(active);
    EXPECT_EQ(pointer, 0) << "the pointer posts nothing in play";
}

TEST_F(EdtDemoTest, OutsideEditorModeTheFrameOnlyCapturesAndDrawsTheBox)
{
    kalder_test::EditorOptions options;
    options.frames = 3;
    options.at_entry = [] {
        EDT_Active = 0;
        ACTOR_Slots[ACTOR_HERO].life = 50.0f;
    };
    std::vector<float> life;
    options.after_frame = [&](int) { life.push_back(ACTOR_Slots[ACTOR_HERO].life); };
    options.presented = [&](int frame, const std::vector<uint16_t> &pixels, int width, int height) {
        if (frame == 2) {
            // No title: the corner the editor writes it in is the scene's sky.
            for (int y = 10; y < 30; y++) {
                for (int x = 20; x < 120; x++) {
                    ASSERT_EQ(pixels[size_t(y * width + x)], 0) << x << "," << y;
                }
            }
        }
        (void)height;
    };
    const kalder_test::EditorResult result = run("", options);
    ASSERT_EQ(life.size(), 3u);
    EXPECT_LT(life.back(), 100.0f);
    EXPECT_EQ(result.served, (std::vector<int32_t>{-1, -1, -1}));
}

TEST_F(EdtDemoTest, InEditorModeTheHeroIsHeldAndTheTitleAndCursorShow)
{
    kalder_test::EditorOptions options;
    options.frames = 4;
    options.at_entry = [] {
        ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
        hero.life = 10.0f;
        hero.second_gauge = 20.0f;
        hero.air = 30.0f;
    };
    std::vector<uint16_t> picture;
    int width = 0, height = 0;
    int32_t pointer[2] = {};
    options.after_frame = [&](int frame) {
        const ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
        EXPECT_EQ(hero.life, 100.0f);
        EXPECT_EQ(hero.second_gauge, 100.0f);
        EXPECT_EQ(hero.air, 100.0f);
        if (frame == 3) {
            pointer[0] = GAME_RawInput.pointer_x;
            pointer[1] = GAME_RawInput.pointer_y;
        }
    };
    options.presented = [&](int frame, const std::vector<uint16_t> &pixels, int w, int h) {
        if (frame == 3) {
            picture = pixels;
            width = w;
            height = h;
        }
    };
    run("0 move 420 330\n", options);
    EXPECT_EQ(pointer[0], 420);
    EXPECT_EQ(pointer[1], 330) << "the raise of 6 is taken back";
    ASSERT_FALSE(picture.empty());
    EXPECT_TRUE(kalder_test::MatchesGolden("editor-idle", picture.data(), width, height, false));
}

// Shift+P as the window's keyboard gives it (a left Shift's two codes, struck in the same round as P):
// the next frame's scene goes to the disc's DATA\TGA, numbered from 0000.
TEST_F(EdtDemoTest, ShiftPWritesTheNextFramesSceneToTheDisc)
{
    const std::string capture = drives_->Host('D') + "/DATA/TGA/sc1_0000.tga";
    std::filesystem::remove(capture);
    kalder_test::EditorOptions options;
    options.frames = 4;
    options.save_at_end = false;
    options.at_entry = [] { EDT_CaptureCounter = 0; };
    std::vector<uint16_t> scene;
    options.after_frame = [&](int frame) {
        // The scene is in the back buffer before the editor draws over it: frame 2 is the one captured.
        if (frame == 1) {
            EXPECT_EQ(EDT_CaptureOnce, 1);
        }
        if (frame == 2) {
            EXPECT_EQ(EDT_CaptureOnce, 0);
        }
    };
    options.presented = [&](int frame, const std::vector<uint16_t> &pixels, int, int) {
        if (frame == 2) {
            scene = pixels;
        }
    };
    run("1 key Shift+P\n", options);
    EXPECT_EQ(EDT_CaptureCounter, 1) << "one capture";
    std::error_code error;
    EXPECT_EQ(std::filesystem::file_size(capture, error), kalder_test::kTgaHeaderBytes + 640u * 480u * 3u);
    const auto picture = kalder_test::ReadTga(capture);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->height, 480);
    EXPECT_EQ(picture->bits, 24);
    ASSERT_EQ(scene.size(), size_t(640 * 480));
    // The middle of the scene, where neither the editor nor the HUD draws, as the frame shows it.
    int differing = 0;
    int lit = 0;
    for (int y = 220; y < 260; y++) {
        for (int x = 300; x < 340; x++) {
            uint32_t shown = scene[size_t(y * 640 + x)];
            TEX_Rgb565To888(&shown);
            differing += picture->At(x, y) != (shown & 0xFFFFFF) ? 1 : 0;
            lit += picture->At(x, y) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 0) << "the scene, not a black frame";
    std::filesystem::remove(capture);
}

TEST_F(EdtDemoTest, TheObjectsMeshPickerStoresAndReloadsOnlyWithAName)
{
    // Z, then the second row of the mesh list chosen with Space: stored. Escape: "EMPTY", not stored.
    const std::string chosen = "1 key Z\n3 move 100 60\n4 down 1\n5 up 1\n6 key space\n";
    struct Case {
        const char *what;
        std::string script;
        bool chosen_project;
        bool stored;
        bool reloaded;
    };
    const Case cases[] = {
        {"escape", "1 key Z\n3 key escape\n", false, false, false},
        {"a name, no chosen project", chosen, false, true, false},
        {"a name and a chosen project", chosen, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kalder_test::EditorOptions options;
        options.frames = 10;
        options.save_at_end = false;
        options.at_entry = [&] {
            if (c.chosen_project) {
                EDT_ChosenProject = &PRJ_EditorTable[0];
            }
        };
        int32_t slot = -1;
        std::string file;
        options.after_frame = [&](int frame) {
            if (frame == 6) {
                slot = EDT_ChosenObject;
                file = slot >= 0 ? field(PRJ_Current->elements[slot].file, 16) : "";
            }
        };
        const kalder_test::EditorResult result = run(c.script, options);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(file == "boule.3dc", c.stored);
        const bool reloaded = std::find(result.served.begin(), result.served.end(), EDT_RELOAD) != result.served.end();
        EXPECT_EQ(reloaded, c.reloaded);
    }
}

TEST_F(EdtDemoTest, TheSessionsEndSavesTheDatabase)
{
    const std::string script = "1 key Z\n3 move 100 60\n4 down 1\n5 up 1\n6 key space\n8 key X\n";
    const kalder_test::EditorResult result = run(script);
    EXPECT_EQ(result.saved, 1);
    EXPECT_EQ(EDT_Modified, 0);
    // In a window the session ends after the game's shutdown, which leaves the installation folder
    // current: the database still goes where it was read.
    const std::vector<char> saved = database_file();
    std::ofstream(database_path(), std::ios::binary | std::ios::trunc).write(database_->data(),
                                                                              std::streamsize(database_->size()));
    EDT_Modified = 1;
    ASSERT_EQ(PLAT_SetDrive('C'), 0);
    EXPECT_EQ(EDT_SaveDatabase(), 1);
    EXPECT_EQ(database_file(), saved);
    EXPECT_FALSE(std::filesystem::exists(drives_->Host('C') + "/kalder.dat"));
    EXPECT_FALSE(std::filesystem::exists(drives_->Host('C') + "/VORN/KALDER/kalder.dat"));
    ASSERT_FALSE(result.changes.empty());
    EXPECT_EQ(result.changes.back(), "object 9 OBJET9: file boule.3dc, symbol file -, in use 1");
    // The file on the drive holds the new object.
    test::Reset();
    kalder_test::TempDrives check("D");
    std::filesystem::copy_file(database_path(), check.Host('D') + "/kalder.dat");
    test::MapDrive('D', check.Host('D'));
    PLAT_SetDrive('D');
    PRJ_LoadDatabase();
    char name[20] = "Project0";
    const LevelRecord *record = PRJ_SwitchTo(name, sizeof name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(field(record->elements[9].file, 16), "boule.3dc");
    EXPECT_EQ(field(record->elements[9].name, 12), "OBJET9");
    EXPECT_FALSE(std::filesystem::exists(drives_->Host('D') + "/kalder.tmp"));
}

// The saved kalder.dat decoded from its layout (not by the game's reader) and compared field by field
// with the demo's: after each script only the fields it edited differ. The title's "NEW GAME" has
// cleared the first byte of Project0's film name in the live record before the editor is entered, and
// the level load has written the boxes' run-time words: neither reaches the file. A Delete with the
// project's clipboard never filled changes nothing.
TEST_F(EdtDemoTest, TheSavedDatabaseDiffersOnlyInTheEditedFields)
{
    auto script_file = [](const char *name) {
        std::ifstream in(std::string(KALDER_EDITOR_SCRIPTS) + "/" + name, std::ios::binary);
        EXPECT_TRUE(in.good()) << name;
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    struct Case {
        const char *what;
        std::string script;
        std::vector<std::string> differences;
        std::vector<std::string> changes; // how kdev edit's lines from the saved file begin
    };
    const Case cases[] = {
        {"new-object.script", script_file("new-object.script"),
         {"record 0 object 9 name", "record 0 object 9 file", "record 0 object 9 flags A"},
         {"object 9 OBJET9: file box.3dc, symbol file -, in use 1"}},
        {"delete.script", script_file("delete.script"), {"record 0 object 1 flags A"},
         {"object 1 BOX1: file box.3dc, symbol file -, in use 0"}},
        {"box-points.script", script_file("box-points.script"),
         {"record 0 box 4 points", "record 0 box 4 point count"},
         {"box 4 DRAIN: points 4 (-600,140,0) ("}},
        {"links.script", script_file("links.script"),
         {"record 0 link 1 name", "record 0 link 1 target", "record 0 link 1 flags", "record 0 link 1 condition object"},
         {"link 1 LINK1: target Project1, box (0,0,0)..(0,0,0), condition object Arc.3dc, in use 1"}},
        {"the project stored, nothing edited", "1 key W\n", {}, {}},
        {"Delete with the clipboard never filled, then the project stored", "1 key Delete\n3 key W\n", {}, {}},
        {"the project copied and pasted over itself, then stored", "1 key 0x3F\n3 key Delete\n5 key W\n", {}, {}},
    };
    const std::vector<uint8_t> original(database_->begin(), database_->end());
    const std::vector<std::vector<uint8_t>> before = kalder_test::ReadKalderDat(original);
    ASSERT_EQ(before.size(), 150u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        kalder_test::EditorOptions options;
        char live_film = 'x';
        options.at_entry = [&] { live_film = PRJ_Current->film_name[0]; };
        const kalder_test::EditorResult result = run(c.script, options);
        EXPECT_EQ(live_film, 0) << "the title cleared the live film name";
        EXPECT_EQ(result.saved, 1);
        EXPECT_EQ(EDT_Modified, 0);
        const std::vector<char> saved = database_file();
        const std::vector<std::vector<uint8_t>> after =
            kalder_test::ReadKalderDat(std::vector<uint8_t>(saved.begin(), saved.end()));
        ASSERT_EQ(after.size(), 150u);
        EXPECT_EQ(kalder_test::KalderDatDifferences(before, after), c.differences);
        EXPECT_EQ(result.changes.size(), c.changes.size());
        for (size_t i = 0; i < c.changes.size() && i < result.changes.size(); i++) {
            EXPECT_EQ(result.changes[i].rfind(c.changes[i], 0), 0u) << result.changes[i];
        }
    }
}

// A file that cannot be written: a read-only folder, or (for the superuser, who writes anyway) a
// folder standing where the temporary file goes.
TEST_F(EdtDemoTest, AFailedWriteKeepsTheOldDatabase)
{
    const std::vector<char> before = database_file();
    const std::string folder = drives_->Host('D');
    const bool root = geteuid() == 0;
    kalder_test::EditorOptions options;
    options.at_entry = [&] {
        if (root) {
            std::filesystem::create_directory(folder + "/kalder.tmp");
        } else {
            chmod(folder.c_str(), 0555);
        }
    };
    const kalder_test::EditorResult result = run("1 key Z\n3 key escape\n5 key X\n", options);
    chmod(folder.c_str(), 0755);
    std::filesystem::remove(folder + "/kalder.tmp");
    EXPECT_EQ(result.saved, 0);
    EXPECT_STREQ(EDT_SaveMessage(result.saved), "Database not saved");
    EXPECT_EQ(EDT_Modified, 1);
    EXPECT_EQ(database_file(), before);
}

// The save reads the file back: a file that does not give back what was written is no saved database,
// though the write itself went through.
TEST_F(EdtDemoTest, ASaveThatDoesNotReadBackIsNotReportedSaved)
{
    const struct {
        const char *what;
        test::FileFault fault;
    } cases[] = {
        {"the file cannot be read back", {test::FILE_OP_READ, "kalder.dat", 1, -1}},
        {"the file does not open again", {test::FILE_OP_OPEN, "kalder.dat", 1, -1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        kalder_test::EditorOptions options;
        options.at_entry = [&] { test::AddFileFault(c.fault); };
        const kalder_test::EditorResult result = run("1 key W\n", options);
        EXPECT_EQ(result.saved, 0);
        EXPECT_STREQ(EDT_SaveMessage(result.saved), "Database not saved");
        EXPECT_EQ(EDT_Modified, 1);
    }
}

} // namespace

namespace {

TEST(EditorScriptTest, BadLinesAreRefusedWithTheirNumber)
{
    std::vector<kalder_test::EditorEvent> events;
    EXPECT_EQ(kalder_test::ParseEditorScript("# a comment\n0 key z\n1 key Shift+Q\n1 key 0xF5\n2 move 639 479\n"
                                             "3 down 1\n4 up 2\n5 key pageup\n",
                                             events),
              "");
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].a, 0x5A);
    EXPECT_TRUE(events[1].shift);
    EXPECT_EQ(events[1].a, 0x51);
    EXPECT_EQ(events[2].a, 0xF5);
    EXPECT_EQ(events[3].kind, kalder_test::EditorEvent::Move);
    EXPECT_EQ(events[6].a, 0x21);
    const char *bad[] = {"1 key", "1 key nothing", "1 key 0x100", "x key A", "-1 key A", "1 move 5",
                         "1 move 5 -2", "1 move 5 9999", "1 down 3", "1 up", "1 press A", "1 key A B"};
    for (const char *line : bad) {
        SCOPED_TRACE(line);
        EXPECT_EQ(kalder_test::ParseEditorScript(std::string("0 key A\n") + line + "\r\n", events),
                  std::string("bad editor script line 2: ") + line + "\n");
        EXPECT_TRUE(events.empty());
    }
    EXPECT_EQ(kalder_test::ParseEditorScript("5 key A\n4 key B\n", events), "bad editor script line 2: 4 key B\n")
        << "frames go forward";
}

// The decoder and the field comparison the editor's save is checked with: the writer's file read back
// record for record, a damaged file refused, and each differing field named, unnamed bytes included.
TEST(EditorDatabaseCheckTest, TheDecoderReadsTheWritersFileAndNamesEachDifferingField)
{
    kalder_test::KalderDatWriter db = kalder_test::MinimalDatabase();
    db.records[1] = kalder_test::LevelRecordBuilder(db.records[1]).Name("Project1").InUse().Bytes();
    EXPECT_EQ(kalder_test::ReadKalderDat(db.Image()), db.records);
    kalder_test::KalderDatWriter shortened = db;
    shortened.truncate_at = 1000;
    kalder_test::KalderDatWriter past_end = db;
    past_end.offset_overrides[150] = 1 << 20;
    kalder_test::KalderDatWriter backwards = db;
    backwards.offset_overrides[3] = 0;
    backwards.offset_overrides[2] = 100;
    for (const kalder_test::KalderDatWriter *damaged : {&shortened, &past_end, &backwards}) {
        EXPECT_TRUE(kalder_test::ReadKalderDat(damaged->Image()).empty());
    }

    namespace level = kalder_test::level;
    const std::vector<uint8_t> &a = db.records[1];
    std::vector<uint8_t> b = kalder_test::LevelRecordBuilder(a)
                                 .Text(level::kFilm, level::kTextSize, "\x01")
                                 .U8(172, 9)
                                 .Text(level::Element(3) + level::kElementFile, 16, "rock.dan")
                                 .U8(level::Element(3) + 80, 1)
                                 .I32(level::Zone(11) + level::kZoneField, -1)
                                 .I32(level::Trigger(15) + level::kTriggerPeriod, 5)
                                 .Bytes();
    EXPECT_EQ(kalder_test::LevelRecordDifferences(a, b),
              (std::vector<std::string>{"film", "bytes 172..175", "object 3 file", "object 3 bytes 76..91",
                                        "box 11 field handle", "adventure link 15 period"}));
    std::vector<std::vector<uint8_t>> after = db.records;
    after[1] = b;
    after[0][level::kFlags] = 0;
    EXPECT_EQ(kalder_test::KalderDatDifferences(db.records, after).front(), "record 0 flags");
    EXPECT_EQ(kalder_test::KalderDatDifferences(db.records, after).size(), 7u);
}

} // namespace
