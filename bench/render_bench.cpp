// The render on built scenes.
// - The scene pass alone (walk, per-object pipeline, near clipping) on "floor" and a 20,000-triangle
//   grid: the geometry stage's own figures, with no peer.
// - Whole frames of the benchmark scenes at 640 x 480, one thread (S7 lit per corner by four point
//   lights, the peers lighting the same mesh their own way): ours (Render_Frame with the rasteriser and
//   the span routines) against SDL's software renderer and OSMesa (softpipe and llvmpipe, each in a
//   child process of its own that stays up for the run) on the same triangles, when they are built in.
//   Per scene, ours and each peer run in turn, a pair at a time (ours, peer, ours, peer ...), all on
//   one core. Keyed surfaces go to the peers as a texture whose texel 0 has alpha 0: OSMesa tests it
//   (GL_GREATER 0), SDL blends it. After the runs a table per scene gives both sides' triangles and
//   pixels drawn, ms per frame, each peer's ratio (median and worst pair) and the coverage comparison.
//   `--png DIR` writes every renderer's frame; `--no-mesa` leaves the OSMesa children out (for timing
//   ours alone); `--pairs N` sets the pairs a peer (5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifdef KALDER_HAVE_SDL
#include <SDL.h>
#endif
#ifdef KALDER_HAVE_OSMESA
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <sched.h>

#include "bench/summary.h"
#include "engine3d/raster.h"
#include "engine3d/render.h"
#include "engine3d/setup.h"
#include "engine3d/view.h"
#include "engine3d/workarea.h"
#include "tests/support/png16.h"
#include "tests/support/scenes.h"
#include "tests/support/span_recorder.h"
#include "tests/support/span_texture.h"

using namespace kalder_test;

namespace {

void Run(benchmark::State &state, kalder_test::SceneArea &)
{
    Render_Settings.build_obj = [](Addr) {};
    Render_Settings.list_b = nullptr;
    Render_Settings.scan_pass = [](uint16_t *) {};
    std::vector<uint16_t> frame(640 * 480);
    int64_t vertices = 0, faces = 0;
    for (auto _ : state) {
        Render_Frame(frame.data());
        vertices += nb_verts_xformed;
        faces += nb_faces_tested;
        benchmark::DoNotOptimize(Heap_Ptr);
    }
    state.counters["ms/frame"] =
        benchmark::Counter(double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["vertices/s"] = benchmark::Counter(double(vertices), benchmark::Counter::kIsRate);
    state.counters["faces/s"] = benchmark::Counter(double(faces), benchmark::Counter::kIsRate);
    state.counters["clipped"] = double(nb_faces_clipped);
    state.counters["drawn"] = double(nb_faces_drawn);
    Render_Settings.build_obj = Build_Prims;
    Render_Settings.list_b = Build_Prims_B;
    Render_Settings.scan_pass = Scan_Pass;
}

void BM_ScenePassFloor(benchmark::State &state)
{
    SceneArea area;
    if (LoadScene(area, "floor") < 0) {
        state.SkipWithError("the floor does not load");
        return;
    }
    Run(state, area);
}
BENCHMARK(BM_ScenePassFloor);

// 100 x 100 cells, 20,000 triangles facing the camera, all in view.
void BM_ScenePassGrid20000(benchmark::State &state)
{
    SceneArea area;
    ObjectSpec root;
    root.name = "R";
    const Mesh grid = GridMesh(-1500, 1500, 2000, 6000, 1000, 100, 100);
    if (area.Load("grid.3dc", HierarchyImage({root, MeshObject("G", 0, {0, 0, 0}, grid, 2, "CHECK")},
                                             {{"CHECK", "", 0}})) < 0) {
        state.SkipWithError("the grid does not load");
        return;
    }
    Run(state, area);
}
BENCHMARK(BM_ScenePassGrid20000);

constexpr int kWidth = 640, kHeight = 480;
constexpr size_t kPixels = size_t(kWidth) * kHeight;
constexpr size_t kArea = size_t(32) << 20;

// One projected triangle as every renderer gets it: screen positions (y down), camera depth, texture
// coordinates in texels, the flat colour (textured when `textured`), and whether it is a blended layer:
// 50%, or at its own constant alpha (the alpha types).
struct Tri {
    float x[3], y[3], z[3], u[3], v[3];
    uint16_t colour;
    bool textured, translucent, keyed;
    // Lit scenes: camera-space vertex normals, and the peers' own per-vertex light (0..1), computed
    // outside the timing for SDL; GL computes its own from the normals.
    bool lit;
    float normal[3][3];
    float light[3];
    bool constant_alpha;
    float alpha;
    // Where the corners come from: the object's index in the scene and its vertices', and their
    // camera-space positions (the indexed mesh the lit scenes give GL).
    int object;
    int32_t index[3];
    float camera[3][3];
};

// A point light's diffuse share at a camera-space point with a unit normal: the facing cosine times
// the same linear falloff as ours, times intensity / 31.
float Peer_Light(const std::vector<SceneLight> &lights, const float *p, const float *n)
{
    float sum = 0;
    for (const SceneLight &l : lights) {
        const float d[3] = {float(l.position[0]) - p[0], float(l.position[1]) - p[1], float(l.position[2]) - p[2]};
        const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (l.type != 1 || dist >= float(l.outer) || dist <= 0) {
            continue;
        }
        const float facing = (d[0] * n[0] + d[1] * n[1] + d[2] * n[2]) / dist;
        const float falloff = dist <= float(l.inner) ? 1.0f : (float(l.outer) - dist) / float(l.outer);
        sum += std::max(facing, 0.0f) * falloff * float(l.intensity) / 31.0f;
    }
    return std::min(sum, 1.0f);
}

// The peers, in the order they run beside ours.
enum PeerId { kSdlPeer, kSoftpipe, kLlvmpipe, kPeerCount };
const char *const kPeerNames[kPeerCount] = {"sdl2", "softpipe", "llvmpipe"};
const char *const kPeerLabels[kPeerCount] = {"SDL2", "OSMesa softpipe", "OSMesa llvmpipe"};

// One peer on one scene: what it drew and each pair's CPU ms a frame, ours and the peer's.
struct PeerSide {
    int32_t triangles = -1;  // the triangles it was given (every one faces the camera)
    int64_t pixels = -1;     // pixels drawn, overdraw counted; -1 where it cannot be counted
    bool rgba = false;
    std::vector<uint8_t> mask;
    std::vector<uint16_t> frame;
    std::vector<double> ours_ms, peer_ms;
};

struct SceneResult {
    int32_t triangles = 0;
    int64_t span_pixels = 0;
    uint32_t heap_bytes = 0;
    std::vector<uint8_t> ours_mask;
    std::vector<uint16_t> ours_frame;
    PeerSide peers[kPeerCount];
};
std::map<std::string, SceneResult> Results;

// The front-facing triangles of a scene in the view the scene area sets, from the scene's objects in
// camera space (the camera sits at the origin, unturned).
std::vector<Tri> SceneTriangles(const std::string &name)
{
    std::vector<ObjectSpec> objects;
    std::vector<MaterialSpec> materials;
    SceneSpecs(name, objects, materials);
    const std::vector<SceneLight> lights = SceneLights(name);
    std::vector<Tri> tris;
    for (size_t o = 1; o < objects.size(); o++) {
        const ObjectSpec &obj = objects[o];
        uint16_t colour = 0;
        for (const MaterialSpec &m : materials) {
            if (m.name == obj.material) {
                colour = uint16_t(m.colour);
            }
        }
        for (size_t f = 0; f < obj.faces.size(); f++) {
            Tri t{};
            for (int k = 0; k < 3; k++) {
                const Vec3 &p = obj.vertices[size_t(obj.faces[f][size_t(k)])];
                const float x = float(p[0] + obj.position[0]), y = float(p[1] + obj.position[1]),
                            z = float(p[2] + obj.position[2]);
                t.x[k] = float(OBJ_View.centre_x) + x * OBJ_View.focal_x / z;
                t.y[k] = float(OBJ_View.centre_y) + y * OBJ_View.focal_y / z;
                t.z[k] = z;
                if (f < obj.face_uvs.size()) {
                    t.u[k] = float(obj.face_uvs[f][size_t(2 * k)]) / 65536.0f;
                    t.v[k] = float(obj.face_uvs[f][size_t(2 * k + 1)]) / 65536.0f;
                }
                // The image's vertex normals: each vertex's direction from its object's origin.
                const float length = std::sqrt(float(p[0]) * float(p[0]) + float(p[1]) * float(p[1]) + float(p[2]) * float(p[2]));
                for (int i = 0; i < 3; i++) {
                    t.normal[k][i] = length > 0 ? float(p[size_t(i)]) / length : 0.0f;
                }
                const float at[3] = {x, y, z};
                std::copy(at, at + 3, t.camera[k]);
                t.index[k] = obj.faces[f][size_t(k)];
                t.lit = !lights.empty();
                t.light[k] = t.lit ? Peer_Light(lights, at, t.normal[k]) : 1.0f;
            }
            // Front faces turn counter-clockwise on the screen, which is clockwise in y-down sums.
            const float area = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0]);
            if (area >= 0) {
                continue;
            }
            t.colour = colour;
            t.textured = obj.type != 1;
            t.constant_alpha = obj.type == -13;
            t.translucent = obj.type == -3 || t.constant_alpha;
            t.alpha = t.constant_alpha ? float((obj.shade >> 8) & 0x1F) / 32.0f : (t.translucent ? 0.5f : 1.0f);
            t.keyed = obj.type == -5;
            t.object = int(o);
            tris.push_back(t);
        }
    }
    return tris;
}


