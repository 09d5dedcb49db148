// The editor's record screens on a project record built in the test: new names per kind, full
// tables, edit, store and delete through the pickers, corners, clipboards and the box's points.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/game_frame.h"
#include "editor/edt.h"
#include "editor/edt_pick.h"
#include "editor/edt_records.h"
#include "tests/editor/edt_fixture.h"
#include "world/actor.h"
#include "world/prj.h"

namespace {

using edt_test::field;
using edt_test::put;

// The helper runs a screen twice: the first call lists the entries and returns 1 while its picker
// stays open, then the named entry is selected and Space makes the second call choose it, return 0
// and clear the key; an ASSERT failure returns from the helper only.
class EdtRecordsTest : public edt_test::BuiltProject {
protected:
    // A picker screen run until it closes: the entry called name selected, then Space.
    static void pick(const std::function<int32_t()> &screen, EDT_Picker &picker, const char *name)
    {
        ASSERT_EQ(screen(), 1); // lists and opens
        int32_t index = -1;
        // The loop does not stop at a match, so a repeated name would pick its last entry.
        for (int32_t i = 0; i < EDT_PickCount; i++) {
            if (std::strcmp(EDT_PickList[i].name, name) == 0) {
                index = i;
            }
        }
        ASSERT_GE(index, 0) << name;
        picker.selected = index;
        GAME_LastKey = 0x20;
        EXPECT_EQ(screen(), 0);
        EXPECT_EQ(GAME_LastKey, 0) << "the picker consumes the key";
    }
};

// Slots are marked used so each table's first free slot differs: objects 0..2, boxes 0..10,
// adventure links 0..14, projects 0..2, and no links; each New screen names its record after that
// slot and records the slot in its chosen index.
TEST_F(EdtRecordsTest, NewRecordsAreNamedAfterTheirFreeSlot)
{
    LevelRecord &p = PRJ_CurrentRecord;
    for (int i = 0; i < 3; i++) {
        p.elements[i].flags_a = 1;
    }
    for (int i = 0; i < 11; i++) {
        p.zones[i].flags = 1;
    }
    for (int i = 0; i < 15; i++) {
        p.triggers[i].flags = 1;
    }
    // as_read copies the record into editor table slot 0 before slots 0..2 are flagged, so the new
    // project takes slot 3.
    as_read();
    for (int i = 0; i < 3; i++) {
        PRJ_EditorTable[i].flags = 1;
    }
    struct Case {
        const char *kind;
        std::function<int32_t()> make;
        std::function<std::string()> name;
        int32_t *chosen;
        int32_t slot;
    };
    // Each case pairs a New screen with a reader of the new name, 12 bytes for the records and 20
    // for the project, and the global given the slot.
    const Case cases[] = {
        {"object", EDT_NewObject, [] { return field(EDT_EditedObject.name, 12); }, &EDT_ChosenObject, 3},
        {"link", EDT_NewLink, [] { return field(EDT_EditedLink.name, 12); }, &EDT_ChosenLink, 0},
        {"box", EDT_NewBox, [] { return field(EDT_EditedBox.name, 12); }, &EDT_ChosenBox, 11},
        {"adventure link", EDT_NewAdventureLink,
         [] { return field(reinterpret_cast<const char *>(EDT_EditedAdventureLink.unused0), 12); },
         &EDT_ChosenAdventureLink, 15},
        {"project", EDT_NewProject, [] { return field(PRJ_Current->name, 20); }, &EDT_ChosenProjectSlot, 3},
    };
    // LINKADVENT15 is 12 characters, the whole name field with no terminator.
    const char *names[] = {"OBJET3", "LINK0", "BOX11", "LINKADVENT15", "Project3"};
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].kind);
        EXPECT_EQ(cases[i].make(), 0) << "the screen closes at once";
        EXPECT_EQ(cases[i].name(), names[i]);
        EXPECT_EQ(*cases[i].chosen, cases[i].slot);
    }
    // The adventure link's name fills its 12 bytes: the first object after it keeps its -1.
    EXPECT_EQ(EDT_EditedAdventureLink.element_a, -1);
    EXPECT_EQ(EDT_EditedAdventureLink.element_b, -1);
    EXPECT_EQ(EDT_EditedAdventureLink.zone, -1);
    EXPECT_EQ(EDT_EditedAdventureLink.element_a2, -1);
    // New records start with an EMPTY file for the object, an EMPTY target for the link and no
    // points for the box.
    EXPECT_EQ(field(EDT_EditedObject.file, 16), "EMPTY");
    EXPECT_EQ(field(EDT_EditedLink.target, 12), "EMPTY");
    EXPECT_EQ(EDT_EditedBox.point_count, 0);
    // The new project is the current record, blanked and in use.
    EXPECT_EQ(PRJ_Current->flags, 1);
    EXPECT_EQ(PRJ_Current->elements[0].flags_a, 0);
}

