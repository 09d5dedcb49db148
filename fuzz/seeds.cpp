// fuzz_seeds <folder>: writes the seeds of every harness, made by the fixture writers.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/coll_meshes.h"
#include "tests/support/hmap_writer.h"
#include "tests/support/icon_pack_writer.h"
#include "tests/support/font_writer.h"
#include "tests/support/fsb_writer.h"
#include "tests/support/character_writer.h"
#include "tests/support/image_builder.h"
#include "tests/support/install_writer.h"
#include "tests/support/inventory_writer.h"
#include "tests/support/level_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/sprite_set_writer.h"
#include "tests/support/symbol_writer.h"
#include "tests/support/wav_writer.h"
#include "tests/support/weapon_models.h"

namespace fs = std::filesystem;
using kalder_test::PackWriterEntry;
using kalder_test::PackWriterOptions;

// Copies the characters of text into a byte vector with no terminating NUL. A literal passed here
// stops at its first NUL on the way into std::string, so "L\x02" gives two bytes; seeds that need
// zero bytes build the string with an explicit length first, as level-id does.
static std::vector<uint8_t> bytes_of(const std::string &text) { return {text.begin(), text.end()}; }

// Every seed in this file goes through here: the folder and name are joined and handed to
// WriteHostFile, whose result feeds the ok chains. No folder is created here, so each caller must
// have called create_directories on dir before its first write.
static bool write(const fs::path &dir, const std::string &name, const std::vector<uint8_t> &bytes)
{
    return kalder_test::WriteHostFile((dir / name).string(), bytes);
}

