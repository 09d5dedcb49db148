// Models: the file source of the 3D library (scene stream, container, disk), and the loaders that put
// the hero, the characters and the scene into object slots.
#include "world/mdl.h"

#include <fcntl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/dsk.h"
#include "core/fconv.h"
#include "core/file.h"
#include "core/game_frame.h"
#include "core/sys.h"
#include "engine3d/coll.h"
#include "engine3d/image.h"
#include "engine3d/maths.h"
#include "engine3d/object.h"
#include "plat/files.h"
#include "plat/system.h"
#include "world/actor.h"
#include "world/anim.h"
#include "world/col.h"
#include "world/dan.h"
#include "world/dsn.h"
#include "world/prj.h"
#include "world/ptc.h"
#include "world/stored_name.h"
#include "world/sym.h"
#include "world/trg.h"

// Nonzero makes MDL_FileHook take 3DC, 3DI and 3DM files from the scene stream. MDL_LoadScene sets
// it to 0 when no DSN file lies beside the model, so later requests go to the container or the
// disk.
int32_t MDL_LoadingScene;
// Set to 1 when a 3DI request through the stream returns any nonzero count, or when MDL_LoadScene
// adds the scene slot's collision mesh. Nothing in this file sets it back to 0.
int32_t MDL_SceneCollReady;
// Handle of the sky node, with 0 meaning none. MDL_FindSky sets it, and MDL_RotateSky does nothing
// while it is 0.
int32_t MDL_SkyNode;
// The sky's turn, kept by MDL_RotateSky in the range [0, 4096).
float MDL_SkyAngle;