// With every object, link, box and adventure-link slot used, each FindFree returns nullptr; the
// New screens and the stores after them then leave the record byte for byte as it was, and
// EDT_Modified at 0.
TEST_F(EdtRecordsTest, AFullTableGivesNoSlotAndTheStoreDoesNothing)
{
    LevelRecord &p = PRJ_CurrentRecord;
    for (ElementRecord &e : p.elements) {
        e.flags_a = 1;
        put(e.name, 12, "OLD");
    }
    for (ExitRecord &x : p.exits) {
        x.flags = 1;
    }
    for (ZoneRecord &z : p.zones) {
        z.flags = 1;
    }
    for (TRG_SourceRecord &t : p.triggers) {
        t.flags = 1;
    }
    as_read();
    const LevelRecord before = p;
    EXPECT_EQ(EDT_FindFreeObject(), nullptr);
    EXPECT_EQ(EDT_FindFreeLink(), nullptr);
    EXPECT_EQ(EDT_FindFreeBox(), nullptr);
    EXPECT_EQ(EDT_FindFreeAdventureLink(), nullptr);
    EDT_NewObject();
    EDT_NewLink();
    EDT_NewBox();
    EDT_NewAdventureLink();
    EDT_StoreObject();
    EDT_StoreLink();
    EDT_StoreBox();
    EDT_StoreAdventureLink();
    EXPECT_EQ(std::memcmp(&before, &p, sizeof p), 0);
    EXPECT_EQ(EDT_Modified, 0);
}

// Exit 2's corners are reversed on x, 50 and -50: the edit copies them as they are, and the store
// puts them in order.
TEST_F(EdtRecordsTest, EditCopiesThePickedRecordStoreWritesItBackDeleteClearsItsFlags)
{
    LevelRecord &p = PRJ_CurrentRecord;
    put(p.elements[4].name, 12, "TREE");
    put(p.elements[4].file, 16, "tree.3dc");
    p.elements[4].flags_a = 3;
    put(p.exits[2].name, 12, "DOOR");
    p.exits[2].flags = 0x11;
    p.exits[2].box_min[0] = 50;
    p.exits[2].box_max[0] = -50;
    put(p.zones[5].name, 12, "POOL");
    p.zones[5].flags = 1;
    put(reinterpret_cast<char *>(p.triggers[7].unused0), 12, "BELL");
    p.triggers[7].flags = 1;
    as_read();

    pick(EDT_EditObject, EDT_ObjectPicker, "TREE");
    EXPECT_EQ(field(EDT_EditedObject.file, 16), "tree.3dc");
    pick(EDT_EditLink, EDT_LinkPicker, "DOOR");
    EXPECT_EQ(EDT_EditedLink.box_min[0], 50);
    pick(EDT_EditBox, EDT_BoxPicker, "POOL");
    pick(EDT_EditAdventureLink, EDT_AdventureLinkPicker, "BELL");
    // The chosen index is the picked record's slot, 7 for BELL.
    EXPECT_EQ(EDT_ChosenAdventureLink, 7);

    // Store: the edited copies go back to their slots, a link's corners ordered on the way.
    put(EDT_EditedObject.file, 16, "rock.dan");
    EDT_StoreObject();
    EXPECT_EQ(field(p.elements[4].file, 16), "rock.dan");
    EXPECT_EQ(EDT_Modified, 1);
    EDT_StoreLink();
    EXPECT_EQ(p.exits[2].box_min[0], -50);
    EXPECT_EQ(p.exits[2].box_max[0], 50);

    // Delete: the in-use bit goes, the rest of the record stays.
    EDT_Modified = 0;
    pick(EDT_DeleteObject, EDT_DeleteObjectPicker, "TREE");
    // Delete clears only bit 0: flags_a 3 becomes 2, exit flags 0x11 become 0x10, and the box's
    // and trigger's 1 become 0.
    EXPECT_EQ(p.elements[4].flags_a, 2);
    EXPECT_EQ(EDT_Modified, 1);
    pick(EDT_DeleteLink, EDT_DeleteLinkPicker, "DOOR");
    EXPECT_EQ(p.exits[2].flags, 0x10u);
    pick(EDT_DeleteBox, EDT_DeleteBoxPicker, "POOL");
    EXPECT_EQ(p.zones[5].flags, 0);
    pick(EDT_DeleteAdventureLink, EDT_DeleteAdventureLinkPicker, "BELL");
    EXPECT_EQ(p.triggers[7].flags, 0u);

    // A project's delete clears its whole flags word.
    PRJ_EditorTable[2] = p;
    put(PRJ_EditorTable[2].name, 20, "Project2");
    PRJ_EditorTable[2].flags = 1;
    PRJ_EditorTable[2].model_flags = 0x41;
    pick(EDT_DeleteProject, EDT_DeleteProjectPicker, "Project2");
    EXPECT_EQ(PRJ_EditorTable[2].flags, 0);
    EXPECT_EQ(PRJ_EditorTable[2].model_flags, 0);
}

