// SDL display. The window back-end's bitmap is uploaded to a texture and stretched over the client
// area. The full-screen display is emulated: it offers the game's sizes, "sets" a mode by recording
// it (the desktop mode never changes), and flips by showing its back buffer at 4:3 over the screen.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "internal.h"
#include "plat/display.h"

struct PLAT_Dib {
    int width;
    int height;
    std::vector<uint16_t> pixels;
    SDL_Texture *texture;
};

struct PLAT_Dc {
    PLAT_Dib *selected;
};

struct PLAT_DirectDraw {
    int unused;
};

struct PLAT_DirectDraw2 {
    int unused;
};

struct PLAT_Surface {
    int width;
    int height;
    int32_t pitch;
    std::vector<uint8_t> bytes; // the back buffer's
    PLAT_Surface *back;         // the primary's back buffer; null for the back buffer itself
    SDL_Texture *texture;       // the primary's
    Uint32 format;
};

namespace {

struct OfferedSize {
    int width;
    int height;
};

// The sizes of the game's resolution table. 800x600 is offered too: the game refuses it itself.
const OfferedSize offered[] = {{640, 480}, {800, 600}, {640, 400}, {400, 300}, {320, 400}, {320, 200}};

struct Masks {
    uint32_t red;
    uint32_t green;
    uint32_t blue;
};

const Masks masks_565 = {0xF800, 0x07E0, 0x001F};
const Masks masks_555 = {0x7C00, 0x03E0, 0x001F};

// The emulated display: its pixel format, chosen when it is created, and the mode last set.
Masks display_masks = masks_565;
int display_refresh = 60;
int mode_width;
int mode_height;

SDL_Texture *make_texture(Uint32 format, int width, int height)
{
    if (SDLB_Renderer() == nullptr) {
        return nullptr;
    }
    SDL_Texture *texture = SDL_CreateTexture(SDLB_Renderer(), format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture == nullptr) {
        std::fprintf(stderr, "SDL_CreateTexture: %s\n", SDL_GetError());
    }
    return texture;
}

// On SDL's software renderer a scaled copy between two formats goes through SDL's generic blit, one
// pixel at a time through its channel unpacking. There the picture is scaled and converted here: each
// 16-bit pixel through a table (built once per pair of formats from SDL's own channel widening, so
// the colours are those of SDL's scaled copy), each output column and row taken by SDL's own nearest-neighbour stepping, into a
// streaming texture of the output's size in the window's format, which the renderer then copies
// unscaled. An unscaled picture takes this way too where the output's channels are bytes of their own:
// then its pixels are widened eight at a time, quicker than SDL's converting copy. An accelerated
// renderer scales on the GPU and keeps SDL's path.
struct OwnScaler {
    bool enabled = true;
    SDL_Texture *texture = nullptr; // belongs to the window's renderer
    Uint32 format = 0;              // the texture's, the window's
    int width = 0;
    int height = 0;
    int bytes = 0; // per output pixel: 2 or 4
    Uint32 table_source = 0;
    Uint32 table_format = 0;
    std::vector<uint32_t> table; // a 16-bit pixel of the source format -> the output's pixel
    std::vector<int> columns;    // output column -> source column
    int columns_source = -1;
    int columns_output = -1;
    // Where the table's 32-bit pixels are each channel widened by repeating its top bits into a byte of
    // its own, the unscaled copy computes them eight at a time instead of looking each up.
    bool widen = false;
    bool widen_rgb555 = false;
    uint32_t widen_five_mul = 0;  // of a five-bit channel at bit 9
    uint32_t widen_green_mul = 0; // of green at bit 5
    bool widen_red_low = false; // red in the low byte and blue in the third (else blue low, red third)
    bool widen_alpha = false;   // the top byte all ones (else zero), as SDL's copy leaves it
};

OwnScaler scaler;

void drop_scaler_texture()
{
    if (scaler.texture != nullptr) {
        SDL_DestroyTexture(scaler.texture);
        scaler.texture = nullptr;
    }
}

// The window's format when the renderer is a software one that takes textures in it without a
// conversion of its own, and has 2 or 4 bytes a pixel; 0 otherwise.
Uint32 own_scaling_format()
{
    SDL_RendererInfo info{};
    if (!scaler.enabled || SDL_GetRendererInfo(SDLB_Renderer(), &info) != 0 ||
        (info.flags & SDL_RENDERER_SOFTWARE) == 0) {
        return 0;
    }
    const Uint32 format = SDL_GetWindowPixelFormat(SDLB_Window());
    if (SDL_ISPIXELFORMAT_FOURCC(format) || SDL_ISPIXELFORMAT_INDEXED(format) ||
        (SDL_BYTESPERPIXEL(format) != 2 && SDL_BYTESPERPIXEL(format) != 4)) {
        return 0;
    }
    for (Uint32 i = 0; i < info.num_texture_formats; i++) {
        if (info.texture_formats[i] == format) {
            return format;
        }
    }
    return 0;
}

// One row of 16-bit pixels (RGB565, or RGB555 when widen_rgb555) to 32-bit ones as the scaler's
// fields lay them out. Each channel is widened to a byte by a high multiply of it where it lies (a
// five-bit channel at bit 9, green at bit 5): by 33/4 (65/16 for a six-bit green), rounded down, it
// repeats its top bits below it; by 255/31 (255/63) it scales; SDL's own RGB565 copy takes a six-bit
// green g to 4g + g/24, which the multiplier 8278 gives.
void widen_row(const uint16_t *in, uint32_t *out, int width)
{
    const bool rgb555 = scaler.widen_rgb555;
    const int red_down = rgb555 ? 1 : 2; // the red field down to bit 9
    const uint32_t green_mask = rgb555 ? 0x03E0 : 0x07E0;
    const uint32_t five_mul = scaler.widen_five_mul, green_mul = scaler.widen_green_mul;
    const uint32_t alpha = scaler.widen_alpha ? 0xFF000000u : 0;
    int x = 0;
#if defined(__SSE2__)
    const __m128i five = _mm_set1_epi16(0x3E00), fk = _mm_set1_epi16(int16_t(five_mul));
    const __m128i gm = _mm_set1_epi16(int16_t(green_mask)), gk = _mm_set1_epi16(int16_t(green_mul));
    const __m128i top = _mm_set1_epi16(scaler.widen_alpha ? int16_t(0xFF00) : 0);
    const __m128i down = _mm_cvtsi32_si128(red_down);
    const bool red_low = scaler.widen_red_low;
    for (; x + 8 <= width; x += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x));
        const __m128i r = _mm_mulhi_epu16(_mm_and_si128(_mm_srl_epi16(p, down), five), fk);
        const __m128i g = _mm_slli_epi16(_mm_mulhi_epu16(_mm_and_si128(p, gm), gk), 8);
        const __m128i b = _mm_mulhi_epu16(_mm_srli_epi16(_mm_slli_epi16(p, 11), 2), fk);
        const __m128i low = _mm_or_si128(red_low ? r : b, g), high = _mm_or_si128(red_low ? b : r, top);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_unpacklo_epi16(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x + 4), _mm_unpackhi_epi16(low, high));
    }