namespace {

// Size of every path buffer here. From_Disk refuses a name of this length or more, because the
// name and its NUL must fit in one buffer.
constexpr size_t Path_Bytes = 260;
// Characters an actor's node name can hold; one byte of the field is left for the NUL.
constexpr size_t Node_Name_Chars = sizeof(ActorRecord::node_name) - 1;
constexpr size_t Obj_Name_Bytes = MDL_NODE_NAME_BYTES;

// A name split at its last component: the base (no directory, no extension) and the extension
// without its dot ("" when there is none).
struct Split_Name {
    // Both fields are always NUL-terminated. A longer base or extension is cut to 259 characters
    // by snprintf.
    char base[Path_Bytes];
    char extension[Path_Bytes];
};

// The last '\\', '/' or ':' starts the component. For example, "data\\3dc\\HERO.3DC" gives base
// "HERO" and extension "3DC", "A.B.C" gives "A.B" and "C", and "README" gives "README" and "".
Split_Name Split(const char *name)
{
    const char *component = name;
    for (const char *p = name; *p != '\0'; p++) {
        if (*p == '\\' || *p == '/' || *p == ':') {
            component = p + 1;
        }
    }
    // The dot is looked for only inside the component, so a dot in a directory name never splits
    // the name.
    const char *dot = std::strrchr(component, '.');
    Split_Name s;
    size_t base_length = dot != nullptr ? size_t(dot - component) : std::strlen(component);
    std::snprintf(s.base, sizeof s.base, "%.*s", int(base_length < Path_Bytes ? base_length : Path_Bytes - 1),
                  component);
    std::snprintf(s.extension, sizeof s.extension, "%s", dot != nullptr ? dot + 1 : "");
    return s;
}

// Compares case-insensitively through Name_Upper, character by character.
bool Same_Text(const char *a, const char *b)
{
    for (; *a != '\0' && *b != '\0'; a++, b++) {
        if (Name_Upper(*a) != Name_Upper(*b)) {
            return false;
        }
    }
    // Equal only when both strings end at the same place. "3dc" against "3DC" is true, but "3D"
    // against "3DC" is false because '\0' meets 'C'.
    return *a == *b;
}

// Results of the stream and the container are written in full: the library checks all of them.
int32_t Served(int32_t count)
{
    // A count of zero (not found) or a negative count passes through without being marked as
    // written.
    if (count > 0) {
        Set_Source_Written(count);
    }
    return count;
}

// The disk: a model (a name ending in 3DC) below the model root, anything else as given.
int32_t From_Disk(const char *name, uint8_t *destination, int32_t room)
{
    char upper[Path_Bytes];
    size_t length = std::strlen(name);
    if (length >= sizeof upper) {
        return -1;
    }
    // The bound `i <= length` copies the NUL too, so upper is always terminated. The length check
    // above leaves room for it.
    for (size_t i = 0; i <= length; i++) {
        upper[i] = Name_Upper(name[i]);
    }
    char path[Path_Bytes];
    // The test runs on the upper-cased name, so "hero.3dc" counts as a model. Only models get the
    // DSK_ModelPath prefix, and the whole upper-cased name, directories included, follows it.
    const bool model = length >= 3 && std::strcmp(upper + length - 3, "3DC") == 0;
    const int written = model ? std::snprintf(path, sizeof path, "%s%s", DSK_ModelPath(), upper)
                              : std::snprintf(path, sizeof path, "%s", upper);
    // A path cut short by snprintf is refused with -1, the same as a file that does not open.
    if (written < 0 || size_t(written) >= sizeof path) {
        return -1;
    }
    const int fd = PLAT_Open(path, O_RDONLY);
    if (fd < 0) {
        return -1;
    }
    // A file shorter than its 8-byte header, one not below the room, and one that does not read
    // in full are refused.
    int32_t result = 0;
    // The refusals above return 0, not -1. On success the result is the whole file size, header
    // included, although only the body is written. For example, a 108-byte file with room 200
    // reads 100 bytes into destination and returns 108. A file exactly as large as room is
    // refused.
    const int32_t size = PLAT_Seek(fd, 0, SEEK_END);
    if (size >= 8 && size < room && PLAT_Seek(fd, 8, SEEK_SET) == 8) {
        const uint32_t body = uint32_t(size) - 8;
        if (PLAT_Read(fd, destination, body) == int32_t(body)) {
            result = size;
        }
    }
    PLAT_Close(fd);
    return result;
}

// "%sdata/3dc/%s" below the model root with the file's extension replaced; false when it does not fit.
bool Model_Root_Path(const char *file, const char *extension, char (&path)[Path_Bytes])
{
    // Keeps the name up to its last dot. For example, "HERO.3DC" with "DAN" becomes the model root
    // followed by "data/3dc/HERO.DAN". A name with no dot is kept whole.
    const char *dot = std::strrchr(file, '.');
    const int keep = int(dot != nullptr ? dot - file : int(std::strlen(file)));
    const int n = std::snprintf(path, sizeof path, "%sdata/3dc/%.*s.%s", DSK_ModelPath(), keep, file, extension);
    return n >= 0 && size_t(n) < sizeof path;
}

// "data\3dc\" + the file with its extension replaced, as the library loads it; false when it does not fit.
bool Load_Path(const char *file, const char *extension, char (&path)[Path_Bytes])
{
    const char *dot = std::strrchr(file, '.');
    const int keep = int(dot != nullptr ? dot - file : int(std::strlen(file)));
    // For example, "HERO.3DC" with "3DI" becomes "data\\3dc\\HERO.3DI". This path has no model
    // root prefix and uses backslashes, unlike Model_Root_Path.
    const int n = std::snprintf(path, sizeof path, "data\\3dc\\%.*s.%s", keep, file, extension);
    return n >= 0 && size_t(n) < sizeof path;
}

// The node name: the file name up to its first '.', at most 15 characters.
void Set_Node_Name(ActorRecord *actor, const char *file, size_t field)
{
    size_t n = 0;
    // Stops at the first '.', at the caller's field size (for names that may lack a NUL), or after
    // Node_Name_Chars characters. For example, "SOLDIER.3DC" gives "SOLDIER".
    while (n < field && n < Node_Name_Chars && file[n] != '\0' && file[n] != '.') {
        n++;
    }
    std::memcpy(actor->node_name, file, n);
    actor->node_name[n] = '\0';
}

// Spreads the word over flags[0..3], lowest byte first. For example, 0x11 leaves flags[0] = 0x11
// and the other three at 0.
void Set_Flag_Word(ActorRecord *actor, uint32_t word)
{
    for (int i = 0; i < 4; i++) {
        actor->flags[i] = uint8_t(word >> (8 * i));
    }
}

// Marked noreturn. Load_Model relies on this: after a failed Load_Path it goes straight on to use
// the path. A name too long for the message is cut short by snprintf.
[[noreturn]] void Read_Error(const char *name)
{
    char text[Path_Bytes + 64];
    std::snprintf(text, sizeof text, "%s %s", "Kalder Internal Error : Read file Error", name);
    MDL_LoadError(text);
}

// Opens the element's container when one lies beside the model; one that exists and does not open
// stops the game.
void Open_Container(const char *file)
{
    char path[Path_Bytes];
    // The path must fit and the file must exist before DAN_Load3DC is tried. A model with no
    // container beside it loads without one, and MDL_FileHook then falls back to the stream or the
    // disk.
    if (Model_Root_Path(file, "DAN", path) && FILE_Exists(path) && DAN_Load3DC(path) == 0) {
        MDL_LoadError("Kalder Internal Error : can't find DAN file");
    }
}

// Loads the model through the library and hangs it under the root, shown.
int32_t Load_Model(const char *file, const char *error_name)
{
    char path[Path_Bytes];
    if (!Load_Path(file, "3DC", path)) {
        Read_Error(error_name);
    }
    const int32_t node = Load_Obj(path);
    if (node == -1) {
        Read_Error(error_name);
    }
    // Called after every load, whether or not Open_Container opened anything.
    DAN_Close();
    // The library draws what hangs below the root camera.
    Link_Obj(node, 0);
    Show_Obj_Tree(node);
    return node;
}

// Calls the routine with the handle of every node of the model, in table order.
template <typename Visit> void For_Each_Node(int32_t model, Visit visit)
{
    // The model handle keeps its top 16 bits as the table and the node index goes in the low 16.
    // For example, 0x00030000 with a count of 3 visits 0x00030000, 0x00030001 and 0x00030002. Low
    // bits already set in the model handle are dropped.
    const int32_t count = Get_Obj_Count(model);
    const int32_t table = model & int32_t(0xFFFF0000);
    for (int32_t i = 0; i < count; i++) {
        visit(table | i);
    }
}

// The node's name upper-cased (at most its 12-byte field).
void Upper_Node_Name(int32_t node, char (&out)[Obj_Name_Bytes + 1])
{
    const char *name = Get_Obj_Name(node);
    // strnlen stops at 12 because a name may fill its field with no NUL. out has one more byte for
    // the terminator.
    size_t n = strnlen(name, Obj_Name_Bytes);
    for (size_t i = 0; i < n; i++) {
        out[i] = Name_Upper(name[i]);
    }
    out[n] = '\0';
}

// Physics modes 5 and 6 are modes 1 and 3 with the strong turn; false for any other mode.
bool Strong_Turn_Mode(ActorRecord *a, int32_t mode)
{
    // For example, mode 5 becomes mode 1 with the strong-turn flag, and mode 6 becomes mode 3 with
    // it. Any other mode leaves the actor untouched.
    if (mode != 5 && mode != 6) {
        return false;
    }
    a->physics_mode = mode == 5 ? 1 : 3;
    a->flags[5] |= ACTOR_F5_STRONG_TURN;
    return true;
}

// Reads PRJ_Current, which must be set. Each project field left at 0 keeps the actor's own value.
void Apply_Project_Settings(ActorRecord *a)
{
    const LevelRecord *p = PRJ_Current;
    // Mode 0 keeps the actor's mode. Mode 4 becomes 3 with ground physics, modes 5 and 6 go
    // through Strong_Turn_Mode, and any other value is copied as it is.
    switch (p->physics_mode) {
    case 0:
        break;
    case 4:
        a->physics_mode = 3;
        a->flags[4] |= ACTOR_F4_GROUND_PHYSICS2;
        break;
    default:
        if (!Strong_Turn_Mode(a, p->physics_mode)) {
            a->physics_mode = p->physics_mode;
        }
        break;
    }
    // The take-off flag follows from project modes 3, 4 and 6, since each of them leaves the actor
    // in mode 3.
    if (p->physics_mode != 0 && a->physics_mode == 3) {
        a->flags[3] |= ACTOR_F3_TAKE_OFF;
    }
    if (p->model_value_a != 0) {
        a->flags[2] |= ACTOR_F2_MOTION_SCALE;
        a->motion_scale = float(p->model_value_a);
    }
    if (p->model_value_b != 0) {
        a->flags[2] |= ACTOR_F2_MOTION_SPEED;
        a->motion_speed = p->model_value_b;
    }
    if (p->model_radius != 0) {
        a->radius = p->model_radius;
        // The second radius is half the project radius; for example, 40 gives 20.
        a->second_radius = p->model_radius / 2;
    }
    if (p->model_sight != 0) {
        a->sight_radius = p->model_sight;
    }
    if (p->tinted != 0) {
        a->flags[3] |= ACTOR_F3_TINTED;
    }
    if (p->model_value_e != 0) {
        // A stored 128 gives a second gauge of 2.0. The speed factor below is divided by 16
        // instead, so 32 gives 2.0.
        a->second_gauge = float(p->model_value_e) / 64.0f;
    }
    if (p->model_value_f != 0) {
        a->speed_factor = float(p->model_value_f) / 16.0f;
    }
    // The three low bits of model_flags each set one bit of flags[8]. Higher bits are ignored.
    if (p->model_flags & 0x01) {
        a->flags[8] |= ACTOR_F8_GUN_ALLOWED;
    }
    if (p->model_flags & 0x02) {
        a->flags[8] |= ACTOR_F8_MODEL_FLAG2;
    }
    if (p->model_flags & 0x04) {
        a->flags[8] |= ACTOR_F8_MODEL_FLAG3;
    }
}

// Copies the element's start position and heading, maps its flag bits onto actor flags, then
// overrides actor values with the element's nonzero fields. Only motion_scale and ai_param[2] are
// written even when the element holds 0.
void Apply_Element(ActorRecord *a, const ElementRecord *e)
{
    for (int i = 0; i < 3; i++) {
        a->position[i] = e->start_position[i];
    }
    a->heading = e->start_heading;

    const uint8_t fa = e->flags_a, fb = e->flags_b;
    if (fa & 0x02) {
        a->flags[1] |= ACTOR_F1_AI;
    }
    if (fa & 0x04) {
        a->flags[1] |= ACTOR_F1_TEAM;
    }
    if (fa & 0x08) {
        a->flags[3] |= ACTOR_F3_TINTED;
    }
    if (fa & 0x10) {
        a->flags[3] |= ACTOR_F3_MAY_RUN;
    }
    if (fa & 0x20) {
        a->flags[4] |= 0x02;
    }
    if (fa & 0x40) {
        a->flags[4] |= ACTOR_F4_PURSUIT_ON_SIGHT;
    }
    if (fa & 0x80) {
        a->flags[4] |= ACTOR_F4_TAKEN;
    }
    if (fb & 0x02) {
        a->flags[5] |= ACTOR_F5_RANDOM_RESPAWN;
    }
    if (fb & 0x04) {
        a->flags[5] |= ACTOR_F5_FOLLOWS_HERO;
    }
    if (fb & 0x08) {
        // This step runs after the flags_a bits, so it clears the AI flag even when bit 0x02 of
        // flags_a has just set it.
        a->flags[5] |= 0x08;
        a->flags[1] &= uint8_t(~ACTOR_F1_AI);
    }
    if (fb & 0x10) {
        a->flags[6] |= ACTOR_F6_RANGED;
    }
    if (fb & 0x20) {
        a->flags[6] |= ACTOR_F6_NO_SPEED_UP;
    }
    if (fb & 0x40) {
        PART_SetFollowActor(a);
    }
    if (fb & 0x80) {
        a->flags[7] |= ACTOR_F7_UNSTRUCK;
    }

    // Unlike the project settings, element mode 3 also sets coll_flags[0] bit 0x04, and mode 4 is
    // copied as it is.
    switch (e->physics_mode) {
    case 0:
        break;
    case 3:
        a->physics_mode = 3;
        a->flags[3] |= ACTOR_F3_TAKE_OFF;
        a->coll_flags[0] |= 0x04;
        break;
    default:
        if (!Strong_Turn_Mode(a, e->physics_mode)) {
            a->physics_mode = e->physics_mode;
        }
        break;
    }
    if (e->life != 0) {
        a->life = float(e->life);
    }
    if (e->second_gauge != 0) {
        a->second_gauge = float(e->second_gauge);
    }
    if (e->anim_time_scale != 0) {
        a->anim_time_scale = float(e->anim_time_scale) / 64.0f;
    }
    if (e->weight != 0) {
        // Weights up to 256 are used as they are, 257 to 512 are doubled (300 gives 600), and
        // anything above 512 becomes 100000.
        a->mass = e->weight > 512 ? 100000.0 : e->weight > 256 ? 2.0 * e->weight : double(e->weight);
    }
    a->flags[2] |= ACTOR_F2_MOTION_SCALE;
    // Always flagged. A stored 0 falls back to 16.
    a->motion_scale = e->motion_scale != 0 ? float(e->motion_scale) : 16.0f;
    if (e->fight_value != 0) {
        a->flags[2] |= ACTOR_F2_MOTION_SPEED;
        a->motion_speed = e->fight_value;
    }
    if (e->radius != 0) {
        a->radius = e->radius;
    }
    if (e->second_radius != 0) {
        a->second_radius = e->second_radius;
    }
    if (e->sight_radius != 0) {
        a->sight_radius = e->sight_radius;
    }
    if (e->ai_reach != 0) {
        a->ai_reach = double(e->ai_reach);
    }
    if (e->range != 0) {
        // The stored range is multiplied by 0.2 and truncated by trunc_i32; 52 gives 10.
        a->range = trunc_i32(e->range * 0.2);
    }
    if (e->ai_param[0] != 0) {
        a->ai_param[0] = e->ai_param[0];
    }
    if (e->ai_param[1] != 0) {
        a->ai_param[1] = e->ai_param[1];
    }
    // Copied even when 0, unlike the first two parameters.
    a->ai_param[2] = e->ai_param[2];
    if (e->speed_factor != 0) {
        a->speed_factor = float(e->speed_factor) / 16.0f;
    }
    if (e->tilt_factor != 0) {
        a->tilt_factor = float(e->tilt_factor) / 128.0f;
    }
    // A stored 64 gives 2.0. The same factor is applied on all three axes to every node of the
    // model's table.
    if (e->scale != 0) {
        const float s = float(e->scale) / 32.0f;
        For_Each_Node(a->node, [s](int32_t node) { Scale_Obj(node, s, s, s); });
    }
}

// Moves the actor's node to its position, truncated to integers, and turns it by its heading about
// the middle axis only.
void Place_Turned_Node(const ActorRecord *a)
{
    int32_t position[3];
    for (int i = 0; i < 3; i++) {
        position[i] = trunc_i32(a->position[i]);
    }
    int32_t m[9];
    Mat_Rotate(0, a->heading, 0, m);
    Set_Obj_Matrix(a->node, m);
    Set_Obj_Pos(a->node, position);
}

} // namespace

