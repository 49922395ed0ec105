// The scratch handle gives its table back on every way out of the routine
// that holds it.

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/areas.h"
#include "core/tables.h"
#include "core_fixture.h"

namespace pelora::core {
namespace {

using testing::CoreStation;

class Areas : public ::testing::Test {
 protected:
  void SetUp() override { testing::install_sample(cs.st); }
  CoreStation cs;
};

TEST_F(Areas, ScratchHandleClosesItsTableOnEveryWayOut) {
  Station& st = cs.st;
  {
    ScratchArea scratch(st, area::kTmpa);
    ASSERT_NE(open_table(st, {.table = "TXT", .area = scratch.slot()}), nullptr);
    EXPECT_TRUE(scratch.table().used());
    EXPECT_EQ(st.areas.selected(), area::kTmpa.number());
  }
  EXPECT_FALSE(area::kTmpa.in(st).used());

  // Left by an exception: the table is closed and the exception is the one
  // the caller sees.
  EXPECT_THROW(
      {
        ScratchArea scratch(st, area::kTmpb);
        ASSERT_NE(open_table(st, {.table = "TXT", .area = scratch.slot()}), nullptr);
        throw std::runtime_error("fault in the routine");
      },
      std::runtime_error);
  EXPECT_FALSE(area::kTmpb.in(st).used());

  // Tables in other slots stay as they are.
  ASSERT_NE(open_table(st, {.table = "EINSTELL"}), nullptr);
  { ScratchArea scratch(st, area::kTmpa); }
  EXPECT_TRUE(area::kUsers.in(st).used());
}

}  // namespace
}  // namespace pelora::core
