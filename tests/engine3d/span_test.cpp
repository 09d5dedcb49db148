// The span list walk, the fills, the 50% flat colour and the affine textured spans.
#include <algorithm>
#include <array>
#include <vector>

#include "tests/engine3d/span_fixture.h"

namespace kalder_test {
namespace {

// ---- The walk -----------------------------------------------------------------------------------

struct Call {
    int32_t offset, count, x_start;
    uint32_t surface;
    bool operator==(const Call &) const = default;
};
std::vector<Call> calls;
uint16_t *record_line = nullptr;

void Record(uint16_t *dst, int32_t count, int32_t x_start, uint32_t surface)
{
    calls.push_back({int32_t(dst - record_line), count, x_start, surface});
}

// Puts a recording routine in every entry and the table back afterwards.
class SpanListTest : public SpanTest {
protected:
    SpanListTest()
    {
        std::copy(std::begin(Span_Routines), std::end(Span_Routines), saved.begin());
        calls.clear();
        record_line = line;
    }
    ~SpanListTest() override { std::copy(saved.begin(), saved.end(), std::begin(Span_Routines)); }

    void RecordAll() { std::fill(std::begin(Span_Routines), std::end(Span_Routines), Record); }

    // Writes the list after the terminator and returns its last record.
    const SPAN_Record *List(std::initializer_list<SPAN_Record> spans)
    {
        Span_Buffer[0] = {1, 0, -1, 0};
        int32_t i = 0;
        for (const SPAN_Record &s : spans) {
            Span_Buffer[++i] = s;
        }
        return &Span_Buffer[i];
    }