void MDL_UpperNodeName(int32_t node, char (&out)[MDL_NODE_NAME_BYTES + 1]) { Upper_Node_Name(node, out); }

// Returns 0 for a null or empty name. It looks in the scene stream (while a scene loads), then in
// the open container, then on the disk. Extensions are compared case-insensitively. The disk
// receives the whole name, not the split one.
int32_t MDL_FileHook(const char *name, void *destination, int32_t room)
{
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    uint8_t *out = static_cast<uint8_t *>(destination);
    const Split_Name s = Split(name);
    // The scene's own files come from its stream alone: what the stream lacks is not looked for elsewhere.
    if (MDL_LoadingScene != 0) {
        // Only 3DC, 3DI and 3DM are served by the stream. Any other extension falls through to the
        // container and the disk.
        if (Same_Text(s.extension, "3DC")) {
            return Served(DSN_Load3DC(s.base, out, room));
        }
        if (Same_Text(s.extension, "3DI")) {
            const int32_t n = DSN_Load3DI(s.base, out, room);
            if (n != 0) {
                MDL_SceneCollReady = 1;
            }
            return Served(n);
        }
        if (Same_Text(s.extension, "3DM")) {
            return Served(DSN_BindMap(s.base, out, room));
        }
    }
    if (DAN_IsOpen() != 0) {
        if (Same_Text(s.extension, "3DC")) {
            const int32_t n = DAN_ReadBlock(s.base, out, room);
            // A block that is not found is returned as 0, without reading map data or marking
            // anything as written.
            if (n == 0) {
                return 0;
            }
            DAN_ReadMapData();
            return Served(n);
        }
        if (Same_Text(s.extension, "3DM")) {
            return Served(DAN_Load3DM(s.base, out, room));
        }
        // 3DA files come only from the container or the disk, never from the stream.
        if (Same_Text(s.extension, "3DA")) {
            return Served(DAN_Load3DA(s.base, out, room));
        }
    }
    return From_Disk(name, out, room);
}

