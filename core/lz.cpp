// The LZ unpacker: one decoding loop, instantiated trusting and bounded, so the two forms cannot
// drift apart.
#include "core/lz.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace {

inline uint32_t Load32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Fixed moves whose source may overlap their target: the whole source is read before any of it is
// written.
inline void Move8(uint8_t *to, const uint8_t *from)
{
    uint8_t bytes[8];
    std::memcpy(bytes, from, 8);
    std::memcpy(to, bytes, 8);
}

inline void Move16(uint8_t *to, const uint8_t *from)
{
    uint8_t bytes[16];
    std::memcpy(bytes, from, 16);
    std::memcpy(to, bytes, 16);
}

// Writes the 16 bytes at `to` as the forward byte copy from `distance` (1..15) back does: the last
// `distance` bytes repeated. Closer than 8 back the repetition is made in registers (the bytes masked
// and spread by a multiply, the second 8 the first turned by 8 mod `distance`), so that no load waits
// for bytes just stored.
inline void RepeatNear16(uint8_t *to, uint32_t distance)
{
    static_assert(std::endian::native == std::endian::little);
    static constexpr uint64_t kMask[8] = {0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF,
                                          0xFFFFFFFFFFFFFF};
    static constexpr uint64_t kSpread[8] = {0, 0x0101010101010101, 0x0001000100010001, 0x0001000001000001,
                                            0x0000000100000001, 0x0000010000000001, 0x0001000000000001,
                                            0x0100000000000001};
    static constexpr uint8_t kTurnDown[8] = {0, 0, 0, 16, 0, 24, 16, 8};  // 8 x (8 mod distance)
    static constexpr uint8_t kTurnUp[8] = {0, 8, 16, 8, 32, 16, 32, 48}; // 8 x (distance - 8 mod distance)
    if (distance < 8) {
        uint64_t bytes;
        std::memcpy(&bytes, to - distance, 8);
        const uint64_t first = (bytes & kMask[distance]) * kSpread[distance];
        const uint64_t second = first >> kTurnDown[distance] | first << kTurnUp[distance];
        std::memcpy(to, &first, 8);
        std::memcpy(to + 8, &second, 8);
    } else {
        Move8(to, to - distance);
        Move8(to + 8, to + 8 - distance);
    }
}

// A match's length and distance by its four top control bits (0 0 h l, or 0 1 and two bits that belong
// to the next code) and the two bytes after it: length = ((bytes - 1) & lengthMask) + lengthBase,
// distance = distanceBase - ((bytes & distanceMask) >> distanceShift). A short match's length is its
// h l; a long one's is its word's length bits + 2, and 10 when they are 0: the extended length, which
// no other form gives.
struct alignas(8) MatchForm {
    uint16_t distanceBase;
    uint16_t distanceMask;
    uint8_t distanceShift;
    uint8_t lengthMask;
    uint8_t lengthBase;
};
constexpr MatchForm kMatchForms[8] = {
    {256, 0xFF, 0, 0, 2}, {256, 0xFF, 0, 0, 3}, {256, 0xFF, 0, 0, 4}, {256, 0xFF, 0, 0, 5},
    {8192, 0xFFFF, 3, 7, 3}, {8192, 0xFFFF, 3, 7, 3}, {8192, 0xFFFF, 3, 7, 3}, {8192, 0xFFFF, 3, 7, 3},
};
constexpr uint32_t kExtendedLength = 10;

// Where the bounded form's fast decoding stands: the stream, the output, the control bits not used yet
// at the top of a 64-bit word (zeros below them) and their count.
struct Cursor {
    const uint8_t *in;
    uint8_t *out;
    uint64_t bits;
    int left;
};

enum class Stop { Room, Copy, End };