// The CPU time the process has used, in ms.
[[maybe_unused]] double Cpu_Ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The CPU time of the calling thread, in ms.
double Thread_Cpu_Ms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Keeps a pair's figure; Google Benchmark calls a case several times while it settles the iterations,
// and the last call is the one it reports.
void Keep(std::vector<double> &pairs, int pair, double ms)
{
    if (pairs.size() <= size_t(pair)) {
        pairs.resize(size_t(pair) + 1, -1);
    }
    pairs[size_t(pair)] = ms;
}

// Our side of one pair with peer `peer`.
void BM_Ours(benchmark::State &state, const std::string &name, int peer, int pair)
{
    SceneArea area(kArea);
    if (LoadScene(area, name) < 0) {
        state.SkipWithError("the scene does not load");
        return;
    }
    SceneResult &r = Results[name];
    r.ours_frame.assign(kPixels, 0);
    {
        // The coverage and the span pixels, outside the timing: every span that is not background.
        SpanRecorder recorder;
        Render_Frame(r.ours_frame.data());
        r.ours_mask.assign(kPixels, 0);
        r.span_pixels = 0;
        for (const RecordedSpan &s : recorder.spans()) {
            if (s.type == 14 || s.type == 15) {
                continue;
            }
            r.span_pixels += s.count;
            std::fill_n(r.ours_mask.begin() + s.row * kWidth + s.x_start, s.count, uint8_t(1));
        }
    }
    r.triangles = nb_faces_drawn;
    const double start = Thread_Cpu_Ms();
    for (auto _ : state) {
        Render_Frame(r.ours_frame.data());
        benchmark::ClobberMemory();
    }
    const double ms = (Thread_Cpu_Ms() - start) / double(state.iterations());
    Keep(r.peers[peer].ours_ms, pair, ms);
    r.heap_bytes = Heap_Ptr - Mem_libre;
    state.counters["ms/frame"] = ms;
    state.counters["Mpixels/s"] = double(r.span_pixels) / ms / 1000.0;
}

