// Writes 3D file images from a plain description (see image_builder.h).
#include "tests/support/image_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

#include "engine3d/records.h"
#include "tests/support/bulk_copy.h"

namespace kalder_test {

namespace {

// Size of the header section, which the constructor always adds first, so it sits at image offset
// 0. Base20 and OneBased20 links count from its end.
constexpr uint32_t Header = 20;

std::string N(const char *base, size_t i) { return base + std::to_string(i); }

int32_t Round(double x) { return int32_t(std::lround(x)); }

// Scales the direction to length 32768, the fixed-point one used for normals, rounding each part.
// Example: (3, 0, 4) gives (19661, 0, 26214). A zero vector cannot be scaled and yields (0, 0,
// 0x8000) instead.
Vec3 Normalised(double x, double y, double z)
{
    double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0) {
        return {0, 0, 0x8000};
    }
    return {Round(x / length * 32768.0), Round(y / length * 32768.0), Round(z / length * 32768.0)};
}

} // namespace

// The header is added before anything else so that every later section lands after byte 20. The
// kind word sits at header offset 8.
ImageBuilder::ImageBuilder(int32_t kind)
{
    Section("header", Header);
    Put32("header", 8, kind);
}

// Linear search in insertion order. If two sections share a name, the first one always wins.
ImageBuilder::Sec &ImageBuilder::find(const std::string &name)
{
    for (Sec &s : sections_) {
        if (s.name == name) {
            return s;
        }
    }
    throw std::runtime_error("image builder: no section " + name);
}

bool ImageBuilder::Has(const std::string &name) const
{
    return std::any_of(sections_.begin(), sections_.end(), [&](const Sec &s) { return s.name == name; });
}

const std::string &ImageBuilder::Section(const std::string &name, size_t bytes)
{
    sections_.push_back({name, std::vector<uint8_t>(bytes, 0)});
    return sections_.back().name;
}

void ImageBuilder::Put32(const std::string &section, uint32_t offset, int32_t value)
{
    PutBytes(section, offset, &value, 4);
}

// Writes are bounds-checked against the section's current size. Because sections are zero-filled
// at creation, any bytes not written stay 0.
void ImageBuilder::PutBytes(const std::string &section, uint32_t offset, const void *data, size_t size)
{
    Sec &s = find(section);
    if (offset + size > s.bytes.size()) {
        throw std::runtime_error("image builder: write past section " + section);
    }
    std::memcpy(s.bytes.data() + offset, data, size);
}

// Only records the link. The value is worked out in Finish, once every section's place in the
// image is known, so a link may name a section that is added later.
void ImageBuilder::Link(const std::string &section, uint32_t offset, const std::string &target, uint32_t target_offset,
                        Convention convention)
{
    fixes_.push_back({section, offset, target, target_offset, convention});
}

// Pokes are applied in Finish after all links, so they overwrite correctly computed values. Unlike
// PutBytes, the offset is not checked here; Finish silently drops a poke that runs past the end of
// the image.
void ImageBuilder::Damage32(const std::string &section, uint32_t offset, int32_t value)
{
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    pokes_.push_back({section, offset, bytes});
}

void ImageBuilder::DamageBytes(const std::string &section, uint32_t offset, std::vector<uint8_t> bytes)
{
    pokes_.push_back({section, offset, std::move(bytes)});
}

// Kept apart from the ordinary links and patched after them, so a damaged link written to the same
// slot replaces the correct one.
void ImageBuilder::DamageLink(const std::string &section, uint32_t offset, const std::string &target,
                              uint32_t target_offset, Convention convention)
{
    damaged_links_.push_back({section, offset, target, target_offset, convention});
}