// Each axis is ordered on its own: where min is larger the two swap, as x in the third case, -1
// and -2; equal values stay.
TEST_F(EdtRecordsTest, CornersAreOrderedPerAxis)
{
    struct Case {
        int32_t min[3], max[3];
        int32_t want_min[3], want_max[3];
    };
    const Case cases[] = {
        {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}, {4, 5, 6}},
        {{4, 2, 6}, {1, 5, 3}, {1, 2, 3}, {4, 5, 6}},
        {{-1, 9, 0}, {-2, 9, 0}, {-2, 9, 0}, {-1, 9, 0}},
    };
    for (const Case &c : cases) {
        ExitRecord link{};
        ZoneRecord box{};
        std::memcpy(link.box_min, c.min, 12);
        std::memcpy(link.box_max, c.max, 12);
        std::memcpy(box.box_min, c.min, 12);
        std::memcpy(box.box_max, c.max, 12);
        EDT_OrderLinkCorners(&link);
        EDT_OrderBoxCorners(&box);
        for (int a = 0; a < 3; a++) {
            EXPECT_EQ(link.box_min[a], c.want_min[a]);
            EXPECT_EQ(link.box_max[a], c.want_max[a]);
            EXPECT_EQ(box.box_min[a], c.want_min[a]);
            EXPECT_EQ(box.box_max[a], c.want_max[a]);
        }
    }
}

// The copied LAMP is pasted into the first free slot, 1 since slot 0 is used, under that slot's
// new name OBJET1 but with the copy's file and weight, and the project is stored into editor table
// slot 0 at once.
TEST_F(EdtRecordsTest, PasteKeepsTheNewNameAndStoresTheProject)
{
    LevelRecord &p = PRJ_CurrentRecord;
    p.elements[0].flags_a = 1;
    as_read();
    EDT_InitObject();
    put(EDT_EditedObject.name, 12, "LAMP");
    put(EDT_EditedObject.file, 16, "lamp.3dc");
    EDT_EditedObject.weight = 77;
    EDT_CopyObject();
    EDT_PasteObject();
    EXPECT_EQ(field(p.elements[1].name, 12), "OBJET1");
    EXPECT_EQ(field(p.elements[1].file, 16), "lamp.3dc");
    EXPECT_EQ(p.elements[1].weight, 77);
    EXPECT_EQ(field(PRJ_EditorTable[0].elements[1].file, 16), "lamp.3dc") << "the project stored";

    // With no zones or exits used, the box and the link land in slot 0 as BOX0 and LINK0, keeping
    // their points and target.
    EDT_InitBox();
    EDT_EditedBox.point_count = 2;
    EDT_CopyBox();
    EDT_PasteBox();
    EXPECT_EQ(field(p.zones[0].name, 12), "BOX0");
    EXPECT_EQ(p.zones[0].point_count, 2);

    EDT_InitLink();
    put(EDT_EditedLink.target, 12, "Project1");
    EDT_CopyLink();
    EDT_PasteLink();
    EXPECT_EQ(field(p.exits[0].name, 12), "LINK0");
    EXPECT_EQ(field(p.exits[0].target, 12), "Project1");

    // The project's copy and paste keep the edited project's name, and the live record follows.
    LevelRecord &e = EDT_EditedProject;
    e.view_distance = 1234;
    EDT_CopyProject();
    put(e.name, 20, "Project9");
    e.view_distance = 0;
    // The paste brings back view distance 1234 over the 0 while the name stays Project9, and the
    // current record takes both.
    EDT_PasteProject();
    EXPECT_EQ(field(e.name, 20), "Project9");
    EXPECT_EQ(e.view_distance, 1234);
    EXPECT_EQ(field(p.name, 20), "Project9");
    EXPECT_EQ(p.view_distance, 1234);
}

