#include <gtest/gtest.h>

#include "cashbooks/cashbooks.h"
#include "platform/text/date.h"

namespace pelora::cashbooks {
namespace {

text::Date d(const char* s) { return text::from_ctod(s); }

TEST(TravelWindowTest, CasesOfTheWindowAndTheLinesDates) {
  struct Case {
    const char *from, *to, *outbound, *ret;
    bool in;
  };
  const char* none = "";
  const Case cases[] = {
      // the outbound date decides when it is not later than the return
      {"01.06.26", "30.06.26", "15.06.26", "02.07.26", true},
      {"01.06.26", "30.06.26", "28.05.26", "10.06.26", false},
      // both edges belong to the window
      {"01.06.26", "30.06.26", "01.06.26", none, true},
      {"01.06.26", "30.06.26", "30.06.26", none, true},
      {"01.06.26", "30.06.26", "31.05.26", none, false},
      {"01.06.26", "30.06.26", "01.07.26", none, false},
      // an outbound later than the return: the return decides
      {"01.06.26", "30.06.26", "05.07.26", "20.06.26", true},
      {"01.06.26", "30.06.26", "20.06.26", "25.05.26", false},
      // only one date: that one
      {"01.06.26", "30.06.26", none, "10.06.26", true},
      {"01.06.26", "30.06.26", none, "10.07.26", false},
      // no date at all is outside
      {"01.06.26", "30.06.26", none, none, false},
      // a window without start or end takes every line, even one without dates
      {"01.06.26", none, "01.01.20", none, true},
      {none, "30.06.26", "01.01.30", none, true},
      {"01.06.26", none, none, none, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "-" + c.to + " line " + c.outbound + "/" + c.ret);
    EXPECT_EQ(GEFX(d(c.outbound), d(c.ret), d(c.from), d(c.to)), c.in);
    TravelWindow w{d(c.from), d(c.to)};
    w.GEF = !c.in;
    EXPECT_EQ(w.GEFX(d(c.outbound), d(c.ret)), c.in);
    EXPECT_EQ(w.GEF, c.in);
  }
}

}  // namespace
}  // namespace pelora::cashbooks