// The fixture texture through shading row 0, as RGB565.
std::vector<uint16_t> Row0Texture565()
{
    std::vector<uint8_t> texture(kTextureBytes);
    FillRampTable(texture.data());
    FillCheckerTexels(texture.data());
    std::vector<uint16_t> out(65536);
    for (size_t i = 0; i < out.size(); i++) {
        uint32_t entry;
        std::memcpy(&entry, texture.data() + size_t(texture[kShadeTableBytes + i]) * 4, 4);
        out[i] = uint16_t(entry >> 16);
    }
    return out;
}

// The keyed scene's leaf texture through shading row 0 as 8-bit RGBA, texel 0 with alpha 0.
std::vector<uint8_t> KeyedTextureRgba()
{
    std::vector<uint8_t> texture(kTextureBytes);
    FillRampTable(texture.data());
    FillHoledDisc(texture.data(), 120);
    std::vector<uint8_t> out(65536 * 4);
    for (size_t i = 0; i < 65536; i++) {
        const uint8_t texel = texture[kShadeTableBytes + i];
        uint32_t entry;
        std::memcpy(&entry, texture.data() + size_t(texel) * 4, 4);
        const uint32_t c = entry >> 16;
        out[i * 4] = uint8_t((c >> 11) * 255 / 31);
        out[i * 4 + 1] = uint8_t(((c >> 5) & 63) * 255 / 63);
        out[i * 4 + 2] = uint8_t((c & 31) * 255 / 31);
        out[i * 4 + 3] = texel != 0 ? 255 : 0;
    }
    return out;
}

#ifdef KALDER_HAVE_SDL
struct SdlPeer {
    SDL_Surface *surface = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
    SDL_Texture *keyed = nullptr;
    SdlPeer()
    {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 16, SDL_PIXELFORMAT_RGB565);
        renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (renderer != nullptr) {
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STATIC, 256, 256);
            const std::vector<uint16_t> texels = Row0Texture565();
            SDL_UpdateTexture(texture, nullptr, texels.data(), 512);
            keyed = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 256, 256);
            SDL_UpdateTexture(keyed, nullptr, KeyedTextureRgba().data(), 1024);
            SDL_SetTextureBlendMode(keyed, SDL_BLENDMODE_BLEND);
        }
    }
    ~SdlPeer()
    {
        SDL_DestroyTexture(texture);
        SDL_DestroyTexture(keyed);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    bool ok() const { return texture != nullptr && keyed != nullptr; }

    // The triangles far to near as batches of one kind, made before the timing; `white` makes them
    // untextured in white.
    struct Batch {
        SDL_Texture *texture;
        SDL_BlendMode blend;
        std::vector<SDL_Vertex> vertices;
    };
    std::vector<Batch> Batches(const std::vector<Tri> &tris, bool white) const
    {
        std::vector<Batch> batches;
        int kind = -1;
        for (const Tri &tri : tris) {
            const int k = white ? 0 : (tri.textured ? 1 : 0) | (tri.translucent ? 2 : 0) | (tri.keyed ? 4 : 0);
            if (k != kind) {
                SDL_Texture *t = (k & 4) != 0 ? keyed : (k & 1) != 0 ? texture : nullptr;
                const SDL_BlendMode blend = t == keyed || (k & 2) != 0 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
                batches.push_back({t, blend, {}});
                kind = k;
            }
            const uint8_t r = uint8_t((tri.colour >> 11) * 255 / 31), g = uint8_t(((tri.colour >> 5) & 63) * 255 / 63),
                          b = uint8_t((tri.colour & 31) * 255 / 31);
            for (int i = 0; i < 3; i++) {
                SDL_Vertex v{};
                v.position = {tri.x[i], tri.y[i]};
                if (white) {
                    v.color = {255, 255, 255, 255};
                } else if (tri.textured) {
                    const uint8_t c = uint8_t(255.0f * tri.light[i]);
                    v.color = {c, c, c, uint8_t(tri.alpha >= 1.0f ? 255 : int(tri.alpha * 256.0f))};
                } else {
                    v.color = {r, g, b, 255};
                }
                v.tex_coord = {tri.u[i] / 256.0f, tri.v[i] / 256.0f};
                batches.back().vertices.push_back(v);
            }
        }
        return batches;
    }

    // Draws the batches: the frame is cleared, then each is one call of the renderer.
    void Draw(const std::vector<Batch> &batches)
    {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const Batch &b : batches) {
            if (b.texture == texture) {
                SDL_SetTextureBlendMode(texture, b.blend);
            }
            SDL_RenderGeometry(renderer, b.texture, b.vertices.data(), int(b.vertices.size()), nullptr, 0);
        }
        SDL_RenderFlush(renderer);
    }
    std::vector<uint16_t> Pixels() const
    {
        std::vector<uint16_t> out(kPixels);
        for (int y = 0; y < kHeight; y++) {
            std::memcpy(out.data() + size_t(y) * kWidth, static_cast<uint8_t *>(surface->pixels) + y * surface->pitch,
                        size_t(kWidth) * 2);
        }
        return out;
    }
};

// The pixels SDL's renderer draws for the triangles, overdraw counted: each triangle adds 1 to the
// pixels it fills on a 32-bit surface (no pixel is drawn 255 times in these scenes).
int64_t SdlPixelsDrawn(const std::vector<Tri> &tris)
{
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer *renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    int64_t pixels = -1;
    if (renderer != nullptr) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_ADD);
        std::vector<SDL_Vertex> vertices;
        for (const Tri &tri : tris) {
            for (int i = 0; i < 3; i++) {
                SDL_Vertex v{};
                v.position = {tri.x[i], tri.y[i]};
                v.color = {1, 1, 1, 255};
                vertices.push_back(v);
            }
        }
        SDL_RenderGeometry(renderer, nullptr, vertices.data(), int(vertices.size()), nullptr, 0);
        SDL_RenderFlush(renderer);
        pixels = 0;
        for (int y = 0; y < kHeight; y++) {
            const auto *row = reinterpret_cast<const uint32_t *>(static_cast<uint8_t *>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < kWidth; x++) {
                pixels += (row[x] >> 16) & 0xFF;
            }
        }
        SDL_DestroyRenderer(renderer);
    }
    SDL_FreeSurface(surface);
    return pixels;
}

