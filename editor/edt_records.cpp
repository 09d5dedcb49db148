// The editor's record screens (see edt_records.h). The five kinds differ only in their table, record
// size, name field, in-use bit, name prefix and pickers: one set of routines over a small table of
// traits serves them all.
#include "editor/edt_records.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/game_frame.h"
#include "editor/edt.h"
#include "editor/edt_panel.h"
#include "editor/edt_pick.h"
#include "interface/txt.h"
#include "plat/time.h"
#include "world/prj.h"

// These are the working copies the editor screens fill before a store writes them into their
// slots.
LevelRecord EDT_EditedProject;
ElementRecord EDT_EditedObject;
ExitRecord EDT_EditedLink;
ZoneRecord EDT_EditedBox;
TRG_SourceRecord EDT_EditedAdventureLink;
// There is a clipboard for projects, objects, links and boxes; adventure links have none.
LevelRecord EDT_ProjectClipboard;
ElementRecord EDT_ObjectClipboard;
ExitRecord EDT_LinkClipboard;
ZoneRecord EDT_BoxClipboard;
// Each holds the slot that a store writes to, or -1 for none. find_free and edit set them; each
// must be set before its store does anything.
int32_t EDT_ChosenObject = -1;
int32_t EDT_ChosenLink = -1;
int32_t EDT_ChosenBox = -1;
int32_t EDT_ChosenAdventureLink = -1;
int32_t EDT_ChosenProjectSlot = -1;