// Lays the sections end to end in creation order, then patches links, then damaged links, then
// pokes, in that order. Finally it prefixes the 8-byte magic and version and cuts the result to
// truncate_. The recorded section offsets count from the start of the image, not from the file's
// first byte.
ImageFile ImageBuilder::Finish() const
{
    ImageFile file;
    std::vector<uint8_t> image;
    for (const Sec &s : sections_) {
        file.sections[s.name] = uint32_t(image.size());
        AppendTo(image, s.bytes.data(), s.bytes.size());
    }
    // Silently ignores any write that would run past the image. Only pokes and damaged links can
    // reach that far, since ordinary link slots lie inside their sections.
    auto put = [&](uint32_t at, const void *data, size_t size) {
        if (at + size <= image.size()) {
            std::memcpy(image.data() + at, data, size);
        }
    };
    auto patch = [&](const Fix &f) {
        // The target's absolute image offset; the chosen convention then turns it into the stored
        // value.
        uint32_t target = file.at(f.target) + f.target_offset;
        uint32_t value = 0;
        switch (f.convention) {
        case Convention::Base20:
            value = target - Header;
            break;
        case Convention::Record0:
            // Counts from the record0 section plus one, so record0 itself encodes as 1. In
            // HierarchyImage every Record0 target lies at or after rec0, so a link slot left at 0
            // stays distinguishable from any real link.
            value = target - file.at(record0_) + 1;
            break;
        case Convention::OneBased20:
            // One-based count from the end of the header: the first byte after the header encodes
            // as 1.
            value = target - (Header - 1);
            break;
        }
        put(file.at(f.section) + f.offset, &value, 4);
    };
    for (const Fix &f : fixes_) {
        patch(f);
    }
    for (const Fix &f : damaged_links_) {
        patch(f);
    }
    for (const Poke &p : pokes_) {
        put(file.at(p.section) + p.offset, p.bytes.data(), p.bytes.size());
    }
    const int32_t version = 450;
    file.bytes = {'F', '3', 'D', 'C'};
    file.bytes.resize(8);
    std::memcpy(file.bytes.data() + 4, &version, 4);
    file.bytes.insert(file.bytes.end(), image.begin(), image.end());
    // Cuts off the end of the file, including the 8-byte prefix, to model a short read.
    if (truncate_ < file.bytes.size()) {
        file.bytes.resize(truncate_);
    }
    return file;
}

// Newell's normal, which for a triangle is exactly the cross product of two sides; sums beyond 32 bits
// are halved together until they fit, then scaled to 0x8000 and truncated, as the library does.
void Face_Plane(const Vec3 &v0, const Vec3 &v1, const Vec3 &v2, Vec3 *normal, int32_t *plane)
{
    // Differences and cross products are taken in 128 bits so that they cannot overflow. Example:
    // v0 = 0, v1 = (1,0,0), v2 = (0,1,0) gives n = (0,0,1), normal (0,0,32768) and plane 0.
    __int128 a[3], b[3];
    for (int i = 0; i < 3; i++) {
        a[i] = __int128(v1[i]) - v0[i];
        b[i] = __int128(v2[i]) - v0[i];
    }
    __int128 n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    auto too_big = [](__int128 x) { return x > INT32_MAX || x < -INT32_MAX; };
    // Shifting all three parts together keeps the direction while bringing each within ±INT32_MAX.
    // After this, each square is below 2^62, so the sum of three fits in uint64.
    while (too_big(n[0]) || too_big(n[1]) || too_big(n[2])) {
        for (__int128 &x : n) {
            x >>= 1;
        }
    }
    uint64_t squares = 0;
    for (__int128 x : n) {
        squares += uint64_t(int64_t(x) * int64_t(x));
    }
    const double length = std::sqrt(double(squares));
    for (int i = 0; i < 3; i++) {
        (*normal)[i] = length == 0 ? 0 : int32_t(double(n[i]) * 32768.0 / length);
    }
    int64_t dot = int64_t((*normal)[0]) * v0[0] + int64_t((*normal)[1]) * v0[1] + int64_t((*normal)[2]) * v0[2];
    *plane = int32_t(dot >> 15);
}

// ---- Kind 1 ------------------------------------------------------------------------------------