// The 3D loader's seeds: valid images of every kind, with and without materials, and the damaged
// images of the loader's tests.
static bool write_image_seeds(const fs::path &dir)
{
    using namespace kalder_test;
    // The overload without an error_code throws std::filesystem::filesystem_error when the folder
    // cannot be made, rather than returning false like the writes below.
    fs::create_directories(dir);
    // Shorthand for the convention that every DamageLink call below passes.
    const Convention R = Convention::Record0;
    // Pairs of seed name and unfinished builder. Finish is called only in the write loop at the
    // end, so each damage step can still edit its builder after it is pushed here.
    std::vector<std::pair<std::string, ImageBuilder>> seeds;
    // Builds a fresh cube image on each call, so every damaged seed starts from its own undamaged
    // copy and no damage carries over to the next.
    auto cube = [] { return HierarchyImage(CubeObjects(), CubeMaterials()); };
    // A root at index 0 and three children C1, C2 and C3, each with parent index 0. These are the
    // records that sibling-cycle, unreachable and parent-cycle later rewire.
    std::vector<ObjectSpec> family(4);
    family[0].name = "Root";
    for (int i = 1; i < 4; i++) {
        family[size_t(i)].name = "C" + std::to_string(i);
        family[size_t(i)].parent = 0;
    }
    // Two lists of keys at times 0 and 10, the first with four values a key and the second with
    // three. It is reused unchanged in several seeds and copied as the base of eased.
    const TrackSpec track{{{0, {0, 0, 0, 0x8000}}, {10, {0, 0, 0x4000, 0x4000}}}, {{0, {1, 2, 3}}, {10, {4, 5, 6}}}};
    // Four corners of a 100-by-100 square at y = 0 and two triangles over them that share the edge
    // between corners 1 and 2.
    auto mesh = [] { return CollisionImage({{0, 0, 0}, {100, 0, 0}, {0, 0, 100}, {100, 0, 100}}, {{0, 2, 1}, {1, 2, 3}}); };
    seeds.push_back({"cube", cube()});
    seeds.push_back({"no-materials", HierarchyImage(family, {})});
    // Only the first cube object, with a single material entry instead of the cube's full list.
    seeds.push_back({"flat-only", HierarchyImage({CubeObjects()[0]}, {{"CUBE", "", 5}})});
    // The hero's weapons, as every level loads them.
    for (const Weapon w : {Weapon::Sword, Weapon::Bow, Weapon::Gun}) {
        // One seed per weapon, named after the weapon's file name, so a new Weapon value also
        // needs adding to this list to get a seed.
        seeds.push_back({"weapon-" + WeaponFileName(w), HierarchyImage(WeaponObjects(w), WeaponMaterials(w))});
    }
    seeds.push_back({"records", RecordImage({{1, 2, 3}, {4, 5, 6}})});
    // Material values built from row and index: row 1, index 2 gives 1 * 256 + 2 = 258.
    seeds.push_back({"material", MaterialImage([](int r, int i) { return uint16_t(r * 256 + i); })});
    seeds.push_back({"tracks", TrackImage(4, {track, track})});
    // Kind 6, the same kind the spline seeds of the actor harness use.
    seeds.push_back({"splines", TrackImage(6, {track})});
    // Starts from track and adds a third rotation key at time 25, then replaces both spline lists
    // with explicit ease values and end values.
    TrackSpec eased = track;
    eased.rotations.push_back({25, {0x4000, 0, 0, 0x6EDA}});
    eased.rotation_splines = {{0.5f, 0.25f, {0, 0, 0x4000, 0x6EDA}, {0x5A82, 0, 0, 0x5A82}},
                              {0.75f, 0.75f, {0, 0x8000, 0, 0}, {0, 0, 0, -0x8000}},
                              {0.1f, 0.0f, {0, 0, 0, 0x8000}, {0, 0, 0, 0x8000}}};
    eased.position_splines = {{0.3f, 0.6f, {100, -200, 300}, {-5, 5, -5}}, {0.0f, 0.9f, {7, 8, 9}, {1000, 0, -1000}}};
    seeds.push_back({"splines-eased", TrackImage(6, {eased, track})});
    // The same splines with ease values out of the usual range: a NaN, -3, and plus or minus 1e30,
    // one in each of four places.
    TrackSpec odd = eased;
    odd.rotation_splines[0].ease_a = std::nanf("");
    odd.rotation_splines[1].ease_b = -3.0f;
    odd.position_splines[0].ease_a = 1e30f;
    odd.position_splines[1].ease_b = -1e30f;
    seeds.push_back({"splines-odd-ease", TrackImage(6, {odd})});
    // Key times that repeat (30000 twice) and reach 65535, the largest 16-bit value, with
    // positions near plus or minus two billion.
    const TrackSpec late{{{30000, {0, 0, 0, 0x8000}}, {30000, {0, 0, 0x4000, 0x4000}}, {65535, {0, 0x8000, 0, 0}}},
                         {{65535, {2000000000, -2000000000, 5}}, {65535, {-2000000000, 2000000000, 6}}}};
    seeds.push_back({"tracks-late-equal-times", TrackImage(4, {late, track, late})});
    seeds.push_back({"morph-frames", RecordImage({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}})});
    seeds.push_back({"mesh", mesh()});
    // Generated collision meshes: a floor grid and a loose soup of triangles. The shapes seed
    // below joins a wall, a ramp and a degenerate piece into one mesh with Append.
    seeds.push_back({"mesh-floor", FloorGrid(6, 5, 64, 40, 1).Image()});
    seeds.push_back({"mesh-soup", Soup(40, 16, 256, 2).Image()});
    CollMeshSpec shapes = Wall(0, 300, 100, -50, 200);
    shapes.Append(Ramp(0, 300, 0, 90, 150, 400));
    shapes.Append(Degenerate({10, 10, 10}, {90, 10, 200}));
    seeds.push_back({"mesh-shapes", shapes.Image()});
    // Takes its builder by value, applies the damage lambda to it and stores the result under
    // name. The damage is a generic lambda, so each call may capture R or nothing.
    auto damaged = [&](const char *name, ImageBuilder b, auto damage) {
        damage(b);
        seeds.push_back({name, b});
    };
    // A negative count and the largest positive 32-bit count written into the same field of the
    // table.
    damaged("count-negative", cube(), [](ImageBuilder &b) { b.Damage32("table", 0, -1); });
    damaged("count-huge", cube(), [](ImageBuilder &b) { b.Damage32("table", 0, 0x7FFFFFFF); });
    damaged("record-past", cube(), [](ImageBuilder &b) { b.Damage32("table", 4, 0x100000); });
    damaged("record-header", cube(), [](ImageBuilder &b) { b.Damage32("table", 8, -16); });
    damaged("truncated", cube(), [](ImageBuilder &b) { b.TruncateAt(5000); });
    // Links a record at an array of vertices rather than at another record; DamageLink names the
    // place to patch and the place it should point to.
    damaged("link-non-record", cube(), [&](ImageBuilder &b) { b.DamageLink("rec0", 20, "verts0", 0, R); });
    damaged("root-parent", cube(), [&](ImageBuilder &b) { b.DamageLink("rec0", 16, "rec1", 0, R); });
    // Points the link in rec3 back at rec1, so that following the chain from rec1 comes back round
    // to it.
    damaged("sibling-cycle", HierarchyImage(family, {}), [&](ImageBuilder &b) { b.DamageLink("rec3", 24, "rec1", 0, R); });
    damaged("unreachable", HierarchyImage(family, {}), [&](ImageBuilder &b) { b.Damage32("rec2", 24, 0); });
    damaged("node-a-type", cube(), [](ImageBuilder &b) { b.Damage32("nodeA1", 4, 5); });
    damaged("node-b-type", cube(), [](ImageBuilder &b) { b.Damage32("nodeB1", 4, 0); });
    damaged("face-count", cube(), [](ImageBuilder &b) { b.Damage32("nodeA0", 28, 100000); });
    damaged("edge-count", cube(), [](ImageBuilder &b) { b.Damage32("nodeB0", 8, 100000); });
    damaged("face-wrong-array", cube(), [&](ImageBuilder &b) { b.DamageLink("faces0", 8, "fnorms0", 0, R); });
    damaged("shared-faces", cube(), [&](ImageBuilder &b) { b.DamageLink("nodeA1", 32, "faces0", 0, R); });
    damaged("material-count", cube(), [](ImageBuilder &b) { b.Damage32("materials", 0, 100000); });
    damaged("name-no-nul", cube(), [](ImageBuilder &b) { b.DamageBytes("rec1", 0, std::vector<uint8_t>(12, 'A')); });
    damaged("key-offset", TrackImage(4, {track}), [](ImageBuilder &b) { b.Damage32("track0", 16, 100000); });
    damaged("key-count", TrackImage(4, {track}), [](ImageBuilder &b) { b.Damage32("track0", 4, 100000); });
    damaged("mesh-word", mesh(), [](ImageBuilder &b) { b.Damage32("body", 4, 0); });
    damaged("mesh-tris", mesh(), [](ImageBuilder &b) { b.Damage32("body", 8, 1000); });
    damaged("mesh-owner", mesh(), [](ImageBuilder &b) { b.Damage32("tris", 68, 2); });
    // Makes rec2 and rec3 each other's parent and applies the same write to rec2 that the
    // unreachable seed uses, so the pair only reach each other.
    damaged("parent-cycle", HierarchyImage(family, {}), [&](ImageBuilder &b) {
        b.DamageLink("rec2", 16, "rec3", 0, R);
        b.DamageLink("rec3", 16, "rec2", 0, R);
        b.Damage32("rec2", 24, 0);
    });
    damaged("face-edge-size", cube(), [&](ImageBuilder &b) { b.DamageLink("faces0", 16, "edges1", 0, R); });
    damaged("node-two-lists", cube(), [&](ImageBuilder &b) { b.DamageLink("rec1", 164, "nodeA0", 0, R); });
    damaged("vertex-pointer", cube(), [](ImageBuilder &b) { b.Damage32("rec0", 128, 0x7FFFFFF0); });
    damaged("box-count", cube(), [](ImageBuilder &b) { b.Damage32("rec0", 156, 100000); });
    damaged("material-count-negative", cube(), [](ImageBuilder &b) { b.Damage32("materials", 0, -1); });
    damaged("material-name-no-nul", cube(), [](ImageBuilder &b) { b.DamageBytes("materials", 4, std::vector<uint8_t>(16, 'A')); });
    damaged("file-name-no-nul", cube(), [](ImageBuilder &b) { b.DamageBytes("materials", 20, std::vector<uint8_t>(16, 'A')); });
    damaged("node-name-no-nul", cube(), [](ImageBuilder &b) { b.DamageBytes("nodeA0", 12, std::vector<uint8_t>(16, 'A')); });
    damaged("mesh-word-past", mesh(), [](ImageBuilder &b) { b.Damage32("body", 20, 100000); });
    // A material image whose every value is zero, cut at a fixed length.
    damaged("material-short", MaterialImage([](int, int) { return uint16_t(0); }), [](ImageBuilder &b) { b.TruncateAt(8 + 98323); });
    // Writes a negative value into a key list so its times are no longer in order; the seed after
    // it does the same to a spline list with a large negative value.
    damaged("tracks-unsorted", TrackImage(4, {eased}), [](ImageBuilder &b) { b.Damage32("rot0", 20, -50); });
    damaged("splines-unsorted", TrackImage(6, {eased}), [](ImageBuilder &b) { b.Damage32("pos0", 48, -0x7FFFFFFF); });
    // Writes in the order pushed and stops at the first failed write, leaving any later seeds of
    // this folder unwritten.
    for (const auto &seed : seeds) {
        if (!write(dir, seed.first, seed.second.Finish().bytes)) {
            return false;
        }
    }
    // A raw seed of 27 zero bytes, written directly because it comes from no builder.
    return write(dir, "short-27", std::vector<uint8_t>(27, 0));
}
// Packs inside packs: one that names the entry it lies in (the harness also stores every input in
// such an entry), the pack holding it, and a chain of three.
static bool write_nested_pack_seeds(const fs::path &dir)
{
    using kalder_test::PackImage;
    // Shared by every pack below: entry appends to this vector, so it is cleared after each
    // PackImage call to keep one pack's entries out of the next.
    std::vector<PackWriterEntry> entries;
    auto entry = [&](const std::string &name, const std::vector<uint8_t> &bytes) {
        PackWriterEntry e;
        e.name = name;
        e.bytes = bytes;
        entries.push_back(e);
    };
    // The inner pack holds an entry under the same name it will itself be stored under, so a
    // lookup of that name can reach either one.
    entry("Z:\\INNER.BF", bytes_of("not the inner pack"));
    entry("A.TXT", bytes_of("inner a"));
    const std::vector<uint8_t> names_itself = PackImage(entries);
    entries.clear();
    // The outer pack stores names_itself under that same name, and both packs hold an A.TXT whose
    // texts differ, so the bytes read show which pack answered.
    entry("Z:\\INNER.BF", names_itself);
    entry("B.TXT", bytes_of("outer b"));
    entry("A.TXT", bytes_of("outer a"));
    const std::vector<uint8_t> outer = PackImage(entries);
    entries.clear();
    // A chain of three: innermost sits in middle under Z:\IN.BF, and middle sits in the last pack
    // under Z:\MID.BF, next to O.TXT.
    entry("I.TXT", bytes_of("innermost"));
    const std::vector<uint8_t> innermost = PackImage(entries);
    entries.clear();
    entry("M.TXT", bytes_of("middle"));
    entry("Z:\\IN.BF", innermost);
    const std::vector<uint8_t> middle = PackImage(entries);
    entries.clear();
    entry("Z:\\MID.BF", middle);
    entry("O.TXT", bytes_of("outer"));
    // The last pack of the chain is built inline from the entries still in the vector.
    return write(dir, "nested-names-itself", names_itself) && write(dir, "nested-outer", outer) &&
           write(dir, "nested-three", PackImage(entries));
}

