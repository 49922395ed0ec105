// The table structures the installation ships. Each section gives one table
// (or one family of files sharing a structure) as the screens and printouts
// rely on it. Widths that no screen fixes are chosen once here, and the
// reason is written beside them.

#include "core/catalogue.h"

#include "core/areas.h"
#include "core/catalogue_fields.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace pelora::core {
namespace {

// The field lists are in core/catalogue_fields.h, one per structure.

// ---------------------------------------------------------------------------
// The seven passenger-list indexes, always attached in this order.
constexpr IndexDef kPlIndexes[] = {
    {"PL_B<year>", "BCH_NR"},
    {"PL_N<year>", "NAME+VORNAME"},
    {"PL_T<year>", "E_TIX_NR"},
    {"PL_H<year>", "dtos(H_ABFLGDAT)+H_FLG_CODE+H_FLG_NR+H_VON+H_NACH+H_VIA"},
    {"PL_R<year>", "dtos(R_ABFLGDAT)+R_FLG_CODE+R_FLG_NR+R_VON+R_NACH+R_VIA"},
    {"PL_V<year>", "VER_BCH_NR"},
    {"PL_O<year>", "dtos(OPTION)"},
};
// The purged-bookings list: the same keys in the same order.
constexpr IndexDef kStIndexes[] = {
    {"ST_B<year>", "BCH_NR"},
    {"ST_N<year>", "NAME+VORNAME"},
    {"ST_T<year>", "E_TIX_NR"},
    {"ST_H<year>", "dtos(H_ABFLGDAT)+H_FLG_CODE+H_FLG_NR+H_VON+H_NACH+H_VIA"},
    {"ST_R<year>", "dtos(R_ABFLGDAT)+R_FLG_CODE+R_FLG_NR+R_VON+R_NACH+R_VIA"},
    {"ST_V<year>", "VER_BCH_NR"},
    {"ST_O<year>", "dtos(OPTION)"},
};

// ---------------------------------------------------------------------------
// Indexes of the fixed and yearly tables (file pattern, key).
constexpr IndexDef kRechIdx[] = {{"RECH<year>", "BCH_NR"}};
// Each settlement table's single index is named after its file pattern and keyed on its own
// settlement number, so year 2025 gives ABRA2025.NTX beside ABRA2025.DBF.
constexpr IndexDef kAbraIdx[] = {{"ABRA<year>", "ABR_A_NR"}};
constexpr IndexDef kAbrvIdx[] = {{"ABRV<year>", "ABR_V_NR"}};
constexpr IndexDef kAbrsIdx[] = {{"ABRS<year>", "ABR_S_NR"}};
constexpr IndexDef kVersIdx[] = {{"VERS<year>", "BCH_NR"}};
constexpr IndexDef kBhCodesIdx[] = {{"BH_CODES", "CODE"}};
// Two indexes: order 1 is the operator code, order 2 the operator name; their position in this
// list fixes those numbers, so swapping them changes which key an order number selects.
constexpr IndexDef kVerIdx[] = {{"VER", "VER_CODE"}, {"VERANST", "VERANST"}};
constexpr IndexDef kAgtIdx[] = {{"AGT", "AGT_CODE"}, {"AGENTUR", "AGENTUR"}};
constexpr IndexDef kAgtIIdx[] = {{"AGT_I", "AGT_I_CODE"}};
constexpr IndexDef kHtlIdx[] = {{"HTL", "HTL_CODE"}, {"HOTEL", "HOTEL"}};
// Here the name comes first: order 1 is NAME+VORNAME, order 2 the customer number.
constexpr IndexDef kKndIdx[] = {{"KND", "NAME+VORNAME"}, {"KNDC", "KND_NR"}};
constexpr IndexDef kAdrIdx[] = {{"ADR", "NAME+VORNAME"}};
constexpr IndexDef kFlggesIdx[] = {{"FLGGES", "FLG_CODE"}};
constexpr IndexDef kFlghafenIdx[] = {{"FLGHAFEN", "FH_CODE"}};
// dtos turns the date into an eight-digit text, so the concatenated key sorts by date first, then
// by flight and route.
constexpr IndexDef kFlgkontIdx[] = {
    {"FLGKONT", "dtos(G_DAT)+FLG_CODE+FLG_NR+VON+NACH+VIA"}};
// The same key as FLGKONT with the agency code appended, so the allotment rows of one dated flight
// sit together and follow one another by agency.
constexpr IndexDef kFlgkontaIdx[] = {
    {"FLGKONTA", "dtos(G_DAT)+FLG_CODE+FLG_NR+VON+NACH+VIA+AGT_CODE"}};
constexpr IndexDef kHtlKpIdx[] = {{"HTL_KP", "HTL_CODE"}};

// Every cash book has one index of its own base name on DATUM.
constexpr IndexDef kBarIdx[] = {{"BAR_<year>", "DATUM"}};
constexpr IndexDef kSuIdx[] = {{"S_U_<year>", "DATUM"}};
constexpr IndexDef kBankIdx[] = {{"BANK<year>", "DATUM"}};
constexpr IndexDef kFposIdx[] = {{"FPOS<year>", "DATUM"}};
constexpr IndexDef kBhIdx[] = {{"BH_<year>", "DATUM"}};
// Box books are named from two placeholders, e.g. box 2 in 2025 gives K2_2025, indexed under that
// same base name as K2_2025.NTX.
constexpr IndexDef kBoxIdx[] = {{"K<k>_<year>", "DATUM"}};
// The month is written without a leading zero, so March 2025 is M3_2025 and December M12_2025.
constexpr IndexDef kMonthIdx[] = {{"M<m>_<year>", "DATUM"}};
constexpr IndexDef kAgencyBookIdx[] = {{"A<code><year>", "DATUM"}};
constexpr IndexDef kOperatorBookIdx[] = {{"V<code><year>", "DATUM"}};
// A free book's index takes the book's own name; the placeholder is filled by expand_name but
// never matched by fits_pattern.
constexpr IndexDef kFreeBookIdx[] = {{"<book>", "DATUM"}};

// Empty spans for tables with no index and for the TMPA_ to TMPD_ scratch tables whose fields the
// caller supplies; record_length of such a table is 1.
constexpr std::span<const IndexDef> kNoIndex{};
constexpr std::span<const FieldDef> kCallersStructure{};

using K = TableKind;
using D = Directory;

// ---------------------------------------------------------------------------
// The catalogue, in the order the installation creates the tables.
constexpr TableDef kTables[] = {
    // name, file, kind, directory, alias, area, structure of, fields, indexes, purpose
    {"PLR", "PLR", K::Fixed, D::Data, "", area::kCompany, "", kPlrFields, kNoIndex,
     "company settings and letterhead"},
    {"PLR_OPT", "PLR_OPT", K::Fixed, D::Data, "PLR_OPT", 0, "", kPlrOptFields, kNoIndex,
     "installation-specific company settings by name"},
    {"EINSTELL", "EINSTELL", K::Fixed, D::Data, "EINSTELL", area::kUsers, "", kEinstellFields, kNoIndex,
     "users, their settings and permissions, company-wide constants"},
    {"BC_TAG", "BC_TAG", K::Fixed, D::Data, "BC_TAG", area::kCodeTags, "", kBcTagFields, kNoIndex,
     "look-up tags of the user codes"},
    {"DRUCKER", "DRUCKER", K::Fixed, D::Data, "DRUCKER", area::kPrinters, "", kDruckerFields, kNoIndex,
     "printer types and their control codes"},
    {"TXT", "TXT", K::Fixed, D::Data, "TXT", area::kTextNames, "", kTxtFields, kNoIndex,
     "names of the free texts"},
    // Not the airports' area: a document prints city names and its footnote.
    {"FUSSNOTE", "FUSSNOTE", K::Fixed, D::Data, "FUSSNOTE", area::kFootnotes, "", kFussnoteFields, kNoIndex,
     "footnotes of documents"},
    {"RECH_FN", "RECH_FN", K::Fixed, D::Data, "RECH_FN", area::kInvoiceTexts, "", kRechFnFields, kNoIndex,
     "travel conditions and bank lines of invoices"},
    {"DATEN", "DATEN", K::Scratch, D::Data, "DATEN", area::kListing, "", kDatenFields, kNoIndex,
     "directory listing of backup, archive and text reorganisation"},
    {"D_N_T", "D_N_T", K::Scratch, D::Data, "D_N_T", area::kDuplicates, "", kDntFields, kNoIndex,
     "duplicate tickets and bookings found by the reorganisation"},
    {"BH_CODES", "BH_CODES", K::Fixed, D::Data, "BH_CODES", area::kAccounts, "", kBhCodesFields, kBhCodesIdx,
     "chart of accounts"},
    {"KX", "KX", K::Template, D::Data, "KX", area::kBookTemplate, "", kKxFields, kNoIndex,
     "cash-book template; every book is a copy of its structure"},
    {"BH_EXP", "BH_EXP", K::Scratch, D::Data, "BH_EXP", area::kExportRows, "", kBhExpFields, kNoIndex,
     "rows of the accounting export"},
    {"BH_EXPO", "BH_EXPO", K::Scratch, D::Data, "BH_EXPO", area::kExportLines, "", kBhExpoFields, kNoIndex,
     "lines of the accounting export"},

    {"VER", "VER", K::Fixed, D::Data, "VER", area::kOperators, "", kVerFields, kVerIdx, "tour operators"},
    {"AGT", "AGT", K::Fixed, D::Data, "AGT", area::kAgencies, "", kAgtFields, kAgtIdx, "agencies"},
    {"AGT_I", "AGT_I", K::Fixed, D::Data, "AGT_I", area::kIncomingAgencies, "", kAgtIFields, kAgtIIdx,
     "incoming agencies"},
    {"HTL", "HTL", K::Fixed, D::Data, "HTL", area::kHotels, "", kHtlFields, kHtlIdx, "hotels"},
    {"KND", "KND", K::Fixed, D::Data, "KND", area::kCustomers, "", kKndFields, kKndIdx, "customers"},
    {"ADR", "ADR", K::Fixed, D::Data, "ADR", area::kAddresses, "", kAdrFields, kAdrIdx, "private addresses"},
    {"FLGGES", "FLGGES", K::Fixed, D::Data, "FLGGES", area::kAirlines, "", kFlggesFields, kFlggesIdx,
     "airlines"},
    {"FLGHAFEN", "FLGHAFEN", K::Fixed, D::Data, "FLGHAFEN", area::kAirports, "", kFlghafenFields, kFlghafenIdx,
     "airports"},

    {"FLGPRS", "FLGPRS", K::Fixed, D::Data, "FLGPRS", area::kFares, "", kFlgprsFields, kNoIndex, "fares"},
    {"FLGTAX", "FLGTAX", K::Fixed, D::Data, "FLGTAX", area::kAirportTaxes, "", kFlgtaxFields, kNoIndex,
     "airport taxes"},
    {"FLGZUS", "FLGZUS", K::Fixed, D::Data, "FLGZUS", area::kSurcharges, "", kFlgzusFields, kNoIndex,
     "surcharges"},
    {"FLGKONTG", "FLGKONTG", K::Fixed, D::Data, "FLGKONTG", area::kFlightSeries, "", kFlgkontgFields, kNoIndex,
     "flight series"},
    {"FLGKONT", "FLGKONT", K::Fixed, D::Data, "FLGKONT", area::kDatedFlights, "", kFlgkontFields, kFlgkontIdx,
     "dated flights with their seat counters"},
    {"FLGKONTA", "FLGKONTA", K::Fixed, D::Data, "FLGKONTA", area::kFlightAllotments, "", kFlgkontaFields, kFlgkontaIdx,
     "agency seat allotments on dated flights"},
    {"HTL_KP", "HTL_KP", K::Fixed, D::Data, "HTL_KP", area::kHotelPriceSheets, "", kHtlKpFields, kHtlKpIdx,
     "hotel price sheets with seasons and room allotments"},

    {"PL_", "PL_<year>", K::Yearly, D::Data, "PL", area::kPassengerList, "", kPlFields, kPlIndexes,
     "passenger list of the year"},
    {"ST_", "ST_<year>", K::Yearly, D::Data, "ST", area::kPurgedList, "PL_", kPlFields, kStIndexes,
     "purged bookings of the year"},
    {"RECH", "RECH<year>", K::Yearly, D::Data, "RECH", area::kInvoices, "", kRechFields, kRechIdx,
     "invoices of the year"},
    {"ABRA", "ABRA<year>", K::Yearly, D::Data, "ABRA", area::kAgencySettlements, "", kAbraFields, kAbraIdx,
     "agency settlements of the year"},
    {"ABRV", "ABRV<year>", K::Yearly, D::Data, "ABRV", area::kOperatorSettlements, "", kAbrvFields, kAbrvIdx,
     "operator settlements of the year"},
    {"ABRS", "ABRS<year>", K::Yearly, D::Data, "ABRS", area::kInsuranceSettlements, "", kAbrsFields, kAbrsIdx,
     "insurance settlements of the year"},
    {"VERS", "VERS<year>", K::Yearly, D::Data, "VERS", area::kInsurances, "", kVersFields, kVersIdx,
     "insurances of the year"},

    {"BAR_", "BAR_<year>", K::CashBook, D::Data, "", area::kCash, "KX", kKxFields, kBarIdx, "cash"},
    {"S_U_", "S_U_<year>", K::CashBook, D::Data, "", area::kCheques, "KX", kKxFields, kSuIdx,
     "cheques, transfers and every other non-cash payment"},
    {"BANK", "BANK<year>", K::CashBook, D::Data, "", area::kBank, "KX", kKxFields, kBankIdx, "bank account"},
    {"FPOS", "FPOS<year>", K::CashBook, D::Data, "", area::kDue, "KX", kKxFields, kFposIdx, "due items"},
    {"BH_", "BH_<year>", K::CashBook, D::Data, "", area::kBooks, "KX", kKxFields, kBhIdx,
     "booking book: a cost and a revenue row per booking"},
    {"K<k>_", "K<k>_<year>", K::CashBook, D::Data, "", area::kBooks, "KX", kKxFields, kBoxIdx,
     "cash boxes 1 to 5"},
    {"M<m>_", "M<m>_<year>", K::CashBook, D::Data, "", area::kBooks, "KX", kKxFields, kMonthIdx,
     "month books"},
    {"A<code>", "A<code><year>", K::CashBook, D::Data, "", area::kBooks, "KX", kKxFields, kAgencyBookIdx,
     "account of one agency"},
    {"V<code>", "V<code><year>", K::CashBook, D::Data, "", area::kBooks, "KX", kKxFields, kOperatorBookIdx,
     "account of one operator"},
    {"<book>", "<book>", K::CashBook, D::Data, "", area::kBooks, "KX", kKxFields, kFreeBookIdx,
     "free cash book named by the user"},

    {"BCHX_", "BCHX_<n>", K::PerUser, D::Work, "", area::kBookingLines, "PL_", kPlFields, kNoIndex,
     "booking lines of a booking entry or an import run"},
    {"TMPA_", "TMPA_<n>", K::PerUser, D::Work, "", area::kTmpa, "", kCallersStructure, kNoIndex,
     "selection and print copies"},
    {"TMPB_", "TMPB_<n>", K::PerUser, D::Work, "", area::kTmpb, "", kCallersStructure, kNoIndex,
     "sorted copies and second work table"},
    {"TMPC_", "TMPC_<n>", K::PerUser, D::Work, "", area::kTmpc, "", kCallersStructure, kNoIndex,
     "price-difference copies"},
    {"TMPD_", "TMPD_<n>", K::PerUser, D::Work, "", 0, "", kCallersStructure, kNoIndex,
     "scratch table"},
    {"K_", "K_<n>_<mmss>", K::PerUser, D::Work, "", 0, "PL_", kPlFields, kNoIndex,
     "flight clipboard"},

    {"P_", "P_<yymmdd>", K::Package, D::Exchange, "", 3, "PL_", kPlFields, kNoIndex,
     "selection of a booking package to send"},
    {"B_", "B_<yymmdd>", K::Package, D::Exchange, "", 3, "PL_", kPlFields, kNoIndex,
     "booking package"},
};

// ---------------------------------------------------------------------------
// File names.

bool is_upper_alnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// REQUIRES: v >= 0
std::string two_digits(int v) {
  // Keeps only the last two digits, so the year 2025 becomes "25" and 7 becomes "07".
  v %= 100;
  return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

// Declared ahead because the book check in placeholder_value needs the catalogue scan, which is
// defined after fits_pattern.
bool names_other_file(std::string_view base_name);

// The value of one placeholder, or nullopt when it is missing or not valid.
std::optional<std::string> placeholder_value(std::string_view name, const NameArgs& a) {
  // Four digits only: 999 and 10000 are refused, 2025 gives "2025".
  if (name == "year") {
    if (a.year < 1000 || a.year > 9999) return std::nullopt;
    return std::to_string(a.year);
  }
  if (name == "n") {
    // User numbers are written without padding, so user 3 gives BCHX_3 and user 12 BCHX_12.
    if (a.user < 1) return std::nullopt;
    return std::to_string(a.user);
  }
  if (name == "yymmdd") {
    // Built as yymmdd from the date's parts, e.g. 7 March 2025 gives "250307", so the package is
    // P_250307.
    if (a.date.empty()) return std::nullopt;
    return two_digits(a.date.year()) + two_digits(a.date.month()) + two_digits(a.date.day());
  }
  if (name == "mmss") {
    // Accepts 0 to 5959 with seconds under 60: 1307 gives "1307", while 1275 is refused because 75
    // is not a second.
    if (a.mmss < 0 || a.mmss > 5959 || a.mmss % 100 > 59) return std::nullopt;
    return two_digits(a.mmss / 100) + two_digits(a.mmss % 100);
  }
  if (name == "code") {
    // Agency and operator codes are three digits with leading zeros; letters
    // would let "A" + code + year meet another table's name ("ABRA2025").
    if (a.code.size() != 3 || !std::all_of(a.code.begin(), a.code.end(), is_digit))
      return std::nullopt;
    return std::string(a.code);
  }
  // to_string gives no leading zero, matching the one-or-two-digit width fits_pattern allows for
  // m.
  if (name == "m") {
    if (a.month < 1 || a.month > 12) return std::nullopt;
    return std::to_string(a.month);
  }
  if (name == "k") {
    if (a.box < 1 || a.box > 5) return std::nullopt;
    return std::to_string(a.box);
  }
  if (name == "book") {
    // Book names are 1-8 characters of A-Z, 0-9 and "_"; lower case is refused here, not folded.
    if (a.book.empty() || a.book.size() > 8) return std::nullopt;
    for (char c : a.book)
      if (!is_upper_alnum(c) && c != '_') return std::nullopt;
    // A book named like another table or index ("PL_2025", "VERANST") would
    // be opened, or created and indexed, over that file.
    if (names_other_file(a.book)) return std::nullopt;
    return std::string(a.book);
  }
  // Any other placeholder name makes expand_name fail.
  return std::nullopt;
}

// Whether `text` (a whole base name, upper case) fits `pattern`, placeholders
// standing for what they can expand to. The free-book placeholder matches
// nothing: any plain name could be a free book.
bool fits_pattern(std::string_view pattern, std::string_view text) {
  // An empty pattern only fits an empty text, so characters left over after a full match reject
  // it.
  if (pattern.empty()) return text.empty();
  // A literal character must equal the text's next character exactly; case is not folded, so
  // callers pass upper case.
  if (pattern.front() != '<') {
    return !text.empty() && text.front() == pattern.front() &&
           fits_pattern(pattern.substr(1), text.substr(1));
  }
  // The patterns passed here are this file's constants, each '<' closed by a '>'.
  const auto close = pattern.find('>');
  const std::string_view name = pattern.substr(1, close - 1);
  const std::string_view rest = pattern.substr(close + 1);
  std::size_t min = 0, max = 0;
  // Each placeholder is matched by a run of digits of its possible widths: fixed for year, mmss,
  // yymmdd, code and k, 1-9 for n, 1-2 for m. Any other name, book included, fits nothing.
  if (name == "year" || name == "mmss") min = max = 4;
  else if (name == "yymmdd") min = max = 6;
  else if (name == "code") min = max = 3;
  else if (name == "n") { min = 1; max = 9; }
  else if (name == "m") { min = 1; max = 2; }
  else if (name == "k") min = max = 1;
  else return false;
  // Tries each length from min upward and backtracks into the rest, stopping at the first length
  // whose last character is not a digit. Example: K_<n>_<mmss> against K_12_0530 fails with n =
  // "1" (the rest needs "_" but meets "2"), then fits with n = "12" and mmss = "0530".
  for (std::size_t len = min; len <= max && len <= text.size(); ++len) {
    if (!is_digit(text[len - 1])) break;
    if (fits_pattern(rest, text.substr(len))) return true;
  }
  // No length fitted, or the text was shorter than min.
  return false;
}

// Passes each char to std::toupper as unsigned char so bytes above 127 are not given as negative
// values.
std::string upper_case(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Whether a base name is the file of a catalogue table or index.
bool names_other_file(std::string_view base_name) {
  // Upper-cased so a name in any case meets the patterns; placeholder_value already lets only
  // upper-case books through.
  const std::string upper = upper_case(base_name);
  // Checks every table file pattern and every index pattern, so "PL_2025" is caught by the table
  // PL_<year> and "VERANST" by the operators' second index. The <book> entries themselves never
  // match.
  for (const TableDef& t : kTables) {
    if (fits_pattern(t.file, upper)) return true;
    for (const IndexDef& ix : t.indexes)
      if (fits_pattern(ix.file, upper)) return true;
  }
  return false;
}

}  // namespace

// The whole constant array in creation order; the span stays valid for the program's lifetime.
std::span<const TableDef> all_tables() { return kTables; }

// Linear scan in catalogue order, returning the first entry with that exact name; "pl_" finds
// nothing.
const TableDef* find_table(std::string_view name) {
  for (const TableDef& t : kTables)
    if (t.name == name) return &t;
  return nullptr;
}

// Same linear scan over the field list; for TMPA_ to TMPD_ it is always nullptr because their list
// is empty.
const FieldDef* find_field(const TableDef& table, std::string_view name) {
  for (const FieldDef& f : table.fields)
    if (f.name == name) return &f;
  return nullptr;
}

int record_length(const TableDef& table) {
  // Starts at 1 for the record's deletion flag, e.g. PLR_OPT gives 1 + 60 + 200 = 261.
  int len = 1;  // deletion byte
  for (const FieldDef& f : table.fields) len += f.width;
  return len;
}

std::optional<std::string> expand_name(std::string_view pattern, const NameArgs& args) {
  std::string out;
  while (!pattern.empty()) {
    // Each round copies the literal text up to the next '<'; when none is left, substr with npos
    // copies the rest and the loop ends.
    const auto open = pattern.find('<');
    out.append(pattern.substr(0, open));
    if (open == std::string_view::npos) break;
    const auto close = pattern.find('>', open);
    // A '<' with no closing '>' fails the whole name rather than being copied as text.
    if (close == std::string_view::npos) return std::nullopt;
    // Example: BCHX_<n> with user 3 appends "BCHX_", then the value "3", giving BCHX_3; one
    // invalid value fails the whole name.
    auto value = placeholder_value(pattern.substr(open + 1, close - open - 1), args);
    if (!value) return std::nullopt;
    out += *value;
    // Drops everything up to and including '>', so the next find starts after this placeholder.
    pattern.remove_prefix(close + 1);
  }
  // A pattern with no placeholders comes back unchanged, whatever the arguments hold.
  return out;
}

std::optional<std::string> table_file_name(const TableDef& table, const NameArgs& args) {
  // A failed expansion is passed on as nullopt, so no partial name ever gets an extension.
  auto base = expand_name(table.file, args);
  if (!base) return std::nullopt;
  return *base + ".DBF";
}

std::optional<std::string> index_file_name(const IndexDef& index, const NameArgs& args) {
  auto base = expand_name(index.file, args);
  if (!base) return std::nullopt;
  return *base + ".NTX";
}

// Unlike names_other_file it checks only table patterns, not index files, and returns the first
// table in catalogue order that fits; e.g. "a0012025" upper-cases to A0012025 and fits
// A<code><year>, the agency book.
const TableDef* table_of_file(std::string_view base_name) {
  const std::string upper = upper_case(base_name);
  for (const TableDef& t : kTables)
    if (fits_pattern(t.file, upper)) return &t;
  return nullptr;
}

// Reserves once, then copies each field; the type letter is cast straight to db::FieldType,
// keeping its numeric value, and width and decimals carry over unchanged.
std::vector<pelora::db::FieldSpec> to_field_specs(std::span<const FieldDef> fields) {
  std::vector<pelora::db::FieldSpec> specs;
  specs.reserve(fields.size());
  for (const FieldDef& f : fields)
    specs.push_back({std::string(f.name), static_cast<pelora::db::FieldType>(f.type), f.width,
                     f.decimals});
  return specs;
}

}  // namespace pelora::core