ImageBuilder HierarchyImage(const std::vector<ObjectSpec> &objects, const std::vector<MaterialSpec> &materials)
{
    // Section order is header, table, materials, every rec, then each object's own sections. The
    // table links use Base20; every link inside the records uses Record0.
    ImageBuilder b(1);
    const Convention R = Convention::Record0;
    const size_t n = objects.size();
    b.Section("table", 4 + 4 * n);
    b.Put32("table", 0, int32_t(n));
    b.Section("materials", 4 + 44 * materials.size());
    b.Put32("materials", 0, int32_t(materials.size()));
    for (size_t m = 0; m < materials.size(); m++) {
        // Each material entry is 44 bytes: name at 0, file name at 16, colour at 32. Names are cut
        // to 15 bytes so that a zero from the zero-filled section always ends them.
        uint32_t at = 4 + 44 * uint32_t(m);
        b.PutBytes("materials", at, materials[m].name.c_str(), std::min<size_t>(materials[m].name.size(), 15));
        b.PutBytes("materials", at + 16, materials[m].file_name.c_str(),
                   std::min<size_t>(materials[m].file_name.size(), 15));
        b.Put32("materials", at + 32, int32_t(materials[m].colour));
    }
    for (size_t i = 0; i < n; i++) {
        b.Section(N("rec", i), 220);
        b.Link("table", 4 + 4 * uint32_t(i), N("rec", i), 0, Convention::Base20);
    }
    // With no objects, no Record0 links are made, so the missing rec0 is never looked up.
    b.SetRecord0("rec0");

    // Hierarchy links: children in the order given.
    for (size_t i = 0; i < n; i++) {
        const ObjectSpec &o = objects[i];
        const std::string rec = N("rec", i);
        // Record layout: name of at most 11 bytes at 0, flags at 12 (0x10 added for vertex
        // sharing), position at 28, 32 and 36, and shade at 208. The 0x8000 fixed-point ones go at
        // 40, 56 and 72.
        b.PutBytes(rec, 0, o.name.c_str(), std::min<size_t>(o.name.size(), 11));
        b.Put32(rec, 12, int32_t(o.flags | (o.share_parent_vertices ? 0x10u : 0u)));
        for (int k = 0; k < 3; k++) {
            b.Put32(rec, 28 + 4 * k, o.position[k]);
            b.Put32(rec, 40 + 16 * k, 0x8000);
        }
        b.Put32(rec, 208, int32_t(o.shade));
        if (o.parent >= 0) {
            // Objects without a parent leave offset 16 at 0.
            b.Link(rec, 16, N("rec", size_t(o.parent)), 0, R);
        }
        size_t previous = SIZE_MAX;
        // The first child hangs off the parent at 20, and each later child off the previous one at
        // 24. Example: if objects 1 and 3 have parent 0, rec0+20 points to rec1 and rec1+24 points
        // to rec3.
        for (size_t c = 0; c < n; c++) {
            if (objects[c].parent == int(i)) {
                if (previous == SIZE_MAX) {
                    b.Link(rec, 20, N("rec", c), 0, R);
                } else {
                    b.Link(N("rec", previous), 24, N("rec", c), 0, R);
                }
                previous = c;
            }
        }
    }

    for (size_t i = 0; i < n; i++) {
        const ObjectSpec &o = objects[i];
        const std::string rec = N("rec", i);
        // Whose vertices the faces use: a sharing child without vertices of its own draws over its
        // parent's; one with its own reaches the parent's (free) vertices by negative indices.
        size_t owner = i;
        // Climbs through sharing objects that have no vertices of their own, to the one whose
        // array the faces index with non-negative values.
        while (objects[owner].share_parent_vertices && objects[owner].parent >= 0 && objects[owner].vertices.empty()) {
            owner = size_t(objects[owner].parent);
        }
        size_t other = owner;
        // From that owner, the nearest sharing ancestor that has vertices. Negative indices reach
        // into its array. When the owner does not share, other stays equal to owner.
        while (objects[other].share_parent_vertices && objects[other].parent >= 0) {
            other = size_t(objects[other].parent);
            if (!objects[other].vertices.empty()) {
                break;
            }
        }
        // Borrowed vertices are moved into this object's frame by subtracting this object's own
        // position. When owner and other coincide, no shift applies. Example: CubeObjects' flap
        // has no vertices and the cube does not share, so both resolve to the cube and the flap's
        // position is never subtracted.
        const Vec3 offset = other == owner ? Vec3{0, 0, 0} : o.position;
        // Index -1 - k names vertex k of the parent's array, seen in this object's frame.
        auto vsec = [&](int32_t v) { return v < 0 ? N("verts", other) : N("verts", owner); };
        auto nsec = [&](int32_t v) { return v < 0 ? N("vnorms", other) : N("vnorms", owner); };
        auto vidx = [](int32_t v) { return uint32_t(v < 0 ? -1 - v : v); };
        auto vpos = [&](int32_t v) {
            if (v >= 0) {
                return objects[owner].vertices[size_t(v)];
            }
            const Vec3 &p = objects[other].vertices[size_t(-1 - v)];
            return Vec3{p[0] - offset[0], p[1] - offset[1], p[2] - offset[2]};
        };
        const std::vector<Vec3> &verts = objects[owner].vertices;
        const bool normals = objects[owner].vertex_normals && !verts.empty();
        // Only an object that owns its vertices writes a vertex section. Borrowing objects link
        // into the owner's section instead.
        if (owner == i && !verts.empty()) {
            b.Section(N("verts", i), 40 * verts.size());
            for (size_t v = 0; v < verts.size(); v++) {
                for (int k = 0; k < 3; k++) {
                    // Each vertex record is 40 bytes: flags at 0 and x, y, z at 4, 8 and 12.
                    b.Put32(N("verts", i), 40 * uint32_t(v) + 4 + 4 * k, verts[v][k]);
                }
                if (v < o.vertex_flags.size()) {
                    b.Put32(N("verts", i), 40 * uint32_t(v), int32_t(o.vertex_flags[v]));
                }
            }
            if (normals) {
                b.Section(N("vnorms", i), 16 * verts.size());
                for (size_t v = 0; v < verts.size(); v++) {
                    // The vertex normal is the direction from the origin to the vertex. Example:
                    // the cube corner (s, s, s) gets (18919, 18919, 18919).
                    Vec3 d = Normalised(verts[v][0], verts[v][1], verts[v][2]);
                    for (int k = 0; k < 3; k++) {
                        b.Put32(N("vnorms", i), 16 * uint32_t(v) + 4 * k, d[k]);
                    }
                }
            }
        }
        // This runs for borrowing objects too, so a sharing child without vertices gets the
        // owner's count, links and bounds.
        if (!verts.empty()) {
            b.Put32(rec, 124, int32_t(verts.size()));
            b.Link(rec, 128, N("verts", owner), 0, R);
            if (normals) {
                b.Put32(rec, 140, int32_t(verts.size()));
                b.Link(rec, 144, N("vnorms", owner), 0, R);
            }
            // Bounds: the centre of the vertices' box and the farthest vertex from it.
            Vec3 lo = verts[0], hi = verts[0];
            for (const Vec3 &v : verts) {
                for (int k = 0; k < 3; k++) {
                    lo[k] = std::min(lo[k], v[k]);
                    hi[k] = std::max(hi[k], v[k]);
                }
            }
            double radius = 0;
            Vec3 centre{};
            for (int k = 0; k < 3; k++) {
                // The midpoint is summed in 64 bits so that two large coordinates cannot overflow.
                centre[k] = int32_t((int64_t(lo[k]) + hi[k]) / 2);
                b.Put32(rec, 180 + 4 * k, centre[k]);
            }
            for (const Vec3 &v : verts) {
                double dx = v[0] - centre[0], dy = v[1] - centre[1], dz = v[2] - centre[2];
                radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
            }
            // Rounded up so that the sphere covers every vertex. Example: a cube of half-side 100
            // has centre 0 and radius ceil(173.2) = 174.
            b.Put32(rec, 176, int32_t(std::ceil(radius)));
        }
        // Explicit corners decide the box count and override the boxes field.
        const int32_t box_count = o.box_corners.empty() ? o.boxes : int32_t(o.box_corners.size());
        if (box_count > 0) {
            b.Section(N("boxes", i), 280 * size_t(box_count));
            b.Put32(rec, 156, box_count);
            b.Link(rec, 160, N("boxes", i), 0, R);
            for (int k = 0; k < box_count; k++) {
                for (int c = 0; c < 8; c++) {
                    // Default corner c is ±100 on each axis, chosen by bits 0, 1 and 2 of c. Each
                    // box uses only the first 96 of its 280 bytes; the rest stay 0.
                    float corner[3] = {float((c & 1) ? 100 : -100), float((c & 2) ? 100 : -100),
                                       float((c & 4) ? 100 : -100)};
                    if (!o.box_corners.empty()) {
                        std::copy(o.box_corners[size_t(k)][size_t(c)].begin(), o.box_corners[size_t(k)][size_t(c)].end(), corner);
                    }
                    b.PutBytes(N("boxes", i), 280 * uint32_t(k) + 12 * uint32_t(c), corner, 12);
                }
            }
        }
        // A faceless object gets no node, face or edge sections, and offsets 132 to 168 of its
        // record stay 0 apart from the box fields.
        if (o.faces.empty()) {
            continue;
        }
        const int32_t type = o.type;
        // Sizes of the face and edge records by type, as the library reads them.
        const bool textured = Prim_Is_Textured(type);
        const uint32_t edge_size = Prim_Edge_Size(type);
        if (Prim_Face_Size(type) == 0) {
            throw std::runtime_error("image builder: no stored records for type " + std::to_string(type));
        }
        // The face record size is chosen here by texturing alone; Prim_Face_Size only rules out
        // types that have no records.
        const uint32_t face_size = textured ? 68 : 56;

        // One edge per distinct pair of vertices, shared by the faces on both sides.
        // Edges are numbered in the order first met; the map finds a shared one in the large grids.
        std::vector<std::pair<int32_t, int32_t>> edges;
        std::map<std::pair<int32_t, int32_t>, uint32_t> edge_index;
        std::vector<std::array<uint32_t, 3>> face_edges;
        for (const Vec3 &f : o.faces) {
            std::array<uint32_t, 3> fe{};
            for (int k = 0; k < 3; k++) {
                int32_t a = f[k], c = f[(k + 1) % 3];
                // The key is the sorted pair, so a→b and b→a name the same edge. Example: cube
                // faces (0,1,3) and (0,3,2) both use edge (0,3) and get one index for it.
                std::pair<int32_t, int32_t> key{std::min(a, c), std::max(a, c)};
                auto [it, added] = edge_index.emplace(key, uint32_t(edges.size()));
                if (added) {
                    edges.push_back(key);
                }
                fe[k] = it->second;
            }
            face_edges.push_back(fe);
        }

        const std::string nodeA = N("nodeA", i), nodeB = N("nodeB", i), faces = N("faces", i),
                          edgesec = N("edges", i), fnorms = N("fnorms", i), items = N("items", i);
        // Per-object order in the image is nodeA, faces, fnorms, items (textured only), nodeB,
        // edges.
        b.Section(nodeA, 52);
        b.Section(faces, face_size * o.faces.size());
        b.Section(fnorms, 16 * o.faces.size());
        if (textured) {
            b.Section(items, 8 * 3 * o.faces.size());
        }
        b.Section(nodeB, 24);
        b.Section(edgesec, edge_size * edges.size());

        b.Link(rec, 164, nodeA, 0, R);
        b.Link(rec, 168, nodeB, 0, R);
        b.Put32(rec, 148, int32_t(o.faces.size()));
        b.Link(rec, 152, fnorms, 0, R);
        if (textured) {
            b.Put32(rec, 132, int32_t(3 * o.faces.size()));
            b.Link(rec, 136, items, 0, R);
        }

        // nodeA layout: type at 4, material word at 8, material name of at most 15 bytes at 12,
        // face count at 28, link to the faces at 32, link to nodeB at 48.
        b.Put32(nodeA, 4, type);
        b.Put32(nodeA, 8, int32_t(o.material_word));
        b.PutBytes(nodeA, 12, o.material.c_str(), std::min<size_t>(o.material.size(), 15));
        b.Put32(nodeA, 28, int32_t(o.faces.size()));
        b.Link(nodeA, 32, faces, 0, R);
        b.Link(nodeA, 48, nodeB, 0, R);

        b.Put32(nodeB, 4, type);
        b.Put32(nodeB, 8, int32_t(edges.size()));
        b.Link(nodeB, 12, edgesec, 0, R);
        b.Put32(nodeB, 16, 0x5A5A5A5A); // cleared at load
        // Each edge links to the next at offset 0; the last one keeps 0. Its two vertex links at
        // 28 and 32 pick the owner's or the borrowed array by the sign of the index.
        for (size_t e = 0; e < edges.size(); e++) {
            uint32_t at = edge_size * uint32_t(e);
            if (e + 1 < edges.size()) {
                b.Link(edgesec, at, edgesec, at + edge_size, R);
            }
            b.Link(edgesec, at + 28, vsec(edges[e].first), 40 * vidx(edges[e].first), R);
            b.Link(edgesec, at + 32, vsec(edges[e].second), 40 * vidx(edges[e].second), R);
        }

        // Face layout: next-face link at 4; for each corner k, vertex, vertex normal and edge
        // links at 8, 12 and 16 plus 12k; face-normal link at 44; plane at 48; texture item links
        // at 52 to 60. Edge k runs from corner k to corner k + 1.
        for (size_t f = 0; f < o.faces.size(); f++) {
            uint32_t at = face_size * uint32_t(f);
            const Vec3 &face = o.faces[f];
            if (f + 1 < o.faces.size()) {
                b.Link(faces, at + 4, faces, at + face_size, R);
            }
            for (int k = 0; k < 3; k++) {
                b.Link(faces, at + 8 + 12 * uint32_t(k), vsec(face[k]), 40 * vidx(face[k]), R);
                if (normals) {
                    b.Link(faces, at + 12 + 12 * uint32_t(k), nsec(face[k]), 16 * vidx(face[k]), R);
                }
                b.Link(faces, at + 16 + 12 * uint32_t(k), edgesec, edge_size * face_edges[f][k], R);
            }
            b.Link(faces, at + 44, fnorms, 16 * uint32_t(f), R);
            Vec3 normal;
            int32_t plane;
            // The plane is computed from positions in this object's frame, so borrowed vertices
            // are shifted first.
            Face_Plane(vpos(face[0]), vpos(face[1]), vpos(face[2]), &normal, &plane);
            for (int k = 0; k < 3; k++) {
                b.Put32(fnorms, 16 * uint32_t(f) + 4 * k, normal[k]);
            }
            b.Put32(faces, at + 48, plane);
            if (textured) {
                // Default texture coordinates are 16.16 fixed point: the corners map to (0,0),
                // (255,0) and (0,255). A given face_uvs row supplies u, v for each corner in turn.
                static const int32_t uv[3][2] = {{0, 0}, {255 << 16, 0}, {0, 255 << 16}};
                for (int k = 0; k < 3; k++) {
                    uint32_t item = 8 * (3 * uint32_t(f) + uint32_t(k));
                    b.Link(faces, at + 52 + 4 * uint32_t(k), items, item, R);
                    const bool given = f < o.face_uvs.size();
                    b.Put32(items, item, given ? o.face_uvs[f][2 * k] : uv[k][0]);
                    b.Put32(items, item + 4, given ? o.face_uvs[f][2 * k + 1] : uv[k][1]);
                }
            }
        }
    }
    return b;
}