// Seed writers defined in other files. Each takes the root folder rather than a subfolder:
// WriteSaveSeeds, shown above, adds "save" to it itself.
bool WriteLzSeeds(const char *folder); // lz_seeds.cpp
bool WriteSceneSeeds(const char *folder); // scene_seeds.cpp
bool WriteLevelSeeds(const char *folder); // level_seeds.cpp
bool WriteAiSeeds(const char *folder);    // ai_seeds.cpp
bool WriteTickSeeds(const char *folder);  // tick_seeds.cpp
bool WriteSaveSeeds(const char *folder);  // save_seeds.cpp
bool WriteZoneSeeds(const char *folder);  // zon_seeds.cpp
bool WriteTriggerSeeds(const char *folder); // trg_seeds.cpp
bool WriteFxSeeds(const char *folder);      // fx_seeds.cpp
bool WritePartSeeds(const char *folder);    // part_seeds.cpp
bool WriteFilmSeeds(const char *folder);  // film_seeds.cpp
bool WriteIxSeeds(const char *folder); // ix_seeds.cpp
bool WriteIvSeeds(const char *folder); // iv_seeds.cpp
bool WriteHnm4Seeds(const char *folder); // hnm4_seeds.cpp
bool WriteDialogueSeeds(const char *folder); // drd_seeds.cpp
bool WriteRipSeeds(const char *folder);      // rip_seeds.cpp
bool WriteReplaySeeds(const char *folder);   // replay_file_seeds.cpp

// kalder.dat: a sound database with projects that lead to each other, and one of each damage.
static bool write_prj_seeds(const fs::path &dir)
{
    using kalder_test::KalderDatWriter;
    using kalder_test::LevelRecordBuilder;
    // This function, like the other writers that take a subfolder, creates its own folder, since
    // write does not.
    fs::create_directories(dir);
    // Four records that each lead to the next: Project0 leads to Project1, and so on, until (3 +
    // 1) % 4 = 0 sends Project3 back to Project0. Each record also has a second exit to "Nowhere".
    KalderDatWriter linked;
    for (int n = 0; n < 4; n++) {
        linked.records[size_t(n)] = LevelRecordBuilder(kalder_test::BlankEditorRecord())
                                        .Name("Project" + std::to_string(n))
                                        .InUse()
                                        .Exit(0, "EXIT1", "Project" + std::to_string((n + 1) % 4), 1, {1, 2, 3},
                                              {4, 5, 6})
                                        .Exit(1, "EXIT2", "Nowhere", 1, {}, {})
                                        .Bytes();
    }
    // Gives record 5 a name of 20 letters, keeping the rest of its bytes.
    linked.records[5] = LevelRecordBuilder(linked.records[5]).Name("ABCDEFGHIJKLMNOPQRST").Bytes();
    // Each damaged copy starts from the whole linked database and changes one thing.
    KalderDatWriter cut = linked, offset = linked, dangling = linked, longer = linked;
    cut.truncate_at = 1500;
    offset.offset_overrides[10] = 5;
    // Replaces record 2's bytes with a packed blank record plus one extra trailing byte.
    dangling.raw_records[2] = kalder_test::ZeroRunPack(kalder_test::BlankEditorRecord());
    dangling.raw_records[2].push_back(0);
    // Record 1 grows by one byte, and 64 bytes of 0x11 follow the database.
    longer.records[1].push_back(0);
    longer.append.assign(64, 0x11);
    return write(dir, "linked", linked.Image()) && write(dir, "minimal", kalder_test::MinimalDatabase().Image()) &&
           write(dir, "cut", cut.Image()) && write(dir, "offset", offset.Image()) &&
           write(dir, "dangling", dangling.Image()) && write(dir, "longer", longer.Image());
}

// Inventory images: an empty record, a full one, and the full one with each damage reading repairs.
static bool write_inv_image_seeds(const fs::path &dir)
{
    fs::create_directories(dir);
    kalder_test::InventoryWriter empty;
    // The only change from a default writer: the in-use field is set to 0.
    empty.in_use = 0;
    kalder_test::InventoryWriter unterminated = kalder_test::FullInventory();
    unterminated.unterminated_name = 0;
    kalder_test::InventoryWriter selected = kalder_test::FullInventory();
    // Each of the three seeds below takes the full inventory and changes one field: the selected
    // index to 32, or two quick slots to -7 and 100000.
    selected.selected = 32;
    kalder_test::InventoryWriter quick = kalder_test::FullInventory();
    quick.quick[0] = -7;
    quick.quick[2] = 100000;
    return write(dir, "empty", empty.Image()) && write(dir, "full", kalder_test::FullInventory().Image()) &&
           write(dir, "unterminated", unterminated.Image()) && write(dir, "selected", selected.Image()) &&
           write(dir, "quick", quick.Image());
}