    std::array<Span_Routine, Span_Routine_Count> saved;
};

TEST_F(SpanListTest, OnlyTheEndMarkerDrawsNothing)
{
    RecordAll();
    Draw_Span_List(line, List({}));
    EXPECT_TRUE(calls.empty());
}

TEST_F(SpanListTest, DrawsFromTheLastRecordToTheFirstAndSkipsEmptyWidths)
{
    RecordAll();
    Draw_Span_List(line, List({{10, 0, 1, 100},
                               {20, 20, 2, 200},   // zero width
                               {30, 31, 3, 300},   // negative width
                               {15, 15, -1, 0},    // an empty end marker does not end the list
                               {40, 30, 9, 400}}));
    EXPECT_EQ(calls, (std::vector<Call>{{30, 10, 30, 400}, {0, 10, 0, 100}}));
}

TEST_F(SpanListTest, AnEndMarkerAboveEntryZeroEndsTheList)
{
    RecordAll();
    Draw_Span_List(line, List({{10, 0, 1, 100}, {5, 4, -1, 0}, {40, 30, 2, 400}}));
    EXPECT_EQ(calls, (std::vector<Call>{{30, 10, 30, 400}}));

    // Its width counts before the cut to the viewport: a marker wholly left of the viewport still ends it.
    calls.clear();
    Set_Viewport(100, 240, 20, 0, 640);
    Draw_Span_List(line, List({{60, 40, 1, 100}, {5, 4, -1, 0}, {90, 70, 2, 400}}));
    EXPECT_EQ(calls, (std::vector<Call>{{70, 20, 70, 400}}));
}

TEST_F(SpanListTest, TypesOutsideTheTableAreSkippedAndSpansCutToTheViewport)
{
    RecordAll();
    Set_Viewport(100, 240, 20, 0, 640);
    Draw_Span_List(line, List({{60, 40, -16, 1}, {60, 40, 32, 2}, {60, 40, int32_t(0x80000000), 3},
                               {400000, -7000000, 1, 4},  // far-off edges: cut to 20..120
                               {20, 0, 1, 5},             // wholly left of the viewport
                               {300, 120, 1, 6}}));       // wholly right of it
    EXPECT_EQ(calls, (std::vector<Call>{{20, 100, 20, 4}}));
}

TEST_F(SpanListTest, TheWalkEndsAtEntryZeroWhateverItHolds)
{
    RecordAll();
    // A zero-width end marker at entry 0 would otherwise let the walk run below the buffer.
    Span_Buffer[0] = {0, 0, -1, 0};
    Span_Buffer[1] = {8, 0, 1, 7};
    Draw_Span_List(line, &Span_Buffer[1]);
    EXPECT_EQ(calls, (std::vector<Call>{{0, 8, 0, 7}}));

    calls.clear();
    Span_Buffer[0] = {6, 2, 5, 9}; // a span at entry 0 is drawn, and nothing after it
    Draw_Span_List(line, &Span_Buffer[0]);
    EXPECT_EQ(calls, (std::vector<Call>{{2, 4, 2, 9}}));
    Span_Buffer[0] = {1, 0, -1, 0};
}

TEST_F(SpanListTest, TypesWithoutDrawingLeaveTheLine)
{
    std::fill(std::begin(line), std::end(line), 0x1234);
    SetColour(0xFFFF);
    for (int32_t type : {0, 4, 8, 16, 19, 31}) {
        Draw_Span_List(line, List({{300, 0, type, surface}}));
    }
    EXPECT_TRUE(std::all_of(std::begin(line), std::end(line), [](uint16_t p) { return p == 0x1234; }));
}

// The walk that draws short affine and Gouraud spans itself leaves the same pixels as the plain walk,
// whose routines it stands in for: spans of every length around its limits, on edges that start left
// of the span and right of it, records of no width or less, other types between them, and a Gouraud
// shade that leaves the table's rows. An entry swapped for another routine is called instead.
TEST_F(SpanListTest, TheInlineWalkDrawsAsThePlainWalk)
{
    FillHashTexels(texels());
    struct Edge {
        int32_t x, u, v, du, dv, shade, shade_step;
        uint8_t row;
    };
    const Edge edges[] = {{0, 0x100000, 0x200000, 0x18000, 0x08000, 0x48000, 0x8000, 9},
                          {200 * 4096 + 100, int32_t(0xFFF80000), 0xFE8000, -0x13000, 0x4000, 0x1F0000, 0x9000, 3},
                          {7 * 4096, 0xFB0000, 0x10000, 0x8000, -0x7000, int32_t(0xFFFF8000), 0x100, 31}};
    std::vector<uint32_t> surfaces;
    for (const Edge &e : edges) {
        const uint32_t s = Mem_Alloc(112);
        uint8_t *p = W_Ptr(s);
        P_Set32(p + SURF_TEXTURE, int32_t(texture));
        P_Set32(p + SURF_X, e.x);
        P_Set32(p + SURF_U, e.u);
        P_Set32(p + SURF_V, e.v);
        P_Set32(p + SURF_U_X, e.du);
        P_Set32(p + SURF_V_X, e.dv);
        P_Set32(p + SURF_GOURAUD_SHADE, e.shade);
        P_Set32(p + SURF_GOURAUD_SHADE_X, e.shade_step);
        p[SURF_SHADE] = e.row;
        const uint16_t colour = uint16_t(0x1111 * e.row);
        std::memcpy(p + SURF_COLOUR, &colour, 2);
        surfaces.push_back(s);
    }
    // Records left to right, each starting where the one before ended (as the resolver writes them); the
    // types turn against the widths from list to list, so that every width meets every type.
    const int32_t types[] = {2, 22, 24, 30, 6, 21, 1, 0, 5};
    const int32_t widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 23, 0, -1, 1, 2, 3};
    const auto list = [&](size_t turn) {
        std::vector<SPAN_Record> records;
        int32_t column = 0;
        for (size_t i = 0; column < 300; i++) {
            const int32_t width = widths[i % std::size(widths)];
            records.push_back({std::min(column + width, 320), column, types[(i + turn) % std::size(types)],
                               surfaces[i % surfaces.size()]});
            column += width;
        }
        return records;
    };
    const auto draw = [&](const std::vector<SPAN_Record> &records, void (*walk)(uint16_t *, const SPAN_Record *)) {
        Span_Buffer[0] = {1, 0, -1, 0};
        std::copy(records.begin(), records.end(), Span_Buffer + 1);
        for (size_t x = 0; x < std::size(line); x++) {
            line[x] = uint16_t(0xABCD ^ x);
        }
        walk(line, Span_Buffer + records.size());
        return std::vector<uint16_t>(std::begin(line), std::end(line));
    };
    for (size_t turn = 0; turn < std::size(types); turn++) {
        EXPECT_EQ(draw(list(turn), Draw_Span_List_Inside_Inline), draw(list(turn), Draw_Span_List_Inside))
            << "turn " << turn;
    }