// ---- Kind 3 ------------------------------------------------------------------------------------

ColourRow DarkenedPalette(const std::vector<uint16_t> &palette)
{
    // Row r scales each 5-6-5 channel by (32 - r) / 32 with truncation, so row 0 is unchanged.
    // Example: 0xFFFF at row 16 becomes 0x7BEF. The index wraps modulo the palette size.
    return [palette](int row, int index) -> uint16_t {
        uint16_t c = palette[size_t(index) % palette.size()];
        int r = (c >> 11) * (32 - row) / 32, g = ((c >> 5) & 0x3F) * (32 - row) / 32, bl = (c & 0x1F) * (32 - row) / 32;
        return uint16_t((r << 11) | (g << 5) | bl);
    };
}

ImageBuilder MaterialImage(const ColourRow &row, const std::function<uint8_t(int x, int y)> &texel)
{
    ImageBuilder b(3);
    b.Section("colours", 32 * 256 * 4);
    b.Section("texels", 65536);
    for (int r = 0; r < 32; r++) {
        for (int i = 0; i < 256; i++) {
            // Each colour word carries the 5-6-5 value in its upper 16 bits.
            b.Put32("colours", uint32_t(r * 256 + i) * 4, int32_t(uint32_t(row(r, i)) << 16));
        }
    }
    std::vector<uint8_t> texels(65536);
    for (int y = 0; y < 256; y++) {
        for (int x = 0; x < 256; x++) {
            // Texels are stored row-major. Without a painter, it draws a checkerboard of 32-pixel
            // squares: (0,0) gets 40 and (32,0) gets 200.
            texels[size_t(y * 256 + x)] = texel ? texel(x, y) : uint8_t(((x >> 5) ^ (y >> 5)) & 1 ? 200 : 40);
        }
    }
    b.PutBytes("texels", 0, texels.data(), texels.size());
    return b;
}