namespace {

// Whether each clipboard was ever filled: a paste from an empty one does nothing.
bool project_clipboard_filled;
// EDT_ResetRecords clears these; copy sets them.
bool object_clipboard_filled;
bool link_clipboard_filled;
bool box_clipboard_filled;

// Only the specialisations below exist, so a routine used with any other record type fails to
// compile.
template <typename Record> struct Kind;

// Each kind's table is read from the edited project and written to it and to the live record (live()).
// A record reaches the live record whole (to_live), but for a box's run-time words.

template <> struct Kind<ElementRecord> {
    // The table size, sixteen for objects, bounds every search, list and free-slot scan of this
    // kind.
    static constexpr int32_t kSlots = 16;
    static constexpr const char *kPrefix = "OBJET";
    static ElementRecord *table() { return EDT_EditedProject.elements; }
    static ElementRecord *live() { return PRJ_Current->elements; }
    static void to_live(ElementRecord &live, const ElementRecord &edited) { live = edited; }
    static char *name(ElementRecord &r) { return r.name; }
    static constexpr size_t kNameSize = sizeof(ElementRecord::name);
    static const char *second(const ElementRecord &r, size_t *size)
    {
        *size = sizeof r.file;
        return r.file;
    }
    // The in-use bit is bit 0 of flags_a; clearing it casts the mask to uint8_t so the other bits
    // of the byte stay as they are.
    static bool used(const ElementRecord &r) { return (r.flags_a & 1u) != 0; }
    static void set_used(ElementRecord &r) { r.flags_a |= 1u; }
    static void clear_used(ElementRecord &r) { r.flags_a &= uint8_t(~1u); }
    static ElementRecord &edited() { return EDT_EditedObject; }
    static ElementRecord &clipboard() { return EDT_ObjectClipboard; }
    static bool &filled() { return object_clipboard_filled; }
    static int32_t &chosen() { return EDT_ChosenObject; }
    static EDT_Picker &picker() { return EDT_ObjectPicker; }
    static EDT_Picker &delete_picker() { return EDT_DeleteObjectPicker; }
    static void order(ElementRecord &) {}
};

template <> struct Kind<ExitRecord> {
    static constexpr int32_t kSlots = 8;
    static constexpr const char *kPrefix = "LINK";
    static ExitRecord *table() { return EDT_EditedProject.exits; }
    static ExitRecord *live() { return PRJ_Current->exits; }
    static void to_live(ExitRecord &live, const ExitRecord &edited) { live = edited; }
    static char *name(ExitRecord &r) { return r.name; }
    static constexpr size_t kNameSize = sizeof(ExitRecord::name);
    static const char *second(const ExitRecord &r, size_t *size)
    {
        *size = sizeof r.target;
        return r.target;
    }
    static bool used(const ExitRecord &r) { return (r.flags & 1u) != 0; }
    static void set_used(ExitRecord &r) { r.flags |= 1u; }
    static void clear_used(ExitRecord &r) { r.flags &= ~1u; }
    static ExitRecord &edited() { return EDT_EditedLink; }
    static ExitRecord &clipboard() { return EDT_LinkClipboard; }
    static bool &filled() { return link_clipboard_filled; }
    static int32_t &chosen() { return EDT_ChosenLink; }
    static EDT_Picker &picker() { return EDT_LinkPicker; }
    static EDT_Picker &delete_picker() { return EDT_DeleteLinkPicker; }
    // A link's corners are put in order before it is stored, so box_min is at most box_max on each
    // axis.
    static void order(ExitRecord &r) { EDT_OrderLinkCorners(&r); }
};

template <> struct Kind<ZoneRecord> {
    static constexpr int32_t kSlots = 12;
    static constexpr const char *kPrefix = "BOX";
    static ZoneRecord *table() { return EDT_EditedProject.zones; }
    static ZoneRecord *live() { return PRJ_Current->zones; }
    // The point a path's walker heads for and the handle of the path's fields are play's: they stay
    // as play has them, or a hidden path would let go of fields that are not its own.
    static void to_live(ZoneRecord &live, const ZoneRecord &edited)
    {
        // The two run-time words are saved before the whole copy and put back after it.
        const int32_t current = live.current_point;
        const int32_t handle = live.field_handle;
        live = edited;
        live.current_point = current;
        live.field_handle = handle;
    }
    static char *name(ZoneRecord &r) { return r.name; }
    static constexpr size_t kNameSize = sizeof(ZoneRecord::name);
    // A size of 0 gives boxes an empty second column in their picker.
    static const char *second(const ZoneRecord &r, size_t *size)
    {
        *size = 0;
        return r.name;
    }
    static bool used(const ZoneRecord &r) { return (r.flags & 1) != 0; }
    static void set_used(ZoneRecord &r) { r.flags |= 1; }
    static void clear_used(ZoneRecord &r) { r.flags &= ~1; }
    static ZoneRecord &edited() { return EDT_EditedBox; }
    static ZoneRecord &clipboard() { return EDT_BoxClipboard; }
    static bool &filled() { return box_clipboard_filled; }
    static int32_t &chosen() { return EDT_ChosenBox; }
    static EDT_Picker &picker() { return EDT_BoxPicker; }
    static EDT_Picker &delete_picker() { return EDT_DeleteBoxPicker; }
    static void order(ZoneRecord &r) { EDT_OrderBoxCorners(&r); }
};

// An adventure link's name is the first 12 bytes of its record.
template <> struct Kind<TRG_SourceRecord> {
    static constexpr int32_t kSlots = 16;
    static constexpr const char *kPrefix = "LINKADVENT";
    static TRG_SourceRecord *table() { return EDT_EditedProject.triggers; }
    static TRG_SourceRecord *live() { return PRJ_Current->triggers; }
    static void to_live(TRG_SourceRecord &live, const TRG_SourceRecord &edited) { live = edited; }
    // The 12-byte field named unused0 serves as the adventure link's name.
    static char *name(TRG_SourceRecord &r) { return reinterpret_cast<char *>(r.unused0); }
    static constexpr size_t kNameSize = sizeof(TRG_SourceRecord::unused0);
    static const char *second(const TRG_SourceRecord &r, size_t *size)
    {
        *size = sizeof r.film;
        return r.film;
    }
    static bool used(const TRG_SourceRecord &r) { return (r.flags & 1u) != 0; }
    static void set_used(TRG_SourceRecord &r) { r.flags |= 1u; }
    static void clear_used(TRG_SourceRecord &r) { r.flags &= ~1u; }
    static TRG_SourceRecord &edited() { return EDT_EditedAdventureLink; }
    static int32_t &chosen() { return EDT_ChosenAdventureLink; }
    static EDT_Picker &picker() { return EDT_AdventureLinkPicker; }
    static EDT_Picker &delete_picker() { return EDT_DeleteAdventureLinkPicker; }
    static void order(TRG_SourceRecord &) {}
};

// Projects live in the editor table; the one edited is the edited project, made current in the live
// record. Its list shows the scene's file.
template <> struct Kind<LevelRecord> {
    // Projects have no live table, to_live, clear_used or pickers, so store, remove, copy, paste
    // and edit cannot be used with this kind; the project routines below handle those steps
    // themselves.
    static constexpr int32_t kSlots = PRJ_RECORD_COUNT;
    static constexpr const char *kPrefix = "Project";
    static LevelRecord *table() { return PRJ_EditorTable; }
    static char *name(LevelRecord &r) { return r.name; }
    static constexpr size_t kNameSize = sizeof(LevelRecord::name);
    // The project list's second column is the file of the project's first element.
    static const char *second(const LevelRecord &r, size_t *size)
    {
        *size = sizeof r.elements[0].file;
        return r.elements[0].file;
    }
    static bool used(const LevelRecord &r) { return (r.flags & 1u) != 0; }
    static void set_used(LevelRecord &r) { r.flags |= 1u; }
    static LevelRecord &edited() { return EDT_EditedProject; }
    static LevelRecord &clipboard() { return EDT_ProjectClipboard; }
    static bool &filled() { return project_clipboard_filled; }
    static int32_t &chosen() { return EDT_ChosenProjectSlot; }
};

// Text into a fixed field: cut to the field, without an end when it fills it.
void put_text(char *field, size_t size, const char *text)
{
    // The field is zeroed, then at most size bytes are copied: "OBJET3" into 16 bytes leaves 10
    // zeros, and text of size or more fills the field with no end.
    std::memset(field, 0, size);
    const size_t length = strnlen(text, size);
    std::memcpy(field, text, length);
}

bool same_name(const char *field, size_t size, const char *name)
{
    // The name is measured up to size + 1 bytes, so a name longer than a full field never matches
    // it: a 4-byte field "ABCD" does not match "ABCDE".
    const size_t length = strnlen(field, size);
    return strnlen(name, size + 1) == length && std::memcmp(field, name, length) == 0;
}

template <typename Record> Record *find_free()
{
    // Besides returning the first unused slot, this sets the kind's chosen slot to it, or to -1
    // when the table is full, so a later store writes nothing.
    Record *table = Kind<Record>::table();
    for (int32_t i = 0; i < Kind<Record>::kSlots; i++) {
        if (!Kind<Record>::used(table[i])) {
            Kind<Record>::chosen() = i;
            return &table[i];
        }
    }
    Kind<Record>::chosen() = -1;
    return nullptr;
}

template <typename Record> void list()
{
    // The list rebuilds in slot order, keeping only the slots whose in-use bit is set.
    EDT_PickClear();
    Record *table = Kind<Record>::table();
    for (int32_t i = 0; i < Kind<Record>::kSlots; i++) {
        if (Kind<Record>::used(table[i])) {
            size_t secondSize = 0;
            const char *second = Kind<Record>::second(table[i], &secondSize);
            EDT_PickAdd(Kind<Record>::name(table[i]), Kind<Record>::kNameSize, second, secondSize);
        }
    }
}

template <typename Record> int32_t find_index(const char *name)
{
    Record *table = Kind<Record>::table();
    // Only slots in use are compared; with duplicate names, the lowest slot wins.
    for (int32_t i = 0; i < Kind<Record>::kSlots; i++) {
        if (Kind<Record>::used(table[i]) && same_name(Kind<Record>::name(table[i]), Kind<Record>::kNameSize, name)) {
            return i;
        }
    }
    return -1;
}

template <typename Record> Record *find(const char *name)
{
    const int32_t i = find_index<Record>(name);
    return i < 0 ? nullptr : &Kind<Record>::table()[i];
}

// The edited copy named after the free slot found for it ("OBJET3" for slot 3); none found: the
// copy stays blank and there is nothing to store it into.
template <typename Record> Record *name_new()
{
    // The slot is only reserved by index here; it is written when store runs. With the adventure
    // link's 12-byte name, slot 12 gives "LINKADVENT12", which fills the field with no end.
    Record *slot = find_free<Record>();
    if (slot != nullptr) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%d", Kind<Record>::kPrefix, int(Kind<Record>::chosen()));
        put_text(Kind<Record>::name(Kind<Record>::edited()), Kind<Record>::kNameSize, name);
    }
    return slot;
}

