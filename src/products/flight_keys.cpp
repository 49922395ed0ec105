/*
 * Builds fixed-width text keys for dated flights and allotments. Each key is the date written by
 * `write_dtos`, followed by the flight identity fields in a fixed order, each padded with blanks
 * or cut to its width. Allotment keys add the agency code to the end.
 */
#include "products/flight_keys.h"

namespace pelora::products {

namespace {

// Appends `value` padded with blanks or cut to `width`.
void put(std::string& out, std::string_view value, int width) {
  const auto w = static_cast<std::size_t>(width);
  // A value at or over its width is cut, so "ABCDE" at width 3 gives "ABC", while "AB" is padded
  // to "AB ".
  if (value.size() >= w) {
    out.append(value.substr(0, w));
  } else {
    out.append(value);
    out.append(w - value.size(), ' ');
  }
}

void put_id(std::string& out, const FlightId& id) {
  put(out, id.code, kAirlineWidth);
  put(out, id.nr, kFlightNrWidth);
  put(out, id.von, kAirportWidth);
  put(out, id.nach, kAirportWidth);
  put(out, id.via, kAirportWidth);
}

FlightId read_id(db::WorkArea& a, std::string_view prefix) {
  std::string name;
  auto field = [&](std::string_view f) {
    name.assign(prefix);
    name.append(f);
    // The field name is prefix plus field, e.g. "H_" + "VON" gives "H_VON".
    return std::string(a.text(name));
  };
  return {field("FLG_CODE"), field("FLG_NR"), field("VON"), field("NACH"), field("VIA")};
}

}  // namespace

// Compares the padded forms, so "LH" equals "LH " and values that differ only past their width
// count as equal.
bool operator==(const FlightId& a, const FlightId& b) {
  std::string ka, kb;
  put_id(ka, a);
  put_id(kb, b);
  return ka == kb;
}

std::string flight_key(text::Date date, const FlightId& id) {
  std::string key;
  key.reserve(kAllotmentKeyLength);
  text::write_dtos(date, key);
  put_id(key, id);
  return key;
}

std::string allotment_key(text::Date date, const FlightId& id, std::string_view agt) {
  std::string key = flight_key(date, id);
  put(key, agt, kAgencyWidth);
  return key;
}

std::string_view flight_key_of_allotment(std::string_view allotment_key) {
  // The identity fills 16 of these 24 characters, and the agency code follows them.
  return allotment_key.substr(0, kFlightKeyLength);
}

FlightId flight_id_of(db::WorkArea& area) { return read_id(area, ""); }

FlightId leg_id_of(db::WorkArea& pl, std::string_view prefix) { return read_id(pl, prefix); }

std::string flight_key_of(db::WorkArea& area) {
  return flight_key(area.date("G_DAT"), flight_id_of(area));
}

std::string allotment_key_of(db::WorkArea& area) {
  return allotment_key(area.date("G_DAT"), flight_id_of(area), area.text("AGT_CODE"));
}

}  // namespace pelora::products
