/*
 * Checks how an import line's operator and agency are found: operators by name fragments for a
 * source code, agencies by name, then e-mail, then the telephone's last five digits, then by
 * parsed source rules that also exclude lines. Expected results are indices into the given party
 * vector, with -1 for no match.
 */
#include "bookings/ams_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelora::bookings::ams {
namespace {

TEST(AmsMatch, OperatorByFragment) {
  const std::vector<Party> ops = {{"001", "Pegasus Airlines"}, {"002", "Sun Express"}, {"003", "dusair"},
                                  {"004", "DUS Reisen"}, {"005", "Tuerkische THY"}};
  struct Case {
    const char* ext;
    const char* configured;
    int want;
  };
  const std::vector<Case> cases = {
      {"PGS", "", 0},
      {"SNX", "", 1},
      {"DUS", "", 3},  // "DUS" as written: "dusair" does not hold it
      {"THY", "", 4},
      {"OHY", "", -1},
      {"OHY", "OHY=SUN,ONUR", 1},  // the setting replaces the built-in fragment
      {"PGS", "OHY=SUN", 0},       // another source's entry leaves PGS alone
  };
  // The fragments come from the source code and the configured setting, so each case checks both
  // functions together; "SUN" finding "Sun Express" shows the case is ignored.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ext) + " " + c.configured);
    EXPECT_EQ(match_operator(ops, c.ext, operator_fragments(c.ext, c.configured)), c.want);
  }
}

TEST(AmsMatch, AgencyChain) {
  // The phone cases match "+49 211 98765" to "0211 98765" through their shared last five digits
  // 98765, while 123457 against 123456 fails.
  const std::vector<Party> agts = {{"100", "Reisebuero Sonne", "sonne@example.org", "0221 / 123456"},
                                   {"101", "Mond Reisen", "info@mond.example", "0211 98765"}};
  struct Case {
    const char* what;
    std::string name, email, phone;
    int want;
  };
  const std::vector<Case> cases = {
      {"name, any case", "  sonne ", "", "", 0},
      {"e-mail when the name fits none", "Stern", "INFO@MOND", "", 1},
      {"last five digits of the telephone", "", "", "+49 211 98765", 1},
      {"phone that differs in the last five", "", "", "0221 123457", -1},
      {"empty fields match nothing", "", "", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImportLine x;
    x.agency_name = c.name;
    x.email = c.email;
    x.phone = c.phone;
    EXPECT_EQ(match_agency(agts, x), c.want);
  }
}

TEST(AmsMatch, AgencyAndExclusionRules) {
  // Only four of the six entries survive, so "bad" and one other are dropped.
  const std::vector<Rule> rules = parse_rules("SNX:39:AG1=100; SNX:39:*=199; SNX:42:555; PGS:40:X=7; bad; SNX:12:A=1");
  ASSERT_EQ(rules.size(), 4u);
  ImportLine x;
  bool has = false;
  // The rule key "AG1" is found inside "OFFICE AG1"; "OTHER" falls back to the "*" entry.
  x.agent_id = "OFFICE AG1";
  EXPECT_EQ(agency_by_rules(rules, "SNX", x, has), "100");
  EXPECT_TRUE(has);
  x.agent_id = "OTHER";
  EXPECT_EQ(agency_by_rules(rules, "SNX", x, has), "199");
  // A source without rules gives an empty code and resets the flag.
  EXPECT_EQ(agency_by_rules(rules, "OHY", x, has), "");
  EXPECT_FALSE(has);
  // The phone holds "555", so the SNX exclusion applies and PGS has none.
  x.phone = "0555 1";
  EXPECT_TRUE(excluded(rules, "SNX", x));
  EXPECT_FALSE(excluded(rules, "PGS", x));
}

}  // namespace
}  // namespace pelora::bookings::ams
