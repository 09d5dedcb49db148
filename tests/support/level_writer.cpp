// Project records and kalder.dat images (see level_writer.h).
#include "tests/support/level_writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "tests/support/pack_writer.h"

namespace kalder_test {

// Starts as an all-zero record of level::kSize (8704) bytes, so any field a test leaves unset
// reads as zero.
LevelRecordBuilder::LevelRecordBuilder() : bytes_(level::kSize, 0) {}

LevelRecordBuilder::LevelRecordBuilder(std::vector<uint8_t> bytes) : bytes_(std::move(bytes))
{
    // A shorter record is padded with zeros and a longer one is cut to 8704 bytes, so every offset
    // in level falls inside bytes_.
    bytes_.resize(level::kSize, 0);
}

LevelRecordBuilder &LevelRecordBuilder::U8(size_t offset, uint8_t value)
{
    // at() throws std::out_of_range for an offset past the record rather than writing beyond it;
    // I32 and Text also write through at().
    bytes_.at(offset) = value;
    return *this;
}

LevelRecordBuilder &LevelRecordBuilder::I32(size_t offset, int32_t value)
{
    // Little-endian: byte k takes bits 8k..8k+7 of the two's-complement value, so -2 is written as
    // FE FF FF FF.
    uint32_t v = uint32_t(value);
    for (size_t k = 0; k < 4; k++) {
        bytes_.at(offset + k) = uint8_t(v >> (8 * k));
    }
    return *this;
}

LevelRecordBuilder &LevelRecordBuilder::I32s(size_t offset, const std::vector<int32_t> &values)
{
    // Writes consecutive 32-bit words from offset. An empty vector writes nothing. A longer vector
    // runs on into the next field and is bounded only by the record's end.
    for (size_t k = 0; k < values.size(); k++) {
        I32(offset + 4 * k, values[k]);
    }
    return *this;
}

LevelRecordBuilder &LevelRecordBuilder::Text(size_t offset, size_t size, const std::string &text)
{
    // Example: "EMPTY" in a 12-byte field gives the five letters and then seven zeros. A 16-letter
    // film in a 16-byte field gets no NUL.
    for (size_t k = 0; k < size; k++) {
        bytes_.at(offset + k) = k < text.size() ? uint8_t(text[k]) : 0;
    }
    return *this;
}

LevelRecordBuilder &LevelRecordBuilder::Name(const std::string &name)
{
    return Text(level::kName, level::kNameSize, name);
}

// Sets bit 0 of the flags byte and keeps its other bits.
LevelRecordBuilder &LevelRecordBuilder::InUse() { return U8(level::kFlags, uint8_t(bytes_[level::kFlags] | 1)); }

LevelRecordBuilder &LevelRecordBuilder::Exit(size_t i, const std::string &name, const std::string &target,
                                             uint32_t flags, const std::vector<int32_t> &box_min,
                                             const std::vector<int32_t> &box_max)
{
    // The boxes are written word by word, so a box given fewer than three values leaves its
    // remaining words as they were.
    size_t at = level::Exit(i);
    Text(at + level::kExitName, level::kExitTextSize, name);
    Text(at + level::kExitTarget, level::kExitTextSize, target);
    I32(at + level::kExitFlags, int32_t(flags));
    I32s(at + level::kExitBoxMin, box_min);
    return I32s(at + level::kExitBoxMax, box_max);
}

LevelRecordBuilder &LevelRecordBuilder::Element(size_t i, const std::string &name, const std::string &file)
{
    size_t at = level::Element(i);
    // The name takes 12 bytes and the file 16, as in kElementFields. The symbol file and the
    // element's other fields keep their bytes.
    Text(at + level::kElementName, 12, name);
    return Text(at + level::kElementFile, 16, file);
}

LevelRecordBuilder &LevelRecordBuilder::Zone(size_t i, const std::string &name, int32_t type,
                                             const std::vector<int32_t> &points)
{
    size_t at = level::Zone(i);
    Text(at + level::kZoneName, 12, name);
    I32s(at + level::kZonePoints, points);
    // The count is points.size() / 3, rounded down, so a trailing incomplete triple is written but
    // not counted. Flags 1 marks the zone in use.
    I32(at + level::kZonePointCount, int32_t(points.size() / 3));
    I32(at + level::kZoneFlags, 1);
    return I32(at + level::kZoneType, type);
}

LevelRecordBuilder &LevelRecordBuilder::ZoneBox(size_t i, const std::vector<int32_t> &box_min,
                                                const std::vector<int32_t> &box_max)
{
    // Sets only the bounds. A zone written with Zone keeps its name, points, count and flags.
    I32s(level::Zone(i) + level::kZoneBoxMin, box_min);
    return I32s(level::Zone(i) + level::kZoneBoxMax, box_max);
}

LevelRecordBuilder &LevelRecordBuilder::ZoneRate(size_t i, int32_t rate) { return I32(level::Zone(i) + level::kZoneRate, rate); }

LevelRecordBuilder &LevelRecordBuilder::Particles(const ParticleSource &f)
{
    // The vector fields take three words each and the attractors four. The seven scalars from
    // spawn_shift to mode sit at consecutive words (376 to 400), so one I32s call writes them all.
    auto three = [](const int32_t *v) { return std::vector<int32_t>{v[0], v[1], v[2]}; };
    return I32s(level::kParticleCornerA, three(f.corner_a))
        .I32s(level::kParticlePointB, three(f.point_b))
        .I32s(level::kParticleVelA, three(f.vel_a))
        .I32s(level::kParticleVelB, three(f.vel_b))
        .I32s(level::kParticleSpawnShift, {f.spawn_shift, f.jitter_shift, f.life_a, f.life_b, f.decay, f.life_jitter, f.mode})
        .I32s(level::kParticleForce, three(f.force))
        .I32s(level::kParticleAttractor1, {f.attractor1[0], f.attractor1[1], f.attractor1[2], f.attractor1[3]})
        .I32s(level::kParticleAttractor2, {f.attractor2[0], f.attractor2[1], f.attractor2[2], f.attractor2[3]})
        .I32(level::kParticleCount, f.birth_count)
        .I32(level::kParticleScale, f.gain)
        .I32(level::kParticlesOn, f.on);
}

LevelRecordBuilder &LevelRecordBuilder::ZoneFlags(size_t i, int32_t flags)
{
    // Overwrites the flags word that Zone sets to 1. The zone's other fields are left as they are.
    return I32(level::Zone(i) + level::kZoneFlags, flags);
}

LevelRecordBuilder &LevelRecordBuilder::Trigger(size_t i, int32_t element_a, int32_t element_b,
                                                uint32_t conditions, uint32_t actions, const std::string &film,
                                                int32_t period)
{
    size_t at = level::Trigger(i);
    I32(at + level::kTriggerElementA, element_a);
    // This overload writes -1 to the second element and to the zone and sets flags to 1. It leaves
    // the event word as it was.
    I32(at + level::kTriggerElementA2, -1);
    I32(at + level::kTriggerElementB, element_b);
    I32(at + level::kTriggerZone, -1);
    I32(at + level::kTriggerConditions, int32_t(conditions));
    I32(at + level::kTriggerActions, int32_t(actions));
    I32(at + level::kTriggerFlags, 1);
    Text(at + level::kTriggerFilm, 16, film);
    return I32(at + level::kTriggerPeriod, period);
}

LevelRecordBuilder &LevelRecordBuilder::Trigger(size_t i, const TriggerSource &t)
{
    // Copies every field of the source unchecked, including out-of-range indices, so a damaged
    // source reaches the record unchanged.
    const size_t at = level::Trigger(i);
    I32(at + level::kTriggerElementA, t.element_a).I32(at + level::kTriggerElementA2, t.element_a2);
    I32(at + level::kTriggerElementB, t.element_b).I32(at + level::kTriggerZone, t.zone);
    I32(at + level::kTriggerEvent, t.event).I32(at + level::kTriggerConditions, int32_t(t.conditions));
    I32(at + level::kTriggerActions, int32_t(t.actions)).I32(at + level::kTriggerFlags, int32_t(t.flags));
    Text(at + level::kTriggerFilm, 16, t.film);
    return I32(at + level::kTriggerPeriod, t.period);
}

TriggerSource DamagedTrigger()
{
    TriggerSource t;
    // 16 is one past the last of the 16 element slots. Zone 12 is one past the last of the 12
    // zones. -2 is below the -1 that marks an unused slot.
    t.element_a = 16;
    t.element_a2 = -2;
    t.element_b = 16;
    t.zone = 12;
    // Sixteen letters fill the 16-byte film field, so Text writes no NUL.
    t.film = "ABCDEFGHIJKLMNOP";
    t.period = 80000000;
    return t;
}

std::vector<uint8_t> BlankEditorRecord()
{
    LevelRecordBuilder record;
    record.Name("EMPTY");
    // Only the exit names are set. Each exit's target, flags and boxes stay zero.
    for (size_t i = 0; i < level::kExitCount; i++) {
        record.Text(level::Exit(i) + level::kExitName, level::kExitTextSize, "EMPTY");
    }
    for (size_t i = 0; i < level::kElementCount; i++) {
        record.Element(i, "EMPTY", "EMPTY");
    }
    return record.Bytes();
}

std::vector<uint8_t> ZeroRunPack(const std::vector<uint8_t> &record)
{
    std::vector<uint8_t> packed;
    size_t i = 0;
    // Example: 05 00 00 00 07 packs to 05 00 03 07. A run of 600 zeros packs to 00 FF 00 FF 00 5A
    // (255 + 255 + 90).
    while (i < record.size()) {
        if (record[i] != 0) {
            packed.push_back(record[i++]);
            continue;
        }
        size_t end = i;
        while (end < record.size() && record[end] == 0) {
            end++;
        }
        // Each pass takes n of at least 1, so a (0, 0) pair is never written. A record with no
        // zeros packs to itself.
        for (size_t left = end - i; left > 0;) {
            size_t n = std::min<size_t>(left, 255);
            packed.push_back(0);
            packed.push_back(uint8_t(n));
            left -= n;
        }
        i = end;
    }
    return packed;
}

// Fills records with 150 copies of the blank editor record. The table Image writes has 256
// entries.
KalderDatWriter::KalderDatWriter() : records(150, BlankEditorRecord()) {}

std::vector<uint8_t> KalderDatWriter::Image() const
{
    std::vector<uint8_t> data;
    // Offsets count from the first byte after the 1024-byte table, which is how ReadKalderDat
    // reads them. Entries past the end marker stay zero.
    std::vector<int32_t> offsets(256, 0);
    for (size_t i = 0; i < records.size(); i++) {
        // Record i starts where the data packed so far ends. Entry records.size() receives the end
        // of the last record, so record i spans offsets[i] to offsets[i + 1].
        offsets[i] = int32_t(data.size());
        auto raw = raw_records.find(int(i));
        // A raw_records entry goes in verbatim instead of the packed record. The offsets follow
        // its real length, so later records stay reachable unless offset_overrides changes them.
        std::vector<uint8_t> packed = raw != raw_records.end() ? raw->second : ZeroRunPack(records[i]);
        data.insert(data.end(), packed.begin(), packed.end());
    }
    offsets[records.size()] = int32_t(data.size());
    // Overrides are applied after every offset is computed, so they win. at() throws for an entry
    // outside 0 to 255.
    for (const auto &[entry, value] : offset_overrides) {
        offsets.at(size_t(entry)) = value;
    }
    std::vector<uint8_t> image(1024);
    for (size_t i = 0; i < 256; i++) {
        for (size_t k = 0; k < 4; k++) {
            // Little-endian, the same byte order as I32.
            image[4 * i + k] = uint8_t(uint32_t(offsets[i]) >> (8 * k));
        }
    }
    // The table comes first, then the packed records, then the appended bytes, and truncation
    // last. truncate_at can therefore cut into any of the three.
    image.insert(image.end(), data.begin(), data.end());
    image.insert(image.end(), append.begin(), append.end());
    // -1, or any value at or past the image size, leaves the image whole.
    if (truncate_at >= 0 && size_t(truncate_at) < image.size()) {
        image.resize(size_t(truncate_at));
    }
    return image;
}

// Returns WriteHostFile's result for the full image, with every damage knob applied.
bool KalderDatWriter::Write(const std::string &host_path) const { return WriteHostFile(host_path, Image()); }

std::vector<std::vector<uint8_t>> ReadKalderDat(const std::vector<uint8_t> &image)
{
    constexpr size_t kTable = 1024;
    constexpr size_t kRecords = 150;
    // An image shorter than its table fails as a whole. Only entries 0 to 150 of the table are
    // read.
    if (image.size() < kTable) {
        return {};
    }
    auto offset = [&](size_t i) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; k++) {
            v |= uint32_t(image[4 * i + k]) << (8 * k);
        }
        return v;
    };
    std::vector<std::vector<uint8_t>> records;
    for (size_t i = 0; i < kRecords; i++) {
        const uint32_t start = offset(i);
        const uint32_t end = offset(i + 1);
        // An end before its start, or past the image, makes the whole result empty, not just that
        // record.
        if (end < start || kTable + size_t(end) > image.size()) {
            return {};
        }
        std::vector<uint8_t> record;
        for (size_t at = kTable + start; at < kTable + end;) {
            // Reverses ZeroRunPack: a non-zero byte is copied, and 00 03 adds three zeros. 00 00
            // adds nothing.
            if (image[at] != 0) {
                record.push_back(image[at++]);
            } else if (at + 1 < kTable + end) {
                record.insert(record.end(), image[at + 1], 0);
                at += 2;
            } else {
                // A lone zero as the span's last byte has no count, so it ends the record there.
                break;
            }
        }
        // The size is checked only after the whole span is unpacked, so an oversized record
        // rejects the entire database.
        if (record.size() > level::kSize) {
            return {};
        }
        // Pads a record that unpacks short with zeros up to kSize, so every returned record
        // compares at full length.
        record.resize(level::kSize, 0);
        records.push_back(std::move(record));
    }
    return records;
}