// The picker of the kind into a name; "NULL" until something is chosen.
template <typename Record> int32_t pick_name(EDT_Picker &picker, char *chosen)
{
    // Runs once per frame while the caller keeps calling. The name is reset to "NULL" and the list
    // rebuilt each time; the picker is reopened so that it closes only on the frame it is left.
    // Returns 1 while the picker stays open.
    put_text(chosen, Kind<Record>::kNameSize, "NULL");
    list<Record>();
    picker.open = 1;
    EDT_RunPicker(&picker, chosen, Kind<Record>::kNameSize);
    return picker.open;
}

template <typename Record> int32_t edit()
{
    // The extra zero byte ends a name that fills its whole field, before same_name measures it.
    char chosen[Kind<Record>::kNameSize + 1] = {};
    if (pick_name<Record>(Kind<Record>::picker(), chosen) != 0) {
        return 1;
    }
    // A name that matches nothing, as after "EXIT", Escape or the unchanged "NULL", leaves both
    // the edited copy and the chosen slot as they were.
    const int32_t i = find_index<Record>(chosen);
    if (i >= 0) {
        Kind<Record>::edited() = Kind<Record>::table()[i];
        Kind<Record>::chosen() = i;
    }
    return 0;
}

// The edited copy into its slot, and the project stored, so that the database saved holds it.
template <typename Record> void store()
{
    // Nothing happens with no chosen slot. Otherwise the corners are ordered first, so the table
    // and the live record both get the ordered copy; the project is then written out with the
    // record in it.
    const int32_t i = Kind<Record>::chosen();
    if (i < 0) {
        return;
    }
    Kind<Record>::order(Kind<Record>::edited());
    Kind<Record>::table()[i] = Kind<Record>::edited();
    Kind<Record>::to_live(Kind<Record>::live()[i], Kind<Record>::edited());
    EDT_Modified = 1;
    EDT_CopyProjectOut();
}