#endif
    for (; x < width; x++) {
        const uint32_t p = in[x];
        const uint32_t r = (((p >> red_down) & 0x3E00) * five_mul) >> 16, g = ((p & green_mask) * green_mul) >> 16;
        const uint32_t b = (((p & 31) << 9) * five_mul) >> 16;
        out[x] = (scaler.widen_red_low ? r | b << 16 : b | r << 16) | g << 8 | alpha;
    }
}

// Whether widen_row, one way or another, gives what SDL's own unscaled converting copy gives between
// these formats (its copy may widen otherwise than its scaled one): the layout is taken from the
// output's channel bytes and the top byte from SDL's black, and then SDL's conversion of all 65536
// pixels is the judge.
bool widening_matches_sdl(const SDL_PixelFormat *in, const SDL_PixelFormat *out)
{
    const bool rgb565 = in->format == SDL_PIXELFORMAT_RGB565, rgb555 = in->format == SDL_PIXELFORMAT_RGB555;
    if ((!rgb565 && !rgb555) || out->BytesPerPixel != 4 || out->Rloss != 0 || out->Gloss != 0 || out->Bloss != 0 ||
        out->Gshift != 8 || !((out->Rshift == 0 && out->Bshift == 16) || (out->Rshift == 16 && out->Bshift == 0))) {
        return false;
    }
    std::vector<uint16_t> every(65536);
    std::vector<uint32_t> sdl(65536), widened(65536);
    for (uint32_t p = 0; p < 65536; p++) {
        every[p] = uint16_t(p);
    }
    if (SDL_ConvertPixels(256, 256, in->format, every.data(), 512, out->format, sdl.data(), 1024) != 0) {
        return false;
    }
    scaler.widen_rgb555 = rgb555;
    scaler.widen_red_low = out->Rshift == 0;
    scaler.widen_alpha = (sdl[0] >> 24) != 0;
    struct Muls {
        uint32_t five, green;
    };
    const Muls ways[] = {{1056, rgb555 ? 16896u : 8320u}, {1053, rgb555 ? 16847u : 8290u}, {1053, rgb555 ? 16847u : 8278u}};
    for (const Muls &m : ways) {
        scaler.widen_five_mul = m.five;
        scaler.widen_green_mul = m.green;
        // In two pieces, so that the pixel-by-pixel end of a row is held to SDL's as well.
        widen_row(every.data(), widened.data(), 65533);
        widen_row(every.data() + 65533, widened.data() + 65533, 3);
        if (widened == sdl) {
            return true;
        }
    }
    return false;
}