// The bounded form's fast decoding, while 96 bytes of source and 320 of room lie ahead (`inLimit` and
// `outLimit` are the last places at which it takes a control word). It reads the same bits and bytes
// in the same order as the plain decoding: a run of literals and the match after it a round, each a
// fixed 16-byte move (two past 16 bytes) that may write past the code's bytes, inside the room (later
// codes write those bytes again); longer matches from 16 or more back move 16 bytes at a time, 32 from
// 32 or more back, while they end before `outLimit`; a match of at most 16 bytes from closer than its
// length (repeating its own bytes) is written as the repetition. A longer match from fewer than 16
// back, one that reaches before the start, or one that would end past `outLimit` stops it with its
// length and distance for the plain copy; so does the end code.
//
// The room is tested only where a control word is taken: the codes of the at most 35 bits until the
// next one read at most 1.5 source bytes a bit (a long match's three bytes for its two bits) and move
// the output on by at most 8 bytes a bit (16 for two), so from `inLimit` they read fewer than 96 bytes
// (the 32 of a literal run's moves and the next control word included) and from `outLimit` they write
// fewer than 320 (280, and the 32 of the last move). A longer match keeps that: it ends before
// `outLimit`.
inline __attribute__((always_inline)) Stop FastCodes(Cursor &c, const uint8_t *inLimit, const uint8_t *outLimit,
                                                    const uint8_t *destination, uint32_t *length, uint32_t *distance)
{
    const uint8_t *in = c.in;
    uint8_t *out = c.out;
    uint64_t bits = c.bits;
    int left = c.left;
    Stop stop = Stop::Room;
    for (;;) {
        // A code whose bits run past the bits left takes the next control word, which sits where the
        // source stands now: with zeros below the bits left, that is when the top two read 0 0 (a short
        // match's four bits, or no bits left).
        if (left < 4 && (bits >> 62) == 0) {
            if (in > inLimit || out > outLimit) {
                break;
            }
            bits |= uint64_t(Load32(in)) << 32 >> left;
            left += 32;
            in += 4;
        }
        if (int64_t(bits) < 0) {
            // Literals: used bits are zeros, so the run never passes the bits left; 32 at most a round,
            // which leaves at most 3 bits (the bits left are at most 35).
            // ~bits is never 0: the bits below the bits left are zeros. A run over 16 is rare and takes
            // the one branch that caps it and moves its second 16 bytes.
            size_t run = size_t(__builtin_clzll(~bits));
            std::memcpy(out, in, 16);
            if (run > 16) [[unlikely]] {
                run = std::min(run, size_t(32));
                std::memcpy(out + 16, in + 16, 16);
            }
            in += run;
            out += run;
            bits <<= run;
            left -= int(run);
            // A run ends at a 0 bit, a match, or where the bits end.
            if (left < 4) {
                continue;
            }
        }
        // A match: 0 0 h l and a byte, or 0 1 and a word (and a byte when the word's length bits are 0).
        // The form is taken without a branch (the data makes it unpredictable): its length and distance
        // from a table on its four top bits, with the two bytes after it read either way. The extended
        // length takes a branch: chosen by masks, every code's start waited for the byte that tells,
        // which cost more than the branch's misses.
        const uint32_t t = uint32_t(bits >> 60); // 0..7: 0 0 h l, or 0 1 and two bits of the next code
        const uint32_t isLong = t >> 2;
        const MatchForm &form = kMatchForms[t];
        const uint32_t w = uint32_t(in[0]) | uint32_t(in[1]) << 8;
        uint32_t n = ((w - 1) & form.lengthMask) + form.lengthBase;
        const uint32_t d = form.distanceBase - ((w & form.distanceMask) >> form.distanceShift);
        in += 1 + isLong;
        if (n == kExtendedLength) {
            // The extended length, 258 for the end code (a count of 0), which no match has.
            n = uint32_t(uint8_t(*in - 1)) + 3;
            in++;
        }
        // The next code's bits: both shifts and a select on the long bit, two steps on the chain from
        // one code to the next where the count's arithmetic and a shift by it took five.
        const uint64_t shortBits = bits << 4;
        const uint64_t longBits = bits << 2;
        bits = (bits & (uint64_t(1) << 62)) != 0 ? longBits : shortBits;
        left += 2 * int(isLong) - 4;
        if (n <= 16 && d <= size_t(out - destination)) {
            if (d >= n) {
                Move16(out, out - d); // from fewer than 16 back it reads past the match's own bytes
            } else {
                RepeatNear16(out, d);
            }
            out += n;
            continue;
        }
        if (n == 258) {
            stop = Stop::End;
            break;
        }
        // Longer matches from 16 or more back that end before `outLimit`, in 16-byte moves, 32-byte moves
        // from 32 or more back. (`out` may lie past `outLimit` here.)
        if (d >= 16 && d <= size_t(out - destination) && ptrdiff_t(n) <= outLimit - out) {
            uint8_t *to = out;
            out += n;
            if (d >= 32) {
                do {
                    std::memcpy(to, to - d, 32);
                    to += 32;
                } while (to < out);
            } else {
                do {
                    std::memcpy(to, to - d, 16);
                    to += 16;
                } while (to < out);
            }
            continue;
        }
        *length = n;
        *distance = d;
        stop = Stop::Copy;
        break;
    }
    c = {in, out, bits, left};
    return stop;
}

