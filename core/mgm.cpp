// The MGM message manager: switches services by number and runs one dispatch round per loop pass.
#include "core/mgm.h"

#include "core/cd.h"
#include "core/clk.h"
#include "core/dsp.h"
#include "core/fsb.h"
#include "core/inp.h"
#include "core/joy.h"
#include "core/que.h"
#include "core/snd.h"
#include "core/sys.h"
#include "core/win.h"
#include "plat/window.h"

// Read only in MGM_DispatchMessages, where '2' stops the loop and '?' stops any film and is passed
// on to the receiver; created by MGM_Create and set back to null by MGM_Destroy.
MGM_Queue *MGM_ControlQueue;
// A null queue means no receiver: services 4, 7, 10 and 14 then change nothing, and
// MGM_DispatchMessages returns the handler's result only while one is set.
MGM_Receiver MGM_CurrentReceiver;
// Forwarding, countdown and film bits; MGM_Reset and service 38 clear them all, and service 42
// reports them in its low byte.
uint8_t MGM_Flags;
// Joystick forwarding, sound, CD and playlist bits; service 42 reports them in bits 8 to 15.
uint8_t MGM_Services;
// Ticks left, counted down by each ';' event while MGM_COUNTDOWN is set.
int32_t MGM_Countdown;
// What MGM_Films.open returned, or 0 without that callback; service 24 starts a ticked film only
// for 1 and a paced one only for 2.
int32_t MGM_FilmKind;
// Zeroed at the start of every MGM_SendMessage, so a service that sets no result returns 0.
intptr_t MGM_LastResult;
// Cleared by the control event '2'; after that the handler is no longer called and
// MGM_DispatchMessages returns 0.
uint8_t MGM_Running = 1;

// Up to three non-zero track numbers; the index is -1 after a start, so the first step plays entry
// 0, and the round counter spaces steps 15 rounds apart.
int32_t MGM_PlaylistTracks[3];
int32_t MGM_PlaylistCount;
int32_t MGM_PlaylistIndex;
int32_t MGM_PlaylistRounds;
// Each callback is tested for null before every call, so a film service may leave any of them
// unset.
MGM_FilmService MGM_Films;

// Returns 0 when the control queue cannot be made or INP_Init fails; the joysticks are set up
// first either way.
uint8_t MGM_Create(int32_t control_capacity, int32_t input_capacity)
{
    JOY_Init1();
    JOY_Init2();
    MGM_ControlQueue = QUE_Create(control_capacity);
    if (MGM_ControlQueue == nullptr) {
        return 0;
    }
    if (!INP_Init(input_capacity)) {
        return 0;
    }
    return 1;
}

// The CD is closed only while MGM_CD_OPEN is set, that is, after a successful service 28 and no
// service 29.
void MGM_Destroy()
{
    INP_Shutdown();
    QUE_Destroy(MGM_ControlQueue);
    MGM_ControlQueue = nullptr;
    SND_Shutdown();
    if (MGM_Services & MGM_CD_OPEN) {
        CD_Close();
    }
}

// Clearing MGM_Services also drops MGM_CD_OPEN and MGM_SOUND_ON, so services 19, 29 and 32 to 35
// and MGM_Destroy leave the CD and sound alone until they are started again.
void MGM_Reset()
{
    QUE_Clear(MGM_ControlQueue);
    QUE_Clear(MGM_InputQueue);
    MGM_CurrentReceiver.queue = nullptr;
    MGM_CurrentReceiver.handler = nullptr;
    MGM_Flags = 0;
    MGM_Services = 0;
}

int32_t MGM_IsVideoRunning() { return MGM_Flags & (MGM_FILM_TICKED | MGM_FILM_PACED); }

int32_t MGM_SetResolution(int32_t width, int32_t height) { return DSP_SetMode(width, height); }

static void fatal_unknown_service()
{
    SYS_FatalError("Kalder Internal Error : unknown message type in MGM_SendMessage", 999, 1);
}

static void fatal_unknown_event()
{
    SYS_FatalError("Kalder Internal Error : unknown message type in MGM_DispatchMessages", 999, 1);
}