bool prepare_scaler(Uint32 source_format, int source_width, int width, int height)
{
    const Uint32 format = own_scaling_format();
    if (format == 0) {
        return false;
    }
    if (scaler.texture == nullptr || scaler.format != format || scaler.width != width || scaler.height != height) {
        drop_scaler_texture();
        scaler.texture = make_texture(format, width, height);
        if (scaler.texture == nullptr) {
            return false;
        }
        // A format with an alpha channel would otherwise blend over the bands.
        SDL_SetTextureBlendMode(scaler.texture, SDL_BLENDMODE_NONE);
        scaler.format = format;
        scaler.width = width;
        scaler.height = height;
        scaler.bytes = SDL_BYTESPERPIXEL(format);
    }
    if (scaler.table_source != source_format || scaler.table_format != format) {
        SDL_PixelFormat *in = SDL_AllocFormat(source_format);
        SDL_PixelFormat *out = SDL_AllocFormat(format);
        if (in == nullptr || out == nullptr) {
            SDL_FreeFormat(in);
            SDL_FreeFormat(out);
            return false;
        }
        // SDL's scaled copy widens each channel by repeating its top bits, and narrows by dropping
        // the low ones, as SDL_GetRGB and SDL_MapRGB do.
        scaler.table.resize(65536);
        for (uint32_t p = 0; p < 65536; p++) {
            Uint8 r, g, b;
            SDL_GetRGB(p, in, &r, &g, &b);
            scaler.table[p] = SDL_MapRGB(out, r, g, b);
        }
        scaler.widen = widening_matches_sdl(in, out);
        SDL_FreeFormat(in);
        SDL_FreeFormat(out);
        scaler.table_source = source_format;
        scaler.table_format = format;
    }
    if (scaler.columns_source != source_width || scaler.columns_output != width) {
        // SDL's nearest-neighbour stepping: 16.16 fixed point from the middle of the first pixel.
        scaler.columns.resize(size_t(width));
        const uint32_t step = (uint32_t(source_width) << 16) / uint32_t(width);
        uint32_t position = step / 2;
        for (int x = 0; x < width; x++, position += step) {
            scaler.columns[size_t(x)] = int(position >> 16);
        }
        scaler.columns_source = source_width;
        scaler.columns_output = width;
    }
    return true;
}

template <typename Out> void convert_row(const uint16_t *in, Out *out, int width)
{
    const uint32_t *table = scaler.table.data();
    const int *columns = scaler.columns.data();
    for (int x = 0; x < width; x++) {
        out[x] = Out(table[in[columns[x]]]);
    }
}

// Copies a source_width x source_height picture of 16-bit pixels (rows pitch bytes apart) to dest
// on the renderer, scaled; false, with nothing drawn, where SDL's own path is to do it.
bool own_scaled_copy(const uint8_t *pixels, int32_t pitch, int source_width, int source_height,
                     Uint32 source_format, const SDL_Rect &dest)
{
    // Unscaled, SDL's converting copy is as quick as the table; only the widening beats it.
    const bool unscaled = dest.w == source_width && dest.h == source_height;
    if (dest.w <= 0 || dest.h <= 0 || source_width <= 0 || source_height <= 0 ||
        !prepare_scaler(source_format, source_width, dest.w, dest.h) || (unscaled && !scaler.widen)) {
        return false;
    }
    void *locked = nullptr;
    int locked_pitch = 0;
    if (SDL_LockTexture(scaler.texture, nullptr, &locked, &locked_pitch) != 0) {
        return false;
    }
    auto *out = static_cast<uint8_t *>(locked);
    const size_t row_bytes = size_t(dest.w) * size_t(scaler.bytes);
    const uint32_t step = (uint32_t(source_height) << 16) / uint32_t(dest.h);
    uint32_t position = step / 2;
    int last_source = -1;
    const uint8_t *last_row = nullptr;
    for (int y = 0; y < dest.h; y++, position += step, out += locked_pitch) {
        const int source_y = int(position >> 16);
        if (source_y == last_source) {
            std::memcpy(out, last_row, row_bytes);
            continue;
        }
        const auto *in = reinterpret_cast<const uint16_t *>(pixels + ptrdiff_t(source_y) * pitch);
        if (unscaled) {
            widen_row(in, reinterpret_cast<uint32_t *>(out), dest.w);
        } else if (scaler.bytes == 4) {
            convert_row(in, reinterpret_cast<uint32_t *>(out), dest.w);
        } else {
            convert_row(in, reinterpret_cast<uint16_t *>(out), dest.w);
        }
        last_source = source_y;
        last_row = out;
    }
    SDL_UnlockTexture(scaler.texture);
    return SDL_RenderCopy(SDLB_Renderer(), scaler.texture, nullptr, &dest) == 0;
}

} // namespace

