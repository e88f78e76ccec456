#include <gtest/gtest.h>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/FieldFixture.h"

using testenv::FieldFixture;
using testenv::filledLayer;

namespace {

class FieldEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.writeMap("field.tmx", 10, 10, {filledLayer("bg", 10, 10, 1)});
        f.addMap({});
    }
    FieldFixture f;
};

}  // namespace

TEST_F(FieldEntryTest, Smoke) {
    Dungeon* field = f.enter();
    ASSERT_NE(field, nullptr);
    for (auto& l : pf::Log::lines()) printf("LOG %s\n", l.c_str());
    EXPECT_EQ(f.runPastStartDelay(), 100);
}
