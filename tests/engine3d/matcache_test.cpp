// The material name cache: sharing, counts, release, reuse and the cache look-ups.
#include <gtest/gtest.h>

#include <cstring>

#include "engine3d/matcache.h"
#include "engine3d/image.h"
#include "engine3d/object.h"
#include "engine3d/view.h"
#include "tests/support/image_area.h"

using namespace kalder_test;

namespace {

// Each colour-table entry for row r and index i is (r << 11) | i cut to 16 bits, so entries differ
// from one another and any rewrite of the table would show in a compare.
std::vector<uint8_t> Cached_Material_File() { return MaterialImage([](int r, int i) { return uint16_t(((r << 11) | i) & 0xFFFF); }).Finish().bytes; }

// Count reads an entry's first word and Entry_Handle reads the word after it; in the tests below,
// an entry with no loaded image reads 0 as its handle.
int32_t Count(int i) { return W_Get32(Cache_Entry(i)); }
OBJ_Handle Entry_Handle(int i) { return W_Get32(Cache_Entry(i) + 4); }

// Registers the cube hierarchy and its material file as in-memory files, so Load_Obj can find them
// by name.
void Add_Cube_Files()
{
    MemFiles_Add("cube.3dc", HierarchyImage(CubeObjects(), CubeMaterials()).Finish().bytes);
    MemFiles_Add("cube.3dm", Cached_Material_File());
}

} // namespace

TEST(MatCacheTest, TwoObjectsShareOneMaterialUntilBothAreDeleted)
{
    ImageArea area;
    Add_Cube_Files();
    // Both loads use the cube's materials, so the cache holds two entries and entry 0 is counted
    // once for each object.
    OBJ_Handle a = Load_Obj("cube.3dc"), b = Load_Obj("cube.3dc");
    ASSERT_NE(b, -1);
    EXPECT_EQ(Get_Cache_Count(), 2);
    EXPECT_EQ(Count(0), 2);
    int loads = 0;
    for (const FileRequest &r : MemFiles_Requests()) {
        // Requests name the material file with an upper-case .3DM extension, so exactly one such
        // request shows that the second load reused the entry.
        loads += r.name.find(".3DM") != std::string::npos;
    }
    EXPECT_EQ(loads, 1);
    const Addr image = Get_Obj_Block(Entry_Handle(0));
    // The image stays chained while the other object still uses it, and leaves the chain only once
    // the count reaches 0.
    ASSERT_EQ(Delete_Obj(a), 0);
    EXPECT_EQ(Count(0), 1);
    EXPECT_TRUE(Block_Is_Chained(image));
    ASSERT_EQ(Delete_Obj(b), 0);
    EXPECT_EQ(Count(0), 0);
    EXPECT_FALSE(Block_Is_Chained(image));
    EXPECT_STREQ(Get_Cache_Name(0), "CUBE"); // kept until the entry is reused
    EXPECT_EQ(Get_Obj_Block(Entry_Handle(0)), image);
}

// An entry whose count fell to 0 keeps its name and texture: the file look-up still finds it, a
// second release empties its names, and the 15-bit conversion passes it by.
TEST(MatCacheTest, AnEntryNoLongerInUse)
{
    ImageArea area;
    Add_Cube_Files();
    OBJ_Handle a = Load_Obj("cube.3dc");
    ASSERT_NE(a, -1);
    const Addr entry = Cache_Entry(0);
    // Taken while the object is live, so the test can show that the look-up returns the same
    // texels after the count falls to 0.
    const uint8_t *texels = Find_Cached_File("CUBE");
    ASSERT_NE(texels, nullptr);
    const Addr block = Get_Obj_Block(a);
    ASSERT_EQ(Delete_Obj(a), 0);
    EXPECT_EQ(Count(0), 0);
    EXPECT_EQ(Find_Cached_File("CUBE"), texels);
    // The slot look-up already returns 0 for the unused entry, although the file look-up still
    // finds it.
    EXPECT_EQ(Find_Cached_File_Slot("CUBE"), 0u);

    uint32_t before;
    // The colour table sits 0x8000 bytes before the texels. Its first word must be left unchanged
    // by the conversion, and the entry's low flag bit must stay clear.
    std::memcpy(&before, texels - 0x8000, 4);
    Convert_Cache_To_555();
    uint32_t after;
    std::memcpy(&after, texels - 0x8000, 4);
    EXPECT_EQ(after, before);
    EXPECT_EQ(W_Get32(entry + 56) & 1, 0);

    // Releasing the deleted object's block a second time, with the count already at 0, empties the
    // names and leaves the count at 0.
    Release_Materials(block);
    EXPECT_STREQ(Get_Cache_Name(0), "");
    EXPECT_EQ(Count(0), 0);
    EXPECT_EQ(Find_Cached_File("CUBE"), nullptr);
}