// ---- Kinds 4 and 6 -----------------------------------------------------------------------------

// The order of a channel's keys by time; keys of one time keep the order they were given in.
template <typename Key> static std::vector<size_t> By_Time(const std::vector<Key> &keys)
{
    std::vector<size_t> order(keys.size());
    for (size_t k = 0; k < order.size(); k++) {
        order[k] = k;
    }
    // A stable sort keeps ties in the order they were given. Example: times 5, 0, 5 give the order
    // 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t c) { return keys[a].first < keys[c].first; });
    return order;
}

ImageBuilder TrackImage(int32_t kind, const std::vector<TrackSpec> &tracks)
{
    ImageBuilder b(kind);
    const bool spline = kind == 6;
    // Kind 6 keys carry spline fields after the key: 60-byte rotation keys and 48-byte position
    // keys. Kind 4 keys are only 20 and 16 bytes.
    const uint32_t rot_size = spline ? 60 : 20, pos_size = spline ? 48 : 16;
    b.Section("table", 4 + 4 * tracks.size());
    b.Put32("table", 0, int32_t(tracks.size()));
    for (size_t i = 0; i < tracks.size(); i++) {
        const TrackSpec &t = tracks[i];
        const std::string track = N("track", i), rot = N("rot", i), pos = N("pos", i);
        b.Section(track, 20);
        b.Section(rot, rot_size * t.rotations.size());
        b.Section(pos, pos_size * t.positions.size());
        b.Link("table", 4 + 4 * uint32_t(i), track, 0, Convention::Base20);
        // The frame count is the latest key time in either channel, or 0 when there are no keys.
        int32_t frames = 0;
        for (const auto &k : t.rotations) {
            frames = std::max(frames, k.first);
        }
        for (const auto &k : t.positions) {
            frames = std::max(frames, k.first);
        }
        b.Put32(track, 0, frames);
        b.Put32(track, 4, int32_t(t.rotations.size()));
        b.Put32(track, 8, int32_t(t.positions.size()));
        b.Link(track, 12, rot, 0, Convention::Base20);
        b.Link(track, 16, pos, 0, Convention::Base20);
        auto put_words = [&](const std::string &section, uint32_t at, const int32_t *words, int n) {
            for (int c = 0; c < n; c++) {
                b.Put32(section, at + 4 * uint32_t(c), words[c]);
            }
        };
        auto put_float = [&](const std::string &section, uint32_t at, float f) { b.PutBytes(section, at, &f, 4); };
        // Keys in time order, each followed by its spline fields in a kind-6 image.
        auto put_keys = [&](const std::string &section, uint32_t size, const auto &keys, const auto &splines, int words,
                            auto put_spline) {
            const std::vector<size_t> order = By_Time(keys);
            for (size_t k = 0; k < order.size(); k++) {
                // Splines are looked up by the key's original index, so they move with their key
                // when the keys are sorted. Keys beyond the spline list keep zero spline fields.
                const size_t from = order[k];
                const uint32_t at = size * uint32_t(k);
                b.Put32(section, at, keys[from].first);
                put_words(section, at + 4, keys[from].second.data(), words);
                if (spline && from < splines.size()) {
                    put_spline(at, splines[from]);
                }
            }
        };
        // Rotation spline layout: ease floats at 20 and 24, then two four-word controls at 28 and
        // 44, filling 60 bytes.
        put_keys(rot, rot_size, t.rotations, t.rotation_splines, 4, [&](uint32_t at, const RotSpline &s) {
            put_float(rot, at + 20, s.ease_a);
            put_float(rot, at + 24, s.ease_b);
            put_words(rot, at + 28, s.control_a.data(), 4);
            put_words(rot, at + 44, s.control_b.data(), 4);
        });
        // Position spline layout: ease floats at 16 and 20, then two three-word tangents at 24 and
        // 36, filling 48 bytes.
        put_keys(pos, pos_size, t.positions, t.position_splines, 3, [&](uint32_t at, const PosSpline &s) {
            put_float(pos, at + 16, s.ease_a);
            put_float(pos, at + 20, s.ease_b);
            put_words(pos, at + 24, s.tangent_b.data(), 3); // tangent B is stored first
            put_words(pos, at + 36, s.tangent_a.data(), 3);
        });
    }
    return b;
}