    Span_Routines[2 - Span_Type_First] = Record;
    Span_Routines[30 - Span_Type_First] = Record;
    const std::vector<uint16_t> recorded_inline = draw(list(0), Draw_Span_List_Inside_Inline);
    const std::vector<Call> calls_inline = calls;
    calls.clear();
    EXPECT_EQ(recorded_inline, draw(list(0), Draw_Span_List_Inside));
    EXPECT_EQ(calls_inline, calls);
    EXPECT_FALSE(calls.empty());
}

TEST(SpanBlendMask, FifteenBitsHalveWithTheirOwnMask)
{
    EXPECT_EQ(Span_Half_Mask, 0x7BEF);
    Set_Blend_Mask(15);
    EXPECT_EQ(Span_Half_Mask, 0x3DEF);
    Set_Blend_Mask(16);
    EXPECT_EQ(Span_Half_Mask, 0x7BEF);
    Set_Blend_Mask(15);
    Set_Blend_Mask(0);
    EXPECT_EQ(Span_Half_Mask, 0x7BEF);
}

// ---- Fills --------------------------------------------------------------------------------------

TEST_F(SpanTest, FlatTypesWriteTheSurfaceColourOverTheSpanOnly)
{
    for (int32_t type : {1, 5, 7, 28}) {
        for (int32_t start : {4, 5}) {
            for (int32_t count : {1, 2, 3, 8, 9}) {
                std::fill(std::begin(line), std::end(line), 0x1111);
                SetColour(uint16_t(0xA000 + type));
                Draw(type, start, count);
                for (int32_t x = 0; x < 32; x++) {
                    const bool inside = x >= start && x < start + count;
                    ASSERT_EQ(line[x], inside ? 0xA000 + type : 0x1111)
                        << "type " << type << " start " << start << " count " << count << " x " << x;
                }
            }
        }
    }
}

TEST_F(SpanTest, ClearColourIsZeroUntilSetAndFillMarkerIsFixed)
{
    std::fill(std::begin(line), std::end(line), 0x1111);
    Draw(14, 3, 5);
    EXPECT_EQ(line[2], 0x1111);
    EXPECT_EQ(line[3], 0);
    EXPECT_EQ(line[7], 0);
    EXPECT_EQ(line[8], 0x1111);
    Set_Clear_Colour(0xF800);
    EXPECT_EQ(Render_Settings.clear_colour, 0xF800F800u);
    Draw(14, 3, 5);
    EXPECT_EQ(line[3], 0xF800);
    EXPECT_EQ(line[7], 0xF800);
    Draw(27, 10, 3);
    EXPECT_EQ(line[9], 0x1111);
    EXPECT_EQ(line[10], 0x0101);
    EXPECT_EQ(line[12], 0x0101);
    EXPECT_EQ(line[13], 0x1111);
}

TEST_F(SpanTest, BackgroundCopiesTheCurrentRowOrFillsWithTheClearColour)
{
    std::vector<uint16_t> picture(320 * 240);
    for (size_t i = 0; i < picture.size(); i++) {
        picture[i] = uint16_t(i * 7);
    }
    Set_Background_Picture(picture.data());
    Current_Scanline = 100;
    Draw(15, 11, 30);
    for (int32_t x = 11; x < 41; x++) {
        ASSERT_EQ(line[x], uint16_t((100 * 320 + x) * 7));
    }
    EXPECT_EQ(line[10], 0);
    EXPECT_EQ(line[41], 0);

    Set_Background_Picture(nullptr);
    Set_Clear_Colour(0x07E0);
    Draw(15, 11, 30);
    EXPECT_EQ(line[11], 0x07E0);
    EXPECT_EQ(line[40], 0x07E0);
    EXPECT_EQ(line[41], 0);
}

TEST_F(SpanTest, ByteTypesWriteCountBytesFromTheSpanAddress)
{
    for (int32_t x = 0; x < 256; x++) {
        texels()[x] = uint8_t(0x40 + x);
    }
    Set32(SURF_U, 0);
    Set32(SURF_V, 0);
    Set32(SURF_U_X, 0x10000);
    Set32(SURF_V_X, 0);
    Set32(SURF_X, 5 * 4096);
    SetColour(0x12AB);
    Set_Clear_Colour(0x34CD);
    struct Case {
        int32_t type;
        uint8_t first, step;
    } cases[] = {{10, 0xAB, 0}, {13, 0xCD, 0}, {11, 0x40, 1}};
    for (const Case &c : cases) {
        std::fill(std::begin(line), std::end(line), 0xEEEE);
        Draw(c.type, 5, 7);
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(line);
        for (int32_t b = 0; b < 40; b++) {
            const bool inside = b >= 10 && b < 17;
            ASSERT_EQ(bytes[b], inside ? uint8_t(c.first + (b - 10) * c.step) : 0xEE) << "type " << c.type << " byte " << b;
        }
    }
}

// ---- 50% flat colour -----------------------------------------------------------------------------

TEST_F(SpanTest, BlendFlatPairsPixelsByAddress)
{
    // The pixel at the higher address of a pair drops blue's lowest bit; a lower or lone pixel keeps it.
    for (int32_t start : {6, 7}) {
        for (int32_t count = 1; count <= 4; count++) {
            std::fill(std::begin(line), std::end(line), 0x5555);
            SetColour(0xFFFF);
            Draw(-2, start, count);
            for (int32_t x = start; x < start + count; x++) {
                const uint32_t mask = (x % 2 == 1 && x > start) ? 0xF7DE : 0xF7DF;
                ASSERT_EQ(line[x], ((0x5555 & mask) + (0xFFFF & mask)) >> 1)
                    << "start " << start << " count " << count << " x " << x;
            }
            EXPECT_EQ(line[start - 1], 0x5555);
            EXPECT_EQ(line[start + count], 0x5555);
        }
    }
    // A colour over itself: every channel loses its lowest bit, except blue of a lower or single pixel.
    std::fill(std::begin(line), std::end(line), 0xFFFF);
    Draw(-2, 7, 3);
    EXPECT_EQ(line[7], 0xF7DF);
    EXPECT_EQ(line[8], 0xF7DF);
    EXPECT_EQ(line[9], 0xF7DE);
}

// ---- Affine -------------------------------------------------------------------------------------

TEST_F(SpanTest, AffinePixelsReadTheTexelOfTheirStep)
{
    FillHashTexels(texels());
    struct Case {
        int32_t u, v, du, dv, edge_column;
        const char *what;
    } cases[] = {
        {0x100000, 0x200000, 0x18000, 0x08000, 40, "start left of the edge: dx <= 0"},
        {0x100000, 0x200000, 0x18000, 0x08000, 3, "start right of the edge"},
        {0x800000, 0x400000, -0x13000, -0x07000, 5, "negative steps"},
        {0xFB0000, 0x100000, 0x08000, 0x01000, 2, "u past 255 runs into the next row"},
        {0x100000, 0xFE8000, 0x02000, 0x04000, 2, "v past 255 wraps to row 0"},
        {int32_t(0xFFF80000), 0x10000, 0x10000, 0, 2, "negative u reads the row before"},
    };
    for (const Case &c : cases) {
        Set32(SURF_X, c.edge_column * 4096 + 1000);
        Set32(SURF_U, c.u);
        Set32(SURF_V, c.v);
        Set32(SURF_U_X, c.du);
        Set32(SURF_V_X, c.dv);
        Set8(SURF_SHADE, 9);
        for (int32_t start : {10, 11}) {
            for (int32_t count = 1; count <= 24; count++) {
                std::fill(std::begin(line), std::end(line), 0xEEEE);
                Draw(2, start, count);
                const int32_t dx = std::max(0, start - c.edge_column);
                const uint32_t u = uint32_t(c.u) + uint32_t(dx) * uint32_t(c.du);
                const uint32_t v = uint32_t(c.v) + uint32_t(dx) * uint32_t(c.dv);
                for (int32_t k = 0; k < count; k++) {
                    const uint16_t expected = uint16_t(9 << 11 | texels()[AffineTexel(u, v, k, c.du, c.dv)]);
                    ASSERT_EQ(line[start + k], expected) << c.what << ", start " << start << " count " << count << " k " << k;
                }
                ASSERT_EQ(line[start - 1], 0xEEEE);
                ASSERT_EQ(line[start + count], 0xEEEE);
            }
        }
    }
    // A count below 1 draws nothing.
    std::fill(std::begin(line), std::end(line), 0xEEEE);
    Draw(2, 10, 0);
    Draw(2, 10, -5);
    EXPECT_TRUE(std::all_of(std::begin(line), std::end(line), [](uint16_t p) { return p == 0xEEEE; }));
}

TEST_F(SpanTest, AffineBlendsMixTexelAndPixel)
{
    FillHashTexels(texels());
    texels()[0x1005] = 0; // a transparent texel for the keyed blend
    Set32(SURF_X, 0);
    Set32(SURF_U, 0x10000 * 4);
    Set32(SURF_V, 0x10000 * 16);
    Set32(SURF_U_X, 0x10000);
    Set32(SURF_V_X, 0);
    Set8(SURF_SHADE, 3);
    // Pixel x reads texel (16, x + 4) when the span starts at 0 on the edge. Long spans are drawn eight
    // pixels at a time: the pixels under them vary, so that a sum past 16 bits would show.
    for (int32_t start : {0, 1}) {
        for (int32_t count : {6, 16, 17, 23, 40}) {
            for (int32_t x = 0; x < int32_t(std::size(line)); x++) {
                line[x] = uint16_t(0xFFFF - 0x0841 * uint32_t(x % 7));
            }
            const std::vector<uint16_t> under(std::begin(line), std::end(line));
            Draw(-3, start, count);
            for (int32_t x = start; x < start + count; x++) {
                const uint32_t colour = 3 << 11 | texels()[0x1000 + x + 4];
                const uint32_t mask = (x % 2 == 1 && x > start) ? 0xF7DE : 0xF7DF;
                ASSERT_EQ(line[x], ((colour & mask) + (under[size_t(x)] & mask)) >> 1)
                    << "start " << start << " count " << count << " x " << x;
            }
            ASSERT_EQ(line[start + count], under[size_t(start + count)]);
        }
    }
    std::fill(std::begin(line), std::end(line), 0xFFFF);
    Draw(-14, 0, 4);
    EXPECT_EQ(line[0], (((3u << 11 | texels()[0x1004]) & 0xF7DF) + (0xFFFF & 0xF7DF)) >> 1);
    EXPECT_EQ(line[1], 0xFFFF); // texel 0 leaves the pixel
    EXPECT_EQ(line[3], (((3u << 11 | texels()[0x1007]) & 0xF7DF) + (0xFFFF & 0xF7DF)) >> 1); // 0xF7DF on both
}

TEST_F(SpanTest, GouraudShadesEveryPixelAndHoldsTheRowToTheTable)
{
    FillHashTexels(texels());
    Set32(SURF_X, 2 * 4096);
    Set32(SURF_U, 0);
    Set32(SURF_V, 0x10000 * 7);
    Set32(SURF_U_X, 0x10000);
    Set32(SURF_V_X, 0);
    struct Case {
        int32_t shade, step;
    } cases[] = {{0x48000, 0x8000}, {0x1E0000, 0x6000}, {0x10000, -0xC000}, {int32_t(0xFFFF8000), 0x100},
                 // The last rows: a span that stays on row 31, and one whose second pixel reaches row 32
                 // (the last pixel of the two-pixel span).
                 {0x1FF000 - 4 * 0x100, 0x100}, {0x1FFF00 - 4 * 0x100, 0x100},
                 // Steps of half the 32-bit range: the shade wraps between row 1 and far below row 0, and
                 // the ends of the five-pixel span lie on row 1.
                 {0x10000, int32_t(0x80000000u)}};
    for (int32_t type : {22, 30, 25}) {
        for (const Case &c : cases) {
            Set32(SURF_GOURAUD_SHADE, c.shade);
            Set32(SURF_GOURAUD_SHADE_X, c.step);
            // Every short length (a lit mesh's spans are a few pixels) and longer ones; the pixel after the
            // span keeps what it held.
            for (int32_t count : {12, 8, 7, 6, 5, 4, 3, 2, 1}) {
                line[6 + count] = 0x1234;
                Draw(type, 6, count);
                for (int32_t k = 0; k < count; k++) {
                    const int32_t whole = int32_t(uint32_t(c.shade) + uint32_t(4 + k) * uint32_t(c.step)) >> 16;
                    const uint32_t row = uint32_t(std::clamp(whole, 0, 31));
                    ASSERT_EQ(line[6 + k], uint16_t(row << 11 | texels()[7 * 256 + 4 + k]))
                        << "type " << type << " shade " << c.shade << " k " << k << " of " << count;
                }
                ASSERT_EQ(line[6 + count], 0x1234) << "type " << type << " shade " << c.shade << " count " << count;
            }
        }
    }
}

TEST_F(SpanTest, LevelledAffineTypesDrawAsThePlainOnes)
{
    FillHashTexels(texels());
    Set32(SURF_X, 0);
    Set32(SURF_U, 0x123456);
    Set32(SURF_V, 0x345678);
    Set32(SURF_U_X, 0x17000);
    Set32(SURF_V_X, -0x5000);
    Set8(SURF_SHADE, 5);
    Set8(SURF_LEVEL, 3);
    Set32(SURF_GOURAUD_SHADE, 0x30000);
    Set32(SURF_GOURAUD_SHADE_X, 0x2000);
    for (auto [plain, levelled] : {std::pair{2, 21}, std::pair{22, 25}}) {
        Draw(plain, 3, 40);
        std::vector<uint16_t> expected(line + 3, line + 43);
        std::fill(std::begin(line), std::end(line), 0);
        Draw(levelled, 3, 40);
        EXPECT_EQ(std::vector<uint16_t>(line + 3, line + 43), expected) << "type " << levelled;
    }
}

// ---- Coordinates from outside the map -------------------------------------------------------------

TEST_F(SpanEdgeOfAreaTest, FarCoordinatesStayInsideTheMap)
{
    const uint8_t *map = Work_Area + Work_Size - 65536;
    FarAffine();
    Set32(SURF_GOURAUD_SHADE, 0x7FFFFFFF); // far past the 32 rows
    Set32(SURF_GOURAUD_SHADE_X, 0x10000000);
    Build_Shade_Tables_565(); // the alpha type blends only once a format is built
    for (int32_t type : {2, -3, -13, -14, 22, 11}) {
        Draw(type, 0, 300);
    }
    Draw(-13, 0, 3); // a span shorter than a group of eight
    ResetBlendTables();
    // A long span walks its offsets in vector lanes, a short one a pixel at a time.
    for (int32_t count : {300, 15, 7}) {
        std::fill(std::begin(line), std::end(line), 0xEEEE);
        Draw(2, 0, count);
        for (int32_t k = 0; k < count; k++) {
            ASSERT_EQ(line[k], map[AffineTexel(kFarU, kFarV, k, kFarDu, kFarDv)]) << "count " << count << " k " << k;
        }
        ASSERT_EQ(line[count], 0xEEEE);
    }
}

} // namespace
} // namespace kalder_test