template <typename Record> int32_t remove()
{
    char chosen[Kind<Record>::kNameSize + 1] = {};
    if (pick_name<Record>(Kind<Record>::delete_picker(), chosen) != 0) {
        return 1;
    }
    // Only the in-use bits in the edited project and the live record are cleared; the record's
    // other bytes stay in its slot.
    const int32_t i = find_index<Record>(chosen);
    if (i >= 0) {
        Kind<Record>::clear_used(Kind<Record>::table()[i]);
        Kind<Record>::clear_used(Kind<Record>::live()[i]);
        EDT_Modified = 1;
        EDT_CopyProjectOut();
    }
    return 0;
}

// A new record with the clipboard over it under the new name, stored (and with it the project).
template <typename Record> void paste(void (*init)())
{
    // Init clears the edited copy before the slot is looked for, so with no free slot, the edited
    // copy is left blank and nothing is stored.
    if (!Kind<Record>::filled()) {
        return;
    }
    init();
    if (name_new<Record>() == nullptr) {
        return;
    }
    // The new "PREFIXn" name is kept aside whole while the clipboard record overwrites the edited
    // copy, then written back over the clipboard's name.
    char name[Kind<Record>::kNameSize];
    std::memcpy(name, Kind<Record>::name(Kind<Record>::edited()), sizeof name);
    Kind<Record>::edited() = Kind<Record>::clipboard();
    std::memcpy(Kind<Record>::name(Kind<Record>::edited()), name, sizeof name);
    store<Record>();
}