// Every load failure in this file ends here through SYS_FatalError.
void MDL_LoadError(const char *text) { SYS_FatalError(text, 999, 1); }

// Clears the flags, in-use bit included, and the position of every slot. Unlike MDL_ReleaseSlots,
// it deletes no nodes.
void MDL_ResetSlots()
{
    for (ActorRecord &slot : ACTOR_Slots) {
        std::memset(slot.flags, 0, sizeof slot.flags);
        for (double &p : slot.position) {
            p = 0.0;
        }
    }
}

ActorRecord *MDL_LoadModel(const char *name, int32_t flags)
{
    ActorRecord *a = nullptr;
    // Takes the first slot of the whole array whose in-use bit is clear, starting from slot 0. It
    // returns null when all slots are taken.
    for (ActorRecord &slot : ACTOR_Slots) {
        if (!(slot.flags[0] & ACTOR_F0_IN_USE)) {
            a = &slot;
            break;
        }
    }
    if (a == nullptr) {
        return nullptr;
    }
    ACTOR_InitRecord(a);
    Set_Node_Name(a, name, Path_Bytes);
    // The value is added, not ORed: flags 0x04 gives the word 0x15, and flags 0x01 gives 0x12.
    Set_Flag_Word(a, uint32_t(flags) + 0x11);
    // With bit 0x02 the slot is claimed and named but no model is loaded, and no project settings
    // are applied.
    if (flags & 0x02) {
        return a;
    }
    Open_Container(name);
    a->node = Load_Model(name, name);
    MDL_FindBones(a);
    if (flags & 0x04) {
        ACTOR_PlaceAtStart(a);
    }
    Apply_Project_Settings(a);
    return a;
}

