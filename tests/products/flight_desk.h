#pragma once
// A logged-in station (fixture year 2026, every permission) with dated
// flights, allotments and passenger lines put straight into its tables,
// the screens of the dated flights, the allotments and the flight change
// run on key scripts, and the counters and legs read back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "../passengerlist/pl_station.h"
#include "core/tables.h"
#include "platform/console/headless_backend.h"
#include "platform/print/pdf.h"
#include "platform/print/print_job.h"
#include "platform/sys/process.h"
#include "products/flight_keys.h"

namespace pelora::products::testing {

inline text::Date day(int y, int m, int d) { return *text::Date::from_ymd(y, m, d); }

// XQ 812 DUS-AYT, the flight most tests book on.
inline FlightId xq812() { return {"XQ", "812", "DUS", "AYT", ""}; }
inline FlightId xq813() { return {"XQ", "813", "AYT", "DUS", ""}; }

struct Counters {
  int total = -9999, left = -9999;
  friend bool operator==(const Counters&, const Counters&) = default;
};
inline std::ostream& operator<<(std::ostream& os, const Counters& c) {
  return os << "{G " << c.total << ", R " << c.left << "}";
}

// One leg of a passenger line in the tests.
struct Leg {
  text::Date date;
  FlightId id;
};

struct FlightDesk : passengerlist::testing::PlStation {
  explicit FlightDesk(std::string_view variant = "V1") : PlStation(std::string_view(), variant) {}

  core::Station& station() { return cs.st; }

  // Appends a dated flight (weekday from the date).
  void flight(text::Date date, const FlightId& id, int total, int left, double abflug = 6.45,
              double ankunft = 10.30) {
    with("FLGKONT", [&](db::WorkArea& a) {
      ASSERT_TRUE(a.append_blank());
      set_identity(a, date, id);
      a.set_text("FLG_TAG", text::weekday_code(date));
      a.set_num("ABFLUG", abflug);
      a.set_num("ANKUNFT", ankunft);
      a.set_num("KONT_G", total);
      a.set_num("KONT_R", left);
      a.set_text("KLASSE", "Y");
    });
  }
  void allotment(text::Date date, const FlightId& id, std::string_view agt, int total, int left) {
    with("FLGKONTA", [&](db::WorkArea& a) {
      ASSERT_TRUE(a.append_blank());
      set_identity(a, date, id);
      a.set_text("AGT_CODE", agt);
      a.set_text("FLG_TAG", text::weekday_code(date));
      a.set_num("ABFLUG", 6.45);
      a.set_num("ANKUNFT", 10.30);
      a.set_num("KONT_G", total);
      a.set_num("KONT_R", left);
    });
  }
  // A passenger line with an outbound and (when dated) a return leg.
  std::uint32_t pax(std::string_view name, const Leg& h, const Leg& r = {},
                    std::string_view status = {}, std::string_view sex = "MR",
                    std::string_view agt = "001") {
    const std::uint32_t n = line([&](db::WorkArea& a) {
      a.set_text("NAME", name);
      a.set_num("BCH_NR", 1000);
      a.set_text("BEMERKUNG", status);
      a.set_text("SEX", sex);
      a.set_text("AGT_CODE", agt);
      set_leg(a, "H_", h);
      if (!r.date.empty()) set_leg(a, "R_", r);
    });
    cs.st.areas.close(1);
    return n;
  }
  static void set_leg(db::WorkArea& a, std::string prefix, const Leg& l) {
    a.set_text(prefix + "FLG_CODE", l.id.code);
    a.set_text(prefix + "FLG_NR", l.id.nr);
    a.set_text(prefix + "VON", l.id.von);
    a.set_text(prefix + "NACH", l.id.nach);
    a.set_text(prefix + "VIA", l.id.via);
    a.set_date(prefix + "ABFLGDAT", l.date);
    a.set_text(prefix + "FLG_TAG", text::weekday_code(l.date));
    a.set_num(prefix + "ABFLUG", 6.45);
    a.set_num(prefix + "ANKUNFT", 10.30);
  }
  static void set_identity(db::WorkArea& a, text::Date date, const FlightId& id) {
    a.set_text("FLG_CODE", id.code);
    a.set_text("FLG_NR", id.nr);
    a.set_text("VON", id.von);
    a.set_text("NACH", id.nach);
    a.set_text("VIA", id.via);
    a.set_date("G_DAT", date);
  }