// SDL's side of one pair.
void BM_Sdl(benchmark::State &state, const std::string &name, int pair)
{
    SceneArea area(kArea); // the view the triangles are projected with
    SdlPeer sdl;
    if (!sdl.ok()) {
        state.SkipWithError("SDL's software renderer is not available");
        return;
    }
    std::vector<Tri> tris = SceneTriangles(name);
    std::stable_sort(tris.begin(), tris.end(), [](const Tri &a, const Tri &b) {
        return a.z[0] + a.z[1] + a.z[2] > b.z[0] + b.z[1] + b.z[2];
    });
    PeerSide &side = Results[name].peers[kSdlPeer];
    sdl.Draw(sdl.Batches(tris, true));
    const std::vector<uint16_t> white = sdl.Pixels();
    side.mask.assign(kPixels, 0);
    for (size_t i = 0; i < kPixels; i++) {
        side.mask[i] = white[i] != 0;
    }
    side.triangles = int32_t(tris.size());
    if (side.pixels < 0) {
        side.pixels = SdlPixelsDrawn(tris);
    }
    const auto batches = sdl.Batches(tris, false);
    const double start = Thread_Cpu_Ms();
    for (auto _ : state) {
        sdl.Draw(batches);
    }
    const double ms = (Thread_Cpu_Ms() - start) / double(state.iterations());
    Keep(side.peer_ms, pair, ms);
    side.frame = sdl.Pixels();
    state.counters["ms/frame"] = ms;
}
#endif


#ifdef KALDER_HAVE_OSMESA
const char *const kMesaDrivers[2] = {"softpipe", "llvmpipe"};