ActorRecord *MDL_LoadCharacter(ElementRecord *element)
{
    // While a scene loads, the search starts at the scene slot. Otherwise it starts one slot
    // later, so a character never takes the scene slot.
    const int32_t first = MDL_LoadingScene != 0 ? ACTOR_SCENE : ACTOR_SCENE + 1;
    int32_t slot = first;
    while (slot < ACTOR_SLOT_COUNT && (ACTOR_Slots[slot].flags[0] & ACTOR_F0_IN_USE)) {
        slot++;
    }
    if (slot >= ACTOR_SLOT_COUNT) {
        return nullptr;
    }
    ActorRecord *a = &ACTOR_Slots[slot];
    ACTOR_InitRecord(a);
    Set_Flag_Word(a, 0x11);
    // The element's file field may fill its bytes with no NUL, so it is copied into a buffer one
    // byte longer. The symbol file below is handled the same way.
    char file[sizeof element->file + 1];
    std::snprintf(file, sizeof file, "%.*s", int(sizeof element->file), element->file);
    Set_Node_Name(a, file, sizeof file);

    ActorRecord *source = nullptr;
    // Looks among the earlier slots from the scene slot on for one with the AI flag and the same
    // node name, and clones that model instead of loading it again. The AI flag comes from bit
    // 0x02 of flags_a, the case in which MDL_LoadScene loads animations. A slot whose element had
    // bit 0x08 of flags_b set loses the flag and is never used as a source.
    for (int32_t i = ACTOR_SCENE; i < slot && source == nullptr; i++) {
        const ActorRecord &earlier = ACTOR_Slots[i];
        if ((earlier.flags[1] & ACTOR_F1_AI) && std::strcmp(earlier.node_name, a->node_name) == 0) {
            source = &ACTOR_Slots[i];
        }
    }
    if (source != nullptr) {
        MDL_InstanceModel(element, a, source);
    } else {
        MDL_LoadScene(element, a, file, slot);
    }
    // Applied after the model exists, so the scale reaches the loaded or cloned nodes before the
    // bones are looked up.
    Apply_Element(a, element);
    MDL_FindBones(a);
    if (element->symbol_file[0] != '\0') {
        char symbol[sizeof element->symbol_file + 1];
        std::snprintf(symbol, sizeof symbol, "%.*s", int(sizeof element->symbol_file), element->symbol_file);
        SYM_Load(a, symbol);
    }
    TRG_HideLaterShown(a);
    return a;
}