void SDLB_DropScaler() { drop_scaler_texture(); }

void SDLB_SetOwnScaling(bool on)
{
    scaler.enabled = on;
    drop_scaler_texture();
}

PLAT_Dc *PLAT_CreateMemoryDc() { return new PLAT_Dc{nullptr}; }

void PLAT_DeleteDc(PLAT_Dc *dc) { delete dc; }

PLAT_Dib *PLAT_CreateDib(PLAT_Dc *, int width, int height, uint16_t **bits)
{
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    SDL_Texture *texture = make_texture(SDL_PIXELFORMAT_RGB565, width, height);
    if (texture == nullptr) {
        return nullptr;
    }
    auto *dib = new PLAT_Dib{width, height, std::vector<uint16_t>(size_t(width) * size_t(height)), texture};
    *bits = dib->pixels.data();
    return dib;
}

void PLAT_DeleteDib(PLAT_Dib *dib)
{
    if (dib != nullptr) {
        if (dib->texture != nullptr) {
            SDL_DestroyTexture(dib->texture);
        }
        delete dib;
    }
}

PLAT_Dib *PLAT_SelectDib(PLAT_Dc *dc, PLAT_Dib *dib)
{
    PLAT_Dib *before = dc->selected;
    dc->selected = dib;
    return before;
}

void PLAT_StretchDib(PLAT_Window *, PLAT_Dc *dc, int width, int height, int dest_width, int dest_height)
{
    PLAT_Dib *dib = dc->selected;
    if (dib == nullptr || SDLB_Renderer() == nullptr) {
        return;
    }
    if (SDLB_RenderLost) {
        SDL_DestroyTexture(dib->texture);
        dib->texture = make_texture(SDL_PIXELFORMAT_RGB565, dib->width, dib->height);
        SDLB_RenderLost = false;
    }
    if (dib->texture == nullptr) {
        return;
    }
    const SDL_Rect source{0, 0, std::min(width, dib->width), std::min(height, dib->height)};
    const SDL_Rect dest{0, 0, dest_width, dest_height};
    SDLB_SetPresented(SDLB_Rect{0, 0, dest_width, dest_height}, source.w, source.h);
    if (!own_scaled_copy(reinterpret_cast<const uint8_t *>(dib->pixels.data()), dib->width * 2, source.w, source.h,
                         SDL_PIXELFORMAT_RGB565, dest)) {
        SDL_UpdateTexture(dib->texture, nullptr, dib->pixels.data(), dib->width * 2);
        SDL_RenderCopy(SDLB_Renderer(), dib->texture, &source, &dest);
    }
    SDLB_Present();
}

PLAT_DirectDraw *PLAT_DDCreate()
{
    if (SDLB_Renderer() == nullptr) {
        return nullptr;
    }
    // KALDER_RGB555=1 makes the display offer RGB555 modes only, so that the 15-bit path can be seen.
    const char *rgb555 = std::getenv("KALDER_RGB555");
    display_masks = rgb555 != nullptr && std::strcmp(rgb555, "1") == 0 ? masks_555 : masks_565;
    SDL_DisplayMode desktop;
    display_refresh = SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.refresh_rate > 0 ? desktop.refresh_rate : 60;
    mode_width = mode_height = 0;
    return new PLAT_DirectDraw{};
}

PLAT_DirectDraw2 *PLAT_DDQueryInterface2(PLAT_DirectDraw *) { return new PLAT_DirectDraw2{}; }

int PLAT_DDSetCooperativeLevel(PLAT_DirectDraw2 *, PLAT_Window *) { return 1; }

void PLAT_DDEnumModes(PLAT_DirectDraw2 *, int width, int height, uint32_t red_mask, uint32_t green_mask,
                      uint32_t blue_mask, PLAT_ModeCallback callback, void *context)
{
    if (red_mask != display_masks.red || green_mask != display_masks.green || blue_mask != display_masks.blue) {
        return;
    }
    for (const OfferedSize &size : offered) {
        if (size.width == width && size.height == height) {
            callback(width, height, display_refresh, red_mask, green_mask, blue_mask, context);
        }
    }
}

