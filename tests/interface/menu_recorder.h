// What the in-game menu's loop hands to the screen, the control receiver and its own parts, recorded
// in the interface tests. The test program's link wraps those routines; each wrapper writes one word
// of the log, then calls the real routine unless a test scripted the answer.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace menu_recorder {

// The calls in order: "copy", "free copy", "saved frame", "save screen", "restore", "blend N", "flip",
// "load frame", "spells panel", "objects panel", "update", "update tick" (an input pass in a
// round that saw a clock tick), "draw", "install", "uninstall", "resolution N", "find latest N".
std::vector<std::string> &Calls();
// Scripted answers: the copy refused; the panels' current entries after their set-up and the slot
// list's opener's result (-2: the real routine's).
bool &FailCopy();
int32_t &SpellsEntry();
int32_t &ObjectsEntry();
int32_t &FindLatestAnswer();
// The slot list as the menu sees it: SLOT_EditName's answer (unset: the real routine's), the last key
// code at each of its calls, SLOT_DrawList's answer (-2: the real routine's), and the slot table's
// write (-2: the real one; else that result, nothing written). Each call is logged too: "edit name",
// "draw list N", "write slots".
std::function<int32_t()> &EditName();
std::vector<int32_t> &EditNameKeys();
int32_t &DrawListAnswer();
int32_t &WriteSlotsAnswer();
// Called by every input pass of the menu with its number from 1, before the real pass.
std::function<void(int32_t pass)> &OnUpdate();
int32_t &Updates();

// Forgets the log, the scripted answers and the hook.
void Clear();

} // namespace menu_recorder
