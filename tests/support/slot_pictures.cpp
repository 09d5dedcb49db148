// The save-slot list's pictures (see slot_pictures.h).
#include "tests/support/slot_pictures.h"

#include <algorithm>
#include <cstring>

#include "interface/menu.h"
#include "interface/slot.h"
#include "interface/title.h"
#include "tests/support/save_writer.h"
#include "tests/support/screen_target.h"
#include "tests/support/testcard.h"
#include "world/ctrl.h"
#include "world/save.h"

namespace kalder_test {

namespace {

// The table, the list, the thumbnail and the menu's words as they were, put back when it goes.
struct KeptSlotWords {
    SAVE_Slot slots[SAVE_SLOT_COUNT];
    SLOT_ListState list = SLOT_List;
    std::vector<uint16_t> thumbnail{SAVE_Thumbnail, SAVE_Thumbnail + SAVE_THUMB_SIDE * SAVE_THUMB_SIDE};
    MENU_LayoutRecord layout = MENU_Layout;
    MENU_StateRecord state = MENU_State;
    int32_t title_item = TITLE_Item;
    const char *notice = SLOT_Notice;
    int32_t notice_draws = SLOT_NoticeDraws;
    KeptSlotWords() { std::memcpy(slots, SAVE_Slots, sizeof slots); }
    ~KeptSlotWords()
    {
        std::memcpy(SAVE_Slots, slots, sizeof slots);
        SLOT_List = list;
        std::copy(thumbnail.begin(), thumbnail.end(), SAVE_Thumbnail);
        MENU_Layout = layout;
        MENU_State = state;
        TITLE_Item = title_item;
        SLOT_Notice = notice;
        SLOT_NoticeDraws = notice_draws;
    }
};

void put_slot(int32_t i, const char *name, int32_t locked, int32_t stamp, int32_t file_number)
{
    SAVE_Slot &slot = SAVE_Slots[i];
    std::memset(slot.name, 0, sizeof slot.name);
    std::strncpy(slot.name, name, sizeof slot.name - 1);
    slot.locked = locked;
    slot.stamp = stamp;
    slot.file_number = file_number;
}

// Three used slots, the second locked; the rest free.
void put_table()
{
    for (int32_t i = 0; i < SAVE_SLOT_COUNT; i++) {
        put_slot(i, "", 0, 0, -1);
    }
    put_slot(0, "Level 0", 0, 2, 0);
    put_slot(1, "Demo items", 1, 1, 1);
    put_slot(2, "Level 1", 0, 3, 2);
    const std::vector<uint16_t> thumbnail = DemoThumbnail();
    std::copy(thumbnail.begin(), thumbnail.end(), SAVE_Thumbnail);
}

// The in-game menu on its system screen with the slot list open, drawn once over the test card: the
// frame set up as the menu opens (its receiver taken off again), the texts at full strength.
std::vector<uint16_t> in_menu(int32_t item, int32_t message)
{
    ScreenTarget target(640, 480);
    DrawTestCard(target.pixels(), 640, 480, false);
    MENU_ComputeLayout();
    MENU_State = MENU_StateRecord{};
    MENU_State.mode = 2;
    MENU_State.focus = 1;
    MENU_State.system_item = item;
    MENU_State.list_open = 1;
    MENU_LoadFrame();
    CTRL_Uninstall();
    MENU_State.message = message;
    MENU_State.fade = 1;
    MENU_State.first_pass = 1;
    MENU_Draw();
    return target.Frame();
}

} // namespace

std::vector<SlotListPicture> SlotListPictures()
{
    const KeptSlotWords kept;
    std::vector<SlotListPicture> pictures;

    // The load list on "Level 1", which is not locked.
    put_table();
    SLOT_List = SLOT_ListState{0, 0, 0, 2, 0, 0, 1, 0};
    pictures.push_back({"slot-list-load-640x480", 640, 480, in_menu(0, 2)});

    // The save list on a free slot where "AB" was typed; this draw shows the cursor mark.
    put_table();
    put_slot(3, "AB", 0, 0, -1);
    SLOT_List = SLOT_ListState{0, 0, 0, 3, 1, 1, 1, 0};
    pictures.push_back({"slot-list-save-640x480", 640, 480, in_menu(1, 0)});

    // The closing blink after "Level 1" loaded, on its fifth draw: the row dimmed.
    put_table();
    SLOT_List = SLOT_ListState{1, 1, 0, 2, 0, 0, 1, 4};
    pictures.push_back({"slot-list-blink-640x480", 640, 480, in_menu(0, 5)});

    // The title's "LOAD A GAME" with its list at 320 x 200; then with the notice of a lock the table
    // could not keep under its rows, moved in from the right edge.
    for (const char *notice : {static_cast<const char *>(nullptr), "Error on disk: lock not saved"}) {
        put_table();
        ScreenTarget target(320, 200);
        target.Fill(0);
        MENU_ComputeLayout();
        TITLE_LoadFrame();
        TITLE_Item = 1;
        SLOT_List = SLOT_ListState{0, 0, 0, 2, 0, 0, 1, 0};
        SLOT_Notice = notice;
        SLOT_NoticeDraws = notice != nullptr ? 45 : 0;
        TITLE_DrawMenu();
        SLOT_DrawList(0);
        pictures.push_back({notice != nullptr ? "slot-list-title-lock-failed-320x200" : "slot-list-title-320x200", 320,
                            200, target.Frame()});
    }

    // The in-game menu's load list on "Level 1" after a lock the table could not keep: no star, and the
    // list's notice under the rows (the menu shows no system text for it).
    put_table();
    SLOT_List = SLOT_ListState{0, 0, 0, 2, 0, 0, 1, 0};
    SLOT_Notice = "Error on disk: lock not saved";
    SLOT_NoticeDraws = 45;
    pictures.push_back({"slot-list-lock-failed-640x480", 640, 480, in_menu(0, 11)});
    return pictures;
}

} // namespace kalder_test