// One OSMesa context on a 640 x 480 RGB565 buffer (RGBA when 565 is refused), the projection of our
// view on camera space turned into GL's (x, -y, -z), near 128, far 65000.
struct MesaPeer {
    OSMesaContext context = nullptr;
    bool rgba = false;
    std::vector<uint32_t> buffer = std::vector<uint32_t>(kPixels);
    GLuint texture = 0, keyed = 0;
    MesaPeer()
    {
        context = OSMesaCreateContextExt(OSMESA_RGB_565, 16, 0, 0, nullptr);
        if (context == nullptr || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_SHORT_5_6_5, kWidth, kHeight)) {
            if (context != nullptr) {
                OSMesaDestroyContext(context);
            }
            rgba = true;
            context = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
            if (context == nullptr || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) {
                context = nullptr;
                return;
            }
        }
        OSMesaPixelStore(OSMESA_Y_UP, 0);
        const float f = OBJ_View.focal_x, fy = OBJ_View.focal_y, near = 128, far = 65000;
        const float m[16] = {2 * f / kWidth, 0, 0, 0,
                             0, 2 * fy / kHeight, 0, 0,
                             -(2.0f * float(OBJ_View.centre_x) / kWidth - 1), -(1 - 2.0f * float(OBJ_View.centre_y) / kHeight),
                             -(far + near) / (far - near), -1,
                             0, 0, -2 * far * near / (far - near), 0};
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(m);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DITHER);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        const std::vector<uint16_t> texels = Row0Texture565();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 256, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, texels.data());
        glGenTextures(1, &keyed);
        glBindTexture(GL_TEXTURE_2D, keyed);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, KeyedTextureRgba().data());
        glAlphaFunc(GL_GREATER, 0.0f);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    // GL's fixed-function lighting for a lit scene: one point light each, diffuse only, with linear
    // attenuation, in eye space (GL's y and z turned from ours).
    void Set_Lights(const std::vector<SceneLight> &lights)
    {
        lit = !lights.empty();
        const float none[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glMaterialfv(GL_FRONT, GL_AMBIENT, none);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
        for (size_t i = 0; i < lights.size() && i < 8; i++) {
            const SceneLight &l = lights[i];
            const GLenum id = GLenum(GL_LIGHT0 + i);
            const float position[4] = {float(l.position[0]), -float(l.position[1]), -float(l.position[2]), 1};
            const float k = float(l.intensity) / 31.0f;
            const float diffuse[4] = {k, k, k, 1};
            glLightfv(id, GL_POSITION, position);
            glLightfv(id, GL_DIFFUSE, diffuse);
            glLightfv(id, GL_AMBIENT, none);
            glLightfv(id, GL_SPECULAR, none);
            glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(id, GL_LINEAR_ATTENUATION, 2.0f / float(l.outer));
            glEnable(id);
        }
    }
    bool lit = false;
    ~MesaPeer()
    {
        if (context != nullptr) {
            OSMesaDestroyContext(context);
        }
    }
    // The triangles as vertex arrays, made before the timing: one group a run of one pass (opaque
    // first, then the blended layers), one kind (untextured, textured, keyed) and one blend alpha, in
    // the order they are drawn. Each vertex is our screen-space corner turned back into camera space
    // at its depth. A lit object's triangles go as an indexed mesh instead, as ours holds it: each
    // vertex once, with its normal, lit once however many triangles share it.
    struct Group {
        int pass, kind;
        float constant; // the blend colour's alpha, -1 for the 50% function
        std::vector<float> position, texcoord, normal, colour;
        std::vector<uint32_t> indices; // an indexed mesh when not empty
    };
    // The lit triangles, one indexed group an object. A vertex takes one texture coordinate for all its
    // triangles, spread from a first corner through the triangles' own differences, so that each
    // triangle still spans the texels it spans in ours (the texture repeats).
    static void IndexedGroups(const std::vector<Tri> &tris, std::vector<Group> &groups)
    {
        std::map<int, std::vector<const Tri *>> objects;
        for (const Tri &t : tris) {
            if (t.lit) {
                objects[t.object].push_back(&t);
            }
        }
        for (const auto &[object, list] : objects) {
            const Tri &first = *list.front();
            Group g{first.translucent ? 1 : 0, !first.textured ? 0 : first.keyed ? 2 : 1, -1, {}, {}, {}, {}, {}};
            std::map<int32_t, uint32_t> slot;
            std::vector<bool> known;
            for (const Tri *t : list) {
                for (int k = 0; k < 3; k++) {
                    auto [it, added] = slot.emplace(t->index[k], uint32_t(slot.size()));
                    if (added) {
                        g.position.insert(g.position.end(), {t->camera[k][0], -t->camera[k][1], -t->camera[k][2]});
                        g.normal.insert(g.normal.end(), {t->normal[k][0], -t->normal[k][1], -t->normal[k][2]});
                        g.colour.insert(g.colour.end(), {1, 1, 1, t->translucent ? 0.5f : 1.0f});
                        g.texcoord.insert(g.texcoord.end(), {0, 0});
                        known.push_back(false);
                    }
                    g.indices.push_back(it->second);
                }
            }
            for (bool changed = true; changed;) {
                changed = false;
                for (const Tri *t : list) {
                    int from = -1;
                    for (int k = 0; k < 3 && from < 0; k++) {
                        from = known[slot[t->index[k]]] ? k : -1;
                    }
                    if (from < 0 && !changed) {
                        from = 0; // a part of the mesh no known vertex reaches yet: its first corner starts it
                        const uint32_t i = slot[t->index[0]];
                        g.texcoord[2 * i] = t->u[0] / 256.0f;
                        g.texcoord[2 * i + 1] = t->v[0] / 256.0f;
                        known[i] = true;
                    } else if (from < 0) {
                        continue;
                    }
                    const uint32_t base = slot[t->index[from]];
                    for (int k = 0; k < 3; k++) {
                        const uint32_t i = slot[t->index[k]];
                        if (!known[i]) {
                            g.texcoord[2 * i] = g.texcoord[2 * base] + (t->u[k] - t->u[from]) / 256.0f;
                            g.texcoord[2 * i + 1] = g.texcoord[2 * base + 1] + (t->v[k] - t->v[from]) / 256.0f;
                            known[i] = true;
                            changed = true;
                        }
                    }
                }
            }
            groups.push_back(std::move(g));
        }
    }
    std::vector<Group> Groups(const std::vector<Tri> &tris, bool white) const
    {
        std::vector<Group> groups;
        IndexedGroups(tris, groups);
        for (int pass = 0; pass < 2; pass++) {
            const bool blended = pass == 1 && !white;
            for (int kind = 0; kind < 3; kind++) {
                bool open = false;
                for (const Tri &t : tris) {
                    const int k = !t.textured ? 0 : t.keyed ? 2 : 1;
                    if (t.lit || t.translucent != (pass == 1) || k != kind) {
                        continue;
                    }
                    // The alpha types blend at their quad's alpha, the 50% types by the source alpha.
                    const float wanted = blended && t.constant_alpha ? t.alpha : -1;
                    if (!open || (blended && wanted != groups.back().constant)) {
                        groups.push_back({pass, kind, wanted, {}, {}, {}, {}, {}});
                        open = true;
                    }
                    Group &g = groups.back();
                    float c[4] = {1, 1, 1, 1};
                    if (!white && t.textured) {
                        c[3] = t.translucent ? 0.5f : 1.0f;
                    } else if (!white) {
                        c[0] = float(uint8_t((t.colour >> 11) * 255 / 31)) / 255.0f;
                        c[1] = float(uint8_t(((t.colour >> 5) & 63) * 255 / 63)) / 255.0f;
                        c[2] = float(uint8_t((t.colour & 31) * 255 / 31)) / 255.0f;
                    }
                    for (int v = 0; v < 3; v++) {
                        const float x = (t.x[v] - float(OBJ_View.centre_x)) * t.z[v] / OBJ_View.focal_x;
                        const float y = (t.y[v] - float(OBJ_View.centre_y)) * t.z[v] / OBJ_View.focal_y;
                        g.position.insert(g.position.end(), {x, -y, -t.z[v]});
                        g.texcoord.insert(g.texcoord.end(), {t.u[v] / 256.0f, t.v[v] / 256.0f});
                        g.normal.insert(g.normal.end(), {t.normal[v][0], -t.normal[v][1], -t.normal[v][2]});
                        g.colour.insert(g.colour.end(), c, c + 4);
                    }
                }
            }
        }
        return groups;
    }

    // Opaque triangles first with depth writes, then the 50% layers blended without them; one
    // draw a group.
    void Draw(const std::vector<Group> &groups, bool white)
    {
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        for (int pass = 0; pass < 2; pass++) {
            const bool blended = pass == 1 && !white;
            if (blended) {
                glEnable(GL_BLEND);
                glDepthMask(GL_FALSE);
            }
            if (lit && !white) {
                glEnable(GL_LIGHTING);
            } else {
                glDisable(GL_LIGHTING);
            }
            for (const Group &g : groups) {
                if (g.pass != pass) {
                    continue;
                }
                if (g.kind != 0 && !white) {
                    glEnable(GL_TEXTURE_2D);
                    glBindTexture(GL_TEXTURE_2D, g.kind == 2 ? keyed : texture);
                } else {
                    glDisable(GL_TEXTURE_2D);
                }
                if (g.kind == 2 && !white) {
                    glEnable(GL_ALPHA_TEST);
                } else {
                    glDisable(GL_ALPHA_TEST);
                }
                if (blended) {
                    if (g.constant >= 0) {
                        glBlendColor(0, 0, 0, g.constant);
                        glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
                    } else {
                        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                    }
                }
                glVertexPointer(3, GL_FLOAT, 0, g.position.data());
                glTexCoordPointer(2, GL_FLOAT, 0, g.texcoord.data());
                glNormalPointer(GL_FLOAT, 0, g.normal.data());
                glColorPointer(4, GL_FLOAT, 0, g.colour.data());
                if (!g.indices.empty()) {
                    glDrawElements(GL_TRIANGLES, GLsizei(g.indices.size()), GL_UNSIGNED_INT, g.indices.data());
                } else {
                    glDrawArrays(GL_TRIANGLES, 0, GLsizei(g.position.size() / 3));
                }
            }
            if (blended) {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
        }
        glDisable(GL_LIGHTING);
        glFinish();
    }
    bool Covered(size_t i) const
    {
        if (rgba) {
            return (buffer[i] & 0x00FFFFFFu) != 0;
        }
        return reinterpret_cast<const uint16_t *>(buffer.data())[i] != 0;
    }
};

// The pixels a frame of the groups draws (samples passing the depth and alpha tests, overdraw
// counted), by an occlusion query; -1 where the driver has none.
int64_t MesaPixelsDrawn(MesaPeer &mesa, const std::vector<MesaPeer::Group> &groups)
{
    auto gen = reinterpret_cast<PFNGLGENQUERIESPROC>(OSMesaGetProcAddress("glGenQueries"));
    auto begin = reinterpret_cast<PFNGLBEGINQUERYPROC>(OSMesaGetProcAddress("glBeginQuery"));
    auto end = reinterpret_cast<PFNGLENDQUERYPROC>(OSMesaGetProcAddress("glEndQuery"));
    auto result = reinterpret_cast<PFNGLGETQUERYOBJECTUIVPROC>(OSMesaGetProcAddress("glGetQueryObjectuiv"));
    auto del = reinterpret_cast<PFNGLDELETEQUERIESPROC>(OSMesaGetProcAddress("glDeleteQueries"));
    if (gen == nullptr || begin == nullptr || end == nullptr || result == nullptr || del == nullptr) {
        return -1;
    }
    GLuint query = 0;
    gen(1, &query);
    begin(GL_SAMPLES_PASSED, query);
    mesa.Draw(groups, false);
    end(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    result(query, GL_QUERY_RESULT, &samples);
    del(1, &query);
    return int64_t(samples);
}

bool ReadAll(int fd, void *data, size_t size)
{
    auto *p = static_cast<uint8_t *>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n <= 0) {
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool WriteAll(int fd, const void *data, size_t size)
{
    const auto *p = static_cast<const uint8_t *>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0) {
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

// The parent's commands to a driver's child: a scene's index (>= 0) makes it the current scene, which
// the child answers with what it drew; kDrawFrame draws one frame and answers its CPU ms.
constexpr int32_t kDrawFrame = -1;

// What the child answers a scene with, before the coverage mask.
struct MesaScene {
    int32_t ready, rgba, triangles;
    int64_t pixels;
};

// The child for one driver: it reads commands from `in` until the parent closes it.
int MesaChild(int in, int out)
{
    std::unique_ptr<MesaPeer> mesa;
    std::unique_ptr<SceneArea> area;
    std::vector<MesaPeer::Group> groups;
    int32_t current = -2;
    MesaScene scene{};
    std::vector<uint8_t> mask(kPixels, 0);
    const std::vector<std::string> names = BenchSceneNames();
    for (int32_t command; ReadAll(in, &command, sizeof command);) {
        if (command == kDrawFrame) {
            // The process's CPU time, which counts any thread the driver starts.
            const double cpu = Cpu_Ms();
            if (mesa != nullptr && mesa->context != nullptr) {
                mesa->Draw(groups, false);
            }
            const double ms = Cpu_Ms() - cpu;
            if (!WriteAll(out, &ms, sizeof ms)) {
                return 1;
            }
            continue;
        }
        if (command < 0 || size_t(command) >= names.size()) {
            return 1;
        }
        if (command != current) {
            mesa.reset();
            area.reset();
            area = std::make_unique<SceneArea>(kArea);
            const std::vector<Tri> tris = SceneTriangles(names[size_t(command)]);
            mesa = std::make_unique<MesaPeer>();
            scene = {mesa->context != nullptr, mesa->rgba, int32_t(tris.size()), -1};
            std::fill(mask.begin(), mask.end(), uint8_t(0));
            if (scene.ready) {
                mesa->Set_Lights(SceneLights(names[size_t(command)]));
                mesa->Draw(mesa->Groups(tris, true), true);
                for (size_t i = 0; i < kPixels; i++) {
                    mask[i] = mesa->Covered(i);
                }
                groups = mesa->Groups(tris, false);
                scene.pixels = MesaPixelsDrawn(*mesa, groups);
                mesa->Draw(groups, false); // the first frames compile the driver's code
            }
            current = command;
        }
        if (!WriteAll(out, &scene, sizeof scene) || !WriteAll(out, mask.data(), mask.size())) {
            return 1;
        }
    }
    return 0;
}

// A driver's child as the parent sees it.
struct MesaLink {
    pid_t pid = -1;
    int to = -1, from = -1;
    std::string threads;
};
MesaLink Links[2];

// Starts the child for driver `d` (Gallium's OSMesa picks its driver once per process); it inherits
// the core the parent is pinned to.
void StartMesaChild(int d, const char *self)
{
    // llvmpipe's thread count as the caller set it; 0 rasterises in the calling thread, as ours does.
    std::string threads = "0";
    if (const char *set = std::getenv("LP_NUM_THREADS"); set != nullptr && std::strspn(set, "0123456789") == std::strlen(set) &&
                                                         *set != '\0') {
        threads = set;
    }
    int down[2], up[2];
    if (pipe2(down, O_CLOEXEC) != 0) {
        return;
    }
    if (pipe2(up, O_CLOEXEC) != 0) {
        close(down[0]);
        close(down[1]);
        return;
    }
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // dup leaves the close-on-exec mark off the child's two ends only.
        const std::string in = std::to_string(dup(down[0])), out = std::to_string(dup(up[1]));
        setenv("GALLIUM_DRIVER", kMesaDrivers[d], 1);
        setenv("LP_NUM_THREADS", threads.c_str(), 1);
        execl(self, self, "--mesa-child", in.c_str(), out.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(down[0]);
    close(up[1]);
    if (pid < 0) {
        close(down[1]);
        close(up[0]);
        return;
    }
    Links[d] = {pid, down[1], up[0], threads};
}

void StopMesaChildren()
{
    for (MesaLink &link : Links) {
        if (link.pid > 0) {
            close(link.to);
            close(link.from);
            waitpid(link.pid, nullptr, 0);
            link.pid = -1;
        }
    }
}

// A driver's side of one pair: the child draws the frames and reports each one's CPU time, which is
// the time Google Benchmark takes for the iteration.
void BM_Mesa(benchmark::State &state, const std::string &name, int d, int pair)
{
    MesaLink &link = Links[d];
    const std::vector<std::string> names = BenchSceneNames();
    const int32_t index = int32_t(std::find(names.begin(), names.end(), name) - names.begin());
    MesaScene scene{};
    std::vector<uint8_t> mask(kPixels);
    if (link.pid <= 0 || !WriteAll(link.to, &index, sizeof index) || !ReadAll(link.from, &scene, sizeof scene) ||
        !ReadAll(link.from, mask.data(), mask.size())) {
        state.SkipWithError("the OSMesa child does not answer");
        return;
    }
    if (scene.ready == 0) {
        state.SkipWithError("OSMesa makes no context");
        return;
    }
    PeerSide &side = Results[name].peers[d == 0 ? kSoftpipe : kLlvmpipe];
    side.triangles = scene.triangles;
    side.pixels = scene.pixels;
    side.rgba = scene.rgba != 0;
    side.mask = std::move(mask);
    double total = 0;
    for (auto _ : state) {
        double ms = 0;
        if (!WriteAll(link.to, &kDrawFrame, sizeof kDrawFrame) || !ReadAll(link.from, &ms, sizeof ms)) {
            state.SkipWithError("the OSMesa child stopped");
            break;
        }
        state.SetIterationTime(ms / 1e3);
        total += ms;
    }
    const double ms = total / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    Keep(side.peer_ms, pair, ms);
    state.counters["ms/frame"] = ms;
}
#endif

// Pixels that differ between our mask and a peer's, and those of them off our edges.
void PrintCoverage(const char *peer_name, const std::vector<uint8_t> &ours_mask, const std::vector<uint8_t> &peer_mask)
{
    int64_t ours = 0, peer = 0, differ = 0, off_edge = 0;
    for (int y = 0; y < kHeight; y++) {
        for (int x = 0; x < kWidth; x++) {
            const size_t i = size_t(y) * kWidth + size_t(x);
            ours += ours_mask[i];
            peer += peer_mask[i];
            if (ours_mask[i] == peer_mask[i]) {
                continue;
            }
            differ++;
            bool uniform = true;
            for (int dy = -1; dy <= 1; dy++) {
                for (int dx = -1; dx <= 1; dx++) {
                    const int xx = std::clamp(x + dx, 0, kWidth - 1), yy = std::clamp(y + dy, 0, kHeight - 1);
                    uniform = uniform && ours_mask[size_t(yy) * kWidth + size_t(xx)] == ours_mask[i];
                }
            }
            off_edge += uniform;
        }
    }
    std::printf("  coverage vs %s: ours %" PRId64 ", peer %" PRId64 ", differing %" PRId64 ", off our edges %" PRId64 "%s\n",
                peer_name, ours, peer, differ, off_edge, off_edge != 0 ? " (findings to look at)" : "");
}

double Median(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }), values.end());
    return values.empty() ? -1 : SummaryReporter::Median(values);
}

// Each pair's ratio, the peer's CPU ms over ours; pairs with a side missing are left out.
std::vector<double> PairRatios(const PeerSide &side)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < side.ours_ms.size() && i < side.peer_ms.size(); i++) {
        if (side.ours_ms[i] > 0 && side.peer_ms[i] > 0) {
            ratios.push_back(side.peer_ms[i] / side.ours_ms[i]);
        }
    }
    return ratios;
}