TEST(MatCacheTest, AnEmptyFileNameTakesAnEntryAndLoadsNothing)
{
    ImageArea area;
    Add_Cube_Files();
    ASSERT_NE(Load_Obj("cube.3dc"), -1);
    EXPECT_EQ(Count(1), 1);
    // The empty-named second material counts one user yet has no handle and no data word, so both
    // name look-ups miss it.
    EXPECT_EQ(Entry_Handle(1), 0);
    EXPECT_EQ(W_GetAddr(Cache_Entry(1) + 8), 0u);
    EXPECT_EQ(Find_Cached_File("FLAT"), nullptr);
    EXPECT_EQ(Find_Cached_File_Slot("FLAT"), 0u);
    EXPECT_NE(Find_Cached_File("CUBE"), nullptr);
}

TEST(MatCacheTest, FreedEntriesAreReusedBeforeTheCountGrowsAndTheCountSurvivesStartUp)
{
    ImageArea area;
    Add_Cube_Files();
    ObjectSpec root;
    root.name = "R";
    MemFiles_Add("a.3dc", HierarchyImage({root}, {{"A", "", 1}}).Finish().bytes);
    MemFiles_Add("b.3dc", HierarchyImage({root}, {{"B", "", 2}}).Finish().bytes);
    // The cache order is A, then the cube's two materials. Deleting a frees entry 0 and b's
    // material takes it, so the count stays at 3.
    OBJ_Handle a = Load_Obj("a.3dc");
    ASSERT_NE(Load_Obj("cube.3dc"), -1);
    EXPECT_EQ(Get_Cache_Count(), 3);
    ASSERT_EQ(Delete_Obj(a), 0);
    ASSERT_NE(Load_Obj("b.3dc"), -1);
    EXPECT_EQ(Get_Cache_Count(), 3);
    EXPECT_STREQ(Get_Cache_Name(0), "B");
    // Re-initialising keeps the count but clears the names. Indices past the end, or negative
    // ones, also read as an empty name.
    Init_3D(area.data(), area.size());
    EXPECT_EQ(Get_Cache_Count(), 3);
    EXPECT_STREQ(Get_Cache_Name(0), "");
    EXPECT_STREQ(Get_Cache_Name(256), "");
    EXPECT_STREQ(Get_Cache_Name(-1), "");
}

TEST(MatCacheTest, AReusedEntryNeverShowsThePreviousTexture)
{
    ImageArea area;
    Add_Cube_Files();
    OBJ_Handle a = Load_Obj("cube.3dc");
    ASSERT_EQ(Delete_Obj(a), 0);
    // The same material name, now without an image.
    ObjectSpec o = CubeObjects()[0];
    MemFiles_Add("plain.3dc", HierarchyImage({o}, {{"CUBE", "", 0x1234}}).Finish().bytes);
    OBJ_Handle p = Load_Obj("plain.3dc");
    ASSERT_NE(p, -1);
    // The reused entry has no handle and a zero data word rather than the deleted cube's texture.
    EXPECT_EQ(Entry_Handle(0), 0);
    EXPECT_EQ(W_GetAddr(Cache_Entry(0) + 8), 0u);
    // The textured node points at the entry's data word, which holds no texture.
    const Addr node = W_GetAddr(W_Addr(Get_Obj_Ptr(p)) + 164);
    EXPECT_EQ(W_GetAddr(node + 8), Cache_Entry(0) + 8);
}

TEST(MatCacheTest, BindingByNodeFamily)
{
    ImageArea area;
    MemFiles_Add("cube.3dm", Cached_Material_File());
    std::vector<ObjectSpec> o = CubeObjects();
    o[0].material = "NOPE";          // textured, no such material: no texture
    o[0].material_word = 0x12345678;
    o[1].material = "NONE";          // flat, no such material: the stored colour stays
    o[1].material_word = 0x0000ABCD;
    MemFiles_Add("x.3dc", HierarchyImage(o, CubeMaterials()).Finish().bytes);
    OBJ_Handle h = Load_Obj("x.3dc");
    ASSERT_NE(h, -1);
    // The textured node's word reads 0, while the flat node keeps 0xABCD.
    EXPECT_EQ(W_Get32(W_GetAddr(W_Addr(Get_Obj_Ptr(h)) + 164) + 8), 0);
    EXPECT_EQ(W_Get32(W_GetAddr(W_Addr(Get_Obj_Ptr(h + 1)) + 164) + 8), 0xABCD);
}