// Only the low byte of `type` selects the service, so 260 acts as 4; any number without a case,
// such as 0 to 3, 26 or 27, is a fatal error.
intptr_t MGM_SendMessage(int type, intptr_t a, intptr_t b)
{
    MGM_LastResult = 0;
    const bool has_receiver = MGM_CurrentReceiver.queue != nullptr;
    switch (uint8_t(type)) {
    // Turning forwarding on needs a receiver; turning it off (the odd number after) never does.
    case 4:
        if (has_receiver) {
            MGM_Flags |= MGM_FWD_KEYS;
        }
        break;
    case 5:
        MGM_Flags &= uint8_t(~MGM_FWD_KEYS);
        break;
    case 6: {
        int32_t count = 0;
        JOY_GetButtonCount(0, &count);
        MGM_LastResult = count;
        break;
    }
    case 7:
        if (has_receiver) {
            INP_Joystick1On();
            MGM_Services |= MGM_FWD_JOY1;
        }
        break;
    case 8:
        MGM_Services &= uint8_t(~MGM_FWD_JOY1);
        INP_Joystick1Off();
        break;
    case 9: {
        int32_t count = 0;
        JOY_GetButtonCountAlt(0, &count);
        MGM_LastResult = count;
        break;
    }
    case 10:
        if (has_receiver) {
            INP_Joystick2On();
            MGM_Services |= MGM_FWD_JOY2;
        }
        break;
    case 11:
        MGM_Services &= uint8_t(~MGM_FWD_JOY2);
        INP_Joystick2Off();
        break;
    // The arguments go to INP_StartTimer unchanged: units and ticks per second.
    case 12:
        INP_StartTimer(int32_t(a), int32_t(b));
        break;
    case 13:
        INP_StopTimer();
        break;
    case 14:
        if (has_receiver) {
            MGM_Flags |= MGM_FWD_TICKS;
        }
        break;
    case 15:
        MGM_Flags &= uint8_t(~MGM_FWD_TICKS);
        break;
    // Repeated calls restart the count; forward_input posts '<' once when it reaches 0.
    case 16:
        MGM_Countdown = int32_t(a);
        MGM_Flags |= MGM_COUNTDOWN;
        break;
    case 17:
        CLK_Update();
        MGM_LastResult = CLK_GameClock;
        break;
    // Only the low byte of SND_Init's result is kept; any non-zero byte loads the sound bank and
    // marks sound on.
    case 18:
        MGM_LastResult = uint8_t(SND_Init(int32_t(a)));
        if (MGM_LastResult != 0) {
            FSB_Load("data\\sound\\fsb.dat");
            MGM_Services |= MGM_SOUND_ON;
        }
        break;
    case 19:
        if (MGM_Services & MGM_SOUND_ON) {
            FSB_Free();
            SND_Shutdown();
        }
        break;
    case 20:
        MGM_Flags |= MGM_FWD_STAMPS;
        break;
    case 21:
        MGM_Flags &= uint8_t(~MGM_FWD_STAMPS);
        break;
    case 22:
        MGM_LastResult = MGM_SetResolution(int32_t(a), int32_t(b));
        break;
    // Opening drops both film modes, so the new film stands still until service 24.
    case 23:
        MGM_FilmKind = MGM_Films.open != nullptr ? MGM_Films.open(reinterpret_cast<const char *>(a)) : 0;
        MGM_Flags &= uint8_t(~(MGM_FILM_TICKED | MGM_FILM_PACED));
        MGM_LastResult = MGM_FilmKind;
        break;
    // Any other film kind leaves the flags as they are.
    case 24:
        if (MGM_FilmKind == 1) {
            MGM_Flags |= MGM_FILM_TICKED;
        } else if (MGM_FilmKind == 2) {
            MGM_Flags |= MGM_FILM_PACED;
        }
        break;
    case 25:
        if (MGM_Films.close != nullptr) {
            MGM_Films.close();
        }
        MGM_Flags &= uint8_t(~(MGM_FILM_TICKED | MGM_FILM_PACED));
        break;
    case 28:
        MGM_LastResult = CD_Open();
        if (MGM_LastResult != 0) {
            MGM_Services |= MGM_CD_OPEN;
        }
        break;
    case 29:
        if (MGM_Services & MGM_CD_OPEN) {
            CD_Close();
            MGM_Services &= uint8_t(~MGM_CD_OPEN);
        }
        break;
    // `a` packs up to three track numbers, one per low byte (see MGM_StartPlaylist).
    case 30:
        MGM_StartPlaylist(int32_t(a));
        MGM_Services |= MGM_PLAYLIST_ON;
        break;
    case 31:
        MGM_StopPlaylist();
        MGM_Services &= uint8_t(~MGM_PLAYLIST_ON);
        break;
    case 32:
        if (MGM_Services & MGM_CD_OPEN) {
            CD_OpenDoor();
        }
        break;
    case 33:
        if (MGM_Services & MGM_CD_OPEN) {
            CD_CloseDoor();
        }
        break;
    case 34:
        if (MGM_Services & MGM_CD_OPEN) {
            CD_Pause();
        }
        break;
    case 35:
        if (MGM_Services & MGM_CD_OPEN) {
            CD_Resume();
        }
        break;
    case 36:
        CD_EmptyService(int32_t(a));
        break;
    case 37:
        MGM_LastResult = CD_ConstantService();
        break;
    // Unlike 39, which only swaps the receiver, 38 first empties both queues and clears every flag
    // and service bit.
    case 38:
        MGM_Reset();
        MGM_CurrentReceiver.queue = reinterpret_cast<MGM_Queue *>(a);
        MGM_CurrentReceiver.handler = reinterpret_cast<MGM_Handler>(b);
        break;
    case 39:
        MGM_CurrentReceiver.queue = reinterpret_cast<MGM_Queue *>(a);
        MGM_CurrentReceiver.handler = reinterpret_cast<MGM_Handler>(b);
        break;
    case 40:
        MGM_LastResult = reinterpret_cast<intptr_t>(MGM_CurrentReceiver.queue);
        break;
    case 41:
        MGM_LastResult = reinterpret_cast<intptr_t>(MGM_CurrentReceiver.handler);
        break;
    // With MGM_Flags 0x05 and MGM_Services 0x03 the result is 0x0305.
    case 42:
        MGM_LastResult = intptr_t(MGM_Flags) | intptr_t(MGM_Services) << 8;
        break;
    default:
        fatal_unknown_service();
    }
    return MGM_LastResult;
}