void PrintTable(const char *png_dir, const SummaryReporter &reporter)
{
    const double floor = reporter.figures.count("BM_MemsetFrame") != 0 ? reporter.figures.at("BM_MemsetFrame") * 1e3 : -1;
    std::printf("\nmemset of the frame (the floor): %.4f ms (%s)\n", floor, reporter.Spread("BM_MemsetFrame", 1e3, "%.4f").c_str());
    cpu_set_t cpus;
    int core = -1;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) == 1) {
        core = sched_getcpu();
    }
    std::printf("\nWhole frames at %dx%d, one thread, every side pinned to core %d, a scene's runs in pairs (ours, "
                "then the peer). Figures are CPU ms a frame: ours the calling thread's, the OSMesa children's their "
                "process's. A pair's ratio is the peer's ms over ours in that pair; the ratio column is the median "
                "of the pairs' ratios, worst and best beside it. SDL2: software renderer, far to near, no depth "
                "test. OSMesa: RGB565 (RGBA where marked), depth test, back faces culled. Lit scenes: SDL2 with "
                "vertex colours computed outside the timing, OSMesa with GL's per-vertex point lights on the same "
                "indexed mesh. Triangles: ours drawn, the peers' given (all facing the camera). Pixels drawn: "
                "ours the spans' pixels, SDL2's counted by an adding pass, OSMesa's samples that pass its tests "
                "(an occlusion query); overdraw counted on every side.\n",
                kWidth, kHeight, core);
    struct Line {
        std::string scene;
        double ours, llvmpipe, median, worst;
    };
    std::vector<Line> lines;
    for (const std::string &name : BenchSceneNames()) {
        auto it = Results.find(name);
        if (it == Results.end() || it->second.ours_mask.size() != kPixels) {
            continue;
        }
        const SceneResult &r = it->second;
        std::vector<double> ours_all;
        for (const PeerSide &side : r.peers) {
            ours_all.insert(ours_all.end(), side.ours_ms.begin(), side.ours_ms.end());
        }
        const double ours = Median(ours_all);
        std::printf("%s: ours %" PRId32 " triangles, %" PRId64 " pixels drawn, %.3f ms/frame (median of %zu runs), "
                    "%.1f Mpixels/s, %" PRIu32 " frame-heap bytes, %.0fx the memset\n",
                    name.c_str(), r.triangles, r.span_pixels, ours, ours_all.size(), double(r.span_pixels) / ours / 1000.0,
                    r.heap_bytes, floor > 0 ? ours / floor : 0.0);
        for (int p = 0; p < kPeerCount; p++) {
            const PeerSide &side = r.peers[p];
            const std::vector<double> ratios = PairRatios(side);
            if (ratios.empty()) {
                std::printf("  %-16s  not available\n", kPeerLabels[p]);
                continue;
            }
            const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
            const double peer = Median(side.peer_ms), ratio = SummaryReporter::Median(ratios);
            std::printf("  %-16s  %6" PRId32 " triangles  %8" PRId64 " pixels drawn  %8.3f ms/frame  ours %.3f  ratio %.2f "
                        "(worst %.2f, best %.2f over %zu pairs)%s\n",
                        kPeerLabels[p], side.triangles, side.pixels, peer, Median(side.ours_ms), ratio, *lo, *hi, ratios.size(),
                        side.rgba ? "  (RGBA)" : "");
            std::printf("  %-16s  pairs:", "");
            for (size_t i = 0; i < side.ours_ms.size() && i < side.peer_ms.size(); i++) {
                std::printf(" %.3f/%.3f", side.ours_ms[i], side.peer_ms[i]);
            }
            std::printf("\n");
            if (p == kLlvmpipe) {
                lines.push_back({name, Median(side.ours_ms), peer, ratio, *lo});
            }
        }
        for (int p = 0; p < kPeerCount; p++) {
            if (r.peers[p].mask.size() == kPixels) {
                PrintCoverage(kPeerLabels[p], r.ours_mask, r.peers[p].mask);
            }
        }
        if (png_dir != nullptr) {
            WritePng16(std::string(png_dir) + "/" + name + "-ours.png", r.ours_frame.data(), kWidth, kHeight, false);
            if (r.peers[kSdlPeer].frame.size() == kPixels) {
                WritePng16(std::string(png_dir) + "/" + name + "-sdl2.png", r.peers[kSdlPeer].frame.data(), kWidth, kHeight,
                           false);
            }
        }
    }
    if (lines.empty()) {
        return;
    }
    // Four times llvmpipe on one thread in the median, and 3.6 times in the worst pair.
    std::printf("\nllvmpipe, one thread, against ours (CPU ms a frame, medians of the pairs):\n");
    std::printf("| scene | ours | llvmpipe | ratio, median | worst pair | >= 4 and >= 3.6 |\n|---|---|---|---|---|---|\n");
    for (const Line &l : lines) {
        std::printf("| %s | %.3f | %.3f | %.2f | %.2f | %s |\n", l.scene.c_str(), l.ours, l.llvmpipe, l.median, l.worst,
                    l.median >= 4 && l.worst >= 3.6 ? "yes" : "no");
    }
}

} // namespace

