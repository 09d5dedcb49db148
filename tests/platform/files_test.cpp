// The file service: game paths to host files, creating files, the drive map and directory search.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "plat/files.h"
#include "plat/test.h"
#include "tests/support/file_kinds.h"
#include "tests/support/pack_writer.h"
#include "tests/support/temp_drives.h"

namespace fs = std::filesystem;

namespace {

// Calls test::Reset() before and after every test, so each test, even one stopped by a failed
// ASSERT, starts from and leaves behind the same reset state.
struct FilesTest : ::testing::Test {
    void SetUp() override { test::Reset(); }
    void TearDown() override { test::Reset(); }
};

TEST_F(FilesTest, ResolverFindsHostFiles)
{
    // Each letter becomes a mapped drive whose host folder is Root()/<letter>, which is how the
    // expected host strings below are built; Z is mapped but given no files.
    kalder_test::TempDrives drives("CDZ");
    drives.Write('D', "data/1cd.id");
    drives.Write('C', "VORN/KALDER/DATA/LEVEL.ID");
    drives.Write('C', "VORN/KALDER/foo");
    drives.Write('C', "data/3dc/EPEE.3DC");
    drives.Write('C', "DATA/x");
    // Neither long HNM name fits eight-dot-three, so the cases reach them through ~N aliases:
    // tete_e~1 gives Tete_Entree.HNM and TETE_E~2 gives tete_explosion.hnm, while ~3 matches
    // nothing and TETE_E.HNM answers to its own name.
    drives.Write('D', "data/hnm/Tete_Entree.HNM");
    drives.Write('D', "data/hnm/tete_explosion.hnm");
    drives.Write('D', "data/hnm/TETE_E.HNM");
    // A real file whose name has the alias form: in the lit folder TETE_E~1.HNM is expected to
    // open this file and not Tete_Entree.HNM beside it, so an existing name wins over an alias.
    drives.Write('D', "data/lit/tete_e~1.hnm");
    drives.Write('D', "data/lit/Tete_Entree.HNM");
    // Two folders that differ only in case: DATA and data each reach their own folder, and Data,
    // which matches neither exactly, is expected to resolve to X/DATA/a.
    drives.Write('C', "X/DATA/a");
    drives.Write('C', "X/data/a");

    struct Case {
        const char *path;
        char drive;          // current drive
        const char *cwd;     // current directory of that drive
        const char *host;    // expected, "<letter>/<path>", or "" for no file
    };
    // A doubled backslash counts as one, inside the path or in front of it. A .. above a drive
    // root stays at that root. C:foo with D current uses C's own current directory. A current
    // directory given in lower case still reaches the upper-case folders. A ~N alias must carry
    // the right extension too.
    const Case cases[] = {
        {"D:\\DATA\\1CD.ID", 'C', "\\", "D/data/1cd.id"},
        {"d:/data/1cd.id", 'C', "\\", "D/data/1cd.id"},
        {"C:\\VORN\\KALDER\\\\DATA\\LEVEL.ID", 'C', "\\", "C/VORN/KALDER/DATA/LEVEL.ID"},
        {"\\\\VORN\\KALDER\\DATA\\LEVEL.ID", 'C', "\\", "C/VORN/KALDER/DATA/LEVEL.ID"},
        {"data\\3dc\\EPEE.3DC", 'C', "\\", "C/data/3dc/EPEE.3DC"},
        {"data\\3dc\\epee.3dc", 'C', "\\", "C/data/3dc/EPEE.3DC"},
        {"C:foo", 'D', "C:\\VORN\\KALDER", "C/VORN/KALDER/foo"},
        {"foo", 'C', "\\vorn\\kalder", "C/VORN/KALDER/foo"},
        {"..\\..\\data\\3dc\\EPEE.3DC", 'C', "\\vorn\\kalder", "C/data/3dc/EPEE.3DC"},
        {"\\DATA\\x", 'C', "\\VORN\\KALDER", "C/DATA/x"},
        {"D:\\..\\..\\DATA\\1CD.ID", 'C', "\\", "D/data/1cd.id"},
        {".\\DATA\\.\\1CD.ID", 'D', "\\", "D/data/1cd.id"},
        {"d:\\data\\hnm\\tete_e~1.hnm", 'C', "\\", "D/data/hnm/Tete_Entree.HNM"},
        {"d:\\data\\hnm\\TETE_E~2.HNM", 'C', "\\", "D/data/hnm/tete_explosion.hnm"},
        {"d:\\data\\hnm\\tete_e~3.hnm", 'C', "\\", ""},
        {"d:\\data\\hnm\\tete_e~1", 'C', "\\", ""},       // the extension must match too
        {"d:\\data\\hnm\\tete_e.hnm", 'C', "\\", "D/data/hnm/TETE_E.HNM"},
        {"d:\\data\\lit\\TETE_E~1.HNM", 'C', "\\", "D/data/lit/tete_e~1.hnm"},
        {"C:\\X\\DATA\\a", 'C', "\\", "C/X/DATA/a"},
        {"C:\\X\\data\\a", 'C', "\\", "C/X/data/a"},
        {"C:\\X\\Data\\a", 'C', "\\", "C/X/DATA/a"},
        {"Q:\\DATA\\1CD.ID", 'C', "\\", ""},              // unmapped drive
        {"C:\\da:ta\\x", 'C', "\\", ""},                  // ':' inside a name
        {"D:\\DATA\\1CD.ID\\x", 'C', "\\", ""},           // a file used as a folder
        {"D:\\DATA\\2CD.ID", 'C', "\\", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Each case starts from fresh current directories, so the directory set by one case never
        // leaks into the next.
        test::ResetCurrentDirectories();
        ASSERT_EQ(PLAT_SetDrive(c.drive), 0);
        // A cwd with a drive letter, as in the C:foo case, sets that drive's directory while D
        // stays current, which CurrentDriveAndDirectories checks directly.
        ASSERT_EQ(PLAT_SetDirectory(c.cwd), 0);
        std::string host;
        // PLAT_RESOLVE_EXISTING asks only for a file that is already there: 1 with its host path
        // in host, 0 when a part is missing, unmapped or malformed.
        int found = PLAT_ResolvePath(c.path, PLAT_RESOLVE_EXISTING, &host);
        // For every case that finds nothing, opening the same path must also fail with ENOENT, so
        // an unmapped drive, a ':' in a name and a file used as a folder all look like a missing
        // file.
        if (c.host[0] == 0) {
            EXPECT_EQ(found, 0);
            EXPECT_EQ(PLAT_Open(c.path, O_RDONLY), -1);
            EXPECT_EQ(errno, ENOENT);
        } else {
            EXPECT_EQ(found, 1);
            // The host path carries the names as stored on disk, so data\3dc\epee.3dc must equal
            // Root()/C/data/3dc/EPEE.3DC.
            EXPECT_EQ(host, drives.Root() + "/" + c.host);
        }
    }
}

// A folder under the name is refused by the descriptor open, the stream open and remove alike, in
// any case of the name: errno is ENOENT, the folder survives, and no failed attempt leaves
// anything open.
TEST_F(FilesTest, DirectoriesNeverOpenAsFiles)
{
    kalder_test::TempDrives drives("D");
    drives.MakeDir('D', "DATA");
    EXPECT_EQ(PLAT_Open("D:\\DATA", O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(PLAT_FOpen("D:\\data", "rb"), nullptr);
    EXPECT_EQ(PLAT_Remove("D:\\data"), -1);
    EXPECT_TRUE(fs::is_directory(drives.Host('D') + "/DATA"));
    EXPECT_EQ(test::OpenFileCount(), 0);
}

TEST_F(FilesTest, CreateUsesExistingFoldersAndNames)
{
    kalder_test::TempDrives drives("C");
    // Only lower-case folders exist, so the open below must find vorn/kalder/data regardless of
    // case and create only the last name, spelled LEVEL.ID as the game gave it.
    drives.MakeDir('C', "vorn/kalder/data");
    int fd = PLAT_Open("C:\\VORN\\KALDER\\DATA\\LEVEL.ID", O_CREAT | O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(PLAT_Write(fd, "abc", 3), 3);
    EXPECT_EQ(PLAT_Close(fd), 0);
    EXPECT_EQ(fs::file_size(drives.Host('C') + "/vorn/kalder/data/LEVEL.ID"), 3u);

    // Another case of an existing name opens (and truncates) that file rather than adding a second.
    fd = PLAT_Open("c:\\vorn\\kalder\\data\\level.id", O_CREAT | O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(PLAT_Close(fd), 0);
    EXPECT_EQ(fs::file_size(drives.Host('C') + "/vorn/kalder/data/LEVEL.ID"), 0u);
    EXPECT_FALSE(fs::exists(drives.Host('C') + "/vorn/kalder/data/level.id"));

    // No folder is ever made.
    EXPECT_EQ(PLAT_Open("C:\\VORN\\KALDER\\GAME\\GAME.DAT", O_CREAT | O_WRONLY), -1);
    EXPECT_FALSE(fs::exists(drives.Host('C') + "/vorn/kalder/GAME"));

    // The stream opens go through the same rules; 'b' and 't' are dropped.
    std::FILE *stream = PLAT_FOpen("c:\\VORN\\kalder\\data\\new.txt", "wt");
    ASSERT_NE(stream, nullptr);
    // The stream counts as one open file while it stays open; the close brings the count back to
    // zero.
    EXPECT_EQ(test::OpenFileCount(), 1);
    std::fputs("x\r\n", stream);
    EXPECT_EQ(PLAT_FClose(stream), 0);
    // x\r\n is 3 bytes and the host file holds exactly 3, so no newline translation happens on the
    // way out.
    EXPECT_EQ(fs::file_size(drives.Host('C') + "/vorn/kalder/data/new.txt"), 3u);
    // Removal resolves names the same way opening does: NEW.TXT removes the file stored as
    // new.txt.
    EXPECT_EQ(PLAT_Remove("C:\\VORN\\KALDER\\DATA\\NEW.TXT"), 0);
    EXPECT_FALSE(fs::exists(drives.Host('C') + "/vorn/kalder/data/new.txt"));
    EXPECT_EQ(test::OpenFileCount(), 0);
}

TEST_F(FilesTest, SeekPastTwoGigabytesFails)
{
    kalder_test::TempDrives drives("C");
    // A 10-byte file, so data sits at offsets 0 through 9.
    drives.Write('C', "big", "0123456789");
    int fd = PLAT_Open("big", O_RDONLY);
    ASSERT_GE(fd, 0);
    // 0x7FFFFFFF, the largest signed 32-bit offset, is accepted even though it lies far past the
    // end of the file.
    EXPECT_EQ(PLAT_Seek(fd, 0x7FFFFFFF, 0), 0x7FFFFFFF);
    // One byte further from the current position would be 0x80000000, which no longer fits, so
    // this seek fails.
    EXPECT_EQ(PLAT_Seek(fd, 1, 1), -1);
    // Origin 3 is none of 0, 1 or 2, and is refused.
    EXPECT_EQ(PLAT_Seek(fd, 0, 3), -1);
    // From the end: 10 - 2 = 8, whatever the failed seeks left behind; the read of 4 below then
    // gets only bytes 8 and 9.
    EXPECT_EQ(PLAT_Seek(fd, -2, 2), 8);
    char c[4];
    EXPECT_EQ(PLAT_Read(fd, c, 4), 2);
    EXPECT_EQ(PLAT_Close(fd), 0);
}

TEST_F(FilesTest, ScriptedFaultsAndTheOpenObserver)
{
    kalder_test::TempDrives drives("C");
    drives.Write('C', "A.BIN", "0123456789");
    std::vector<std::string> opened;
    test::SetOpenObserver([&](const char *path) { opened.push_back(path); });
    // The expectations show how faults match: the file name in any case. The open fault fails only
    // the second open of a.bin. The read fault, given 0, answers 3 to every read of 10 on the
    // file.
    test::AddFileFault({test::FILE_OP_OPEN, "a.bin", 2, -1});
    test::AddFileFault({test::FILE_OP_READ, "A.bin", 0, 3});
    int fd = PLAT_Open("a.bin", O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(PLAT_Open("A.BIN", O_RDONLY), -1);
    int again = PLAT_Open("a.bin", O_RDONLY);
    EXPECT_GE(again, 0);
    char bytes[10];
    EXPECT_EQ(PLAT_Read(fd, bytes, 10), 3);
    EXPECT_EQ(PLAT_Read(fd, bytes, 10), 3);
    // The observer sees every open attempt, including the failed one, with the path spelled
    // exactly as the caller gave it.
    EXPECT_EQ(opened, (std::vector<std::string>{"a.bin", "A.BIN", "a.bin"}));
    // Only the two successful opens count, and CloseAllFiles closes both without any PLAT_Close.
    EXPECT_EQ(test::OpenFileCount(), 2);
    test::CloseAllFiles();
    EXPECT_EQ(test::OpenFileCount(), 0);
}

TEST_F(FilesTest, CurrentDriveAndDirectories)
{
    kalder_test::TempDrives drives("DE");
    drives.MakeDir('E', "Vorn/Kalder");
    EXPECT_EQ(PLAT_GetDrive(), 'D'); // no C: the lowest mapped letter
    // An unmapped letter is refused and leaves the current drive as it was.
    EXPECT_EQ(PLAT_SetDrive('q'), -1);
    EXPECT_EQ(PLAT_GetDrive(), 'D');
    // A drive prefix sets that drive's directory, stored with backslashes and the folder names as
    // spelled on disk, \Vorn\Kalder, not as the caller spelled them.
    EXPECT_EQ(PLAT_SetDirectory("e:\\vorn\\KALDER"), 0);
    EXPECT_EQ(PLAT_GetDrive(), 'D'); // the directory of E changed, not the drive
    EXPECT_EQ(PLAT_GetDirectory('E'), "\\Vorn\\Kalder");
    EXPECT_EQ(PLAT_GetDirectory('D'), "\\");
    // A directory that does not exist is refused, and E keeps \Vorn\Kalder, as the .. step below
    // shows.
    EXPECT_EQ(PLAT_SetDirectory("e:\\vorn\\missing"), -1);
    // e:.. is taken relative to E's own current directory, so one level up from \Vorn\Kalder gives
    // \Vorn.
    EXPECT_EQ(PLAT_SetDirectory("e:.."), 0);
    EXPECT_EQ(PLAT_GetDirectory('E'), "\\Vorn");
    // Lower-case letters are accepted for a mapped drive.
    EXPECT_EQ(PLAT_SetDrive('e'), 0);
    EXPECT_EQ(PLAT_GetDrive(), 'E');
}

TEST_F(FilesTest, DriveMapFromTheEnvironmentTextOrTheDrivesFolder)
{
    // An empty letter list gives a bare scratch folder, used as the base for relative paths in the
    // map text.
    kalder_test::TempDrives scratch("");
    const std::string base = scratch.Root();
    // In the drives folder, xy and 1 are not drive letters and drives/F is a plain file, so none
    // of them map; the expectations take drives/D over drives/d and accept the lower-case drives/e
    // for E.
    for (const char *dir : {"hd", "cd", "drives/C", "drives/d", "drives/D", "drives/e", "drives/xy", "drives/1"}) {
        fs::create_directories(base + "/" + dir);
    }
    // A plain file, so that F=hd/file.txt can show a path to a file being refused.
    kalder_test::WriteHostFile(base + "/hd/file.txt", {});
    kalder_test::WriteHostFile(base + "/drives/F", {});

    struct Case {
        const char *env;
        std::vector<std::pair<char, std::string>> map; // letter -> path below base
        char drive;
        std::string errors;
    };
    const std::string abs_cd = base + "/cd";
    // Entries are split at ';' and empty ones skipped. The letter may be lower case and a trailing
    // slash is dropped. A letter given twice keeps the later path and reports both. An entry
    // lacking a letter, '=' or an existing folder is reported and ignored.
    const Case cases[] = {
        {"C=hd;D=cd", {{'C', "hd"}, {'D', "cd"}}, 'C', ""},
        {";;d=cd;;", {{'D', "cd"}}, 'D', ""},
        {"D=cd;d=hd/", {{'D', "hd"}}, 'D',
         "KALDER_DRIVES: drive D given twice: using \"" + base + "/hd\", not \"" + base + "/cd\"\n"},
        {"C=hd;Cx;=cd;5=cd;E=", {{'C', "hd"}}, 'C',
         "KALDER_DRIVES: ignoring \"Cx\"\nKALDER_DRIVES: ignoring \"=cd\"\n"
         "KALDER_DRIVES: ignoring \"5=cd\"\nKALDER_DRIVES: ignoring \"E=\"\n"},
        {"E=missing;F=hd/file.txt", {}, 0,
         "KALDER_DRIVES: ignoring \"E=missing\"\nKALDER_DRIVES: ignoring \"F=hd/file.txt\"\n"},
        {"", {{'C', "drives/C"}, {'D', "drives/D"}, {'E', "drives/e"}}, 'C', ""},
        {nullptr, {{'C', "drives/C"}, {'D', "drives/D"}, {'E', "drives/e"}}, 'C', ""},
    };
    // Text with no usable entry, such as E=missing;F=hd/file.txt, maps nothing and does not fall
    // back to the drives folder; only empty or unset text does.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.env == nullptr ? "(unset)" : c.env);
        ::testing::internal::CaptureStderr();
        // The return is the number of drives mapped; each rejected entry is reported on its own
        // line of standard error.
        int mapped = PLAT_LoadDriveMap(c.env, base.c_str());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errors);
        EXPECT_EQ(mapped, int(c.map.size()));
        // Every letter is checked, not only the expected ones, so a drive left over from an
        // earlier case in this loop would fail: each load replaces the whole map.
        for (char letter = 'A'; letter <= 'Z'; letter++) {
            std::string want;
            for (const auto &m : c.map) {
                if (m.first == letter) {
                    want = base + "/" + m.second;
                }
            }
            EXPECT_EQ(PLAT_DriveHost(letter), want) << letter;
        }
        // After a load the current drive is the lowest mapped letter, or 0 when nothing is mapped.
        EXPECT_EQ(PLAT_GetDrive(), c.drive);
    }
    // An absolute host path, and a lower-case letter.
    ASSERT_EQ(PLAT_LoadDriveMap(("d=" + abs_cd).c_str(), "/nowhere"), 1);
    // An absolute host path is used as given; the base /nowhere plays no part.
    EXPECT_EQ(PLAT_DriveHost('D'), abs_cd);
}

TEST_F(FilesTest, DirectorySearch)
{
    kalder_test::TempDrives drives("C");
    drives.Write('C', "dsn/A.DSN", "abc");
    drives.Write('C', "dsn/b.dsn");
    drives.Write('C', "dsn/c.dsn.bak");
    drives.Write('C', "dsn/NODOT");
    drives.Write('C', "dsn/ab");
    drives.MakeDir('C', "dsn/x.dsn");

    // Turns a search into one entry per name, each followed by a space, with a trailing / marking
    // a folder, so order and kind are compared in one string.
    auto names = [](const char *pattern) {
        std::string text;
        for (const PLAT_FindEntry &e : PLAT_FindFiles(pattern)) {
            text += e.name + (e.is_directory ? "/" : "") + " ";
        }
        return text;
    };
    // Matching ignores case, folders are listed like files, and c.dsn.bak does not match *.dsn.
    EXPECT_EQ(names("C:\\DSN\\*.dsn"), "A.DSN b.dsn x.dsn/ ");
    // *.* also takes NODOT, which has no dot, and c.dsn.bak, which has two. ab sits between A.DSN
    // and b.dsn, which only an order that ignores case gives.
    EXPECT_EQ(names("\\dsn\\*.*"), "A.DSN ab b.dsn c.dsn.bak NODOT x.dsn/ ");
    // Forward slashes work as separators and ? stands for exactly one character, so ?B matches ab
    // only.
    EXPECT_EQ(names("dsn/?B"), "ab ");
    EXPECT_EQ(names("dsn\\?.DSN"), "A.DSN b.dsn x.dsn/ ");
    // A pattern without wildcards finds the one name it equals in any case, reported as stored.
    EXPECT_EQ(names("dsn\\nodot"), "NODOT ");
    EXPECT_EQ(names("C:\\missing\\*.*"), "");
    // A * in a folder part is not expanded, so this search finds nothing.
    EXPECT_EQ(names("C:\\*\\*.dsn"), "");
    // A path ending in a separator has an empty name part and lists nothing, not the folder's
    // contents.
    EXPECT_EQ(names("C:\\dsn\\"), "");
    std::vector<PLAT_FindEntry> found = PLAT_FindFiles("c:\\dsn\\a.dsn");
    ASSERT_EQ(found.size(), 1u);
    // size is the file's length in bytes, here the 3 of abc.
    EXPECT_EQ(found[0].size, 3u);
    EXPECT_EQ(found[0].is_directory, 0);
}

} // namespace

// A stream opens with the open flags of its stdio mode, on the descriptor it checked: a plain file
// reads, is rewritten, extended or truncated as the mode says; a pipe, socket or device where the
// game expects a file is refused at once (never waited on) with every mode, and nothing stays open.
TEST_F(FilesTest, StreamsOpenByTheirModeAndRefuseAnythingButAPlainFile)
{
    struct Row {
        const char *mode;
        const char *write; // written after the open, or null
        const char *read;  // what the first read gives, or null when the stream cannot read
        const char *after; // the file's content after the close
    };
    // r+b overwrites in place from offset 0, wb and w+ truncate first, ab and a+b append after the
    // 3 existing bytes; only the rb row reads.
    const Row rows[] = {
        {"rb", nullptr, "abc", "abc"},
        {"r+b", "X", nullptr, "Xbc"},
        {"wb", "de", nullptr, "de"},
        {"w+", "de", nullptr, "de"},
        {"ab", "de", nullptr, "abcde"},
        {"a+b", "de", nullptr, "abcde"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.mode);
        // A fresh drive for each row, so every mode starts from the same 3-byte file.
        kalder_test::TempDrives drives("C");
        drives.Write('C', "DATA/F.DAT", std::string("abc"));
        // The lower-case path must reach DATA/F.DAT, so stream opens resolve names the way
        // descriptor opens do.
        std::FILE *stream = PLAT_FOpen("C:\\data\\f.dat", r.mode);
        ASSERT_NE(stream, nullptr);
        if (r.read != nullptr) {
            char got[8] = {};
            // At most 7 bytes are asked for, keeping got's last byte as the terminator; the whole
            // 3-byte file comes back.
            EXPECT_EQ(std::fread(got, 1, sizeof got - 1, stream), std::strlen(r.read));
            EXPECT_STREQ(got, r.read);
        }
        if (r.write != nullptr) {
            EXPECT_GE(std::fputs(r.write, stream), 0);
        }
        // The host file is read back only after the close, so the close must have flushed the
        // write.
        EXPECT_EQ(PLAT_FClose(stream), 0);
        std::ifstream in(drives.Host('C') + "/DATA/F.DAT", std::ios::binary);
        const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(after, r.after);
        EXPECT_EQ(test::OpenFileCount(), 0);
    }
    // Each other kind is placed under the file's name and opened in every mode; when
    // MakeFileOfKind cannot make a kind on this host, that pair is skipped rather than failed.
    for (const kalder_test::FileKindCase &c : kalder_test::FileKinds()) {
        if (c.kind == kalder_test::FileKind::LinkToFile) {
            continue;
        }
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(c.what) + ", " + r.mode);
            kalder_test::TempDrives drives("C");
            drives.MakeDir('C', "DATA");
            if (!kalder_test::MakeFileOfKind(drives.Host('C') + "/DATA/F.DAT", c.kind)) {
                continue;
            }
            // The refusal holds for write and append modes too, and the count shows no descriptor
            // was left behind.
            EXPECT_EQ(PLAT_FOpen("C:\\data\\f.dat", r.mode), nullptr);
            EXPECT_EQ(test::OpenFileCount(), 0);
        }
    }
}

namespace {

// Reads a whole host file as bytes; a missing file gives an empty string, because the stream then
// yields no characters.
std::string HostText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Putting aside: whatever stands under the name moves, nothing under the new name is ever replaced.
TEST_F(FilesTest, RenameAsideMovesAnyKindAndReplacesNothing)
{
    kalder_test::TempDrives drives("C");
    drives.Write('C', "GAME/TABLE.DAT", std::string("old"));
    drives.Write('C', "GAME/TAKEN.BAD", std::string("kept"));
    const std::string game = drives.Host('C') + "/GAME";
    // TAKEN.BAD already exists under another case of the new name, so the rename fails with EEXIST
    // and both files keep their content.
    EXPECT_EQ(PLAT_RenameAside("C:\\game\\table.dat", "C:\\game\\taken.bad"), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(HostText(game + "/TAKEN.BAD"), "kept");
    EXPECT_EQ(HostText(game + "/TABLE.DAT"), "old");
    // With the new name free, the file moves under the spelling given, table.bad, and the old name
    // is gone.
    EXPECT_EQ(PLAT_RenameAside("C:\\game\\table.dat", "C:\\game\\table.bad"), 0);
    EXPECT_EQ(HostText(game + "/table.bad"), "old");
    EXPECT_FALSE(fs::exists(game + "/TABLE.DAT"));
    EXPECT_EQ(PLAT_RenameAside("C:\\game\\none.dat", "C:\\game\\none.bad"), -1);
    // Every kind, links included, must move. remove_all first clears the last round's aside, and
    // symlink_status checks each entry itself, so a link is seen as a link and not through its
    // target.
    for (const kalder_test::FileKindCase &c : kalder_test::FileKinds()) {
        SCOPED_TRACE(c.what);
        const std::string aside = game + "/kind.bad";
        fs::remove_all(aside);
        ASSERT_TRUE(kalder_test::MakeFileOfKind(game + "/kind.dat", c.kind));
        EXPECT_EQ(PLAT_RenameAside("C:\\game\\kind.dat", "C:\\game\\kind.bad"), 0);
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(game + "/kind.dat")));
    }
}

// The tools' reader: a plain file whole; a folder, a pipe (never waited on), a longer file or a
// missing one refused with its reason.
TEST_F(FilesTest, HostFilesReadWholeOrAreRefusedAtOnce)
{
    kalder_test::TempDrives drives("C");
    drives.Write('C', "A.BIN", std::string("12345"));
    const std::string host = drives.Host('C');
    // Pre-filled with 9, so the checks below show the output being replaced, never appended to.
    std::vector<uint8_t> bytes = {9};
    std::string error;
    // The limit is inclusive: a 5-byte file under a limit of 5 is read whole.
    EXPECT_EQ(PLAT_ReadHostFile((host + "/A.BIN").c_str(), 5, &bytes, &error), 1);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'1', '2', '3', '4', '5'}));
    // One byte over the limit is refused, bytes is emptied, and the reason names the limit.
    EXPECT_EQ(PLAT_ReadHostFile((host + "/A.BIN").c_str(), 4, &bytes, &error), 0);
    EXPECT_EQ(error, "longer than 4 bytes");
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(PLAT_ReadHostFile((host + "/none").c_str(), 4, &bytes, &error), 0);
    // A missing file reports the system's text for ENOENT.
    EXPECT_EQ(error, std::strerror(ENOENT));
    // Each kind is made with the content xy. Only a link to a plain file is followed and read;
    // every other kind is refused, and a folder gets a message of its own.
    for (const kalder_test::FileKindCase &c : kalder_test::FileKinds()) {
        SCOPED_TRACE(c.what);
        const std::string path = host + "/kind";
        fs::remove_all(path);
        ASSERT_TRUE(kalder_test::MakeFileOfKind(path, c.kind, {'x', 'y'}));
        const int read = PLAT_ReadHostFile(path.c_str(), 100, &bytes, &error);
        if (c.kind == kalder_test::FileKind::LinkToFile) {
            EXPECT_EQ(read, 1);
            EXPECT_EQ(bytes, (std::vector<uint8_t>{'x', 'y'}));
        } else {
            EXPECT_EQ(read, 0);
            EXPECT_EQ(error, c.kind == kalder_test::FileKind::Directory ? "a folder, not a file" : "not a plain file");
        }
    }
}

// A folder sync: the folder that holds the path, once per call.
TEST_F(FilesTest, SyncFolderOfSyncsTheHoldingFolder)
{
    kalder_test::TempDrives drives("C");
    drives.MakeDir('C', "GAME");
    EXPECT_EQ(PLAT_SyncFolderOf("C:\\game\\new.dat"), 0) << "the file need not exist yet";
    // A holding folder that does not exist fails.
    EXPECT_EQ(PLAT_SyncFolderOf("C:\\none\\new.dat"), -1);
    // The fault names the folder as GAME while the path spells it game. The first sync fails, and
    // the next one succeeds once the fault is used up.
    test::AddFileFault({test::FILE_OP_SYNC, "GAME", 1, -1});
    EXPECT_EQ(PLAT_SyncFolderOf("C:\\game\\new.dat"), -1);
    EXPECT_EQ(PLAT_SyncFolderOf("C:\\game\\new.dat"), 0);
}

} // namespace
