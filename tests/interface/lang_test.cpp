// The language hook: it names the language file and reads nothing, so the built-in texts stay.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/file.h"
#include "interface/dlg.h"
#include "interface/ico.h"
#include "interface/lang.h"
#include "plat/test.h"
#include "tests/support/temp_drives.h"
#include "world/prj.h"

namespace {

// A language file that would change every table it names, were it read.
const char kLanguageFile[] = "# every table changed\n"
                             "[OBJECT]\n[NEW]\nA changed line\nA changed line\nA changed line\n"
                             "[DIALOG]\n[NEW]\nNochmal\n"
                             "[PROJECT]\n[NEW]\nProject0\nChanged title\n"
                             "[SYSTEM]\n[NEW]\nChanged\nChanged\nChanged\n"
                             "[END]\n";

TEST(LangTest, FilePathAndKeywords)
{
    EXPECT_STREQ(LANG_FilePath(), "data\\lang\\ENGLISH\\kalder.ini");
    const std::vector<std::string> keywords(LANG_Keywords, LANG_Keywords + LANG_KEY_COUNT);
    EXPECT_EQ(keywords, (std::vector<std::string>{"[NEW]", "[OBJECT]", "[DIALOG]", "[PROJECT]", "[SYSTEM]", "[END]"}));
    EXPECT_EQ(LANG_CommentMark, '#');
    // The sizes a reader would write into are those of the built-in tables.
    EXPECT_EQ(sizeof ICO_Table[0].description, size_t(LANG_DESCRIPTION_LINES * LANG_DESCRIPTION_BYTES));
    EXPECT_EQ(sizeof PRJ_TitleTable[0], size_t(LANG_TITLE_BYTES));
}

TEST(LangTest, LoadingOpensNothingAndKeepsTheBuiltInTexts)
{
    test::Reset();
    kalder_test::TempDrives drives("C");
    drives.Write('C', "data/lang/ENGLISH/kalder.ini", std::string(kLanguageFile));
    // The file is there for the game to find: the hook leaves it alone by choice.
    ASSERT_EQ(FILE_Exists(LANG_FilePath()), 1);

    std::vector<std::string> opened;
    test::SetOpenObserver([&opened](const char *path) { opened.emplace_back(path); });
    std::vector<uint8_t> icons(sizeof ICO_Table), titles(sizeof PRJ_TitleTable);
    std::memcpy(icons.data(), ICO_Table, icons.size());
    std::memcpy(titles.data(), PRJ_TitleTable, titles.size());
    const std::string again = DLG_AgainText;

    LANG_LoadTexts();

    test::SetOpenObserver(nullptr);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(std::memcmp(icons.data(), ICO_Table, icons.size()), 0);
    EXPECT_EQ(std::memcmp(titles.data(), PRJ_TitleTable, titles.size()), 0);
    EXPECT_EQ(again, "Again");
    EXPECT_STREQ(DLG_AgainText, "Again");
}

} // namespace
