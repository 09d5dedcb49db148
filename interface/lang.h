// The language file of the game's texts: its path, its section keywords and the sizes its entries would
// take. The built-in English texts are the ones used, so nothing reads the file.
#pragma once
#include <cstdint>

// The folder, the language and the file name that LANG_FilePath joins with "%s\%s\%s".
inline constexpr const char LANG_Folder[] = "data\\lang";
inline constexpr const char LANG_Language[] = "ENGLISH";
inline constexpr const char LANG_FileName[] = "kalder.ini";

// The keyword lines of the file: an entry, the four tables a section would fill, the end; and the mark
// that opens a comment line.
enum : int32_t {
    LANG_KEY_NEW,
    LANG_KEY_OBJECT,  // the icon descriptions, 3 lines an entry
    LANG_KEY_DIALOG,  // the dialog window's words ("Again")
    LANG_KEY_PROJECT, // the project names and titles
    LANG_KEY_SYSTEM,  // the in-game menu's system messages, 3 lines an entry
    LANG_KEY_END,
    LANG_KEY_COUNT
};
inline constexpr const char *const LANG_Keywords[LANG_KEY_COUNT] = {"[NEW]",     "[OBJECT]", "[DIALOG]",
                                                                    "[PROJECT]", "[SYSTEM]", "[END]"};
inline constexpr char LANG_CommentMark = '#';

// What the built-in tables hold, so what a reader of the file would have room for: an icon description
// and a system message are 3 lines of 33 bytes, a project title 21 bytes.
inline constexpr int32_t LANG_DESCRIPTION_LINES = 3;
inline constexpr int32_t LANG_DESCRIPTION_BYTES = 33;
inline constexpr int32_t LANG_TITLE_BYTES = 21;
inline constexpr int32_t LANG_SYSTEM_LINES = 3;
inline constexpr int32_t LANG_SYSTEM_BYTES = 33;

// "data\lang\ENGLISH\kalder.ini".
const char *LANG_FilePath();

// Start-up (MENJ_Init): the hook that would replace the built-in texts from the language file. It
// returns at once: no file is opened and no table changes.
void LANG_LoadTexts();