// The edited project into the live record whole, but for the boxes' run-time words.
void project_to_live()
{
    LevelRecord &live = *PRJ_Current;
    // The zones are saved first because the whole copy on the next line overwrites the run-time
    // words that to_live reads from the live record.
    ZoneRecord zones[sizeof live.zones / sizeof live.zones[0]];
    std::memcpy(zones, live.zones, sizeof zones);
    live = EDT_EditedProject;
    for (size_t z = 0; z < sizeof zones / sizeof zones[0]; z++) {
        // Each zone gets back its saved run-time words before to_live lays the edited zone over
        // it.
        live.zones[z] = zones[z];
        Kind<ZoneRecord>::to_live(live.zones[z], EDT_EditedProject.zones[z]);
    }
}

template <typename Record> void order_corners(Record *record)
{
    for (int axis = 0; axis < 3; axis++) {
        // A reversed axis is swapped: box_min x 50 with box_max x 10 becomes 10 and 50.
        if (record->box_min[axis] > record->box_max[axis]) {
            const int32_t low = record->box_max[axis];
            record->box_max[axis] = record->box_min[axis];
            record->box_min[axis] = low;
        }
    }
}

// A record picker's choice into an index field of the adventure link: the chosen record's slot.
template <typename Record> int32_t pick_index(int32_t *field)
{
    char chosen[Kind<Record>::kNameSize + 1] = {};
    if (pick_name<Record>(Kind<Record>::picker(), chosen) != 0) {
        return 1;
    }
    // The field keeps its old value when nothing is chosen or the name matches no record.
    const int32_t i = find_index<Record>(chosen);
    if (i >= 0) {
        *field = i;
    }
    return 0;
}

} // namespace

void EDT_InitObject()
{
    // The record is zeroed and named "EMPTY", and its in-use bit is set, so storing it marks its
    // slot as used.
    std::memset(&EDT_EditedObject, 0, sizeof EDT_EditedObject);
    put_text(EDT_EditedObject.name, sizeof EDT_EditedObject.name, "EMPTY");
    put_text(EDT_EditedObject.file, sizeof EDT_EditedObject.file, "EMPTY");
    Kind<ElementRecord>::set_used(EDT_EditedObject);
}

void EDT_InitLink()
{
    std::memset(&EDT_EditedLink, 0, sizeof EDT_EditedLink);
    put_text(EDT_EditedLink.name, sizeof EDT_EditedLink.name, "EMPTY");
    put_text(EDT_EditedLink.target, sizeof EDT_EditedLink.target, "EMPTY");
    Kind<ExitRecord>::set_used(EDT_EditedLink);
}

void EDT_InitBox()
{
    std::memset(&EDT_EditedBox, 0, sizeof EDT_EditedBox);
    put_text(EDT_EditedBox.name, sizeof EDT_EditedBox.name, "EMPTY");
    Kind<ZoneRecord>::set_used(EDT_EditedBox);
}

void EDT_InitAdventureLink()
{
    TRG_SourceRecord &r = EDT_EditedAdventureLink;
    std::memset(&r, 0, sizeof r);
    put_text(Kind<TRG_SourceRecord>::name(r), Kind<TRG_SourceRecord>::kNameSize, "EMPTY");
    // The index fields start at -1 rather than 0, a value pick_index never writes, since it writes
    // only slots from 0 upward.
    r.element_a = -1;
    r.element_b = -1;
    r.zone = -1;
    r.element_a2 = -1;
    Kind<TRG_SourceRecord>::set_used(r);
}