// Forwards one raw input event to the current receiver as the flags allow.
static void forward_input(const MGM_Event &event)
{
    MGM_Queue *receiver = MGM_CurrentReceiver.queue;
    switch (event.type) {
    // Keys are forwarded only after service 4 while a receiver was set.
    case '3':
        if (MGM_Flags & MGM_FWD_KEYS) {
            QUE_Post(receiver, '3', event.a, event.b);
        }
        break;
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
        // The pointer's events are polled only while the editor runs, and go to whoever receives.
        QUE_Post(receiver, event.type, event.a, event.b);
        break;
    case '9':
        if (MGM_Services & MGM_FWD_JOY1) {
            QUE_Post(receiver, event.type, event.a, event.b);
        }
        break;
    case ':':
        if (MGM_Services & MGM_FWD_JOY2) {
            QUE_Post(receiver, event.type, event.a, event.b);
        }
        break;
    // The countdown runs before the tick is forwarded: from 2, the first tick posts ';' with 1,
    // and the second posts '<' and then ';' with 0.
    case ';':
        if (MGM_Flags & MGM_COUNTDOWN) {
            MGM_Countdown--;
            if (MGM_Countdown == 0) {
                QUE_Post(receiver, '<', 0, 0);
                MGM_Flags &= uint8_t(~MGM_COUNTDOWN);
            }
        }
        if (MGM_Flags & MGM_FWD_TICKS) {
            QUE_Post(receiver, ';', MGM_Countdown, 0);
        }
        if (MGM_Flags & MGM_FILM_TICKED) {
            QUE_Post(receiver, '>', 0, 0);
        }
        break;
    // Clock stamps pass with both arguments unchanged, after service 20.
    case '=':
        if (MGM_Flags & MGM_FWD_STAMPS) {
            QUE_Post(receiver, '=', event.a, event.b);
        }
        break;
    default:
        fatal_unknown_event();
    }
}