TEST_F(EdtRecordsTest, PointsFollowTheHeroAndStayWithinSixteen)
{
    ACTOR_Slots[2].position[0] = 100.0;
    ACTOR_Slots[2].position[1] = -20.0;
    ACTOR_Slots[2].position[2] = 0.0;
    ActorRecord &hero = ACTOR_Slots[ACTOR_HERO];
    hero.position[0] = 110.4;
    hero.position[1] = -30.6;
    hero.position[2] = 7.5;
    EDT_InitBox();
    EDT_AddPoint();
    EXPECT_EQ(EDT_EditedBox.point_count, 1);
    EXPECT_EQ(EDT_EditedBox.points[0][0], 10);
    EXPECT_EQ(EDT_EditedBox.points[0][1], -11);
    EXPECT_EQ(EDT_EditedBox.points[0][2], 8) << "ties round to even";
    // Points 1 to 15 take x offsets 1 to 15, filling all 16 places.
    for (int i = 1; i < 16; i++) {
        hero.position[0] = 100.0 + i;
        EDT_AddPoint();
    }
    EXPECT_EQ(EDT_EditedBox.point_count, 16);
    EXPECT_EQ(EDT_EditedBox.points[15][0], 15);
    const ZoneRecord full = EDT_EditedBox;
    hero.position[0] = 999.0;
    EDT_AddPoint();
    EXPECT_EQ(std::memcmp(&full, &EDT_EditedBox, sizeof full), 0) << "a 17th point changes nothing";
    // Twenty removals from 16 points stop at zero.
    for (int i = 0; i < 20; i++) {
        EDT_RemovePoint();
        EXPECT_GE(EDT_EditedBox.point_count, 0);
    }
    EXPECT_EQ(EDT_EditedBox.point_count, 0);
}

// The object and box pickers, run for an adventure link, write the chosen record's slot through
// the given pointer: KEY at object 6 into element_b, GATE at box 9 into element_a2, while the
// other two indexes keep -1.
TEST_F(EdtRecordsTest, TheAdventureLinksIndexesAreTheChosenRecordsSlots)
{
    LevelRecord &p = PRJ_CurrentRecord;
    put(p.elements[6].name, 12, "KEY");
    p.elements[6].flags_a = 1;
    put(p.zones[9].name, 12, "GATE");
    p.zones[9].flags = 1;
    as_read();
    EDT_InitAdventureLink();
    pick([] { return EDT_PickAdventureLinkObject(&EDT_EditedAdventureLink.element_b); }, EDT_ObjectPicker, "KEY");
    pick([] { return EDT_PickAdventureLinkBox(&EDT_EditedAdventureLink.element_a2); }, EDT_BoxPicker, "GATE");
    EXPECT_EQ(EDT_EditedAdventureLink.element_b, 6);
    EXPECT_EQ(EDT_EditedAdventureLink.element_a2, 9);
    EXPECT_EQ(EDT_EditedAdventureLink.element_a, -1);
    EXPECT_EQ(EDT_EditedAdventureLink.zone, -1);
}