namespace {

// A name used in the difference lines, an offset relative to the start of its part, and a length
// in bytes.
struct Field {
    const char *name;
    size_t offset;
    size_t size;
};

// The named fields of each part of a project record, in offset order.
const Field kRecordFields[] = {
    {"name", level::kName, level::kNameSize}, {"flags", level::kFlags, 1}, {"model flags", level::kModelFlags, 1},
    {"colour A", level::kColourA, 12}, {"colour B", level::kColourB, 12}, {"colour C", level::kColourC, 12},
    {"film", level::kFilm, level::kTextSize}, {"animation texture", level::kAnimTexture, level::kTextSize},
    {"animation film", level::kAnimFilm, level::kTextSize}, {"scrolling texture", level::kScrollTexture, level::kTextSize},
    {"flowing texture", level::kFlowTexture, level::kTextSize}, {"hero model", level::kHeroModel, level::kTextSize},
    {"physics mode", level::kPhysicsMode, 4}, {"model value A", level::kModelValueA, 4},
    {"model value B", level::kModelValueB, 4}, {"model radius", level::kModelRadius, 4},
    {"model sight", level::kModelSight, 4}, {"start position", level::kStartPosition, 12},
    {"shading depth", level::kShadingDepth, 4}, {"shading mode", level::kShadingMode, 4}, {"tinted", level::kTinted, 4},
    {"view distance", level::kViewDistance, 4}, {"AI table", level::kAiTable, 4}, {"water height", level::kWaterHeight, 4},
    {"fight value C", level::kFightValueC, 4}, {"fight value D", level::kFightValueD, 4},
    {"shade table values", level::kShadeTableValues, 16}, {"colour D", level::kColourD, 12},
    {"shade value", level::kShadeValue, 4}, {"field force", level::kFieldForce, 12},
    {"start heading", level::kStartHeading, 4}, {"air drain", level::kAirDrain, 4}, {"gauge drain", level::kGaugeDrain, 4},
    {"CD track", level::kCdTrack, 4}, {"camera preset", level::kCameraPreset, 24}, {"fade kind", level::kFadeKind, 4},
    {"model value E", level::kModelValueE, 4}, {"camera hold", level::kCameraHold, 4},
    {"particle parameters", level::kParticleParams, 120}, {"particle count", level::kParticleCount, 4},
    {"particle scale", level::kParticleScale, 4}, {"camera distance", level::kCameraDistance, 4},
    {"model value F", level::kModelValueF, 4}, {"particles on", level::kParticlesOn, 4}, {"sky speed", level::kSkySpeed, 4},
    {"tint strength", level::kTintStrength, 4}, {"tint switch", level::kTintSwitch, 4},
    {"height limit", level::kHeightLimit, 4}, {"entry mode", level::kEntryMode, 4}, {"data part", level::kDataPart, 4},
};
const Field kExitFields[] = {
    {"name", level::kExitName, level::kExitTextSize}, {"target", level::kExitTarget, level::kExitTextSize},
    {"flags", level::kExitFlags, 4}, {"box min", level::kExitBoxMin, 12}, {"box max", level::kExitBoxMax, 12},
    {"condition object", level::kExitCondition, 16},
};
const Field kElementFields[] = {
    {"name", level::kElementName, 12}, {"file", level::kElementFile, 16}, {"symbol file", level::kElementSymbol, 16},
    {"life", level::kElementLife, 4}, {"second gauge", level::kElementGauge, 4}, {"flags A", level::kElementFlagsA, 1},
    {"flags B", level::kElementFlagsB, 1}, {"animation time scale", level::kElementAnimScale, 4},
    {"weight", level::kElementWeight, 4}, {"start position", level::kElementStart, 12},
    {"start heading", level::kElementHeading, 4}, {"physics mode", level::kElementPhysics, 4},
    {"motion scale", level::kElementMotionScale, 4}, {"fight value", level::kElementFight, 4},
    {"radius", level::kElementRadius, 4}, {"second radius", level::kElementRadius2, 4},
    {"sight radius", level::kElementSight, 4}, {"AI reach", level::kElementReach, 4}, {"range", level::kElementRange, 4},
    {"AI parameters", level::kElementAiParams, 12}, {"speed factor", level::kElementSpeed, 4},
    {"tilt factor", level::kElementTilt, 4}, {"scale", level::kElementScale, 4},
};
const Field kZoneFields[] = {
    {"name", level::kZoneName, 12}, {"box min", level::kZoneBoxMin, 12}, {"box max", level::kZoneBoxMax, 12},
    {"points", level::kZonePoints, 16 * 12}, {"point count", level::kZonePointCount, 4},
    {"current point", level::kZoneCurrent, 4}, {"flags", level::kZoneFlags, 4}, {"type", level::kZoneType, 4},
    {"rate", level::kZoneRate, 4}, {"field handle", level::kZoneField, 4},
};
// The trigger's name has no level constant: it is the 12 bytes at offset 0.
const Field kTriggerFields[] = {
    {"name", 0, 12}, {"object A", level::kTriggerElementA, 4}, {"object A2", level::kTriggerElementA2, 4},
    {"object B", level::kTriggerElementB, 4}, {"box", level::kTriggerZone, 4}, {"event", level::kTriggerEvent, 4},
    {"conditions", level::kTriggerConditions, 4}, {"actions", level::kTriggerActions, 4},
    {"flags", level::kTriggerFlags, 4}, {"film", level::kTriggerFilm, 16}, {"period", level::kTriggerPeriod, 4},
};

// One part of the record (the header, or one sub-record) at base, size bytes long: each named field
// that differs, and each run of unnamed bytes that differs.
template <size_t N>
void part_differences(const std::string &prefix, const Field (&fields)[N], size_t base, size_t size,
                      const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, std::vector<std::string> &out)
{
    // Compares bytes base + from up to base + to of both records. The reads are unchecked, so the
    // part must lie inside both records.
    auto differ = [&](size_t from, size_t to) {
        return std::memcmp(a.data() + base + from, b.data() + base + from, to - from) != 0;
    };
    size_t at = 0;
    // Before each field, the gap since the previous field's end is checked and reported as
    // part-relative "bytes a..b". After the last field, the gap up to size is checked the same
    // way. For an element, start position ends at 76 and heading begins at 92, which gives "object
    // 9 bytes 76..91".
    for (size_t f = 0; f <= N; f++) {
        const size_t next = f < N ? fields[f].offset : size;
        // Fields must be listed in offset order. If a field overlaps the previous one, at passes
        // next and that gap is skipped, not reported.
        if (next > at && differ(at, next)) {
            out.push_back(prefix + "bytes " + std::to_string(at) + ".." + std::to_string(next - 1));
        }
        if (f == N) {
            break;
        }
        if (differ(fields[f].offset, fields[f].offset + fields[f].size)) {
            out.push_back(prefix + fields[f].name);
        }
        at = fields[f].offset + fields[f].size;
    }
}

} // namespace

