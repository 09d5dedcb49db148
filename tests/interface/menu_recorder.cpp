// The wrappers of the in-game menu's neighbours for the interface tests (linked with --wrap for each
// symbol).
#include "tests/interface/menu_recorder.h"

#include <string>

#include "core/game_frame.h"
#include "interface/menu.h"
#include "world/ctrl.h"

namespace menu_recorder {

// Logs each call the in-game menu makes to the screen, control, option, slot and save routines,
// and lets a test replace the results of some of them. Each setting is a function-local static
// reached by reference, so the tests and the wrappers share one instance, and it is built on first
// use. Each __wrap_ routine appends its word to the shared log before doing anything else, then
// forwards to its __real_ routine unless a scripted answer or failure applies. Nothing resets the
// statics but Clear, so each test case must call it before setting its own answers.
std::vector<std::string> &Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

bool &FailCopy()
{
    static bool fail;
    return fail;
}

int32_t &SpellsEntry()
{
    // -2 is the marker for "nothing scripted", so every other value, -1 included, can be forced on
    // the panel.
    static int32_t entry = -2;
    return entry;
}

int32_t &ObjectsEntry()
{
    static int32_t entry = -2;
    return entry;
}

int32_t &FindLatestAnswer()
{
    static int32_t answer = -2;
    return answer;
}

std::function<int32_t()> &EditName()
{
    // Left empty, the real SLOT_EditName runs; once set, it replaces the real routine entirely for
    // every call.
    static std::function<int32_t()> script;
    return script;
}

std::vector<int32_t> &EditNameKeys()
{
    // One entry per call to the name editor, holding GAME_LastKey as it stood on entry, before
    // either the script or the real routine could change it.
    static std::vector<int32_t> keys;
    return keys;
}

int32_t &DrawListAnswer()
{
    static int32_t answer = -2;
    return answer;
}

int32_t &WriteSlotsAnswer()
{
    static int32_t answer = -2;
    return answer;
}

std::function<void(int32_t pass)> &OnUpdate()
{
    // An empty hook is skipped; a set one sees each pass's number before that pass reads any
    // input.
    static std::function<void(int32_t)> hook;
    return hook;
}

int32_t &Updates()
{
    // Counts the menu's input passes since the last Clear; it is incremented before use, so the
    // first pass is numbered 1.
    static int32_t updates;
    return updates;
}

void Clear()
{
    // Each marker returns to -2 and each function to empty, which is exactly what the wrappers
    // test for, so after this every wrapper forwards to its real routine.
    Calls().clear();
    FailCopy() = false;
    SpellsEntry() = -2;
    ObjectsEntry() = -2;
    FindLatestAnswer() = -2;
    EditName() = nullptr;
    EditNameKeys().clear();
    DrawListAnswer() = -2;
    WriteSlotsAnswer() = -2;
    OnUpdate() = nullptr;
    Updates() = 0;
}

} // namespace menu_recorder

using menu_recorder::Calls;