TEST(MatCacheTest, ReleaseUnchainsOnlyALiveMaterialImage)
{
    ImageArea area;
    ObjectSpec root;
    root.name = "R";
    MemFiles_Add("a.3dc", HierarchyImage({root}, {{"A", "", 1}}).Finish().bytes);
    OBJ_Handle a = Load_Obj("a.3dc");
    // An entry whose handle names a block that is not a material image is left alone.
    ObjectSpec other;
    other.name = "O";
    MemFiles_Add("o.3dc", HierarchyImage({other}, {}).Finish().bytes);
    OBJ_Handle o = Load_Obj("o.3dc");
    // Entry 0's handle now names a plain object's block. Releasing a must not unchain that block,
    // so it stays chained and stays last.
    W_Set32(Cache_Entry(0) + 4, o);
    ASSERT_EQ(Delete_Obj(a), 0);
    EXPECT_TRUE(Block_Is_Chained(Get_Obj_Block(o)));
    EXPECT_EQ(Last_Block, Get_Obj_Block(o));
}

TEST(MatCacheTest, AddCachedFileAndTheLookUps)
{
    ImageArea area;
    MemFiles_Add("wood.3dm", Cached_Material_File());
    // A fresh add takes entry 0 with a count of 1 and requests the named file with the .3DM
    // extension.
    EXPECT_EQ(Add_Cached_File("WOOD", "wood"), 0);
    EXPECT_EQ(Get_Cache_Count(), 1);
    EXPECT_EQ(Count(0), 1);
    EXPECT_EQ(MemFiles_Requests().back().name, "D:\\DATA\\3DC\\wood.3DM");
    const Addr image = Get_Obj_Block(Entry_Handle(0));
    // The 8192 four-byte colour-table entries fill the 0x8000 bytes between the image data at +20
    // and the texels at +0x8014.
    EXPECT_EQ(Find_Cached_File("WOOD"), W_Ptr(image + 0x8014));
    EXPECT_EQ(Find_Cached_File_Slot("WOOD"), Cache_Entry(0) + 8);
    EXPECT_EQ(Find_Cached_Image("WOOD"), W_Ptr(image + 20));
    EXPECT_EQ(Add_Cached_File_B("WOOD", "other"), 0); // a match gets one more, whatever its count
    EXPECT_EQ(Count(0), 2);
    // A missing file returns -1 and adds no entry.
    EXPECT_EQ(Add_Cached_File("STONE", "stone"), -1); // no such file: the count does not grow
    EXPECT_EQ(Get_Cache_Count(), 1);
    EXPECT_EQ(Find_Cached_File("STONE"), nullptr);
    EXPECT_EQ(Find_Cached_Image("STONE"), nullptr);
}

TEST(MatCacheTest, ColourTablesConvertTo555Once)
{
    ImageArea area;
    const uint16_t colours[5] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0821};
    // Each value is the 565 colour with green's low bit dropped. For example, 0x0821 has red 1,
    // green 1 and blue 1; green 1 shifts to 0, giving 0x0401.
    const uint16_t expected[5] = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0401};
    MemFiles_Add("c.3dm", MaterialImage([&](int r, int i) { return colours[(r + i) % 5]; }).Finish().bytes);
    ASSERT_EQ(Add_Cached_File("C", "c"), 0);
    Convert_Cache_To_555();
    const uint8_t *table = Find_Cached_File("C") - 0x8000;
    // Entry k lies in row k / 256 at index k % 256. For k = 97 that gives (0 + 97) % 5 = 2, the
    // blue 0x001F, which is unchanged and stored in the upper half.
    for (int k = 0; k < 8192; k += 97) {
        uint32_t entry;
        std::memcpy(&entry, table + k * 4, 4);
        ASSERT_EQ(entry, uint32_t(expected[(k / 256 + k % 256) % 5]) << 16) << k;
    }
    // A second call must leave the table alone, since converting 0x7C00 again would change it. The
    // entry's flag word then reads 1.
    Convert_Cache_To_555();
    uint32_t entry;
    std::memcpy(&entry, table, 4);
    EXPECT_EQ(entry, uint32_t(expected[0]) << 16);
    EXPECT_EQ(W_Get32(Cache_Entry(0) + 56), 1);
}
