// The editor's record screens: for each kind of record (project, object, link, box, adventure link) a
// new / edit / store / delete screen over an edited copy, the clipboards, the box's points and the
// scene link. The tables are those of the current project record; the projects are the editor table.
#pragma once
#include <cstdint>

#include "world/level_record.h"

// The current project as the editor edits it: the record as the database holds it, with the editor's
// changes and none of play's (the film name the title clears, the zones' run-time words, whatever the
// level load or a loaded game writes into the live record). The screens read their tables from it;
// each change goes to it and to the live record, so that the game shows it; the project's store copies
// it, never the live record, into the editor table.
extern LevelRecord EDT_EditedProject;
// The edited copies, and the clipboards of the kinds that have one.
extern ElementRecord EDT_EditedObject;
extern ExitRecord EDT_EditedLink;
extern ZoneRecord EDT_EditedBox;
extern TRG_SourceRecord EDT_EditedAdventureLink;
extern LevelRecord EDT_ProjectClipboard;
extern ElementRecord EDT_ObjectClipboard;
extern ExitRecord EDT_LinkClipboard;
extern ZoneRecord EDT_BoxClipboard;

// Blank edited copies: "EMPTY" names (and file and target), in use; no box point; no index (-1).
void EDT_InitObject();
void EDT_InitLink();
void EDT_InitBox();
void EDT_InitAdventureLink();
// The edited project and the current project record zeroed, in use.
void EDT_InitProject();
// Called by EDT_Enter: the edited project taken from the editor table's record of the current project's
// name, or from the live record when the table has none.
void EDT_TakeProject();

// The first slot not in use (its index remembered for the new record's name), or null.
ElementRecord *EDT_FindFreeObject();
ExitRecord *EDT_FindFreeLink();
ZoneRecord *EDT_FindFreeBox();
TRG_SourceRecord *EDT_FindFreeAdventureLink();
LevelRecord *EDT_FindFreeProject();

// The picker list: name and second text of every slot in use, in slot order.
void EDT_ListObjects();
void EDT_ListLinks();
void EDT_ListBoxes();
void EDT_ListAdventureLinks();
void EDT_ListProjects();

// The slot in use whose name equals name (compared within the name field), or null.
ElementRecord *EDT_FindObject(const char *name);
ExitRecord *EDT_FindLink(const char *name);
ZoneRecord *EDT_FindBox(const char *name);
TRG_SourceRecord *EDT_FindAdventureLink(const char *name);
LevelRecord *EDT_FindProject(const char *name);

// The screens, one frame each: 1 while the screen stays open, 0 once it closed.
int32_t EDT_NewObject();
int32_t EDT_EditObject();
int32_t EDT_StoreObject();
int32_t EDT_DeleteObject();
int32_t EDT_NewLink();
int32_t EDT_EditLink();
int32_t EDT_StoreLink();
int32_t EDT_DeleteLink();
int32_t EDT_NewBox();
int32_t EDT_EditBox();
int32_t EDT_StoreBox();
int32_t EDT_DeleteBox();
int32_t EDT_NewAdventureLink();
int32_t EDT_EditAdventureLink();
int32_t EDT_StoreAdventureLink();
int32_t EDT_DeleteAdventureLink();
int32_t EDT_NewProject();
int32_t EDT_EditProject();
int32_t EDT_StoreProject();
int32_t EDT_DeleteProject();

// A link's and a box's corners ordered per axis: the first corner becomes the minimum.
void EDT_OrderLinkCorners(ExitRecord *link);
void EDT_OrderBoxCorners(ZoneRecord *box);
// The edited project copied into its record of the editor table (the one chosen by the new or edit
// screen, else the one of the same name), and the database in memory packed again so that a switch
// finds it. Every store and delete of a record calls it. 0 when the table has no such record.
int32_t EDT_CopyProjectOut();

// Clipboards: copy the edited copy (the project: the edited project); paste a new record of the kind
// with the clipboard over it under the new name, stored, and the project stored. The project's paste
// goes over the current record and keeps its name. A clipboard never filled pastes nothing.
void EDT_CopyProject();
void EDT_PasteProject();
void EDT_CopyObject();
void EDT_PasteObject();
void EDT_CopyLink();
void EDT_PasteLink();
void EDT_CopyBox();
void EDT_PasteBox();

// The edited box's points (key 4 and 5): the hero's place relative to object slot 2 added while the
// box holds fewer than 16, the last one removed; each waits 50 ms.
void EDT_AddPoint();
void EDT_RemovePoint();

// "LINK SCENE": the project picker into the edited link's target, with its title and the target.
int32_t EDT_LinkScene();

// The record pickers' screens that choose an index for the edited adventure link: the object or box
// picker; the chosen record's slot goes into field. 1 while open.
int32_t EDT_PickAdventureLinkObject(int32_t *field);
int32_t EDT_PickAdventureLinkBox(int32_t *field);

// The record chosen by the new and edit screens for the store (an index into the current project's
// table, the editor table for projects), -1 for none.
extern int32_t EDT_ChosenObject;
extern int32_t EDT_ChosenLink;
extern int32_t EDT_ChosenBox;
extern int32_t EDT_ChosenAdventureLink;
extern int32_t EDT_ChosenProjectSlot;

// Back to nothing chosen: no slot, no edited record, clipboards blank. Entering the editor does it.
void EDT_ResetRecords();