// Sprite sets: the demo fonts and cursor set, and one file for each damage of the loader's tests.
// The icon pack: the demo's drawn icons, a small one of one sprite a set, and the small one with each damage the
// loader refuses (and one it takes: 1-byte pixels read for 2 at the pack's end).
static bool write_icon_pack_seeds(const fs::path &dir)
{
    using kalder_test::SpriteSetWriter;
    fs::create_directories(dir);
    // Set order matters: the pack lambda names sets[i] after names[i], and index 3 is the one set
    // with one-byte pixels.
    const char *names[5] = {"MAGIE.ALP", "ANIM.ALP", "PYRAM.ALP", "TOUCHES.SPR", "INTERF.ALP"};
    std::vector<SpriteSetWriter> small(5);
    for (int i = 0; i < 5; i++) {
        // Pixel size per set: one byte for set 3, two for the others, so each 4-by-3 sprite takes
        // 12 or 24 bytes.
        const int pixel = i == 3 ? 1 : 2;
        std::vector<uint8_t> pixels(size_t(4 * 3 * pixel));
        for (size_t k = 0; k < pixels.size(); k++) {
            // Distinct non-zero values: byte k is 1 + 7k, so the largest, k = 23, is 162 and
            // nothing wraps.
            pixels[k] = uint8_t(1 + k * 7);
        }
        // Every small set holds the same pixels at entries 0 and 15; the damaged seeds below
        // change one of these two.
        small[size_t(i)].Put(0, 4, 3, 1, 1, pixels);
        small[size_t(i)].Put(15, 4, 3, 0, 0, pixels);
        small[size_t(i)].palette[1] = 0x7FFF;
    }
    // Names each set by its position in names, so a shorter list (set-missing) simply leaves out
    // the last names.
    const auto pack = [&](const std::vector<SpriteSetWriter> &sets, bool directory_first = false) {
        std::vector<PackWriterEntry> entries;
        for (size_t i = 0; i < sets.size(); i++) {
            entries.push_back({names[i], sets[i].Image()});
        }
        PackWriterOptions options;
        options.directory_first = directory_first;
        return kalder_test::PackImage(entries, options);
    };
    // The demo's sets with only the icons the harness draws (0, 3 and 15): the whole demo pack is eight
    // times the size, and a large input costs the fuzzer more in copying than the loader's work.
    std::vector<SpriteSetWriter> demo = kalder_test::DemoIcons();
    // Clears every entry except 0, 3 and 15 in each demo set.
    for (SpriteSetWriter &set : demo) {
        for (size_t i = 0; i < set.entries.size(); i++) {
            if (i != 0 && i != 3 && i != 15) {
                set.entries[i] = {};
            }
        }
    }
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds = {{"demo-drawn", kalder_test::IconPackImage(demo)},
                                                                       {"small", pack(small)}};
    // Each damaged seed copies all five small sets and damages only the one at index set.
    const auto damaged = [&](const char *name, int set, auto damage) {
        std::vector<SpriteSetWriter> sets = small;
        damage(sets[size_t(set)]);
        seeds.push_back({name, pack(sets)});
    };
    damaged("cut-short", 2, [](SpriteSetWriter &w) { w.cut_at = 512 + 7171; });
    damaged("offset-in-palette", 0, [](SpriteSetWriter &w) { w.entries[0].offset = 100; });
    // Points entry 15 ten bytes before Size() - 7172, the same base that write_spr_seeds names its
    // directory; plain-into-directory below uses eleven bytes, one further.
    damaged("offset-in-directory", 4, [](SpriteSetWriter &w) { w.entries[15].offset = int64_t(w.Size()) - 7172 - 10; });
    damaged("offset-past-file", 1, [](SpriteSetWriter &w) { w.entries[0].offset = 1 << 20; });
    damaged("width-4097", 0, [](SpriteSetWriter &w) { w.entries[15].written_width = 4097; });
    damaged("height-negative", 2, [](SpriteSetWriter &w) { w.entries[0].written_height = -1; });
    damaged("plain-into-directory", 3, [](SpriteSetWriter &w) { w.entries[15].offset = int64_t(w.Size()) - 7172 - 11; });
    damaged("entry-0-empty", 4, [](SpriteSetWriter &w) { w.entries[0] = {}; });
    // Drops the last set, so the pack holds four entries and no INTERF.ALP.
    std::vector<SpriteSetWriter> missing = small;
    missing.pop_back();
    seeds.push_back({"set-missing", pack(missing)});
    // Adds a 100-by-100 sprite of 10000 bytes to the one-byte set, and the order 0, 1, 2, 4, 3
    // with the directory first places that set last in the pack, so its pixels end at the pack's
    // end.
    std::vector<SpriteSetWriter> last = small;
    last[3].Put(100, 100, 100, 0, 0, std::vector<uint8_t>(100 * 100, 3));
    std::vector<PackWriterEntry> entries;
    for (int i : {0, 1, 2, 4, 3}) {
        entries.push_back({names[i], last[size_t(i)].Image()});
    }
    PackWriterOptions first;
    first.directory_first = true;
    seeds.push_back({"plain-at-the-end", kalder_test::PackImage(entries, first)});
    // Stops at the first failed write, as the image seeds do.
    for (const auto &seed : seeds) {
        if (!write(dir, seed.first, seed.second)) {
            return false;
        }
    }
    return true;
}

