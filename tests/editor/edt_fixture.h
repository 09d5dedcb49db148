// The editor's tests on a project record built in the test: Project0 current, in the editor table and
// taken as the edited project, nothing modified, no key, no pointer.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/game_frame.h"
#include "core/inp.h"
#include "editor/edt.h"
#include "editor/edt_records.h"
#include "tests/support/core_state.h"
#include "world/prj.h"

namespace edt_test {

inline void put(char *field, size_t size, const char *text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text, strnlen(text, size));
}

inline std::string field(const char *text, size_t size) { return std::string(text, strnlen(text, size)); }

class BuiltProject : public ::testing::Test {
protected:
    void SetUp() override
    {
        kalder_test::ResetCore();
        std::memset(PRJ_Database, 0, sizeof PRJ_Database);
        EDT_Enter();
        PRJ_Current = &PRJ_CurrentRecord;
        std::memset(&PRJ_CurrentRecord, 0, sizeof PRJ_CurrentRecord);
        put(PRJ_CurrentRecord.name, sizeof PRJ_CurrentRecord.name, "Project0");
        PRJ_CurrentRecord.flags = 1;
        as_read();
        EDT_Modified = 0;
        std::memset(INP_KeyTable, 0, sizeof INP_KeyTable);
        GAME_RawInput = GAME_RawInputRecord{};
        GAME_LastKey = 0;
    }
    // The project records, the database and the editor's records back to a fresh start's zeros.
    void TearDown() override
    {
        EDT_Active = 0;
        EDT_Modified = 0;
        std::memset(PRJ_Database, 0, sizeof PRJ_Database);
        std::memset(PRJ_EditorTable, 0, sizeof PRJ_EditorTable);
        std::memset(&PRJ_CurrentRecord, 0, sizeof PRJ_CurrentRecord);
        EDT_ResetRecords(); // the clipboards emptied and nothing chosen
        std::memset(&EDT_EditedObject, 0, sizeof EDT_EditedObject);
        std::memset(&EDT_EditedLink, 0, sizeof EDT_EditedLink);
        std::memset(&EDT_EditedBox, 0, sizeof EDT_EditedBox);
        std::memset(&EDT_EditedAdventureLink, 0, sizeof EDT_EditedAdventureLink);
        std::memset(&EDT_EditedProject, 0, sizeof EDT_EditedProject);
    }
    // The current record as built so far is what the database holds: the editor table's Project0 and
    // the editor's edited project.
    static void as_read()
    {
        PRJ_EditorTable[0] = PRJ_CurrentRecord;
        EDT_TakeProject();
    }
};

} // namespace edt_test
