// The search-to-filter rule and the remark picture, as tables of cases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "masterdata/master_screen.h"
#include "masterdata/masterdata_defs.h"
#include "masterdata/search_filter.h"

namespace pelora::masterdata {
namespace {

// Contains becomes alltrim(var)$field, Equals var=field, Exact var==field and Tag var$field. A
// value of only blanks adds nothing, but " 1 " counts as filled.
TEST(SearchFilter, OneConditionPerFilledValueJoinedByAnd) {
  constexpr SearchField kFields[] = {
      {"X_CODE", "VER_CODE", Match::Contains, 3, "@!", 0, 0},
      {"X_PLZ", "PLZ", Match::Equals, 8, "@!", 0, 0},
      {"X_FH", "FH_CODE", Match::Exact, 3, "@!", 0, 0},
      {"X_TAG", "BEMERKUNG", Match::Tag, 3, "(!)", 0, 0},
  };
  struct Case {
    std::vector<std::string> values;
    const char* filter;
  };
  const Case cases[] = {
      {{"   ", "        ", "   ", "   "}, ""},
      {{" 1 ", "        ", "   ", "   "}, "alltrim(X_CODE)$VER_CODE"},
      {{"   ", "40210   ", "   ", "(A)"}, "X_PLZ=PLZ .and.X_TAG$BEMERKUNG"},
      {{"001", "        ", "DUS", "   "}, "alltrim(X_CODE)$VER_CODE .and.X_FH==FH_CODE"},
      // A tag whose character was cleared selects nothing.
      {{"   ", "        ", "   ", "( )"}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(search_filter(kFields, c.values), c.filter);
}

// A remark that is empty, all blanks or starts with a tag in parentheses gets the tag template,
// even when the tag's character was cleared. "A) B" has no opening parenthesis, so it does not get
// the template.
TEST(RemarkPicture, TheTagTemplateOnlyForAnEmptyOrTaggedRemark) {
  struct Case {
    const char* value;
    bool tag_template;
  };
  const Case cases[] = {
      {"", true}, {"                                        ", true}, {"(A) STAMMKUNDE", true},
      {"( )", true}, {"NORMAL", false}, {"A) B", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(remark_picture(kRemarkPicture, c.value) == kRemarkPicture, c.tag_template) << c.value;
  // With "@!" passed as the picture, the untagged remark yields "@!".
  EXPECT_EQ(remark_picture("@!", "NORMAL"), "@!");
}

}  // namespace
}  // namespace pelora::masterdata
