// Sprite fonts: the font slots, measuring, and the printers that draw text into the frame buffer.
#include "interface/txt.h"

#include <cstdarg>
#include <cstdio>
#include <limits>

#include "core/dsp.h"
#include "core/scr.h"
#include "engine3d/gfx_screen.h"
#include "engine3d/gfx_sprite.h"
#include "interface/spr.h"

// Draws text from sprite fonts into the frame buffer. Each font slot holds a sprite set, a
// per-character advance worked out at load time, and a spacing added after every character. The
// printers first format their arguments into a fixed buffer. They then draw between DSP_BeginDraw
// and DSP_EndDraw, below 640 pixels switching to the small face and darkening a band behind fonts
// 0 and 2 where the printer asks for it. Measuring sums the same advance and spacing as drawing,
// so centred text lines up with what is drawn. A font must be loaded with TXT_LoadFont or
// TXT_LoadStartUpSets before the string printers draw anything with it.
TXT_FontSlot TXT_Font[TXT_FONTS];

namespace {

// Clamps a 64-bit result into the int32 range, so pen moves and scaled coordinates saturate
// instead of wrapping; 2147483647 plus 10 stays 2147483647.
int32_t narrow(int64_t v)
{
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    return int32_t(v < lo ? lo : v > hi ? hi : v);
}

bool font_ready(int32_t font) { return font >= 0 && font < TXT_FONTS && TXT_Font[font].loaded != 0; }

// The font a printer with the small-screen rule draws: two numbers up below 640 pixels, where fonts 2
// and 3 hold the small face.
int32_t small_screen(int32_t font) { return SCR_Width < 640 && font < TXT_FONTS ? font + 2 : font; }

// The darkened band behind a line of the two fonts that have one, from the glyphs' top.
void backdrop(int32_t font, int32_t y)
{
    if (font == 0) {
        GFX_DarkenRows(narrow(int64_t(y) - 13));
    } else if (font == 2) {
        GFX_DarkenRows(narrow(int64_t(y) - 7));
    }
}

void advance_pen(int32_t *x, int64_t by) { *x = narrow(*x + by); }

// The glyph's record, or null when nothing is to be drawn for it (space, line feed, carriage return,
// an empty slot or an entry without pixels); the pen moves either way.
SPR_Entry *glyph(uint8_t c, int32_t font)
{
    if (c == ' ' || c == '\n' || c == '\r') {
        return nullptr;
    }
    // The glyph is looked up by its character code in the slot's set, which TXT_LoadFont numbered
    // the same as the slot.
    SPR_Entry *entry = SPR_GetSprite(TXT_Font[font].set, c);
    return entry == nullptr || entry->pixels == nullptr ? nullptr : entry;
}

enum class Glyphs { Plain, Colour, Dim };

// The three glyph routines: the glyph at the pen, plainly, translucent (byte = fade) or dimmed
// (byte = dim), then the pen moves by the code's advance.
void draw_glyph(uint8_t c, int32_t *x, int32_t *y, int32_t font, Glyphs kind, uint8_t byte)
{
    if (font < 0 || font >= TXT_FONTS) {
        return;
    }
    if (SPR_Entry *entry = glyph(c, font)) {
        const GFX_BlitRecord record{*x, *y, 0, entry};
        if (kind == Glyphs::Colour) {
            GFX_DrawSpriteFaded(&record, byte, 0, 0);
        } else {
            GFX_DrawSprite(&record, 0, 0, 0, kind == Glyphs::Dim ? byte : 0);
        }
    }
    // The pen moves even when no glyph was drawn, so a space advances by the width TXT_LoadFont
    // took from '0'.
    advance_pen(x, TXT_Font[font].advance[c]);
}

// Draws the text at the pen with the glyph routine, the spacing after every character.
void draw_text(const char *text, int32_t x, int32_t y, int32_t font, Glyphs kind, uint8_t byte)
{
    if (!font_ready(font)) {
        return;
    }
    for (const char *p = text; *p != '\0'; p++) {
        draw_glyph(uint8_t(*p), &x, &y, font, kind, byte);
        // Spacing follows every character, the last one included, the same way measure counts it.
        advance_pen(&x, TXT_Font[font].spacing);
    }
}

struct Formatted {
    char text[TXT_BUFFER_BYTES];
};

Formatted format_text(const char *format, va_list args)
{
    Formatted f;
    // Text longer than the buffer is cut to its size minus one and stays NUL-terminated; the rest
    // is dropped.
    std::vsnprintf(f.text, sizeof f.text, format, args);
    return f;
}

void print_screen(int32_t x, int32_t y, int32_t font, Glyphs kind, uint8_t byte, bool darken, const char *text)
{
    DSP_BeginDraw();
    // The swap comes before the backdrop, so under 640 pixels a font-0 line draws as font 2 and
    // gets font 2's band at y - 7 rather than y - 13.
    font = small_screen(font);
    if (darken) {
        backdrop(font, y);
    }
    draw_text(text, x, y, font, kind, byte);
    DSP_EndDraw();
}

void print_scaled(int32_t x, int32_t y, int32_t font, const char *text)
{
    DSP_BeginDraw();
    // Coordinates are given on a 640 x 400 layout and scaled to the screen; x 320 on a 1280-wide
    // screen becomes 640.
    y = narrow(int64_t(y) * int64_t(SCR_Height) / 400);
    x = narrow(int64_t(x) * int64_t(SCR_Width) / 640);
    font = small_screen(font);
    backdrop(font, y);
    if (font_ready(font)) {
        const int32_t first_x = x;
        // Sixteen layout rows per line, scaled: 16 pixels at a height of 400, 32 at 800.
        const int64_t line_step = int64_t(SCR_Height) * 16 / 400;
        for (const char *p = text; *p != '\0'; p++) {
            draw_glyph(uint8_t(*p), &x, &y, font, Glyphs::Plain, 0);
            advance_pen(&x, TXT_Font[font].spacing);
            // A line breaks only after a space once the pen is within 40 pixels of the right edge,
            // so a long word runs past it; each new line gets its own darkened band.
            if (*p == ' ' && int64_t(x) > int64_t(SCR_Width) - 40) {
                x = first_x;
                y = narrow(y + line_step);
                backdrop(font, y);
            }
        }
    }
    DSP_EndDraw();
}

int32_t measure(int32_t font, const char *text)
{
    if (font < 0 || font >= TXT_FONTS) {
        return 0;
    }
    int64_t width = 0;
    for (const char *p = text; *p != '\0'; p++) {
        // With advances 8 and 9 and spacing 1, "AB" measures 8 + 1 + 9 + 1 = 19.
        width += int64_t(TXT_Font[font].advance[uint8_t(*p)]) + TXT_Font[font].spacing;
    }
    return narrow(width);
}

} // namespace