// Returns 0 when the platform asks to quit. Otherwise, in order, it polls input and forwards it,
// paces a film, runs control events, feeds the film stream, steps the playlist and updates sound,
// then returns the handler's result or MGM_Running.
uint8_t MGM_DispatchMessages()
{
    if (PLAT_PumpMessages()) {
        return 0;
    }
    // In the background the game stands still: nothing is polled, stepped or called.
    if (!PLAT_HasFocus(WIN_MainWindow)) {
        return 1;
    }
    INP_Poll();
    MGM_Event event;
    while (QUE_Read(MGM_InputQueue, &event)) {
        forward_input(event);
    }
    // A paced film's frame event comes from frame_due; a ticked film's comes with each clock tick
    // instead.
    if ((MGM_Flags & MGM_FILM_PACED) && MGM_Films.frame_due != nullptr && MGM_Films.frame_due()) {
        QUE_Post(MGM_CurrentReceiver.queue, '>', 0, 0);
    }
    while (QUE_Read(MGM_ControlQueue, &event)) {
        switch (event.type) {
        case '2':
            MGM_Flags &= uint8_t(~(MGM_FILM_TICKED | MGM_FILM_PACED));
            MGM_Running = 0;
            break;
        case '?':
            MGM_Flags &= uint8_t(~(MGM_FILM_TICKED | MGM_FILM_PACED));
            QUE_Post(MGM_CurrentReceiver.queue, '?', 0, 0);
            break;
        default:
            fatal_unknown_event();
        }
    }
    if ((MGM_Flags & (MGM_FILM_TICKED | MGM_FILM_PACED)) && MGM_Films.fill_stream != nullptr) {
        MGM_Films.fill_stream();
    }
    if (MGM_Services & MGM_PLAYLIST_ON) {
        MGM_StepPlaylist();
    }
    SND_Update();
    if (MGM_Running != 0 && MGM_CurrentReceiver.handler != nullptr) {
        return MGM_CurrentReceiver.handler();
    }
    return MGM_Running;
}

// For 0x030005 the bytes are 5, 0 and 3, so the list is {5, 3} with count 2; the top byte is
// ignored.
void MGM_StartPlaylist(int32_t tracks)
{
    CD_Stop();
    // A stale entry must never play: the list holds exactly the non-zero bytes given.
    MGM_PlaylistTracks[0] = MGM_PlaylistTracks[1] = MGM_PlaylistTracks[2] = 0;
    MGM_PlaylistCount = 0;
    const uint32_t bytes = uint32_t(tracks);
    for (int i = 0; i < 3; i++) {
        const int32_t track = int32_t((bytes >> (8 * i)) & 0xFF);
        if (track != 0) {
            MGM_PlaylistTracks[MGM_PlaylistCount++] = track;
        }
    }
    MGM_PlaylistIndex = -1;
}

// The list is kept; only service 31's clearing of MGM_PLAYLIST_ON stops the stepping.
void MGM_StopPlaylist() { CD_Stop(); }

// Acts on every 15th call; when CD_GetMode returns 4 it plays the next entry, going back to the
// first after the last.
void MGM_StepPlaylist()
{
    MGM_PlaylistRounds++;
    if (MGM_PlaylistRounds < 15) {
        return;
    }
    MGM_PlaylistRounds = 0;
    if (MGM_PlaylistCount == 0) {
        return;
    }
    if (CD_GetMode() == 4) {
        MGM_PlaylistIndex++;
        if (MGM_PlaylistIndex >= MGM_PlaylistCount) {
            MGM_PlaylistIndex = 0;
        }
        CD_PlayTrack(uint32_t(MGM_PlaylistTracks[MGM_PlaylistIndex]));
    }
}