// A DSN file beside the model opens the stream, and failing to open it is fatal. Without one,
// MDL_LoadingScene is set to 0. Only the scene slot loads a 3DI collision mesh. It is added to the
// library and to the COL list and kept as ground_contact. A missing 3DI only prints a line.
void MDL_LoadScene(ElementRecord *element, ActorRecord *actor, const char *file, int32_t slot)
{
    char path[Path_Bytes];
    if (Model_Root_Path(file, "DSN", path) && FILE_Exists(path)) {
        if (DSN_Open(path) == 0) {
            MDL_LoadError("Kalder Internal Error : can't find DSN file");
        }
    } else {
        MDL_LoadingScene = 0;
    }
    Open_Container(file);
    actor->node = Load_Model(file, file);
    actor->definition = element;

    if (slot == ACTOR_SCENE) {
        int32_t collision = -1;
        if (Load_Path(file, "3DI", path)) {
            collision = Load_Obj(path);
        }
        if (collision != -1) {
            Coll_Add_Mesh(collision);
            COL_AddSceneMesh(collision);
            actor->ground_contact = collision;
            MDL_SceneCollReady = 1;
        } else {
            PLAT_WriteStdout("No 3di file\n");
        }
    }

    DAN_ReadAnimData();
    // Animations are loaded only for elements with bit 0x02 of flags_a. Such an actor also gets
    // the AI flag, which lets later characters clone it.
    if (element->flags_a & 0x02) {
        ANIM_LoadActorAnims(actor, file);
        ANIM_DoAction(actor, 0);
        ANIM_ChangeAnim(actor);
        ANIM_ResetAnim(actor);
        actor->flags[1] |= ACTOR_F1_AI;
    }
    DAN_Release();
}