// A clipboard never filled since the entry pastes nothing: the project's paste once blanked the whole
// current record but its name, the others stored a blank record.
TEST_F(EdtRecordsTest, APasteFromAClipboardNeverFilledDoesNothing)
{
    // Each paste runs before any copy: the live record, the edited project, editor table slot 0
    // and EDT_Modified all stay as they were after as_read.
    LevelRecord &p = PRJ_CurrentRecord;
    put(p.film_name, 16, "demo.hnm");
    p.view_distance = 900;
    put(p.elements[0].name, 12, "SCENE");
    p.elements[0].flags_a = 1;
    as_read();
    const LevelRecord live = p;
    const LevelRecord edited = EDT_EditedProject;
    const LevelRecord stored = PRJ_EditorTable[0];
    const struct {
        const char *what;
        void (*paste)();
    } cases[] = {{"project", EDT_PasteProject}, {"object", EDT_PasteObject}, {"link", EDT_PasteLink},
                 {"box", EDT_PasteBox}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.paste();
        EXPECT_EQ(std::memcmp(&live, &p, sizeof live), 0);
        EXPECT_EQ(std::memcmp(&edited, &EDT_EditedProject, sizeof edited), 0);
        EXPECT_EQ(std::memcmp(&stored, &PRJ_EditorTable[0], sizeof stored), 0);
        EXPECT_EQ(EDT_Modified, 0);
    }
    // Filled once, a clipboard pastes; entering the editor again empties it.
    EDT_CopyProject();
    EDT_EditedProject.view_distance = 1;
    EDT_PasteProject();
    EXPECT_EQ(EDT_EditedProject.view_distance, 900);
    EDT_Enter();
    EDT_EditedProject.view_distance = 2;
    EDT_PasteProject();
    EXPECT_EQ(EDT_EditedProject.view_distance, 2);
}

// What play writes into the live record (the title clears the film name's first byte, the level load
// and the walkers write the boxes' run-time words) stays out of the editor table; every store and
// delete reaches the table at once.
TEST_F(EdtRecordsTest, StoresReachTheTableWithoutPlaysChanges)
{
    LevelRecord &p = PRJ_CurrentRecord;
    put(p.film_name, 16, "demo.hnm");
    put(p.elements[3].name, 12, "TREE");
    p.elements[3].flags_a = 1;
    put(p.zones[2].name, 12, "PATH");
    p.zones[2].flags = 1;
    p.zones[2].point_count = 2;
    as_read();
    // After as_read the live record is changed as play would change it: its film name's first byte
    // cleared and box 2's field_handle and current_point set, none of it in editor table slot 0.
    p.film_name[0] = '\0';
    p.zones[2].field_handle = 7;
    p.zones[2].current_point = 1;

    // The edited box comes from the table, so its field_handle is 0 though the live box holds 7.
    pick(EDT_EditBox, EDT_BoxPicker, "PATH");
    EXPECT_EQ(EDT_EditedBox.field_handle, 0) << "the edited box is the database's";
    EDT_EditedBox.point_count = 1;
    // The store writes the table entry with point count 1 and zero run-time words; the live box
    // takes the point count but keeps 7 and 1.
    EDT_StoreBox();
    EXPECT_EQ(PRJ_EditorTable[0].zones[2].point_count, 1);
    EXPECT_EQ(PRJ_EditorTable[0].zones[2].field_handle, 0);
    EXPECT_EQ(PRJ_EditorTable[0].zones[2].current_point, 0);
    EXPECT_EQ(p.zones[2].point_count, 1) << "the game shows the edit";
    EXPECT_EQ(p.zones[2].field_handle, 7) << "and keeps its own words";
    EXPECT_EQ(p.zones[2].current_point, 1);
    EXPECT_EQ(field(PRJ_EditorTable[0].film_name, 16), "demo.hnm");

    // A delete clears the object's in-use flag in the table and the live record alike.
    pick(EDT_DeleteObject, EDT_DeleteObjectPicker, "TREE");
    EXPECT_EQ(PRJ_EditorTable[0].elements[3].flags_a, 0) << "a delete is stored";
    EXPECT_EQ(p.elements[3].flags_a, 0);

    // Storing the project writes the edited project, still holding demo.hnm, into the table and
    // leaves the live film name's cleared byte.
    EDT_StoreProject();
    EXPECT_EQ(field(PRJ_EditorTable[0].film_name, 16), "demo.hnm");
    EXPECT_EQ(p.film_name[0], 0) << "the live record keeps what the title did";

}

} // namespace