void EDT_InitProject()
{
    // Both the edited copy and the live record are cleared, and both are marked in use.
    std::memset(&EDT_EditedProject, 0, sizeof EDT_EditedProject);
    Kind<LevelRecord>::set_used(EDT_EditedProject);
    std::memset(PRJ_Current, 0, sizeof *PRJ_Current);
    Kind<LevelRecord>::set_used(*PRJ_Current);
}

void EDT_TakeProject()
{
    // The editor table's record under the live record's name is preferred; the live record itself
    // is used only when no entry has that name.
    const int32_t i = find_index<LevelRecord>(PRJ_Current->name);
    EDT_EditedProject = i >= 0 ? PRJ_EditorTable[i] : *PRJ_Current;
}

ElementRecord *EDT_FindFreeObject() { return find_free<ElementRecord>(); }
ExitRecord *EDT_FindFreeLink() { return find_free<ExitRecord>(); }
ZoneRecord *EDT_FindFreeBox() { return find_free<ZoneRecord>(); }
TRG_SourceRecord *EDT_FindFreeAdventureLink() { return find_free<TRG_SourceRecord>(); }
LevelRecord *EDT_FindFreeProject() { return find_free<LevelRecord>(); }

void EDT_ListObjects() { list<ElementRecord>(); }
void EDT_ListLinks() { list<ExitRecord>(); }
void EDT_ListBoxes() { list<ZoneRecord>(); }
void EDT_ListAdventureLinks() { list<TRG_SourceRecord>(); }
void EDT_ListProjects() { list<LevelRecord>(); }

ElementRecord *EDT_FindObject(const char *name) { return find<ElementRecord>(name); }
ExitRecord *EDT_FindLink(const char *name) { return find<ExitRecord>(name); }
ZoneRecord *EDT_FindBox(const char *name) { return find<ZoneRecord>(name); }
TRG_SourceRecord *EDT_FindAdventureLink(const char *name) { return find<TRG_SourceRecord>(name); }
LevelRecord *EDT_FindProject(const char *name) { return find<LevelRecord>(name); }

int32_t EDT_NewObject()
{
    EDT_InitObject();
    // A full table is not reported: the 0 is returned either way, and the chosen slot is then -1.
    name_new<ElementRecord>();
    return 0;
}

int32_t EDT_NewLink()
{
    EDT_InitLink();
    name_new<ExitRecord>();
    return 0;
}

int32_t EDT_NewBox()
{
    EDT_InitBox();
    name_new<ZoneRecord>();
    return 0;
}

int32_t EDT_NewAdventureLink()
{
    EDT_InitAdventureLink();
    name_new<TRG_SourceRecord>();
    return 0;
}

int32_t EDT_NewProject()
{
    EDT_InitProject();
    name_new<LevelRecord>();
    // The new name goes to the live record too, so EDT_TakeProject and later name searches find
    // this project.
    std::memcpy(PRJ_Current->name, EDT_EditedProject.name, sizeof PRJ_Current->name);
    return 0;
}

int32_t EDT_EditObject() { return edit<ElementRecord>(); }
int32_t EDT_EditLink() { return edit<ExitRecord>(); }
int32_t EDT_EditBox() { return edit<ZoneRecord>(); }
int32_t EDT_EditAdventureLink() { return edit<TRG_SourceRecord>(); }

