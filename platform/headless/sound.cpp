// Headless sound device: present only when a test says so; it mixes on the fake clock, fails calls as
// scripted, logs every call and captures the output on request.
#include <algorithm>
#include <vector>

#include "../common/sound_internal.h"
#include "internal.h"
#include "plat/test.h"
#include "plat/time.h"
#include "plat/window.h"

namespace {

// Counted like the CD rules: nth 0 fails every call of op, otherwise only the nth. When lost is
// set, a lock answers -2 instead of -1.
struct SoundRule {
    int op;
    int nth;
    bool lost;
    int calls;
};

bool sound_present;
// SNDB_Open refuses a second device while this is set.
PLAT_SoundDevice *device; // the one open device
uint32_t mix_last_ms;
uint64_t mix_elapsed_ms;
uint64_t mix_frames_done;
std::vector<SoundRule> sound_rules;
std::vector<test::SoundCall> calls;
bool capturing;
// Two samples per mixed frame, appended only while capturing is on.
std::vector<int16_t> captured;

// Mixes the output frames the fake clock owes since the device opened.
void mix_catch_up()
{
    // Nothing mixes while closed, and SNDB_Open restarts the clock, so time spent closed is never
    // owed.
    if (device == nullptr) {
        return;
    }
    uint32_t now = PLAT_TimeMs();
    mix_elapsed_ms += uint32_t(now - mix_last_ms);
    mix_last_ms = now;
    // Recomputed on every catch-up: the device is muted while it has a window that lacks focus.
    device->muted = device->window != nullptr && PLAT_HasFocus(device->window) == 0;
    uint64_t due = mix_elapsed_ms * PLAT_SOUND_RATE / 1000;
    while (mix_frames_done < due) {
        // Captured mixing goes in chunks of 4096 frames, so 10000 due frames mix as 4096, 4096 and
        // 1808. Without capture, one large chunk is mixed with no output buffer.
        uint32_t n = uint32_t(std::min<uint64_t>(due - mix_frames_done, capturing ? 4096 : 0x40000000));
        if (capturing) {
            size_t at = captured.size();
            captured.resize(at + size_t(n) * 2);
            SNDM_Mix(device, captured.data() + at, n);
        } else {
            SNDM_Mix(device, nullptr, n);
        }
        mix_frames_done += n;
    }
}

// -1 when a rule fails this call, -2 when it makes a lock "lost", else 0.
int scripted(int op)
{
    // Every rule for op counts the call; the first rule due answers it.
    int answer = 0;
    for (SoundRule &r : sound_rules) {
        if (r.op != op) {
            continue;
        }
        r.calls++;
        if (answer == 0 && (r.nth == 0 || r.calls == r.nth)) {
            answer = r.lost && op == SNDM_OP_LOCK ? -2 : -1;
        }
    }
    return answer;
}

void log_call(int op, const PLAT_SoundBuffer *buffer, const int64_t *args, int count)
{
    calls.push_back(test::SoundCall{buffer != nullptr ? buffer->id : 0, test::SoundOp(op),
                                    std::vector<int64_t>(args, args + count)});
}

} // namespace

// A refused open still counts against the open rules but is not logged. A successful one clears
// the call log, so the log starts with the open.
PLAT_SoundDevice *SNDB_Open()
{
    if (!sound_present || device != nullptr || scripted(SNDM_OP_OPEN) != 0) {
        return nullptr;
    }
    device = SNDM_NewDevice();
    mix_last_ms = PLAT_TimeMs();
    mix_elapsed_ms = 0;
    mix_frames_done = 0;
    calls.clear();
    log_call(SNDM_OP_OPEN, nullptr, nullptr, 0);
    return device;
}

// The device is forgotten only if it is the current one, but it is deleted either way.
void SNDB_Close(PLAT_SoundDevice *d)
{
    if (d == device) {
        device = nullptr;
    }
    SNDM_DeleteDevice(d);
}

int SNDB_Enter(PLAT_SoundDevice *, int op, PLAT_SoundBuffer *buffer, const int64_t *args, int count)
{
    // Mixing comes first, so owed time is mixed with the state from before this call.
    mix_catch_up();
    log_call(op, buffer, args, count);
    return scripted(op);
}

void SNDB_Leave(PLAT_SoundDevice *) {}
void SNDB_Hold(PLAT_SoundDevice *, bool) {}

// Deletes the device without SNDB_Close. Setting SNDM_NextId to 1 restarts buffer ids for the next
// test.
void HL_ResetSound()
{
    if (device != nullptr) {
        SNDM_DeleteDevice(device);
        device = nullptr;
    }
    sound_present = false;
    sound_rules.clear();
    calls.clear();
    capturing = false;
    captured.clear();
    SNDM_NextId = 1;
}

namespace test {

void SetSoundDevice(bool present) { sound_present = present; }
bool SoundDeviceOpen() { return device != nullptr; }

void FailSound(SoundOp op, int nth, bool lost) { sound_rules.push_back(SoundRule{int(op), nth, lost, 0}); }

// Mixes owed time first, so the time before the mark plays with the buffer not yet lost.
void MarkSoundLost(PLAT_SoundBuffer *buffer)
{
    mix_catch_up();
    buffer->lost = true;
}

const std::vector<SoundCall> &SoundCalls() { return calls; }
void ClearSoundCalls() { calls.clear(); }

SoundBufferInfo InspectSound(PLAT_SoundBuffer *b)
{
    mix_catch_up();
    // The reported position is pos shifted down by 16 and multiplied by align.
    return SoundBufferInfo{b->id,        b->primary, b->channels, b->rate, b->bits,
                           b->bytes,     b->data.data(), b->playing, b->looping, b->lost,
                           uint32_t((b->pos >> 16) * b->align), b->volume, b->pan};
}

int LiveSoundBuffers()
{
    mix_catch_up();
    return SNDM_LiveBuffers();
}

// Owed time is mixed under the old setting before the switch, and earlier samples are dropped.
void SetSoundCapture(bool on)
{
    mix_catch_up();
    capturing = on;
    captured.clear();
}

const std::vector<int16_t> &CapturedSound()
{
    mix_catch_up();
    return captured;
}

} // namespace test