int main(int argc, char **argv)
{
    const char *png_dir = nullptr;
    [[maybe_unused]] bool mesa = true;
    int pairs = 5;
#ifdef KALDER_HAVE_OSMESA
    if (argc == 4 && std::strcmp(argv[1], "--mesa-child") == 0) {
        return MesaChild(std::atoi(argv[2]), std::atoi(argv[3]));
    }
#endif
    NoRandomInterleaving(argc, argv, "ours and each peer run in pairs, one after the other, so that the load is the same for both");
    std::vector<char *> args;
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            png_dir = argv[++i];
        } else if (std::strcmp(argv[i], "--no-mesa") == 0) {
            mesa = false;
        } else if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc) {
            pairs = std::max(1, std::atoi(argv[++i]));
        } else {
            args.push_back(argv[i]);
        }
    }
    // One core for ours and every peer: the one it runs on unless the caller pinned it already.
    PinToOneCore();
    bool have[kPeerCount] = {false, false, false};
#ifdef KALDER_HAVE_SDL
    have[kSdlPeer] = true;
#endif
#ifdef KALDER_HAVE_OSMESA
    char self[4096] = {};
    if (mesa && readlink("/proc/self/exe", self, sizeof self - 1) > 0) {
        signal(SIGPIPE, SIG_IGN); // a child that stopped fails its case instead of ending the run
        for (int d = 0; d < 2; d++) {
            StartMesaChild(d, self);
            have[d == 0 ? kSoftpipe : kLlvmpipe] = Links[d].pid > 0;
        }
        std::printf("OSMesa llvmpipe: LP_NUM_THREADS=%s\n", Links[1].threads.c_str());
    }