// The chosen project decoded from the database, made current and its load started.
int32_t EDT_EditProject()
{
    char chosen[Kind<LevelRecord>::kNameSize + 1] = {};
    if (pick_name<LevelRecord>(EDT_ProjectPicker, chosen) != 0) {
        return 1;
    }
    const int32_t i = find_index<LevelRecord>(chosen);
    // A name missing from the editor table, or a switch that finds no record, ends the edit with
    // the current project unchanged.
    if (i < 0) {
        return 0;
    }
    LevelRecord *record = PRJ_SwitchTo(chosen, Kind<LevelRecord>::kNameSize);
    if (record == nullptr) {
        return 0;
    }
    PRJ_MakeCurrent(record);
    EDT_EditedProject = *record;
    EDT_ChosenProject = &PRJ_EditorTable[i];
    EDT_ChosenProjectSlot = i;
    // The pending flag is set only after the new record is current and copied into the edited
    // project.
    PRJ_PendingFlag = 1;
    return 0;
}

int32_t EDT_StoreObject()
{
    store<ElementRecord>();
    return 0;
}

int32_t EDT_StoreLink()
{
    store<ExitRecord>();
    return 0;
}

int32_t EDT_StoreBox()
{
    store<ZoneRecord>();
    return 0;
}

int32_t EDT_StoreAdventureLink()
{
    store<TRG_SourceRecord>();
    return 0;
}

int32_t EDT_StoreProject()
{
    // The project goes straight into the editor table; the live record is not touched here.
    EDT_CopyProjectOut();
    return 0;
}

int32_t EDT_DeleteObject() { return remove<ElementRecord>(); }
int32_t EDT_DeleteLink() { return remove<ExitRecord>(); }
int32_t EDT_DeleteBox() { return remove<ZoneRecord>(); }
int32_t EDT_DeleteAdventureLink() { return remove<TRG_SourceRecord>(); }

// A project's whole flags word goes, the model flags with the in-use bit; from the edited project too
// when it is the one deleted, so that a later store does not bring it back.
int32_t EDT_DeleteProject()
{
    char chosen[Kind<LevelRecord>::kNameSize + 1] = {};
    if (pick_name<LevelRecord>(EDT_DeleteProjectPicker, chosen) != 0) {
        return 1;
    }
    LevelRecord *record = find<LevelRecord>(chosen);
    if (record != nullptr) {
        // The edited project and the live record are cleared only when the deleted name is the
        // edited one; the null entries skip them otherwise.
        const bool edited = same_name(EDT_EditedProject.name, sizeof EDT_EditedProject.name, chosen);
        for (LevelRecord *r : {record, edited ? &EDT_EditedProject : nullptr, edited ? PRJ_Current : nullptr}) {
            if (r != nullptr) {
                r->flags = 0;
                r->unused21 = 0;
                r->model_flags = 0;
                r->unused23 = 0;
            }
        }
        // The database is packed again so that it no longer holds the cleared record.
        PRJ_PackDatabase();
        EDT_Modified = 1;
    }
    return 0;
}

void EDT_OrderLinkCorners(ExitRecord *link) { order_corners(link); }
void EDT_OrderBoxCorners(ZoneRecord *box) { order_corners(box); }

int32_t EDT_CopyProjectOut()
{
    // The chosen slot is preferred; without one, the slot is found by the edited project's name.
    // When neither exists, nothing is written and 0 is returned.
    int32_t i = EDT_ChosenProjectSlot;
    if (i < 0) {
        i = find_index<LevelRecord>(EDT_EditedProject.name);
    }
    if (i < 0) {
        return 0;
    }
    PRJ_EditorTable[i] = EDT_EditedProject;
    // A switch decodes the packed database: it has to see the stored record.
    PRJ_PackDatabase();
    EDT_Modified = 1;
    return 1;
}

void EDT_CopyProject()
{
    // The whole record is copied, name included; pasting keeps the target's name instead.
    EDT_ProjectClipboard = EDT_EditedProject;
    project_clipboard_filled = true;
}

void EDT_PasteProject()
{
    if (!project_clipboard_filled) {
        return;
    }
    // The edited project keeps its own name, takes everything else from the clipboard, and goes
    // live through project_to_live; it reaches the editor table only when it is stored.
    char name[sizeof EDT_EditedProject.name];
    std::memcpy(name, EDT_EditedProject.name, sizeof name);
    EDT_EditedProject = EDT_ProjectClipboard;
    std::memcpy(EDT_EditedProject.name, name, sizeof name);
    project_to_live();
}

