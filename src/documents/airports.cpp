// The airport look-ups of the itineraries, the e-ticket and the import of
// airline booking files: city names of airport codes and the code of a city
// text, from the airport table in its own work area. The table stays open
// there for the next look-up; the caller's work area is selected again.

#include <optional>
#include <string>

#include "core/areas.h"
#include "core/fields.h"
#include "core/tables.h"
#include "documents/documents.h"
#include "platform/text/strings.h"

namespace pelora::documents {

namespace {
constexpr std::size_t kCodeWidth = 3;
constexpr std::size_t kCityCompared = 16;

// The airport table in its area, opened when it is not open there (code
// order controlling); nullptr after the open-error message.
db::WorkArea* airports(core::Station& st) {
  db::WorkArea& a = st.areas.area(core::area::kAirports);
  if (a.used() && a.alias() == "FLGHAFEN" && a.index_count() > 0) {
    a.set_order(1);
    return &a;
  }
  return core::open_table(st, {.table = "FLGHAFEN", .area = core::area::kAirports});
}

// The city of `code` (trimmed), nullopt when the code is not in the table
// or the table could not be opened (message shown). A blank code is in no
// table: a seek for nothing would find the first airport.
std::optional<std::string> city_of(core::Station& st, std::string_view code) {
  const std::string c(text::alltrim(code));
  if (c.empty() || c.size() > kCodeWidth) return std::nullopt;
  const int caller = st.areas.selected();
  std::optional<std::string> city;
  if (db::WorkArea* a = airports(st)) {
    // Padded to the key width, so that "MU" does not find "MUC".
    if (a->seek(text::padr(c, static_cast<int>(kCodeWidth)), db::SeekMode::Exact))
      city = std::string(text::alltrim(a->get(core::flghafen::ORT)));
  }
  st.areas.select(caller);
  return city;
}

}  // namespace

std::string FH(core::Station& st, std::string_view code) {
  const std::optional<std::string> city = city_of(st, code);
  return "[ " + (city ? *city : std::string(text::alltrim(code))) + " ]";
}

std::string FHY(core::Station& st, std::string_view code) {
  const std::optional<std::string> city = city_of(st, code);
  return city ? *city : std::string(text::alltrim(code));
}

std::string FHX(core::Station& st, std::string_view city) {
  const std::string wanted(text::alltrim(city));
  if (wanted.size() <= kCodeWidth) return wanted;  // a code already
  // Compared as a value: the text comes from airline files and never
  // becomes part of an expression.
  const std::string part = text::lower(wanted).substr(0, kCityCompared);
  const int caller = st.areas.selected();
  std::string code;
  if (db::WorkArea* a = airports(st)) {
    for (a->go_top(); !a->eof(); a->skip()) {
      if (text::lower(text::alltrim(a->get(core::flghafen::ORT))).find(part) != std::string::npos) {
        code = std::string(text::alltrim(a->get(core::flghafen::FH_CODE)));
        break;
      }
    }
  }
  st.areas.select(caller);
  return code;
}

}  // namespace pelora::documents