// Clones the source's node, hangs the clone under the root, shows it and shares the source's
// animation set. No stream or container is opened.
void MDL_InstanceModel(ElementRecord *element, ActorRecord *actor, ActorRecord *source)
{
    actor->node = Clone_Obj(source->node);
    Link_Obj(actor->node, 0);
    Show_Obj(actor->node);
    Show_Obj_Tree(actor->node);
    ANIM_SetAnimSet(actor, source);
    actor->definition = element;
}

// Records the first node whose upper-cased name begins with "TETE" as the head, and the first
// beginning with "TORSE" as the torso. Later matches are ignored, and fields with no match are
// left as they were.
void MDL_FindBones(ActorRecord *actor)
{
    bool head = false, torso = false;
    For_Each_Node(actor->node, [&](int32_t node) {
        char name[Obj_Name_Bytes + 1];
        Upper_Node_Name(node, name);
        if (!head && std::strncmp(name, "TETE", 4) == 0) {
            actor->head_node = node;
            head = true;
        }
        if (!torso && std::strncmp(name, "TORSE", 5) == 0) {
            actor->torso_node = node;
            torso = true;
        }
    });
}

// Resets the sky and returns when the scene slot is not in use. The first pass takes the first
// node whose name begins with "CIEL". Only if there is none does the second pass take a name of 4
// to 10 characters holding "CIEL" anywhere, such as "MYCIEL".
void MDL_FindSky(ActorRecord *scene)
{
    MDL_SkyNode = 0;
    MDL_SkyAngle = 0.0f;
    if (!(scene->flags[0] & ACTOR_F0_IN_USE)) {
        return;
    }
    For_Each_Node(scene->node, [](int32_t node) {
        char name[Obj_Name_Bytes + 1];
        Upper_Node_Name(node, name);
        if (MDL_SkyNode == 0 && std::strncmp(name, "CIEL", 4) == 0) {
            MDL_SkyNode = node;
        }
    });
    For_Each_Node(scene->node, [](int32_t node) {
        char name[Obj_Name_Bytes + 1];
        Upper_Node_Name(node, name);
        const size_t n = std::strlen(name);
        if (MDL_SkyNode == 0 && n >= 4 && n <= 10 && std::strstr(name, "CIEL") != nullptr) {
            MDL_SkyNode = node;
        }
    });
    if (MDL_SkyNode != 0 && PRJ_Current->view_distance != 0) {
        Set_Obj_Flag80(MDL_SkyNode);
    }
}