void TXT_DrawChar(uint8_t c, int32_t *x, int32_t *y, int32_t font) { draw_glyph(c, x, y, font, Glyphs::Plain, 0); }

void TXT_DrawCharColour(uint8_t c, int32_t *x, int32_t *y, int32_t font, uint8_t fade)
{
    draw_glyph(c, x, y, font, Glyphs::Colour, fade);
}

void TXT_DrawCharDim(uint8_t c, int32_t *x, int32_t *y, int32_t font, uint8_t dim)
{
    draw_glyph(c, x, y, font, Glyphs::Dim, dim);
}

void TXT_Print(int32_t x, int32_t y, int32_t font, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const Formatted f = format_text(format, args);
    va_end(args);
    print_screen(x, y, font, Glyphs::Plain, 0, true, f.text);
}

void TXT_PrintScaled(int32_t x, int32_t y, int32_t font, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const Formatted f = format_text(format, args);
    va_end(args);
    print_scaled(x, y, font, f.text);
}

void TXT_PrintCentred(int32_t x, int32_t y, int32_t font, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const Formatted f = format_text(format, args);
    va_end(args);
    DSP_BeginDraw();
    // The start moves left by half the measured width; this printer applies neither the
    // small-screen swap nor a backdrop.
    draw_text(f.text, narrow(int64_t(x) - measure(font, f.text) / 2), y, font, Glyphs::Plain, 0);
    DSP_EndDraw();
}

