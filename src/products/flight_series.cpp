#include "products/flight_series.h"

#include <cmath>

#include "core/fields.h"
#include "core/toolkit.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "products/key_scope.h"
#include "products/record_image.h"

namespace pelora::products {

FlightSeries series_of(db::WorkArea& a) {
  FlightSeries s;
  s.id = flight_id_of(a);
  s.weekday = std::string(a.get(core::flgkontg::FLG_TAG));
  s.abflug = a.get(core::flgkontg::ABFLUG);
  s.ankunft = a.get(core::flgkontg::ANKUNFT);
  s.von = a.get(core::flgkontg::G_DAT_V);
  s.bis = a.get(core::flgkontg::G_DAT_B);
  s.seats = static_cast<int>(std::lround(a.get(core::flgkontg::KONT_G)));
  s.klasse = std::string(a.get(core::flgkontg::KLASSE));
  s.bemerkung = std::string(a.get(core::flgkontg::BEMERKUNG));
  return s;
}

std::vector<text::Date> operating_days(std::string_view weekday, text::Date von,
                                       text::Date bis) {
  std::vector<text::Date> days;
  if (von.empty() || bis.empty() || bis < von) return days;
  int step = 1;
  text::Date d = von;
  if (!text::is_blank(weekday)) {
    const int dow = text::weekday_from_code(text::rtrim(weekday));
    if (dow == 0) return days;
    d = d + (dow - d.dow() + 7) % 7;
    step = 7;
  }
  days.reserve(static_cast<std::size_t>((bis.day_number() - d.day_number()) / step + 1));
  for (; d <= bis; d = d + step) days.push_back(d);
  return days;
}

ExpansionResult expand_series(db::WorkArea& flights, const FlightSeries& s,
                              const std::function<void()>& on_added) {
  ExpansionResult r;
  const std::vector<text::Date> days = operating_days(s.weekday, s.von, s.bis);
  if (days.empty()) return r;
  KeyScope scope(&flights);
  RecordImage<core::FlgkontTable> rec(flights);
  put_flight_values(rec, s);
  rec.set(core::flgkont::KONT_R, s.seats);
  for (const text::Date d : days) {
    const std::string key = flight_key(d, s.id);
    // A flight that is there stays there (only an exclusive pack removes
    // one), so a present day needs no lock.
    if (flights.seek(key, db::SeekMode::Exact)) {
      ++r.present;
      continue;
    }
    // A missing one is looked for again and appended as one step under the
    // table's file lock: another station expanding the same series, or
    // adding the same flight by hand, cannot put in a second one between.
    db::FileLock lock(flights, db::WaitPolicy::retries(5, 20));
    if (!lock) {
      ++r.refused;
      continue;
    }
    if (flights.seek(key, db::SeekMode::Exact)) {
      ++r.present;
      continue;
    }
    rec.set(core::flgkont::G_DAT, d);
    rec.set(core::flgkont::FLG_TAG, text::weekday_code(d));
    if (!rec.append()) {
      ++r.refused;
      continue;
    }
    lock.release();
    ++r.added;
    if (on_added) on_added();
  }
  return r;
}

ExpansionResult FKONTG_E(core::Station& st, const FlightSeries& s) {
  st.areas.select(kAreaFLGKONT);
  return expand_series(st.areas.area(kAreaFLGKONT), s, [&] { core::TON(st, core::Tone::Short); });
}

}  // namespace pelora::products