void MDL_RotateSky()
{
    if (MDL_SkyNode == 0) {
        return;
    }
    // The angle grows by sky_speed × GAME_TimeFactor × 0.1, and fmod wraps it into [0, 4096). For
    // example, 4090 plus 10 gives 4. A negative step such as -3 gives -3 from fmod, which becomes
    // 4093.
    double angle = MDL_SkyAngle + PRJ_Current->sky_speed * GAME_TimeFactor * 0.1;
    if (angle >= 4096.0 || angle < 0.0) {
        angle = std::fmod(angle, 4096.0);
        if (angle < 0.0) {
            angle += 4096.0;
        }
    }
    MDL_SkyAngle = float(angle);
    // Narrowing to float can round a value just below 4096 up to 4096.0f, so that value is set
    // back to 0.
    if (MDL_SkyAngle >= 4096.0f) {
        MDL_SkyAngle = 0.0f;
    }
    int32_t m[9];
    Mat_Rotate(0, trunc_i32(MDL_SkyAngle), 0, m);
    Set_Obj_Matrix(MDL_SkyNode, m);
}

// Copies the project's start position and heading, then turns and moves the node. The actor's node
// must already be loaded.
void ACTOR_PlaceAtStart(ActorRecord *actor)
{
    for (int i = 0; i < 3; i++) {
        actor->position[i] = PRJ_Current->start_position[i];
    }
    actor->heading = PRJ_Current->start_heading;
    Place_Turned_Node(actor);
}

// Deletes the node of each slot in use and clears its flags. Positions are left as they were.
void MDL_ReleaseSlots()
{
    for (ActorRecord &slot : ACTOR_Slots) {
        if (slot.flags[0] & ACTOR_F0_IN_USE) {
            Delete_Obj(slot.node);
            std::memset(slot.flags, 0, sizeof slot.flags);
        }
    }
}

void MDL_Idle() {}

// Returns the first node in table order whose upper-cased name equals name, ignoring case, or -1
// when none does. The walk still visits every node after a match.
int32_t MDL_FindNode(int32_t root, const char *name)
{
    int32_t found = -1;
    For_Each_Node(root, [&](int32_t node) {
        char upper[Obj_Name_Bytes + 1];
        Upper_Node_Name(node, upper);
        if (found == -1 && Same_Text(upper, name)) {
            found = node;
        }
    });
    return found;
}

void MDL_SetTreeType(int32_t node, int32_t type) { Set_Tree_Prim_Type(node, type); }

// For each rule the parent is found by name, and rules whose parent is missing are skipped. Only
// direct children are walked, through sibling links. Every matching child gets the type, not just
// the first. The step cap bounds the walk at 65536 children.
void MDL_SetSceneTypes(int32_t scene, const MDL_NodeType *rules, int32_t count)
{
    for (int32_t r = 0; r < count; r++) {
        const int32_t parent = MDL_FindNode(scene, rules[r].parent);
        if (parent == -1) {
            continue;
        }
        int32_t child = Get_Obj_Child(parent);
        for (int32_t steps = 0; child != -1 && steps < 0x10000; steps++, child = Get_Obj_Sibling(child)) {
            char upper[Obj_Name_Bytes + 1];
            Upper_Node_Name(child, upper);
            if (Same_Text(upper, rules[r].child)) {
                Set_Tree_Prim_Type(child, rules[r].type);
            }
        }
    }
}

// The hero's position relative to the scene, rounded by round_i32, goes in out[0..2]. For example,
// hero x 105.6 and scene x 100.0 give 6. out[3] holds the heading.
void MDL_StoreHeroPosition(int32_t out[4])
{
    const ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
    const ActorRecord &scene = ACTOR_Slots[ACTOR_SCENE];
    for (int i = 0; i < 3; i++) {
        out[i] = round_i32(hero.position[i] - scene.position[i]);
    }
    out[3] = hero.heading;
}