// The bounded form tests every read and write against its buffers; in the trusting form the tests
// fold away and the loop is the game's own.
template <bool Checked>
inline __attribute__((always_inline)) int32_t Unpack(const uint8_t *source, uint32_t sourceLength,
                                                     uint8_t *destination, uint32_t destinationCapacity)
{
    const uint8_t *in = source;
    const uint8_t *inEnd = source + (Checked ? sourceLength : 0);
    uint8_t *out = destination;
    uint8_t *outEnd = destination + (Checked ? destinationCapacity : 0);
    // The control bits not used yet, at the top of a 64-bit word with zeros below them: one control
    // word, or the end of one and the whole next one.
    uint64_t bits = 0;
    int bitsLeft = 0;

    // The next control bit, or -1 when the bounded form finds the control word cut short. A word is
    // loaded only when a bit is needed, never ahead, so the last word may keep unused bits.
    auto takeBit = [&]() -> int {
        if (bitsLeft == 0) {
            if (Checked && inEnd - in < 4) {
                return -1;
            }
            bits = uint64_t(Load32(in)) << 32;
            in += 4;
            bitsLeft = 32;
        }
        int bit = int(bits >> 63);
        bits <<= 1;
        bitsLeft--;
        return bit;
    };

    for (;;) {
        uint32_t length;
        uint32_t distance;
        // Fast decoding in the bounded form, while 96 bytes lie ahead in the source and 320 in the
        // destination (`FastCodes`); the end code and the matches it leaves go on below.
        if (Checked && inEnd - in >= 96 && outEnd - out >= 320) {
            Cursor c{in, out, bits, bitsLeft};
            const Stop stop = FastCodes(c, inEnd - 96, outEnd - 320, destination, &length, &distance);
            in = c.in;
            out = c.out;
            bits = c.bits;
            bitsLeft = c.left;
            if (stop == Stop::Room) {
                continue;
            }
            if (stop == Stop::End) {
                break; // its distance bits mean nothing
            }
        } else {
            int bit = takeBit();
            if (Checked && bit < 0) {
                return -1;
            }
            if (bit == 1) {
                if (Checked && (in == inEnd || out == outEnd)) {
                    return -1;
                }
                *out++ = *in++;
                // More 1 bits in this word are more literals, whose bytes follow one another: take the
                // run at once. Used bits shift out as zeros, so the run never passes the word's end.
                if (int64_t(bits) < 0) {
                    uint32_t run = uint32_t(std::countl_one(bits));
                    uint32_t n = run;
                    if (Checked) {
                        n = std::min({n, uint32_t(inEnd - in), uint32_t(outEnd - out)});
                    }
                    std::memcpy(out, in, n);
                    in += n;
                    out += n;
                    if (Checked && n < run) {
                        return -1;
                    }
                    bits <<= run;
                    bitsLeft -= int(run);
                }
                continue;
            }

            bit = takeBit();
            if (Checked && bit < 0) {
                return -1;
            }
            if (bit == 0) {
                int h = takeBit();
                if (Checked && h < 0) {
                    return -1;
                }
                int l = takeBit();
                if (Checked && l < 0) {
                    return -1;
                }
                if (Checked && in == inEnd) {
                    return -1;
                }
                length = uint32_t(2 * h + l + 2);
                distance = 256 - uint32_t(*in++);
            } else {
                if (Checked && inEnd - in < 2) {
                    return -1;
                }
                uint32_t w = uint32_t(in[0]) | uint32_t(in[1]) << 8;
                in += 2;
                distance = 8192 - (w >> 3);
                length = w & 7;
                if (length != 0) {
                    length += 2;
                } else {
                    if (Checked && in == inEnd) {
                        return -1;
                    }
                    uint32_t n = *in++;
                    if (n == 0) {
                        break; // the end code; its distance bits mean nothing
                    }
                    length = n + 2;
                }
            }
        }

        if (Checked && (distance > size_t(out - destination) || length > size_t(outEnd - out))) {
            return -1;
        }
        const uint8_t *from = out - distance;
        // Fast path of the bounded form, when the distance is at least 8 and 16 bytes of room lie past
        // the copy: fixed 16- or 8-byte moves, each reading only bytes already written (the distance is
        // at least the move), so the result is the forward byte copy's. The last move may write past
        // the copy, inside the room; later codes write those bytes again.
        if (Checked && distance >= 8 && size_t(outEnd - out) >= size_t(length) + 16) {
            uint8_t *to = out;
            uint8_t *toEnd = out + length;
            if (distance >= 16) {
                do {
                    std::memcpy(to, from, 16);
                    to += 16;
                    from += 16;
                } while (to < toEnd);
            } else {
                do {
                    std::memcpy(to, from, 8);
                    to += 8;
                    from += 8;
                } while (to < toEnd);
            }
            out = toEnd;
            continue;
        }
        if (distance >= length) {
            std::memcpy(out, from, length);
        } else if (distance == 1) {
            std::memset(out, *from, length);
        } else {
            // Overlapping: copied forward byte by byte, the output repeats its last `distance` bytes.
            // Copy whole periods instead; each copy doubles the stretch that holds the repetition,
            // and source and target never overlap.
            uint32_t done = 0;
            while (done < length) {
                uint32_t n = std::min(done + distance, length - done);
                std::memcpy(out + done, from, n);
                done += n;
            }
        }
        out += length;
    }
    return int32_t(out - destination);
}

} // namespace

int32_t LZ_Unpack(const uint8_t *source, uint8_t *destination) { return Unpack<false>(source, 0, destination, 0); }

int32_t LZ_UnpackChecked(const uint8_t *source, uint32_t sourceLength, uint8_t *destination,
                         uint32_t destinationCapacity)
{
    return Unpack<true>(source, sourceLength, destination, destinationCapacity);
}