  // Opens a catalogue table in a spare area for the length of `fn`.
  void with(std::string_view table, const std::function<void(db::WorkArea&)>& fn) {
    db::WorkArea* a = core::open_table(cs.st, {.table = table, .area = 90});
    ASSERT_NE(a, nullptr) << table;
    fn(*a);
    a->unlock();
    cs.st.areas.close(90);
  }

  Counters counters(std::string_view table, std::string_view key) {
    Counters c;
    with(table, [&](db::WorkArea& a) {
      if (!a.seek(key, db::SeekMode::Exact)) return;
      c = {static_cast<int>(std::lround(a.num("KONT_G"))),
           static_cast<int>(std::lround(a.num("KONT_R")))};
    });
    return c;
  }
  Counters flight_counters(text::Date date, const FlightId& id) {
    return counters("FLGKONT", flight_key(date, id));
  }
  Counters allotment_counters(text::Date date, const FlightId& id, std::string_view agt) {
    return counters("FLGKONTA", allotment_key(date, id, agt));
  }
  // A field of a flight or allotment record as text; "?" when there is none.
  std::string field_of(std::string_view table, std::string_view key, std::string_view field) {
    std::string out = "?";
    with(table, [&](db::WorkArea& a) {
      if (a.seek(key, db::SeekMode::Exact)) out = std::string(a.text(field));
    });
    return out;
  }
  bool marked(text::Date date, const FlightId& id) {
    bool m = false;
    with("FLGKONT", [&](db::WorkArea& a) {
      if (a.seek(flight_key(date, id), db::SeekMode::Exact)) m = a.deleted();
    });
    return m;
  }
  // A field of passenger line `recno` as its value's text.
  std::string line_field(std::uint32_t recno, std::string_view field) {
    std::string out;
    with("PL_", [&](db::WorkArea& a) {
      a.go_to(recno);
      out = std::string(a.text(field));
    });
    return out;
  }
  double line_num(std::uint32_t recno, std::string_view field) {
    double out = 0;
    with("PL_", [&](db::WorkArea& a) {
      a.go_to(recno);
      out = a.num(field);
    });
    return out;
  }

  // Runs `screen` on `script`; true when it ended, false when it waited for
  // more keys (the screen is then readable).
  bool run(const std::function<void(core::Station&)>& screen, const std::string& script) {
    cs.hs.type(script);
    try {
      screen(cs.st);
      cs.st.areas.close_all();
      return true;
    } catch (const console::ScriptExhausted&) {
      cs.st.areas.close_all();
      return false;
    }
  }
};

// The text of a report printed to PDF and read back with pdftotext.
inline std::string pdf_text(const print::PrintJob& job, const std::filesystem::path& dir) {
  const std::filesystem::path pdf = dir / "readback.pdf";
  const print::Result w = print::write_pdf(job.text(), pdf);
  EXPECT_TRUE(w.ok()) << w.error;
  const std::vector<std::string> argv = {"pdftotext", "-layout", "-enc", "UTF-8", pdf.string(), "-"};
  const sys::ProcessResult r = sys::run_process(argv);
  EXPECT_TRUE(r.ok()) << r.error << r.stderr_text;
  return r.stdout_text;
}

// The first line of `text` holding `needle` ("" when none).
inline std::string line_with(const std::string& text, std::string_view needle) {
  std::size_t at = text.find(needle);
  if (at == std::string::npos) return {};
  const std::size_t from = text.rfind('\n', at);
  const std::size_t to = text.find('\n', at);
  return text.substr(from == std::string::npos ? 0 : from + 1,
                     to == std::string::npos ? std::string::npos : to - (from == std::string::npos ? 0 : from + 1));
}

}  // namespace pelora::products::testing