int PLAT_DDSetDisplayMode(PLAT_DirectDraw2 *, int width, int height, int bits, int)
{
    if (bits != 16) {
        return 0;
    }
    for (const OfferedSize &size : offered) {
        if (size.width == width && size.height == height) {
            mode_width = width;
            mode_height = height;
            return 1;
        }
    }
    return 0;
}

int PLAT_DDGetDisplayMasks(PLAT_DirectDraw2 *, uint32_t *red_mask, uint32_t *green_mask, uint32_t *blue_mask)
{
    if (mode_width == 0) {
        return 0;
    }
    *red_mask = display_masks.red;
    *green_mask = display_masks.green;
    *blue_mask = display_masks.blue;
    return 1;
}

PLAT_Surface *PLAT_DDCreateFlipChain(PLAT_DirectDraw2 *)
{
    if (mode_width == 0) {
        return nullptr;
    }
    const Uint32 format = display_masks.red == masks_555.red ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
    SDL_Texture *texture = make_texture(format, mode_width, mode_height);
    if (texture == nullptr) {
        return nullptr;
    }
    // Rows aligned to 64 bytes, as display memory often was: a row is then wider than the picture's
    // at some sizes (400x300).
    const int32_t pitch = (mode_width * 2 + 63) & ~63;
    auto *back = new PLAT_Surface{mode_width, mode_height, pitch,
                                  std::vector<uint8_t>(size_t(pitch) * size_t(mode_height)), nullptr, nullptr, format};
    return new PLAT_Surface{mode_width, mode_height, pitch, {}, back, texture, format};
}

PLAT_Surface *PLAT_DDGetBackSurface(PLAT_Surface *primary) { return primary->back; }

int PLAT_DDLock(PLAT_Surface *surface, uint8_t **pixels, int32_t *pitch)
{
    *pixels = surface->bytes.data();
    *pitch = surface->pitch;
    return 1;
}

void PLAT_DDUnlock(PLAT_Surface *) {}

int PLAT_DDFlip(PLAT_Surface *primary)
{
    if (SDLB_RenderLost) {
        return PLAT_FLIP_LOST;
    }
    SDL_Renderer *renderer = SDLB_Renderer();
    if (renderer == nullptr || primary->texture == nullptr) {
        return PLAT_FLIP_ERROR;
    }
    const PLAT_Surface *back = primary->back;
    int out_width = 0;
    int out_height = 0;
    SDL_GetRendererOutputSize(renderer, &out_width, &out_height);
    const SDLB_Rect fit = SDLB_FitFourThree(out_width, out_height);
    const SDL_Rect dest{fit.x, fit.y, fit.w, fit.h};
    SDLB_SetPresented(fit, back->width, back->height);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    if (own_scaled_copy(back->bytes.data(), back->pitch, back->width, back->height, primary->format, dest)) {
        // The picture covers the fit: only the bands beside it are cleared. The renderer would fill
        // an empty rectangle's row, so those are left out.
        const SDL_Rect bands[4] = {{0, 0, fit.x, out_height},
                                   {fit.x + fit.w, 0, out_width - fit.x - fit.w, out_height},
                                   {0, 0, out_width, fit.y},
                                   {0, fit.y + fit.h, out_width, out_height - fit.y - fit.h}};
        for (const SDL_Rect &band : bands) {
            if (band.w > 0 && band.h > 0) {
                SDL_RenderFillRect(renderer, &band);
            }
        }
    } else {
        SDL_UpdateTexture(primary->texture, nullptr, back->bytes.data(), back->pitch);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, primary->texture, nullptr, &dest);
    }
    SDLB_Present();
    return PLAT_FLIP_OK;
}

int PLAT_DDRestore(PLAT_Surface *primary)
{
    if (primary->texture != nullptr) {
        SDL_DestroyTexture(primary->texture);
    }
    primary->texture = make_texture(primary->format, primary->width, primary->height);
    SDLB_RenderLost = false;
    return primary->texture != nullptr ? 1 : 0;
}

void PLAT_DDReleaseSurface(PLAT_Surface *surface)
{
    if (surface != nullptr) {
        if (surface->texture != nullptr) {
            SDL_DestroyTexture(surface->texture);
        }
        delete surface->back;
        delete surface;
    }
}

void PLAT_DDRelease2(PLAT_DirectDraw2 *dd) { delete dd; }

void PLAT_DDRelease(PLAT_DirectDraw *dd)
{
    mode_width = mode_height = 0;
    delete dd;
}
