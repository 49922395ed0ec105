/*
 * Applies the passenger-line rules shared across screens: a line's status from BEMERKUNG, a leg's
 * state from its date and remark, FLG_ART from the two leg states, FLG_TAG through the date
 * library's weekday code, and the BCH_BEM request marker. The functions keep no state, so they can
 * be called in any order.
 */
#include "core/passenger_line.h"

namespace pelora::core {
namespace {

// Fields are blank-padded on the right; comparisons ignore that padding.
std::string_view trim_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

LineStatus line_status(std::string_view bemerkung) {
  // Only trailing blanks are dropped, so six spaces read as active, while " STORNO" with a leading
  // blank is Other.
  const std::string_view s = trim_right(bemerkung);
  if (s == kStatusActive) return LineStatus::Active;
  if (s == kStatusCancelled) return LineStatus::Cancelled;
  if (s == kStatusPurge) return LineStatus::MarkedForPurge;
  return LineStatus::Other;
}

LegState leg_state(pelora::text::Date departure, std::string_view bem) {
  // A set date wins over the remark: a dated leg whose BEM says "OPEN" is still Dated.
  if (!departure.empty()) return LegState::Dated;
  if (trim_right(bem) == kLegOpen) return LegState::Open;
  return LegState::Blank;
}

std::optional<std::string_view> flight_kind(LegState outbound, LegState ret) {
  const bool h = leg_present(outbound);
  const bool r = leg_present(ret);
  // Open legs count as present, so a dated outbound with an "OPEN" return gives "RT".
  if (h && r) return std::string_view("RT");
  if (h || r) return std::string_view("OW");
  return std::nullopt;
}

std::string flight_day(pelora::text::Date departure) {
  return pelora::text::weekday_code(departure);
}

std::string_view request_marker(bool outbound_on_request, bool return_on_request) {
  if (outbound_on_request && return_on_request) return kRequestBoth;
  if (outbound_on_request) return kRequestOutbound;
  if (return_on_request) return kRequestReturn;
  return "";
}

}  // namespace pelora::core
