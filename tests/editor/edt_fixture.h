// The editor's tests on a project record built in the test: Project0 current and in the editor table,
// nothing modified, no key, no pointer.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/game_frame.h"
#include "core/inp.h"
#include "editor/edt.h"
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
        PRJ_EditorTable[0] = PRJ_CurrentRecord;
        EDT_Modified = 0;
        std::memset(INP_KeyTable, 0, sizeof INP_KeyTable);
        GAME_RawInput = GAME_RawInputRecord{};
        GAME_LastKey = 0;
    }
    void TearDown() override { EDT_Active = 0; }
};

} // namespace edt_test