static bool write_spr_seeds(const fs::path &dir)
{
    using kalder_test::SpriteSetWriter;
    fs::create_directories(dir);
    // The four sets from the fixtures come first; every later seed is a copy of base with one
    // damage.
    std::vector<std::pair<std::string, SpriteSetWriter>> seeds = {
        {"hi640", kalder_test::FontSet(kalder_test::FontSize::Large)},
        {"hi480", kalder_test::FontSet(kalder_test::FontSize::Medium)},
        {"hi320", kalder_test::FontSet(kalder_test::FontSize::Small)},
        {"sour", kalder_test::CursorSet()}};
    SpriteSetWriter base;
    // Sprite 1 is 3 by 2 with 12 bytes and sprite 7 is 2 by 2 with 4 bytes. Entry 0's width is
    // then set by hand, with no pixels put there.
    base.Put(1, 3, 2, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    base.Put(7, 2, 2, 0, 0, {1, 1, 2, 2});
    base.entries[0].width = 9;
    // Taken once from the undamaged base, before any damage changes the size; offset-in-directory
    // points two bytes past it.
    const int64_t directory = int64_t(base.Size()) - 7172;
    auto damaged = [&](const char *name, auto damage) {
        SpriteSetWriter w = base;
        damage(w);
        seeds.push_back({name, w});
    };
    // A no-op damage, so this seed is base as it stands.
    damaged("small", [](SpriteSetWriter &) {});
    damaged("negative-width", [](SpriteSetWriter &w) { w.entries[1].written_width = -3; });
    damaged("width-4097", [](SpriteSetWriter &w) { w.entries[1].written_width = 4097; });
    damaged("height-huge", [](SpriteSetWriter &w) { w.entries[7].written_height = 0x7FFFFFFF; });
    damaged("offset-negative", [](SpriteSetWriter &w) { w.entries[1].offset = -512; });
    damaged("offset-past-file", [](SpriteSetWriter &w) { w.entries[7].offset = 1 << 20; });
    damaged("offset-in-directory", [&](SpriteSetWriter &w) { w.entries[7].offset = directory + 2; });
    damaged("offset-in-palette", [](SpriteSetWriter &w) { w.entries[1].offset = 100; });
    damaged("cut-short", [](SpriteSetWriter &w) { w.cut_at = 7000; });
    // A cut point 12 + 4 bytes further than cut-short's 7000, beyond the 512 that the same sum
    // starts from.
    damaged("cut-in-directory", [](SpriteSetWriter &w) { w.cut_at = 512 + 12 + 4 + 7000; });
    // Clears entry 0 and also overwrites palette_word, two changes in one seed.
    damaged("entry-0-empty", [](SpriteSetWriter &w) { w.entries[0] = {}; w.palette_word = 0xDEADBEEF; });
    for (const auto &seed : seeds) {
        if (!write(dir, seed.first, seed.second.Image())) {
            return false;
        }
    }
    return true;
}

// The magnifier: good and bad offsets and scales, in front of a ramp tile.
static bool write_magnify_seeds(const fs::path &dir)
{
    fs::create_directories(dir);
    // Six four-byte heads, each followed by the same 1024-byte tile. Seeds are named seed0 to
    // seed5 in this order.
    const uint8_t heads[][4] = {{0, 0, 8, 8}, {7, 7, 8, 8}, {3, 5, 2, 4}, {7, 0, 1, 8}, {8, 0, 1, 1}, {0, 0, 3, 2}};
    bool ok = true;
    int n = 0;
    for (const auto &head : heads) {
        std::vector<uint8_t> bytes(head, head + 4);
        for (int i = 0; i < 1024; i++) {
            // The tile's bytes are i * 5 taken modulo 256 by the cast: i = 52 gives 260, stored as
            // 4.
            bytes.push_back(uint8_t(i * 5));
        }
        ok = ok && write(dir, "seed" + std::to_string(n++), bytes);
    }
    return ok;
}

// Height maps: a ramp, literal and ramp runs, a depth picture, and the damage of the height-map tests.
static bool write_hmap_seeds(const fs::path &dir)
{
    using kalder_test::HmapWriter;
    using kalder_test::LiteralRun;
    using kalder_test::RampRun;
    fs::create_directories(dir);
    HmapWriter ramp;
    // A 5-by-3 grid of 15 samples, filled by one ramp run of 15.
    ramp.width = 5;
    ramp.height = 3;
    ramp.shift = 16;
    ramp.runs = {RampRun(15, 0, 65536)};
    HmapWriter mixed = ramp;
    mixed.shift = 1;
    // Mixes literal and ramp runs; the damaged seeds below start from this one, apart from
    // run-past-grid.
    mixed.runs = {LiteralRun({7, 0xFFFF, 9}), RampRun(2, -4, 2, 0x55), LiteralRun({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})};
    HmapWriter depth;
    // 64 by 48 samples where the block with x from 20 to 39 and y of 10 or more is at depth 4000,
    // and the rest at 1000 + y.
    depth.FromDepth(64, 48, 9, [](int32_t x, int32_t y) { return x >= 20 && x < 40 && y >= 10 ? 4000.0 : 1000.0 + y; });
    std::vector<std::pair<std::string, HmapWriter>> seeds = {{"ramp", ramp}, {"mixed", mixed}, {"depth", depth}};
    // Takes its writer by value, so mixed and ramp stay unchanged for the seeds that follow.
    auto damaged = [&](const char *name, HmapWriter w, auto damage) {
        damage(w);
        seeds.push_back({name, w});
    };
    // Cut one byte below the 44 that the two later cut points start from.
    damaged("header-43", mixed, [](HmapWriter &w) { w.truncate_at = 43; });
    damaged("width-0", mixed, [](HmapWriter &w) { w.width = 0; });
    damaged("height-negative", mixed, [](HmapWriter &w) { w.height = -1; });
    // Both sides set to 4097 in one chained assignment.
    damaged("too-large", mixed, [](HmapWriter &w) { w.width = w.height = 4097; });
    damaged("run-header-cut", mixed, [](HmapWriter &w) { w.truncate_at = 44 + 9 + 2; });
    damaged("samples-cut", mixed, [](HmapWriter &w) { w.truncate_at = 44 + 3 + 3; });
    // Five hundred ramp runs of length zero, none of which covers a sample.
    damaged("zero-runs", mixed, [](HmapWriter &w) { w.runs = std::vector<kalder_test::HmapRun>(500, RampRun(0, 1, 1)); });
    damaged("shift-40", mixed, [](HmapWriter &w) { w.shift = 40; });
    // A single run of 60000 samples on a grid of 15.
    damaged("run-past-grid", ramp, [](HmapWriter &w) { w.runs = {RampRun(60000, 5, 70000)}; });
    for (const auto &seed : seeds) {
        if (!write(dir, seed.first, seed.second.Bytes())) {
            return false;
        }
    }
    return true;
}

// The symbol lists' seeds: the demo's sage with a script that talks it through, and each damaged
// step of the list's tests; the record reader's: a record in each register and each refused file.
static bool write_sym_seeds(const fs::path &dir)
{
    using kalder_test::RecordFileBuilder;
    using kalder_test::SymbolFileBuilder;
    using namespace kalder_test::sym_word;
    fs::create_directories(dir);
    // Bit values of the script's bytes: down is 1 << 2 = 4, up is 1, sel is 2 << 4 = 32, and fast
    // is 0xC0.
    const uint8_t down = 0x01 << 2, up = 0x01, sel = 0x02 << 4, fast = 0xC0;
    const auto symbols = [&](const std::vector<uint8_t> &script, const std::vector<uint8_t> &bytes) {
        // Layout: a zero byte, the script length in one byte, the script, then the symbol file. A
        // script longer than 255 bytes would wrap the length byte; the longest here, in deep, is
        // 17 * 6 = 102.
        std::vector<uint8_t> out = {0, uint8_t(script.size())};
        out.insert(out.end(), script.begin(), script.end());
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    };
    // Cut the sentence short, choose "Where", come back, go down to "End".
    std::vector<uint8_t> talk = {sel, fast, fast, down, sel, up, sel, fast, fast, fast, sel, fast, down, sel};
    // Fourteen steps padded with fast up to 60 bytes, then four more, 64 bytes in all.
    talk.resize(60, fast);
    talk.insert(talk.end(), {down, down, down, sel});
    // Twenty copies of kWho, the ids of the twenty-ids step.
    const std::vector<uint8_t> twenty(20, kWho);
    bool ok = write(dir, "sage", symbols(talk, kalder_test::DemoSageSymbols())) &&
              write(dir, "sage-quiet", symbols({}, kalder_test::DemoSageSymbols())) &&
              write(dir, "zero-length", symbols(talk, SymbolFileBuilder().Step(1, {kWho}, "A").RawStep({0, 0, 1, kWho, 0}).Bytes())) &&
              write(dir, "ids-past-end", symbols(talk, SymbolFileBuilder().RawStep({30, 1, 20, kWho, kWhere}).Bytes())) &&
              write(dir, "text-past-end", symbols(talk, SymbolFileBuilder().RawStep({9, 1, 1, kWho, 50, 'a'}).Bytes())) &&
              write(dir, "twenty-ids", symbols(talk, SymbolFileBuilder().Step(1, twenty, "C").Step(0, {kEnd}, "").Bytes())) &&
              write(dir, "id-77", symbols(talk, SymbolFileBuilder().Step(1, {77, 0x80 | kWho}, "D").Step(0, {77}, "").Bytes())) &&
              write(dir, "no-end", symbols(talk, SymbolFileBuilder().Step(1, {kWho, kHelp}, "F").Step(0, {kWho}, "").Bytes()));
    // Seventeen matches in a row: "Who" again and again.
    std::vector<uint8_t> again;
    // Six bytes a round: select, four fast steps, select again.
    for (int i = 0; i < 17; i++) {
        again.insert(again.end(), {sel, fast, fast, fast, fast, sel});
    }
    ok = ok && write(dir, "deep", symbols(again, SymbolFileBuilder().Step(1, {kWho}, "0").Step(0, {kWho}, "").Step(1, {kWho}, "2").Bytes()));
    // The mode byte's bit 1 is the descriptor's: registered in the first table only.
    struct Record {
        const char *name;
        uint8_t mode;
        std::vector<uint8_t> bytes;
    };
    // One seed per record, named by its first field; record-first is the only one with mode 3, so
    // it alone has bit 1 set.
    for (const Record &r : {Record{"record-both", 1, RecordFileBuilder(0).Offset(1, 256).Offset(2, 0x7FFFFFFF).Bytes()},
                            Record{"record-first", 3, RecordFileBuilder(2, 8).Offset(1, 257).Bytes()},
                            Record{"record-short", 1, RecordFileBuilder(0).Truncate(1023).Bytes()},
                            Record{"record-256", 1, RecordFileBuilder(64).Bytes()},
                            Record{"record-minus-1", 1, RecordFileBuilder(-1).Bytes()}}) {
        const std::vector<uint8_t> &bytes = r.bytes;
        const std::string name = r.name;
        std::vector<uint8_t> out = {r.mode};
        out.insert(out.end(), bytes.begin(), bytes.end());
        ok = ok && write(dir, name, out);
    }
    return ok;
}

// The sound bank's seeds: valid banks (effects, a voice, surplus bytes, uneven sizes) and every
// damaged bank of the bank's tests.
static bool write_fsb_seeds(const fs::path &dir)
{
    using kalder_test::FsbImage;
    using kalder_test::FsbOptions;
    fs::create_directories(dir);
    // Two formats that differ only in the third field, 16 for effects and 8 for the voice.
    const kalder_test::WavFormat effect{1, 11025, 16};
    const kalder_test::WavFormat voice{1, 11025, 8};
    // Three demo sounds, a noise voice and a square-wave effect built with the extra option list
    // {30, -1, -1}.
    std::vector<std::vector<uint8_t>> sounds = kalder_test::DemoSounds(3);
    sounds.push_back(kalder_test::WavImage(voice, kalder_test::WavSamples(voice, kalder_test::Wave::Noise, 300)));
    sounds.push_back(kalder_test::WavImage(effect, kalder_test::WavSamples(effect, kalder_test::Wave::Square, 40),
                                           {30, -1, -1}));
    const std::vector<uint8_t> good = FsbImage(sounds);
    // Builds the bank from the same sounds with one option changed from its default by knob.
    auto with = [&](auto knob) {
        FsbOptions o;
        knob(o);
        return FsbImage(sounds, o);
    };
    // The first n bytes of the good bank; eleven-bytes, fourteen-bytes and cut-in-sizes take 11,
    // 14 and 22 bytes.
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
    return write(dir, "bank", good) && write(dir, "empty-bank", FsbImage({})) &&
           write(dir, "surplus", with([](FsbOptions &o) { o.surplus = {1, 2, 3}; })) &&
           write(dir, "sizes-below", with([](FsbOptions &o) { o.sizes = {{0, 10}, {1, 20}}; })) &&
           write(dir, "sizes-above", with([](FsbOptions &o) { o.sizes = {{2, 100000}}; })) &&
           write(dir, "zero-bytes", {}) && write(dir, "eleven-bytes", cut(11)) &&
           write(dir, "one-blank", with([](FsbOptions &o) { o.magic = "KALDER FSB "; })) &&
           write(dir, "lower-case", with([](FsbOptions &o) { o.magic = "kalder fsb  "; })) &&
           write(dir, "fourteen-bytes", cut(14)) &&
           write(dir, "count-too-large", with([&](FsbOptions &o) { o.count = int64_t(good.size() - 16) / 4 + 1; })) &&
           write(dir, "count-all-ones", with([](FsbOptions &o) { o.count = 0xFFFFFFFF; })) &&
           write(dir, "cut-in-sizes", cut(22)) && write(dir, "cut-in-data", cut(good.size() - 7));
}

// The actor's players: the figure's animations under numbers of each kind, steered by a few action
// patterns, and a walk whose frame count runs past the key's 16 bits.
static bool write_actor_anim_seeds(const fs::path &dir)
{
    using namespace kalder_test;
    fs::create_directories(dir);
    CharacterOptions linear, spline;
    // The spline set differs from the linear one only in kind 6.
    spline.kind = 6;
    const std::vector<NamedFile> a = CharacterAnims(linear), b = CharacterAnims(spline);
    // Layout: number, steer, the byte 8, nine action bytes (the list is padded with zeros or cut
    // to nine), then the file, so the file starts at byte 12.
    auto seed = [&](uint8_t number, uint8_t steer, std::vector<uint8_t> actions, const std::vector<uint8_t> &file) {
        std::vector<uint8_t> bytes = {number, steer, 8};
        actions.resize(9, 0);
        bytes.insert(bytes.end(), actions.begin(), actions.end());
        bytes.insert(bytes.end(), file.begin(), file.end());
        return bytes;
    };
    ImageBuilder long_walk = TrackImage(4, CharacterTracks(4));
    // 70000 is above 65535, the largest a 16-bit key can hold.
    long_walk.Damage32("track0", 0, 70000);
    bool ok = true;
    for (size_t i = 0; i < a.size(); i++) {
        // Reads the two digits at characters 6 and 7 of the name, so "07" there gives number 7.
        // Names need digits in both places, and a[i] and b[i] are taken to be the same animation.
        const uint8_t number = uint8_t(a[i].name[6] - '0') * 10 + uint8_t(a[i].name[7] - '0');
        ok = ok && write(dir, "linear-" + std::to_string(number), seed(number, 0, {1, 1, 2, 2, 0x13, 9, 4, 3, 0}, a[i].bytes)) &&
             write(dir, "spline-" + std::to_string(number), seed(number, 0x21, {0x12, 1, 10, 8, 0, 4, 0x11, 7, 11}, b[i].bytes));
    }
    return ok && write(dir, "long-walk", seed(4, 0x04, {1, 1, 1, 1, 1, 1, 1, 1, 1}, long_walk.Finish().bytes));
}

int main(int argc, char **argv)
{
    // Exactly one argument, the root folder; 2 is the usage failure, distinct from the 1 returned
    // when writing fails.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const fs::path pack = fs::path(argv[1]) / "pack";
    const fs::path path = fs::path(argv[1]) / "path";
    // Both folders are made before any write, since write creates none; the nested packs also go
    // into pack.
    fs::create_directories(pack);
    fs::create_directories(path);

    // Mixed-case paths, a 300-byte entry of 7s and an entry with no bytes.
    const std::vector<PackWriterEntry> icons = {{"data\\icone\\icones.ico", bytes_of("icon bytes here")},
                                                {"DATA\\ICONE\\B.ALP", std::vector<uint8_t>(300, 7)},
                                                {"EMPTY", {}}};
    // Each option set changes one thing from the defaults: the directory first, names kept as
    // given, or the magic.
    PackWriterOptions first, as_given, mirx;
    first.directory_first = true;
    as_given.upper_names = false;
    mirx.magic = "MIRX";
    PackWriterOptions cut;
    cut.truncate_at = 100;
    bool ok = write(pack, "icons", kalder_test::PackImage(icons)) &&
              write(pack, "directory-first", kalder_test::PackImage(icons, first)) &&
              write(pack, "names-as-given", kalder_test::PackImage(icons, as_given)) &&
              write(pack, "empty", kalder_test::PackImage({})) &&
              write(pack, "long-name", kalder_test::PackImage({{std::string(259, 'L'), bytes_of("l")}})) &&
              write(pack, "past-the-end", kalder_test::PackImage({{"A", {}, 2000, 50}, {"B", {}, 0x7FFFFFF0, 0x40}})) &&
              write(pack, "magic", kalder_test::PackImage(icons, mirx)) &&
              write(pack, "cut", kalder_test::PackImage(icons, cut));
    ok = ok && write_nested_pack_seeds(pack);

    // The first character of each path is a selector byte. The literals are split after it so the
    // next characters (D, d and C are hex digits) are not read into the \x escape.
    const char *paths[] = {
        "\x00" "D:\\DATA\\1CD.ID",
        "\x00" "d:/data/hnm/tete_e~1.hnm",
        "\x00" "d:\\data\\hnm\\TETE_E~2.HNM",
        "\x00" "C:\\VORN\\KALDER\\\\DATA\\LEVEL.ID",
        "\x02" "data\\game.dat",
        "\x02" "..\\..\\..\\X\\Data\\A",
        "\x03" "tete_e~1.hnm",
        "\x00" "C:\\..\\..\\x.dsn",
        "\x00" "\\\\X\\*.*",
        "\x00" "C:\\X\\data\\a?b.c*",
        "\x00" "C:\\x.dsn\\",
        "\x00" "Q:\\DATA",
        "\x00" "C:\\a:b",
    };
    int n = 0;
    for (const char *p : paths) {
        // The path is the text after the selector; since the selector can be NUL, reading starts
        // at p + 1, and no path may itself contain a NUL.
        std::string text(p + 1);
        std::vector<uint8_t> bytes(1, uint8_t(p[0]));
        bytes.insert(bytes.end(), text.begin(), text.end());
        ok = ok && write(path, "seed" + std::to_string(n++), bytes);
    }
    const fs::path tracks = fs::path(argv[1]) / "cd_tracks";
    fs::create_directories(tracks);
    // Names separated by newlines, with case, leading zeros, suffixes and a leading slash varied
    // across the three seeds.
    ok = ok && write(tracks, "copied-disc", bytes_of("track02.wav\nTrack03.Wav\nreadme.txt")) &&
         write(tracks, "same-number", bytes_of("TRACK2.WAV\ntrack02.wav\ntrack1.wav")) &&
         write(tracks, "ignored", bytes_of("track0.wav\ntrack100.wav\ntrack02.ogg\nmytrack02.wav\n"
                                            "track02.wav.bak\n/track04.wav"));
    // The track files: the formats a copied disc holds, a short one, and two damaged headers.
    const fs::path wavs = fs::path(argv[1]) / "cd_wav";
    fs::create_directories(wavs);
    {
        using kalder_test::WavFormat;
        using kalder_test::WavImage;
        using kalder_test::WavSamples;
        using kalder_test::Wave;
        // Three formats, with names matching a copied disc, the game's rate and mono 8-bit.
        const WavFormat cd{2, 44100, 16}, half{2, 22050, 16}, mono8{1, 11025, 8};
        ok = ok && write(wavs, "cd-quality", WavImage(cd, WavSamples(cd, Wave::Sine, 4410))) &&
             write(wavs, "game-rate", WavImage(half, WavSamples(half, Wave::Square, 2205))) &&
             write(wavs, "mono-8-bit", WavImage(mono8, WavSamples(mono8, Wave::Ramp, 1100))) &&
             write(wavs, "one-frame", WavImage(cd, WavSamples(cd, Wave::Noise, 1))) &&
             write(wavs, "data-size-past-the-end", WavImage(half, WavSamples(half, Wave::Sine, 300), {.data_size = 1 << 20})) &&
             write(wavs, "cut", WavImage(half, WavSamples(half, Wave::Sine, 300), {.truncate_at = 100}));
    }
    ok = ok && write_image_seeds(fs::path(argv[1]) / "load_obj");
    // The models' file source: flags (stream, container, loading the scene), room, name, file.
    const fs::path hook = fs::path(argv[1]) / "mdl_hook";
    fs::create_directories(hook);
    {
        // Layout of a seed: flags byte, room as four little-endian bytes, the name with its NUL,
        // then file bytes.
        struct HookSeed {
            const char *seed;
            uint8_t flags;
            uint32_t room;
            const char *name;
            size_t file;
        };
        // The last three differ in the file's size against the room: 24 bytes in a room of 24, 24
        // in a room of 25, and 7 in a room of 100.
        const HookSeed hooks[] = {
            {"disk-model", 0, 200000, "data\\3dc\\box.3DC", 0},
            {"stream-model", 5, 200000, "data\\3dc\\sc1.3DC", 0},
            {"stream-collision", 5, 200000, "data\\3dc\\sc1.3DI", 0},
            {"stream-map", 5, 200000, "D:\\data\\3dc\\FLOOR.3DM", 0},
            {"container-model", 2, 200000, "data\\3dc\\xh_.3DC", 0},
            {"container-animation", 3, 200000, "data\\3dc\\xh_an000.3da", 0},
            {"file-of-the-room", 0, 24, "data\\3dc\\fuzz.3dc", 24},
            {"file-below-the-room", 0, 25, "data\\3dc\\FUZZ.3DC", 24},
            {"short-file", 0, 100, "data\\3dc\\fuzz.3dc", 7},
        };
        for (const HookSeed &h : hooks) {
            // Little-endian: room 200000, that is 0x00030D40, gives the bytes 0x40, 0x0D, 0x03,
            // 0x00.
            std::vector<uint8_t> bytes = {h.flags, uint8_t(h.room), uint8_t(h.room >> 8), uint8_t(h.room >> 16),
                                          uint8_t(h.room >> 24)};
            // The + 1 copies the name's terminating NUL into the seed as well.
            bytes.insert(bytes.end(), h.name, h.name + std::strlen(h.name) + 1);
            for (size_t i = 0; i < h.file; i++) {
                // File bytes i * 37 modulo 256, so neighbouring bytes differ.
                bytes.push_back(uint8_t(i * 37));
            }
            ok = ok && write(hook, h.seed, bytes);
        }
    }
    // Material images: colour rows with a plain and a patterned picture, and one cut short.
    const fs::path materials = fs::path(argv[1]) / "material";
    fs::create_directories(materials);
    {
        using kalder_test::MaterialImage;
        // The same row values as the load_obj material seed.
        auto rows = [](int r, int i) { return uint16_t(r * 256 + i); };
        kalder_test::ImageBuilder cut = MaterialImage(rows);
        cut.TruncateAt(4000);
        ok = ok && write(materials, "rows", MaterialImage(rows).Finish().bytes) &&
             write(materials, "rows-odd", [&] {
                 std::vector<uint8_t> b = MaterialImage(rows).Finish().bytes;
                 b.push_back(0); // the other scene: the length picks it
                 return b;
             }()) &&
             write(materials, "checker", MaterialImage(rows, [](int x, int y) { return uint8_t(((x ^ y) & 8) ? 200 : 3); }).Finish().bytes) &&
             write(materials, "checker-other", MaterialImage(rows, [](int x, int y) { return uint8_t(x + y); }).Finish().bytes) &&
             write(materials, "cut", cut.Finish().bytes);
    }
    ok = ok && write_actor_anim_seeds(fs::path(argv[1]) / "actor_anim");
    // The list reader: lists as the disc holds them, and LEVEL.ID behind an 'L'.
    const fs::path lists = fs::path(argv[1]) / "dsk_list";
    fs::create_directories(lists);
    const std::vector<std::string> names = {"DATA\\3DC\\L1.DSN", "data\\3dc\\obj.3dc", "DATA/ANIM/INTRO.HNM",
                                            "DATA\\3DC\\EMPTY.DAN", "DATA\\3DC\\NONE.DSN"};
    // A list in the shape of a data part's, the files above among names the disc lacks: a tenth of a
    // whole list's 400 names, since every name costs the copy's lookups and a longer list only repeats them.
    std::vector<std::string> long_list;
    // The first five entries are names, and the other 35 are generated names of the form
    // OBJECTn.3DC.
    for (int i = 0; i < 40; i++) {
        long_list.push_back(i < 5 ? names[size_t(i)] : "DATA\\3DC\\OBJECT" + std::to_string(i) + ".3DC");
    }
    ok = ok && write(lists, "crlf", bytes_of(kalder_test::ListText(names))) &&
         write(lists, "blanks", bytes_of(kalder_test::ListText(names, " \t "))) &&
         write(lists, "outside", bytes_of(kalder_test::ListText({"..\\X", "C:\\X", "\\X", "X", "DATA\\..\\X"}))) &&
         write(lists, "no-folder", bytes_of(kalder_test::ListText({"DATA\\3DC\\L1.DSN", "X\\Y", "DATA\\GFX\\A.TGA"}))) &&
         write(lists, "level-id", bytes_of(std::string("L\x02\0\0\0", 5))) &&
         write(lists, "long", bytes_of(kalder_test::ListText(long_list))) &&
         write(lists, "level-id-short", bytes_of("L\x02"));

    // The drive map: the texts of KALDER_DRIVES against the harness's base folder, and a NUL for the
    // base's drives folder.
    const fs::path drive_map = fs::path(argv[1]) / "drive_map";
    fs::create_directories(drive_map);
    // Each text becomes one seed named map0, map1 and so on; the last is empty, and duplicate,
    // empty and malformed pairs are spread over the others.
    const char *maps[] = {"C=C;D=D",
                          "C=C;c=D",
                          "C=/;D=sub/deeper;E=link;F=dangling;G=file",
                          "C=C;;D=;=D;1=C;DD=C;D=D/..;E=../..",
                          "z=sub;Z=a b;Y=./sub/../sub/",
                          "C=a b;c",
                          ""};
    n = 0;
    for (const char *text : maps) {
        ok = ok && write(drive_map, "map" + std::to_string(n++), bytes_of(text));
    }
    // A single NUL byte, the case the comment above names as the base's drives folder.
    ok = ok && write(drive_map, "folder", {0});
    // Every step is joined with &&, so after the first failure every later writer is skipped and
    // its folders are left unwritten.
    ok = ok && WriteLzSeeds(argv[1]);
    ok = ok && write_prj_seeds(fs::path(argv[1]) / "prj");
    ok = ok && write_magnify_seeds(fs::path(argv[1]) / "magnify");
    ok = ok && write_spr_seeds(fs::path(argv[1]) / "spr_load");
    ok = ok && write_icon_pack_seeds(fs::path(argv[1]) / "icon_pack");
    ok = ok && write_inv_image_seeds(fs::path(argv[1]) / "inv_image");
    ok = ok && write_hmap_seeds(fs::path(argv[1]) / "hmap");
    ok = ok && write_fsb_seeds(fs::path(argv[1]) / "fsb");
    ok = ok && write_sym_seeds(fs::path(argv[1]) / "sym");
    ok = ok && WriteSceneSeeds(argv[1]);
    ok = ok && WriteLevelSeeds(argv[1]);
    ok = ok && WriteAiSeeds(argv[1]);
    ok = ok && WriteTickSeeds(argv[1]);
    ok = ok && WriteZoneSeeds(argv[1]);
    ok = ok && WriteTriggerSeeds(argv[1]);
    ok = ok && WriteFxSeeds(argv[1]);
    ok = ok && WritePartSeeds(argv[1]);
    ok = ok && WriteFilmSeeds(argv[1]);
    ok = ok && WriteIxSeeds(argv[1]);
    ok = ok && WriteIvSeeds(argv[1]);
    ok = ok && WriteHnm4Seeds(argv[1]);
    ok = ok && WriteSaveSeeds(argv[1]);
    ok = ok && WriteDialogueSeeds(argv[1]);
    ok = ok && WriteRipSeeds(argv[1]);
    ok = ok && WriteReplaySeeds(argv[1]);
    // One message for any failure, with no way to tell which seed failed.
    if (!ok) {
        std::fprintf(stderr, "fuzz_seeds: cannot write under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