extern "C" {
// The real routines, reachable under the __real_ prefix once the link wraps them; extern "C" keeps
// these names as written so that they match the wrapped symbols exactly.
int32_t __real__Z13SCR_AllocCopyv();
void __real__Z12SCR_FreeCopyv();
void __real__Z18SCR_SaveShownFramev();
void __real__Z14SCR_SaveScreenv();
void __real__Z17SCR_RestoreScreenv();
void __real__Z15SCR_BlendScreeni(int32_t mode);
void __real__Z8SCR_Flipv();
void __real__Z14MENU_LoadFramev();
void __real__Z20MENU_InitSpellsPanelv();
void __real__Z21MENU_InitObjectsPanelv();
void __real__Z11MENU_Updatev();
void __real__Z9MENU_Drawv();
void __real__Z12CTRL_Installv();
void __real__Z14CTRL_Uninstallv();
void __real__Z17OPT_SetResolutioni(int32_t index);
int32_t __real__Z15SLOT_FindLatesti(int32_t saving);
int32_t __real__Z13SLOT_EditNamev();
int32_t __real__Z13SLOT_DrawListi(int32_t saving);
int32_t __real__Z15SAVE_WriteSlotsv();

int32_t __wrap__Z13SCR_AllocCopyv()
{
    Calls().push_back("copy");
    // With the failure scripted, the real copy is never attempted and the menu receives 0.
    return menu_recorder::FailCopy() ? 0 : __real__Z13SCR_AllocCopyv();
}

void __wrap__Z12SCR_FreeCopyv()
{
    Calls().push_back("free copy");
    __real__Z12SCR_FreeCopyv();
}

void __wrap__Z18SCR_SaveShownFramev()
{
    Calls().push_back("saved frame");
    __real__Z18SCR_SaveShownFramev();
}

void __wrap__Z14SCR_SaveScreenv()
{
    Calls().push_back("save screen");
    __real__Z14SCR_SaveScreenv();
}

void __wrap__Z17SCR_RestoreScreenv()
{
    Calls().push_back("restore");
    __real__Z17SCR_RestoreScreenv();
}

void __wrap__Z15SCR_BlendScreeni(int32_t mode)
{
    Calls().push_back("blend " + std::to_string(mode));
    __real__Z15SCR_BlendScreeni(mode);
}

void __wrap__Z8SCR_Flipv()
{
    Calls().push_back("flip");
    __real__Z8SCR_Flipv();
}

void __wrap__Z14MENU_LoadFramev()
{
    Calls().push_back("load frame");
    __real__Z14MENU_LoadFramev();
}

void __wrap__Z20MENU_InitSpellsPanelv()
{
    Calls().push_back("spells panel");
    __real__Z20MENU_InitSpellsPanelv();
    // The real set-up runs first, and the scripted entry then overwrites whatever it chose, so the
    // menu sees the forced value.
    if (menu_recorder::SpellsEntry() != -2) {
        MENU_SpellsEntry = menu_recorder::SpellsEntry();
    }
}

void __wrap__Z21MENU_InitObjectsPanelv()
{
    Calls().push_back("objects panel");
    __real__Z21MENU_InitObjectsPanelv();
    if (menu_recorder::ObjectsEntry() != -2) {
        MENU_ObjectsEntry = menu_recorder::ObjectsEntry();
    }
}

void __wrap__Z11MENU_Updatev()
{
    // The tag reflects CTRL_TickFlag before the real pass runs, so it records the round the pass
    // belongs to.
    Calls().push_back(CTRL_TickFlag != 0 ? "update tick" : "update");
    const int32_t pass = ++menu_recorder::Updates();
    // The hook runs ahead of the real pass, so anything it changes is already in place when that
    // pass reads it.
    if (menu_recorder::OnUpdate()) {
        menu_recorder::OnUpdate()(pass);
    }
    __real__Z11MENU_Updatev();
}

void __wrap__Z9MENU_Drawv()
{
    Calls().push_back("draw");
    __real__Z9MENU_Drawv();
}

void __wrap__Z12CTRL_Installv()
{
    Calls().push_back("install");
    __real__Z12CTRL_Installv();
}

void __wrap__Z14CTRL_Uninstallv()
{
    Calls().push_back("uninstall");
    __real__Z14CTRL_Uninstallv();
}

void __wrap__Z17OPT_SetResolutioni(int32_t index)
{
    Calls().push_back("resolution " + std::to_string(index));
    __real__Z17OPT_SetResolutioni(index);
}

int32_t __wrap__Z15SLOT_FindLatesti(int32_t saving)
{
    Calls().push_back("find latest " + std::to_string(saving));
    // The real routine always runs, keeping its side effects; only the value handed back to the
    // menu is replaced.
    const int32_t real = __real__Z15SLOT_FindLatesti(saving);
    return menu_recorder::FindLatestAnswer() != -2 ? menu_recorder::FindLatestAnswer() : real;
}

int32_t __wrap__Z13SLOT_EditNamev()
{
    Calls().push_back("edit name");
    menu_recorder::EditNameKeys().push_back(GAME_LastKey);
    // A set script fully replaces the real editor, so SLOT_List changes only as far as the script
    // changes it.
    return menu_recorder::EditName() ? menu_recorder::EditName()() : __real__Z13SLOT_EditNamev();
}

int32_t __wrap__Z13SLOT_DrawListi(int32_t saving)
{
    Calls().push_back("draw list " + std::to_string(saving));
    const int32_t real = __real__Z13SLOT_DrawListi(saving);
    return menu_recorder::DrawListAnswer() != -2 ? menu_recorder::DrawListAnswer() : real;
}

int32_t __wrap__Z15SAVE_WriteSlotsv()
{
    Calls().push_back("write slots");
    // Unlike the list wrappers, a scripted answer here skips the real write, so the slot table is
    // left untouched.
    return menu_recorder::WriteSlotsAnswer() != -2 ? menu_recorder::WriteSlotsAnswer() : __real__Z15SAVE_WriteSlotsv();
}
}
