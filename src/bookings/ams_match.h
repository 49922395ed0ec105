#pragma once
// The operator and agency of an imported airline booking: plain functions
// over the names, e-mail addresses and telephone numbers of the master
// data, so that the rules can be tested without tables.

#include <string>
#include <string_view>
#include <vector>

#include "bookings/ams_reader.h"

namespace pelora::bookings::ams {

struct Party {
  std::string code, name, email, phone;
};

// The name fragments that find a source's operator. `configured` holds the
// setting "import operator fragments": entries "<EXT>=<fragment>[,<fragment>...]"
// separated by ";"; an entry for the source replaces its built-in fragments.
std::vector<std::string> operator_fragments(std::string_view ext, std::string_view configured);

// Index into `ops` of the first operator whose name holds one of the
// fragments (upper-cased for the comparison, except for source "DUS",
// whose fragment "DUS" is compared as written); -1 when none.
int match_operator(const std::vector<Party>& ops, std::string_view ext, const std::vector<std::string>& fragments);

// Index into `agts` of the agency of a record: by name (field 40), then
// e-mail (41), then the last five characters of the telephone (42); an
// empty field matches nothing. -1 when none matches (the caller takes its
// own agency).
int match_agency(const std::vector<Party>& agts, const ImportLine& x);

// A rule of "import agency rules" or "import exclusion rules":
// "<EXT>:<field>:<text>=<code>" (agency) or "<EXT>:<field>:<text>"
// (exclusion), several separated by ";"; field is 39 to 42 and "*" as text
// gives an agency rule's fallback code.
struct Rule {
  std::string ext;
  int field = 0;
  std::string text, code;
};
std::vector<Rule> parse_rules(std::string_view configured);

// The agency code the rules give a record of source `ext`: the code of the
// first rule whose text occurs in its field, else the source's fallback;
// "" when no rule names the source. `has_rules` tells whether any did.
std::string agency_by_rules(const std::vector<Rule>& rules, std::string_view ext, const ImportLine& x,
                            bool& has_rules);
// True when an exclusion rule of the source hits the record.
bool excluded(const std::vector<Rule>& rules, std::string_view ext, const ImportLine& x);

}  // namespace pelora::bookings::ams