void TXT_PrintColour(int32_t x, int32_t y, int32_t font, uint8_t fade, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const Formatted f = format_text(format, args);
    va_end(args);
    print_screen(x, y, font, Glyphs::Colour, fade, false, f.text);
}

void TXT_PrintShaded(int32_t x, int32_t y, int32_t font, uint8_t dim, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const Formatted f = format_text(format, args);
    va_end(args);
    print_screen(x, y, font, Glyphs::Dim, dim, false, f.text);
}

int32_t TXT_MeasureWidth(int32_t font, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const Formatted f = format_text(format, args);
    va_end(args);
    return measure(font, f.text);
}

void TXT_DrawString(const char *text, int32_t x, int32_t y, int32_t, int32_t style)
{
    // The text is data, not a format: only a doubled '%' has a meaning.
    char plain[TXT_BUFFER_BYTES];
    size_t n = 0;
    // Each "%%" becomes a single '%', and the result is then printed through "%s", so nothing in
    // the text is treated as a format.
    for (const char *p = text; *p != '\0' && n + 1 < sizeof plain; p++) {
        plain[n++] = *p;
        if (p[0] == '%' && p[1] == '%') {
            p++;
        }
    }
    plain[n] = '\0';
    // Bit 0x80 of style picks the scaled printer and the other bits give the font; 0x82 prints
    // font 2 scaled.
    const int32_t font = style & ~0x80;
    if (style & 0x80) {
        TXT_PrintScaled(x, y, font, "%s", plain);
    } else {
        TXT_Print(x, y, font, "%s", plain);
    }
}

void TXT_LoadFont(const char *path, int32_t n, int32_t spacing)
{
    if (n < 0 || n >= TXT_FONTS) {
        return;
    }
    TXT_FontSlot &font = TXT_Font[n];
    // Reloading an occupied slot frees its old set first.
    if (font.loaded != 0) {
        TXT_FreeFont(n);
    }
    font.loaded = 1;
    font.spacing = spacing;
    font.set = n;
    SPR_LoadSet(path, n);
    for (int32_t c = 0; c < 256; c++) {
        // A space takes its advance from '0', so it is as wide as a digit.
        const SPR_Entry *entry = SPR_GetSprite(n, c == ' ' ? '0' : c);
        // The advance is the glyph's width minus its hot spot.
        font.advance[c] = int32_t(uint32_t(entry->width) - uint32_t(entry->hot_x));
    }
}

void TXT_FreeFont(int32_t n)
{
    if (n < 0 || n >= TXT_FONTS || TXT_Font[n].loaded == 0) {
        return;
    }
    TXT_Font[n].loaded = 0;
    SPR_FreeSet(TXT_Font[n].set);
}

// Slots are only marked unloaded and their sets are not freed; TXT_ClearAll pairs this with
// SPR_ClearAll.
void TXT_ClearFonts()
{
    for (TXT_FontSlot &font : TXT_Font) {
        font.loaded = 0;
    }
}

void TXT_ClearAll()
{
    SPR_ClearAll();
    TXT_ClearFonts();
}

void TXT_LoadStartUpSets()
{
    TXT_ClearAll();
    TXT_LoadFont("data\\font\\hi640.spr", 0, 0);
    TXT_LoadFont("data\\font\\hi480.spr", 1, 0);
    TXT_LoadFont("data\\font\\hi320.spr", 2, 0);
    // Slots 2 and 3 both hold the small face, which the small-screen rule swaps fonts 0 and 1 to.
    TXT_LoadFont("data\\font\\hi320.spr", 3, 0);
    SPR_LoadSet("data\\objet\\sour.alp", 10);
}

void TXT_FreeAll() { SPR_FreeAll(); }

void TXT_SetSpacing(int32_t n, int32_t spacing)
{
    if (n >= 0 && n < TXT_FONTS) {
        TXT_Font[n].spacing = spacing;
    }
}