#endif
    for (const std::string &name : BenchSceneNames()) {
        for (int p = 0; p < kPeerCount; p++) {
            if (!have[p]) {
                continue;
            }
            for (int pair = 0; pair < pairs; pair++) {
                const std::string run = "BM_Frame/" + name + "/" + kPeerNames[p] + "/" + std::to_string(pair + 1);
                benchmark::RegisterBenchmark((run + "/ours").c_str(), BM_Ours, name, p, pair)
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(0.2)
                    ->Repetitions(1);
                benchmark::internal::Benchmark *peer = nullptr;
#ifdef KALDER_HAVE_SDL
                if (p == kSdlPeer) {
                    peer = benchmark::RegisterBenchmark((run + "/peer").c_str(), BM_Sdl, name, pair);
                }
#endif
#ifdef KALDER_HAVE_OSMESA
                if (p != kSdlPeer) {
                    peer = benchmark::RegisterBenchmark((run + "/peer").c_str(), BM_Mesa, name, p == kSoftpipe ? 0 : 1, pair);
                    peer->UseManualTime();
                }
#endif
                if (peer != nullptr) {
                    peer->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(1);
                }
            }
        }
    }
    benchmark::RegisterBenchmark("BM_MemsetFrame", BM_MemsetFrame)->Unit(benchmark::kMillisecond);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    SummaryReporter reporter(PickSecondsPerIteration);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
#ifdef KALDER_HAVE_OSMESA
    StopMesaChildren();
#endif
    PrintTable(png_dir, reporter);
    return 0;
}