// ---- Kind 2 ------------------------------------------------------------------------------------

ImageBuilder RecordImage(const std::vector<std::array<int32_t, 3>> &records)
{
    ImageBuilder b(2);
    b.Section("table", 4 + 4 * records.size());
    b.Put32("table", 0, int32_t(records.size()));
    for (size_t i = 0; i < records.size(); i++) {
        // Each record is three words with no links, reached only through the Base20 table.
        b.Section(N("rec", i), 12);
        b.Link("table", 4 + 4 * uint32_t(i), N("rec", i), 0, Convention::Base20);
        for (int k = 0; k < 3; k++) {
            b.Put32(N("rec", i), 4 * uint32_t(k), records[i][size_t(k)]);
        }
    }
    return b;
}

// ---- Kind 5 ------------------------------------------------------------------------------------

int32_t Plane_Distance(const int32_t *normal, int32_t d, const int32_t *point)
{
    int64_t sum = 0;
    for (int k = 0; k < 3; k++) {
        // Truncating each product separately can differ from truncating the whole sum. Example:
        // normal (16384, 16384, 0) and point (1, 1, 0) give 0 + 0 = 0, not 1.
        sum += (int64_t(normal[k]) * point[k]) / 32768; // truncated toward zero, as the collision code does
    }
    return int32_t(sum - d);
}

