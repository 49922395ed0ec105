#pragma once
// The fixture year of settlement_station.h dressed for the printouts: the
// agency 011 and the operator 007 in their master tables, the lines with
// legs, tickets and prices, account-book rows on demand, and the printed
// text read back line by line.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "settlement_station.h"

namespace pelora::settlements::testing {

inline text::Date day(int y, int m, int d) { return *text::Date::from_ymd(y, m, d); }
inline text::Money m(std::int64_t cents) { return text::Money::cents(cents); }

// The fixture with its parties and the lines dressed as a settlement
// printout shows them: MEIER flies there and back, SCHULZ has no outbound
// date nor remark ("VOID") and an open return.
struct PrintStation : SettlementStation {
  explicit PrintStation(std::string_view script = "") : SettlementStation(script) {
    core::Station& st = cs.st;
    st.g.P_RB = "REISEBUERO SONNE";
    st.g.P_MWST = 19;
    st.g.P_STEUER_NR = "";
    // The user's paper layout: the info block at column 100, the footnote
    // from row 62.
    st.g.P_INFO_S = 100;
    st.g.P_FUSS_Z = 62;
    db::WorkArea* agt = core::open_table(st, {"AGT"});
    EXPECT_NE(agt, nullptr);
    EXPECT_TRUE(agt->append_blank());
    for (const auto& [f, v] : {std::pair{"AGT_CODE", "011"}, {"AGENTUR", "REISEBUERO MOND"}, {"ANREDE", "Frau"},
                               {"NAME", "Mond"}, {"VORNAME", "Luise"}, {"STRASSE", "Mondweg 5"}, {"PLZ", "50667"},
                               {"ORT", "Koeln"}, {"TELEFON", "0221 5555"}, {"TELEFAX", "0221 5556"},
                               {"EMAIL", "mond@example.org"}, {"FINANZAMT", "Koeln-Mitte"},
                               {"STEUER_NR", "214/5555/0001"}, {"AGT_MW", "J"}})
      agt->set_text(f, v);
    agt->unlock();
    db::WorkArea* ver = core::open_table(st, {"VER"});
    EXPECT_NE(ver, nullptr);
    EXPECT_TRUE(ver->append_blank());
    for (const auto& [f, v] : {std::pair{"VER_CODE", "007"}, {"VERANST", "FLIEGER TOURS"}, {"STRASSE", "Am Hafen 1"},
                               {"PLZ", "20095"}, {"ORT", "Hamburg"}, {"TELEFON", "040 777"}, {"VER_MW", "J"}})
      ver->set_text(f, v);
    ver->unlock();
    st.areas.close_all();
    edit("MEIER", [](db::WorkArea& a) {
      a.set_text("BCH_ART", "P");
      a.set_text("VORNAME", "HANS");
      a.set_text("SEX", "MR");
      a.set_text("E_TIX_NR", "2201234567890");
      a.set_text("VER_CODE", "007");
      a.set_text("VER_BCH_NR", "V1001");
      a.set_date("H_ABFLGDAT", day(2026, 3, 1));
      a.set_text("H_VON", "DUS");
      a.set_text("H_NACH", "PMI");
      a.set_date("R_ABFLGDAT", day(2026, 3, 15));
      a.set_text("R_VON", "PMI");
      a.set_text("R_NACH", "DUS");
      a.set_num("NETTO", 92.00);
      a.set_num("TAX_1", 8.40);
      a.set_num("ZUSCHLAG", 2.00);
      a.set_num("EK_PRS", 90.00);
      a.set_num("VER_PROVX", 10.00);
      a.set_num("VER_MWST", 1.90);
    });
    edit("SCHULZ", [](db::WorkArea& a) {
      a.set_text("BCH_ART", "P");
      a.set_text("VORNAME", "EVA");
      a.set_text("VER_CODE", "007");
      a.set_text("VER_BCH_NR", "V1002");
      a.set_text("R_BEM", "OPEN");
      a.set_text("R_VON", "PMI");
      a.set_text("R_NACH", "DUS");
      a.set_num("LST_PRS", 105.00);
      a.set_num("NETTO", 96.00);
      a.set_num("AGT_PROVX", 4.30);
      a.set_num("AGT_MWST", 0.80);
      a.set_num("EK_PRS", 88.00);
    });
  }

  void edit(std::string_view name, const std::function<void(db::WorkArea&)>& fill) {
    db::WorkArea* a = core::open_table(cs.st, {"PL_"});
    ASSERT_NE(a, nullptr);
    for (a->go_top(); !a->eof(); a->skip())
      if (std::string(a->text("NAME")).starts_with(name)) {
        ASSERT_TRUE(a->lock_record(a->recno()));
        fill(*a);
        a->unlock();
      }
    cs.st.areas.close_all();
  }

  // Appends rows to a party's account book: CODE, BETRAG, EINNAHME,
  // AUSGABE, GUTSCHRIFT.
  struct BookRow {
    const char* code;
    double betrag, einnahme, ausgabe, gutschrift;
  };
  void book(std::string_view prefix, std::initializer_list<BookRow> rows) {
    ASSERT_TRUE(cashbooks::KASSE_OP(cs.st, prefix, "2026", 20));
    db::WorkArea& b = cs.st.areas.area(20);
    for (const BookRow& r : rows) {
      ASSERT_TRUE(b.append_blank());
      b.set_date("DATUM", day(2026, 1, 10));
      b.set_text("CODE", r.code);
      b.set_num("BETRAG", r.betrag);
      b.set_num("EINNAHME", r.einnahme);
      b.set_num("AUSGABE", r.ausgabe);
      b.set_num("GUTSCHRIFT", r.gutschrift);
      b.unlock();
    }
    cs.st.areas.close(20);
  }
};

// The printed lines without trailing blanks, the letterhead's rows left
// out (from the first row holding `from`).
inline std::vector<std::string> lines_from(const std::string& text, std::string_view from) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  bool on = false;
  while (std::getline(in, l)) {
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ' || l.back() == '\f')) l.pop_back();
    if (!on && l.find(from) != std::string::npos) on = true;
    if (on) out.push_back(l);
  }
  return out;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

}  // namespace pelora::settlements::testing