namespace {

template <typename Record> void copy()
{
    // Copying the current edited copy needs no chosen slot; the copy stays available until
    // EDT_ResetRecords.
    Kind<Record>::clipboard() = Kind<Record>::edited();
    Kind<Record>::filled() = true;
}

} // namespace

void EDT_CopyObject() { copy<ElementRecord>(); }
void EDT_PasteObject() { paste<ElementRecord>(EDT_InitObject); }
void EDT_CopyLink() { copy<ExitRecord>(); }
void EDT_PasteLink() { paste<ExitRecord>(EDT_InitLink); }
void EDT_CopyBox() { copy<ZoneRecord>(); }
void EDT_PasteBox() { paste<ZoneRecord>(EDT_InitBox); }

// The count of points is what the game reads (0..16): a 17th point is refused, and the count never
// goes below 0.
void EDT_AddPoint()
{
    ZoneRecord &box = EDT_EditedBox;
    // A point is added only while the count is 0..15. It is the hero's offset from slot 2; the
    // heading is discarded. The 50 ms pause slows the repeat of a held button.
    if (box.point_count >= 0 && box.point_count < 16) {
        int32_t heading = 0;
        EDT_StoreHeroOffset(box.points[box.point_count], &heading);
        box.point_count++;
    }
    PLAT_Sleep(50);
}

void EDT_RemovePoint()
{
    ZoneRecord &box = EDT_EditedBox;
    // Removing drops only the last point, by lowering the count; its coordinates stay in the
    // array.
    if (box.point_count > 0) {
        box.point_count--;
    }
    PLAT_Sleep(50);
}

int32_t EDT_LinkScene()
{
    TXT_DrawString("LINK SCENE", 20, 30, 0, 0);
    EDT_DrawName(EDT_EditedLink.target, sizeof EDT_EditedLink.target, 150, 30, 1);
    list<LevelRecord>();
    EDT_ProjectPicker.open = 1;
    // The chosen project's name goes straight into the link's target field, which fills without an
    // end when the name is exactly as long. The function returns 1 while the picker stays open.
    EDT_RunPicker(&EDT_ProjectPicker, EDT_EditedLink.target, sizeof EDT_EditedLink.target);
    return EDT_ProjectPicker.open;
}

// The chosen object's slot index is written into the field; an unmatched choice leaves the field
// unchanged.
int32_t EDT_PickAdventureLinkObject(int32_t *field) { return pick_index<ElementRecord>(field); }
int32_t EDT_PickAdventureLinkBox(int32_t *field) { return pick_index<ZoneRecord>(field); }

void EDT_ResetRecords()
{
    EDT_InitObject();
    EDT_InitLink();
    EDT_InitBox();
    EDT_InitAdventureLink();
    // The clipboards are zeroed and their filled flags cleared, so a paste after a reset does
    // nothing. The chosen slots all return to -1.
    std::memset(&EDT_ProjectClipboard, 0, sizeof EDT_ProjectClipboard);
    std::memset(&EDT_ObjectClipboard, 0, sizeof EDT_ObjectClipboard);
    std::memset(&EDT_LinkClipboard, 0, sizeof EDT_LinkClipboard);
    std::memset(&EDT_BoxClipboard, 0, sizeof EDT_BoxClipboard);
    project_clipboard_filled = false;
    object_clipboard_filled = false;
    link_clipboard_filled = false;
    box_clipboard_filled = false;
    EDT_ChosenObject = -1;
    EDT_ChosenLink = -1;
    EDT_ChosenBox = -1;
    EDT_ChosenAdventureLink = -1;
    EDT_ChosenProjectSlot = -1;
    EDT_ChosenProject = nullptr;
}