ImageBuilder CollisionImage(const std::vector<Vec3> &vertices, const std::vector<Vec3> &triangles)
{
    ImageBuilder b(5);
    const Convention C = Convention::OneBased20;
    // Body layout: vertex count and link at 0 and 4, triangle count and link at 8 and 12, normal
    // count and link at 16 and 20. Bytes 24 to 27 stay 0.
    b.Section("body", 28);
    b.Section("verts", 12 * vertices.size());
    b.Section("normals", 12 * triangles.size());
    b.Section("tris", 96 * triangles.size());
    b.Put32("body", 0, int32_t(vertices.size()));
    b.Link("body", 4, "verts", 0, C);
    b.Put32("body", 8, int32_t(triangles.size()));
    b.Link("body", 12, "tris", 0, C);
    b.Put32("body", 16, int32_t(triangles.size()));
    b.Link("body", 20, "normals", 0, C);
    for (size_t v = 0; v < vertices.size(); v++) {
        b.PutBytes("verts", 12 * uint32_t(v), vertices[v].data(), 12);
    }
    for (size_t t = 0; t < triangles.size(); t++) {
        // Each triangle is 96 bytes: vertex links at 0 to 8, normal link at 12, plane distance at
        // 16, edge normals at 20, 32 and 44, edge distances at 56 to 64, owner at 68, then the
        // minimum corner at 72 and the maximum corner at 84.
        const uint32_t at = 96 * uint32_t(t);
        const Vec3 &tri = triangles[t];
        // Triangle indices are used without checks and must name existing vertices.
        const Vec3 p[3] = {vertices[size_t(tri[0])], vertices[size_t(tri[1])], vertices[size_t(tri[2])]};
        for (int k = 0; k < 3; k++) {
            b.Link("tris", at + 4 * uint32_t(k), "verts", 12 * uint32_t(tri[size_t(k)]), C);
        }
        b.Link("tris", at + 12, "normals", 12 * uint32_t(t), C);
        Vec3 n;
        int32_t unused;
        Face_Plane(p[0], p[1], p[2], &n, &unused);
        b.PutBytes("normals", 12 * uint32_t(t), n.data(), 12);
        b.Put32("tris", at + 16, Plane_Distance(n.data(), 0, p[0].data()));
        for (int e = 0; e < 3; e++) {
            const Vec3 &a = p[e], &c = p[(e + 1) % 3], &opposite = p[(e + 2) % 3];
            double dir[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
            // In the face's plane, across the edge, toward the opposite corner.
            Vec3 en = Normalised(n[1] * dir[2] - n[2] * dir[1], n[2] * dir[0] - n[0] * dir[2], n[0] * dir[1] - n[1] * dir[0]);
            // The edge normal is flipped when needed so that the opposite corner measures at least
            // as far as the edge, which keeps the inside of the triangle on the non-negative side.
            if (Plane_Distance(en.data(), 0, opposite.data()) < Plane_Distance(en.data(), 0, a.data())) {
                en = {-en[0], -en[1], -en[2]};
            }
            // Both endpoints should give the same distance, but per-component truncation can make
            // them differ by one. Keeping the smaller value lets neither endpoint fall outside.
            int32_t d = std::min(Plane_Distance(en.data(), 0, a.data()), Plane_Distance(en.data(), 0, c.data()));
            b.PutBytes("tris", at + 20 + 12 * uint32_t(e), en.data(), 12);
            b.Put32("tris", at + 56 + 4 * uint32_t(e), d);
        }
        b.Put32("tris", at + 68, 1); // the owning mesh: the body
        for (int k = 0; k < 3; k++) {
            b.Put32("tris", at + 72 + 4 * uint32_t(k), std::min({p[0][k], p[1][k], p[2][k]}));
            b.Put32("tris", at + 84 + 4 * uint32_t(k), std::max({p[0][k], p[1][k], p[2][k]}));
        }
    }
    return b;
}

} // namespace kalder_test