std::vector<std::string> LevelRecordDifferences(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    std::vector<std::string> out;
    // Sizes are checked first because the last trigger ends at byte 8704 and part_differences
    // reads without bounds checks.
    if (a.size() != level::kSize || b.size() != level::kSize) {
        out.push_back("size");
        return out;
    }
    // The header part covers bytes 0 to 511, up to the first exit at kExits.
    part_differences("", kRecordFields, 0, level::kExits, a, b, out);
    for (size_t i = 0; i < level::kExitCount; i++) {
        // Exits are reported as "link", elements as "object", zones as "box" and triggers as
        // "adventure link".
        part_differences("link " + std::to_string(i) + " ", kExitFields, level::Exit(i), level::kExitSize, a, b, out);
    }
    for (size_t i = 0; i < level::kElementCount; i++) {
        part_differences("object " + std::to_string(i) + " ", kElementFields, level::Element(i), level::kElementSize, a,
                         b, out);
    }
    for (size_t i = 0; i < level::kZoneCount; i++) {
        part_differences("box " + std::to_string(i) + " ", kZoneFields, level::Zone(i), level::kZoneSize, a, b, out);
    }
    for (size_t i = 0; i < level::kTriggerCount; i++) {
        part_differences("adventure link " + std::to_string(i) + " ", kTriggerFields, level::Trigger(i),
                         level::kTriggerSize, a, b, out);
    }
    return out;
}

std::vector<std::string> KalderDatDifferences(const std::vector<std::vector<uint8_t>> &a,
                                              const std::vector<std::vector<uint8_t>> &b)
{
    std::vector<std::string> out;
    // Different counts give only "record count". ReadKalderDat's empty result for a rejected image
    // shows as this one line against a good database.
    if (a.size() != b.size()) {
        out.push_back("record count");
        return out;
    }
    for (size_t i = 0; i < a.size(); i++) {
        for (const std::string &field : LevelRecordDifferences(a[i], b[i])) {
            out.push_back("record " + std::to_string(i) + " " + field);
        }
    }
    return out;
}

KalderDatWriter MinimalDatabase()
{
    KalderDatWriter database;
    // Record 0 is the blank editor record renamed "Project0" and flagged in use. The other 149
    // records stay blank.
    database.records[0] = LevelRecordBuilder(BlankEditorRecord()).Name("Project0").InUse().Bytes();
    return database;
}

bool WriteMinimalDatabase(const std::string &host_folder)
{
    // Writes to host_folder/kalder.dat. Returns false when WriteHostFile fails.
    return WriteHostFile(host_folder + "/kalder.dat", MinimalDatabase().Image());
}

} // namespace kalder_test