namespace kalder_test {

std::vector<Vec3> CubeFaces()
{
    // Corner i: x, y, z = -s or s by bits 0, 1, 2. Each side as a quad, turned so that its normal
    // points out of the cube.
    static const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    // Unit corners are enough here, since only the orientation is checked.
    auto corner = [](int i) { return Vec3{(i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1}; };
    std::vector<Vec3> faces;
    for (const auto &q : quads) {
        for (Vec3 f : {Vec3{q[0], q[1], q[2]}, Vec3{q[0], q[2], q[3]}}) {
            Vec3 n;
            int32_t plane;
            Face_Plane(corner(f[0]), corner(f[1]), corner(f[2]), &n, &plane);
            // Because the cube is centred on the origin, an outward face gives a positive plane.
            // Example: (0,1,3) yields normal (0,0,32768) on the z = -1 side, so plane is -1 and
            // the face becomes (0,3,1).
            if (plane < 0) { // the normal points into the cube
                std::swap(f[1], f[2]);
            }
            faces.push_back(f);
        }
    }
    return faces;
}

BoxSpec BoxAround(const std::array<float, 3> &centre, const std::array<float, 3> &half, double yaw, double pitch)
{
    // Corners go round the -z face and then round the +z face, not in the bit order of
    // HierarchyImage's default corners.
    static const int signs[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                    {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    BoxSpec box{};
    for (int c = 0; c < 8; c++) {
        const double x = signs[c][0] * double(half[0]), y = signs[c][1] * double(half[1]), z = signs[c][2] * double(half[2]);
        // Turns about y by the yaw, then about x by the pitch, before the centre is added.
        const double x1 = cy * x + sy * z, z1 = -sy * x + cy * z;
        const double y2 = cp * y - sp * z1, z2 = sp * y + cp * z1;
        box[size_t(c)] = {float(centre[0] + x1), float(centre[1] + y2), float(centre[2] + z2)};
    }
    return box;
}

std::vector<ObjectSpec> CubeObjects(int32_t s)
{
    ObjectSpec cube;
    cube.name = "Cube";
    for (int i = 0; i < 8; i++) {
        cube.vertices.push_back({(i & 1) ? s : -s, (i & 2) ? s : -s, (i & 4) ? s : -s});
    }
    cube.faces = CubeFaces();
    cube.type = 2;
    cube.material = "CUBE";
    // One box with no corners given, so HierarchyImage fills in its ±100 defaults.
    cube.boxes = 1;
    ObjectSpec flap;
    flap.name = "Flap";
    flap.parent = 0;
    // With no vertices of its own, the flap draws over the cube's array with non-negative indices
    // 2, 3, 6 and 7, the y = s corners. Its position is stored but never shifts those vertices.
    flap.share_parent_vertices = true;
    flap.faces = {{2, 7, 3}, {2, 6, 7}}; // the top (y = s), facing out
    flap.type = 1;
    flap.material = "FLAT";
    flap.position = {0, s, 0};
    return {cube, flap};
}

// The colours are 5-6-5: 0x07E0 is full green and 0xF800 full red. FLAT has no file name.
std::vector<MaterialSpec> CubeMaterials() { return {{"CUBE", "CUBE", 0x07E0}, {"FLAT", "", 0xF800}}; }

} // namespace kalder_test
