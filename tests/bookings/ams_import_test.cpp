// The import of airline booking files as the clerk runs it: the file read
// into the work table with operator and agency, the review's marks, the
// transfer with one number per operator booking, the extra charges, the
// rename, and the faults that must leave every table as it was.

#include "bookings/ams_import.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../documents/booking_fixture.h"
#include "../masterdata/masterdata_fixture.h"
#include "app/assembly.h"
#include "bookings/bookings.h"
#include "bookings/booking_driver.h"
#include "bookings/commit.h"
#include "core/tables.h"
#include "office/session.h"
#include "platform/console/headless_backend.h"
#include "support/headless_station.h"
#include "core/batch.h"
#include "core/program_log.h"
#include "core/boundary.h"
#include "support/files.h"
#include "support/full_disk.h"
#include "support/index_check.h"
#include "support/kill_points.h"
#include "support/processes.h"

namespace pelora::bookings {
namespace {

namespace fs = std::filesystem;
using masterdata::testing::add_records;
using masterdata::testing::rows_of;

// A record from its non-empty fields (1-based).
std::string record(const std::map<int, std::string>& fields) {
  std::string out;
  for (int f = 1; f <= ams::kFields; ++f) {
    const auto it = fields.find(f);
    if (it != fields.end()) out += it->second;
    out += "|";
  }
  return out + "\r\n";
}

// A passenger of operator booking `ver` on a round trip, fare 200, taxes
// 30 + 20, total 260.
std::map<int, std::string> passenger(std::string ver, std::string name, std::string first = "HANS") {
  return {{1, "S"},        {2, ver},       {3, "1234567890"}, {4, "MR"},       {5, name},     {6, first},
          {7, "PC"},       {8, "1001"},    {9, "10.07.26"},   {10, "DUS"},     {11, "AYT"},   {12, "10.30"},
          {13, "14.45"},   {28, "PC"},     {29, "1002"},      {30, "24.07.26"}, {31, "AYT"},  {32, "DUS"},
          {35, "200.00"},  {36, "30.00"},  {37, "20.00"},     {38, "260.00"},   {40, "Reisebuero Sonne"}};
}

struct ImportStation {
  ImportStation() : cs(masterdata::testing::station()) {
    core::Station& s = st();
    add_records(s, "VER", {{{"VER_CODE", "010"}, {"VERANST", "ALPENSONNE"}},
                           {{"VER_CODE", "020"}, {"VERANST", "Pegasus Flug"}},
                           {{"VER_CODE", "030"}, {"VERANST", "SUNEXPRESS"}},
                           {{"VER_CODE", "040"}, {"VERANST", "DUS-TOURS"}}});
    add_records(s, "AGT", {{{"AGT_CODE", "001"}, {"AGENTUR", "EIGENES BUERO"}},
                           {{"AGT_CODE", "005"}, {"AGENTUR", "REISEBUERO SONNE"}},
                           {{"AGT_CODE", "006"}, {"AGENTUR", "MONDREISEN"}, {"EMAIL", "Info@Mond.de"}},
                           {{"AGT_CODE", "007"}, {"AGENTUR", "STERNTOUR"}, {"TELEFON", "0211 987654 "}}});
    s.g.P_MWST = 19;
    s.apply_directories();
  }
  core::Station& st() { return cs->st; }

  text::Date yesterday() { return st().today() - 1; }
  fs::path file(std::string_view ext, std::string prefix = "") {
    const fs::path p = *st().path_of(st().g.P_AMS + prefix + import_file_name(yesterday(), ext));
    fs::create_directories(p.parent_path());
    return p;
  }
  void write(std::string_view ext, const std::vector<std::map<int, std::string>>& recs) {
    std::ofstream out(file(ext), std::ios::binary);
    for (const auto& r : recs) out << record(r);
  }

  // BCH_AMS on `script`; true when it ended.
  bool run(std::string_view script) {
    cs->hs.type(script);
    try {
      BCH_AMS(st());
      return true;
    } catch (const console::ScriptExhausted&) {
      return false;
    }
  }

  std::vector<std::string> work(const std::vector<std::string>& fields) {
    st().areas.close_all();
    std::vector<std::string> out;
    db::WorkArea* w = core::open_table(st(), {"BCHX_", 2, db::OpenMode::Shared, false}, false);
    EXPECT_NE(w, nullptr);
    if (w == nullptr) return out;
    for (w->go_top(); !w->eof(); w->skip()) {
      std::string row = w->deleted() ? "*" : "";
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) row += "|";
        const db::FieldDesc& d = w->field_desc(w->field(fields[i]));
        if (d.type == db::FieldType::Numeric) {
          char buf[40];
          std::snprintf(buf, sizeof buf, "%.*f", d.decimals, w->num(fields[i]));
          row += buf;
        } else if (d.type == db::FieldType::Date) {
          row += text::to_dtoc(w->date(fields[i]));
        } else {
          row += std::string(text::rtrim(w->text(fields[i])));
        }
      }
      out.push_back(row);
    }
    st().areas.close_all();
    return out;
  }
  std::vector<std::string> list(const std::vector<std::string>& fields) { return rows_of(st(), "PL_2026", fields); }

  std::unique_ptr<core::testing::CoreStation> cs;
};

// Source 1 (first in the menu), the date proposed (yesterday): the count,
// the work lines, "Fertig !", then the review.
constexpr std::string_view kToReview = "{Enter}{Enter}{Enter}{Enter}";

TEST(AmsImport, WritesTheWorkLinesWithOperatorAgencyAndConversions) {
  ImportStation s;
  auto open_return = passenger("A1", "Müller", "Jürgen");
  open_return.erase(30);  // return leg: airports, no date
  open_return[40] = "";
  s.write("PGS", {passenger("A1", "MEIER"), open_return});
  EXPECT_FALSE(s.run("{Enter}{Enter}"));
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "[PEGASUS]");
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "AMS-Datei: " + import_file_name(s.yesterday(), "PGS"));
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "Anzahl der Eintraege: 2");
  EXPECT_FALSE(s.run(kToReview));
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "[Strg+F8]:Daten uebertr.");
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "MEIER");

  const std::string file = import_file_name(s.yesterday(), "PGS");
  const std::string day = text::to_dtoc(s.yesterday());
  EXPECT_EQ(s.work({"BCH_ART", "BCH_DAT", "VER_BCH_NR", "NAME", "VORNAME", "VER_CODE", "VERANST", "AGT_CODE",
                    "AGENTUR", "AMS_BEM", "BEARBEITER", "PTA", "BEZ_KND", "F_P", "DI_VER", "VER_MW", "WAEHRUNG"}),
            (std::vector<std::string>{
                "S|" + day + "|A1|MEIER|HANS|020|Pegasus Flug|005|REISEBUERO SONNE|" + file + "|ANNA|-|-|F|N|N|EUR",
                // Umlauts in code page 850, upper-cased; no agency field: the own agency.
                "S|" + day + "|A1|M\x9aLLER|J\x9aRGEN|020|Pegasus Flug|001|EIGENES BUERO|" + file +
                    "|ANNA|-|-|F|N|N|EUR"}));
  EXPECT_EQ(s.work({"H_ABFLGDAT", "H_FLG_TAG", "H_ABFLUG", "R_ABFLGDAT", "R_FLG_TAG", "R_BEM", "FLG_ART",
                    "LST_PRS", "TAX_3", "EK_PRS", "VK_PRS"}),
            (std::vector<std::string>{"10.07.26|FR|10.30|24.07.26|FR||RT|200.00|60.00|260.00|260.00",
                                      "10.07.26|FR|10.30|  .  .  ||OPEN|RT|200.00|60.00|260.00|260.00"}));
}

// The settings that change what a record becomes, through the writing of
// the work lines as the screen does it.
TEST(AmsImport, ImportSettings) {
  struct Case {
    const char* what;
    int source;
    std::vector<std::pair<std::string, std::string>> settings;
    std::string expected;  // LST_PRS|BRUTTO|EK_PRS|VK_PRS|TAX_3|ZUSCHLAG_5|VER_CODE|AGT_CODE
  };
  const std::vector<Case> cases = {
      {"none", 1, {}, "200.00|200.00|260.00|260.00|60.00|0.00|020|005"},
      {"fee-net, source 6", 6, {{"import fee-net prices", "J"}}, "210.00|240.00|210.00|240.00|30.00|0.00|040|005"},
      {"fee-net, not source 6", 1, {{"import fee-net prices", "J"}}, "200.00|200.00|260.00|260.00|60.00|0.00|020|005"},
      {"service charge, round trip", 1, {{"import service charge", "J"}},
       "200.00|200.00|260.00|270.00|60.00|10.00|020|005"},
      {"purchase only, source 1", 1, {{"import purchase price only", "J"}},
       "0.00|0.00|260.00|0.00|0.00|0.00|020|005"},
      {"purchase only, not source 7", 7, {{"import purchase price only", "J"}},
       "200.00|200.00|260.00|260.00|60.00|0.00||005"},
      {"operator fragment replaced", 1, {{"import operator fragments", "PGS=ALPEN"}},
       "200.00|200.00|260.00|260.00|60.00|0.00|010|005"},
      {"DUS compared as written", 6, {}, "200.00|200.00|260.00|260.00|60.00|0.00|040|005"},
      {"agency rule", 1, {{"import agency rules", "PGS:40:Sonne=007"}},
       "200.00|200.00|260.00|260.00|60.00|0.00|020|007"},
      {"agency rule, fallback", 1, {{"import agency rules", "PGS:40:Mond=006;PGS:40:*=001"}},
       "200.00|200.00|260.00|260.00|60.00|0.00|020|001"},
      {"exclusion rule", 1, {{"import exclusion rules", "PGS:40:Sonne"}},
       "200.00|200.00|260.00|260.00|60.00|0.00|020|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImportStation s;
    core::Station& st = s.st();
    for (const auto& [name, value] : c.settings) st.settings.put({name, core::SettingKind::Text, ""}, value);
    ASSERT_TRUE(core::open_tables(st, {{"AGT"}, {"VER"}}));
    ASSERT_NE(core::open_table(st, {"PL_"}), nullptr);
    for (int a : {1, 50, 51}) st.areas.area(a).set_order(0);
    db::WorkArea* w = open_work_table(st, WorkTableStart::Fresh);
    ASSERT_NE(w, nullptr);
    ams::Record r;
    for (const auto& [f, v] : passenger("A1", "MEIER")) r[static_cast<std::size_t>(f - 1)] = v;
    EXPECT_EQ(write_import_lines(st, *w, {r}, c.source, s.yesterday(), "X"), 1);
    EXPECT_EQ(s.work({"LST_PRS", "BRUTTO", "EK_PRS", "VK_PRS", "TAX_3", "ZUSCHLAG_5", "VER_CODE", "AGT_CODE"}),
              std::vector<std::string>{c.expected});
  }
}

TEST(AmsImport, AgencyByNameEmailTelephoneOrOwn) {
  ImportStation s;
  auto by = [](std::map<int, std::string> f) {
    auto p = passenger("A", "X");
    p.erase(40);
    for (auto& [k, v] : f) p[k] = v;
    return p;
  };
  s.write("PGS", {by({{40, " mondreisen "}}), by({{41, "info@mond.DE"}}), by({{42, "+49 211 987654"}}),
                  by({{40, "Unbekannt"}, {42, "12"}}), by({{40, "SONNE"}, {41, "info@mond.de"}})});
  EXPECT_FALSE(s.run(kToReview));
  EXPECT_EQ(s.work({"AGT_CODE", "AGENTUR"}),
            (std::vector<std::string>{"006|MONDREISEN", "006|MONDREISEN", "007|STERNTOUR", "001|EIGENES BUERO",
                                      "005|REISEBUERO SONNE"}));
}

TEST(AmsImport, DefaultSourceAndAjetSetting) {
  ImportStation s;
  s.st().settings.put(kImportDefaultSource.def(), "2");
  EXPECT_FALSE(s.run("{Enter}{Enter}"));
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "[SUN EXPRESS]");
  EXPECT_SCREEN_CONTAINS(s.cs->hs, ".SNX");
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "AMS-Datei nicht gefunden. Weiter mit beliebiger Taste !");
  EXPECT_EQ(source_ext(s.st(), 9), "");
  s.st().settings.put(kAjetImport, true);
  EXPECT_EQ(source_ext(s.st(), 9), "AJT");
}

TEST(AmsImport, MissingFileInDutch) {
  ImportStation s;
  s.st().g.P_LANG = "NL";
  EXPECT_FALSE(s.run("{Enter}{Enter}"));
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "AMS bestand: ");
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "AMS bestand niet gevonden. Druk op een toets !");
}

// A malformed line stops the import before anything is written: the work
// table keeps what it held, the passenger list is untouched.
TEST(AmsImport, MalformedLineChangesNothing) {
  ImportStation s;
  s.write("PGS", {passenger("A1", "MEIER")});
  EXPECT_FALSE(s.run(std::string(kToReview) + "{Esc}"));
  const std::vector<std::string> before = s.work({"NAME", "AMS_BEM"});
  ASSERT_EQ(before.size(), 1u);
  auto bad = passenger("B1", "SCHULZE");
  bad[35] = "12,50";
  s.write("PGS", {passenger("A2", "LANG"), bad});
  EXPECT_FALSE(s.run("{Enter}{Enter}"));
  EXPECT_SCREEN_CONTAINS(s.cs->hs, import_file_name(s.yesterday(), "PGS"));
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "2");
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "35");
  EXPECT_EQ(s.work({"NAME", "AMS_BEM"}), before);
  EXPECT_TRUE(s.list({"NAME"}).empty());
}

// Operator bookings A, A, B, B, C with the first B line marked (Del): A's
// two lines share a number; the marked line neither joins the two B
// bookings' numbers nor lets B merge into A.
TEST(AmsImport, TransferNumbersPerOperatorBookingAndSkipsMarkedLines) {
  ImportStation s;
  documents::testing::add_lines(s.st(), {{{"BCH_NR", "41"}, {"NAME", "ALT"}}});
  s.write("PGS", {passenger("A", "EINS"), passenger("A", "ZWEI"), passenger("B", "DREI"), passenger("B", "VIER"),
                  passenger("C", "FUENF")});
  const std::string marked = std::string(kToReview) + "{Down}{Down}{Del}";
  EXPECT_FALSE(s.run(marked + "{Ctrl+F8}"));
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "Anzahl der Buchungseintraege, die uebertragen werden : 4");
  std::optional<pelora::testing::ScreenText> seen;
  s.cs->hs.console.bind_hot_key(console::key::kF12, [&] { seen.emplace(s.cs->hs.screen()); });
  // The count, "Fertig !", a second Ctrl+F8 that does nothing, Esc, the last key.
  EXPECT_TRUE(s.run(marked + "{Ctrl+F8}{Enter}{F12}{Enter}{Ctrl+F8}{Esc}{Enter}"));
  ASSERT_TRUE(seen.has_value());
  EXPECT_SCREEN_CONTAINS(*seen, "Fertig ! 4 Buchungseintraege wurden uebertragen !");
  EXPECT_EQ(s.list({"BCH_NR", "NAME", "VER_BCH_NR", "BCH_ART"}),
            (std::vector<std::string>{"41|ALT||", "42|EINS|A|S", "42|ZWEI|A|S", "43|VIER|B|S", "44|FUENF|C|S"}));
  EXPECT_EQ(s.work({"NAME", "TIX_MARK"}),
            (std::vector<std::string>{"*EINS|", "*ZWEI|", "DREI|X", "*VIER|", "*FUENF|"}));
  // Renamed, so that the file is not offered again.
  EXPECT_FALSE(fs::exists(s.file("PGS")));
  EXPECT_TRUE(fs::exists(s.file("PGS", "_")));
  db::WorkArea* pl = core::open_table(s.st(), {"PL_"});
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(pelora::testing::index_disagreement(*pl), "");
}

// F8 finds a line of the review by its name; Del then marks that line.
TEST(AmsImport, SearchInTheReview) {
  ImportStation s;
  s.write("PGS", {passenger("A", "EINS"), passenger("A", "ZWEI"), passenger("B", "DREI")});
  EXPECT_TRUE(s.run(std::string(kToReview) + "{F8}ZWEI{PageDown}{Enter}{Del}{Esc}{Enter}"));
  EXPECT_EQ(s.work({"NAME", "TIX_MARK"}), (std::vector<std::string>{"EINS|", "ZWEI|X", "DREI|"}));
}

TEST(AmsImport, PresentPassengerIsMarkedAndNotTransferred) {
  ImportStation s;
  documents::testing::add_lines(
      s.st(), {{{"BCH_NR", "7"}, {"NAME", "MEIER"}, {"VORNAME", "HANS"}, {"VER_BCH_NR", "A1"}, {"VK_PRS", "260"}}});
  // Present; another operator booking; another first name.
  s.write("PGS", {passenger("A1", "MEIER"), passenger("A2", "MEIER"), passenger("A1", "MEIER", "EVA")});
  EXPECT_FALSE(s.run(std::string(kToReview) + "{Alt+F8}"));
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "Anzahl der Buchungseintraege, die uebertragen werden : 2");
  EXPECT_EQ(s.work({"VORNAME", "TIX_MARK"}), (std::vector<std::string>{"HANS|X", "HANS|", "EVA|"}));
  EXPECT_TRUE(s.run(std::string(kToReview) + "{Ctrl+F8}{Enter}{Enter}{Esc}{Enter}"));
  EXPECT_EQ(s.list({"BCH_NR", "VORNAME", "VER_BCH_NR"}),
            (std::vector<std::string>{"7|HANS|A1", "8|HANS|A2", "9|EVA|A1"}));
}

// A transfer that adds nothing (every line present) says so and leaves the
// file as it is.
TEST(AmsImport, TransferAddingNothing) {
  ImportStation s;
  documents::testing::add_lines(
      s.st(), {{{"BCH_NR", "7"}, {"NAME", "MEIER"}, {"VORNAME", "HANS"}, {"VER_BCH_NR", "A1"}, {"VK_PRS", "260"}}});
  s.write("PGS", {passenger("A1", "MEIER")});
  EXPECT_FALSE(s.run(std::string(kToReview) + "{Ctrl+F8}{Enter}"));
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "Daten vorher uebertragen oder fehlerhafte Datenuebertragung !");
  EXPECT_TRUE(s.run(std::string(kToReview) + "{Ctrl+F8}{Enter}{Enter}{Esc}{Enter}"));
  EXPECT_TRUE(fs::exists(s.file("PGS")));
  EXPECT_EQ(s.list({"BCH_NR"}).size(), 1u);
}

// Extra charges of sources 2 (a filled first field) and 9 (no fare and no
// taxes) go onto the lines of their passenger in their operator booking.
TEST(AmsImport, ExtraCharges) {
  for (int source : {2, 9}) {
    SCOPED_TRACE(source);
    ImportStation s;
    s.st().settings.put(kAjetImport, true);
    const std::string ext(source_ext(s.st(), source));
    auto line = [&](std::string ver, std::string first) {
      auto p = passenger(ver, "MEIER", first);
      p[1] = "";
      return p;
    };
    auto extra = line("A1", "HANS");
    extra[1] = source == 2 ? "Z" : "";
    for (int f : {35, 36, 37}) extra[f] = "0";
    extra[38] = "25.00";
    s.write(ext, {line("A1", "HANS"), line("A1", "EVA"), line("A2", "HANS"), extra});
    std::string choose;
    for (int i = 1; i < source; ++i) choose += "{Down}";
    EXPECT_TRUE(s.run(choose + std::string(kToReview) + "{Ctrl+F8}{Enter}{Enter}{Esc}{Enter}"));
    const std::string file = import_file_name(s.yesterday(), ext);
    EXPECT_EQ(s.list({"VORNAME", "VER_BCH_NR", "ZUSCHLAG_3", "AMS_BEM", "VK_PRS"}),
              (std::vector<std::string>{"HANS|A1|25.00|" + file + " /25.00|285.00", "EVA|A1|0.00|" + file + "|260.00",
                                        "HANS|A2|0.00|" + file + "|260.00"}));
    EXPECT_EQ(s.work({"BCH_ART"}).back(), "*E") << "applied once";
  }
}

TEST(AmsImport, RenameNeverOverwrites) {
  const fs::path dir = fs::temp_directory_path() / ("ams_rename_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "261214.PGS") << "new";
  std::ofstream(dir / "_261214.PGS") << "old";
  EXPECT_EQ(rename_transferred(dir / "261214.PGS"), dir / "__261214.PGS");
  EXPECT_FALSE(fs::exists(dir / "261214.PGS"));
  std::ifstream old(dir / "_261214.PGS");
  std::string text;
  old >> text;
  EXPECT_EQ(text, "old");
  EXPECT_EQ(rename_transferred(dir / "missing.PGS"), std::nullopt);
  // A rename stopped between its link and its unlink (file systems that
  // rename without replacing no other way) left the file under both names:
  // the finishing takes away the old name only, and makes no third.
  std::ofstream(dir / "261215.PGS") << "stopped";
  fs::create_hard_link(dir / "261215.PGS", dir / "_261215.PGS");
  EXPECT_EQ(rename_transferred(dir / "261215.PGS"), dir / "_261215.PGS");
  EXPECT_FALSE(fs::exists(dir / "261215.PGS"));
  EXPECT_FALSE(fs::exists(dir / "__261215.PGS"));
  fs::remove_all(dir);
}

// Import lines left in the work table are no unfinished booking: booking
// entry neither offers them nor gives seats back for them.
TEST(AmsImport, BookingEntryIgnoresLeftoverImportLines) {
  ImportStation s;
  s.write("PGS", {passenger("A1", "MEIER")});
  EXPECT_FALSE(s.run(std::string(kToReview)));
  ASSERT_EQ(s.work({"NAME"}).size(), 1u);
  s.cs->hs.type("{Enter}");  // the last booking number
  try {
    BCH(s.st(), 'C', 'S');
  } catch (const console::ScriptExhausted&) {
  }
  EXPECT_SCREEN_LACKS(s.cs->hs, "nicht vollstaendig gespeichert");
  EXPECT_TRUE(s.work({"NAME"}).empty());
}

// A transfer stopped after its numbers were written is finished at the next
// start: the lines that reached the list unmarked (the lines move in
// batches, marked once a batch is written) are recognised, the booking none
// of whose lines did gets a fresh number (another station took its old one).
TEST(AmsImport, StoppedTransferIsFinishedAtTheNextStart) {
  ImportStation s;
  s.write("PGS", {passenger("A", "EINS"), passenger("A", "ZWEI"), passenger("B", "DREI"), passenger("C", "VIER")});
  EXPECT_FALSE(s.run(std::string(kToReview)));
  // As a stop after EINS, ZWEI and DREI reached the list, only EINS marked;
  // then another station committed number 7.
  {
    core::Station& st = s.st();
    st.areas.close_all();
    db::WorkArea* w = core::open_table(st, {"BCHX_", 2, db::OpenMode::Shared, false}, false);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(core::open_table(st, {"PL_"}), nullptr);
    db::WorkArea& pl = st.areas.area(1);
    pl.set_order(0);
    const double numbers[] = {5, 5, 6, 7};
    for (std::uint32_t r = 1; r <= 4; ++r) {
      w->go_to(r);
      ASSERT_TRUE(w->rlock());
      w->set_num("BCH_NR", numbers[r - 1]);
      w->commit();
      if (r < 4) {
        ASSERT_TRUE(pl.append_from_record(*w));
        pl.commit();
        pl.unlock();
      }
      if (r == 1) w->delete_record();
      w->commit();
      w->unlock();
    }
    st.areas.close_all();
    documents::testing::add_lines(st, {{{"BCH_NR", "7"}, {"NAME", "FREMD"}}});
  }
  EXPECT_FALSE(s.run(""));
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "Die letzte Uebertragung dieses Arbeitsplatzes wird jetzt abgeschlossen !");
  EXPECT_FALSE(s.run("{Enter}"));
  // VIER is the one line the finishing moved: the others were in the list.
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "Fertig ! 1 Buchungseintraege wurden uebertragen !");
  EXPECT_FALSE(s.run("{Enter}{Enter}"));  // finished, then the source menu
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "PEGASUS");
  EXPECT_EQ(s.list({"BCH_NR", "NAME"}),
            (std::vector<std::string>{"5|EINS", "5|ZWEI", "6|DREI", "7|FREMD", "8|VIER"}));
  // Finishing renames the file too (stopped by an earlier version, it kept
  // its name).
  EXPECT_FALSE(fs::exists(s.file("PGS")));
  EXPECT_TRUE(fs::exists(s.file("PGS", "_")));
}

// An import of operator bookings of one to three passengers (passengers
// A1, B1..B3, ...) after list line 41: as source 1, or as source 2 with an
// extra charge of 25.00 for B2.
struct Family {
  std::string ver;
  int size;
};
struct FamilyImport {
  std::vector<Family> families;
  bool charge = false;

  std::string ext() const { return charge ? "SNX" : "PGS"; }
  int source() const { return charge ? 2 : 1; }
  std::string to_review() const { return (charge ? "{Down}" : "") + std::string(kToReview); }
  int lines() const {
    int n = 0;
    for (const Family& f : families) n += f.size;
    return n;
  }
  std::vector<std::map<int, std::string>> records() const {
    std::vector<std::map<int, std::string>> recs;
    for (const Family& f : families) {
      for (int i = 1; i <= f.size; ++i) {
        recs.push_back(passenger(f.ver, f.ver + std::to_string(i)));
        if (charge) recs.back()[1] = "";
      }
    }
    if (charge) {
      auto extra = passenger("B", "B2");
      extra[1] = "Z";
      for (int f : {35, 36, 37}) extra[f] = "0";
      extra[38] = "25.00";
      recs.push_back(extra);
    }
    return recs;
  }
  // The list after a whole transfer (fields kFamilyFields): each booking
  // under the next number, B2 with its charge once.
  std::vector<std::string> transferred() const {
    std::vector<std::string> rows{"41|ALT||0.00|0.00"};
    int nr = 42;
    for (const Family& f : families) {
      for (int i = 1; i <= f.size; ++i) {
        const std::string name = f.ver + std::to_string(i);
        const bool charged = charge && name == "B2";
        rows.push_back(std::to_string(nr) + "|" + name + "|" + f.ver + (charged ? "|25.00|285.00" : "|0.00|260.00"));
      }
      ++nr;
    }
    return rows;
  }
};
const std::vector<std::string> kFamilyFields = {"BCH_NR", "NAME", "VER_BCH_NR", "ZUSCHLAG_3", "VK_PRS"};
// Moved two lines at a time at most, a transfer of A(1) B(3) C(1) D(1)
// E(2) has the batches [A] [B] [C D] [E]: a batch stops before the booking
// it would cut, and B, longer than a batch, goes alone.
const FamilyImport kFamilies{{{"A", 1}, {"B", 3}, {"C", 1}, {"D", 1}, {"E", 2}}};
constexpr std::size_t kFamilyBatch = 2;

// An office with list line 41 and the import's lines in user 1's work
// table, as the review has them.
std::unique_ptr<ImportStation> family_office(const FamilyImport& imp) {
  auto s = std::make_unique<ImportStation>();
  documents::testing::add_lines(s->st(), {{{"BCH_NR", "41"}, {"NAME", "ALT"}}});
  s->write(imp.ext(), imp.records());
  EXPECT_FALSE(s->run(imp.to_review()));
  s->st().areas.close_all();
  return s;
}

// The transfer of that work table by another station of user 1, batches of
// kFamilyBatch lines; `stopping` is called once the tables are open.
int transfer_families(ImportStation& s, const FamilyImport& imp, const std::function<void(core::Station&)>& stopping) {
  auto cs = masterdata::testing::station_on(*s.cs);
  core::Station& st = cs->st;
  st.apply_directories();
  if (!core::open_tables(st, {{"AGT"}, {"VER"}}, false) || core::open_table(st, {"PL_"}, false) == nullptr) return 2;
  st.areas.area(1).set_order(0);
  if (open_work_table(st, WorkTableStart::Keep) == nullptr) return 3;
  stopping(st);
  return transfer_import(st, imp.source(), db::WaitPolicy::once(), kFamilyBatch).appended == imp.lines() ? 0 : 4;
}

// Per operator booking: how many of its lines the list holds (under one
// number each, checked).
std::map<std::string, int> lines_per_booking(ImportStation& s) {
  std::map<std::string, int> count;
  std::map<std::string, std::string> number;
  for (const std::string& row : s.list({"BCH_NR", "NAME", "VER_BCH_NR"})) {
    const std::string nr = row.substr(0, row.find('|')), ver = row.substr(row.rfind('|') + 1);
    if (ver.empty()) continue;
    ++count[ver];
    EXPECT_EQ(number.emplace(ver, nr).first->second, nr) << "booking " << ver << " under two numbers";
  }
  return count;
}

std::string log_text(core::Station& st) {
  return fs::exists(core::program_log_path(st)) ? pelora::testing::file_bytes(core::program_log_path(st))
                                                 : std::string();
}

// The station killed at every write of an import's transfer in turn: the
// list holds every booking whole or not at all, before anyone finishes
// anything; the next login of the user finishes the transfer under the
// same numbers, renames the file and says so, and applies an extra charge
// once; a re-run of the import (the file delivered again) adds nothing and
// splits nothing, a charged line found present by its price without the
// charge (and charged no second time).
TEST(AmsImport, KilledAtAnyWriteOfTheTransferLeavesEveryBookingWholeOrAbsent) {
  const struct {
    const char* what;
    FamilyImport imp;
  } cases[] = {
      {"bookings of one to three", kFamilies},
      {"an extra charge", {{{"B", 3}}, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FamilyImport& imp = c.imp;
    std::unique_ptr<ImportStation> s;
    int whole = 0, absent = 0, finished = 0, untouched = 0;
    const int points = pelora::testing::kill_at_each_point(
        [&](int) { s = family_office(imp); },
        [&](pelora::testing::KillSwitch& kill) {
          return transfer_families(*s, imp, [&](core::Station& st) { kill.arm(st.areas); });
        },
        [&](int, bool) {
          const fs::path file = s->file(imp.ext()), renamed = s->file(imp.ext(), "_");
          // As the stop left it.
          for (const Family& f : imp.families) {
            const int n = lines_per_booking(*s)[f.ver];
            EXPECT_TRUE(n == 0 || n == f.size) << "booking " << f.ver << ": " << n << " of " << f.size;
            ++(n == 0 ? absent : whole);
          }
          if (!lines_per_booking(*s).empty()) {
            EXPECT_TRUE(fs::exists(renamed)) << "lines in the list, file not renamed";
          }
          // The next login of the user.
          const std::string log_before = log_text(s->st());
          {
            auto login = masterdata::testing::station_on(*s->cs, "{F12}{Enter}");
            std::optional<pelora::testing::ScreenText> seen;
            login->hs.console.bind_hot_key(console::key::kF12, [&] { seen.emplace(login->hs.screen()); });
            core::finish_stopped_postings(login->st);
            int in_list = 0;
            for (const auto& [ver, n] : lines_per_booking(*s)) in_list += n;
            finish_stopped_commits(login->st);
            const std::vector<std::string> rows = s->list(kFamilyFields);
            if (rows.size() == 1) {
              ++untouched;  // stopped before the numbers were written: the file waits for the import
              EXPECT_FALSE(seen.has_value());
              EXPECT_TRUE(fs::exists(file));
              EXPECT_EQ(log_text(s->st()), log_before);
            } else {
              ++finished;
              EXPECT_EQ(rows, imp.transferred());
              EXPECT_FALSE(fs::exists(file));
              EXPECT_TRUE(fs::exists(renamed));
              // The count is of the lines the finishing moved (none: no count).
              EXPECT_EQ(seen.has_value(), in_list < imp.lines());
              if (seen) {
                EXPECT_SCREEN_CONTAINS(*seen, "Fertig ! " + std::to_string(imp.lines() - in_list) +
                                                  " Buchungseintraege wurden uebertragen !");
                EXPECT_NE(log_text(s->st()).find("transfer of a stopped import finished from BCHX_1.DBF: " +
                                                 std::to_string(imp.lines()) + " lines of " +
                                                 file.filename().string()),
                          std::string::npos);
              }
            }
          }
          db::WorkArea* pl = core::open_table(s->st(), {"PL_"});
          ASSERT_NE(pl, nullptr);
          EXPECT_EQ(pelora::testing::index_disagreement(*pl), "");
          s->st().areas.close_all();
          // The file delivered again, imported and transferred again.
          if (!fs::exists(file)) fs::copy_file(renamed, file);
          EXPECT_TRUE(s->run(imp.to_review() + "{Ctrl+F8}{Enter}{Enter}{Esc}{Enter}"));
          EXPECT_EQ(s->list(kFamilyFields), imp.transferred());
        });
    EXPECT_GT(absent, 0);
    EXPECT_GT(whole, 0);
    EXPECT_GT(finished, 0);
    EXPECT_GT(untouched, 0);
    std::printf("import transfer (%s): %d kill points; as stopped %d bookings whole, %d absent; after the login "
                "%d imports whole, %d untouched\n",
                c.what, points, whole, absent, finished, untouched);
  }
}

// The child's count of records written (the numbers, then per batch the
// lines into the list and their marks): stopped at the 4th, B is in the
// list without its marks, A with them.
int g_records_written = 0;
void stop_in_second_batch(db::CrashPoint p) {
  if (p == db::CrashPoint::RecordWritten && ++g_records_written == 4) ::raise(SIGKILL);
}

// A transfer stopped part-way is its user's to finish: another user's login
// and the same user's login while a station of that user holds the work
// table leave it; the user's next login through the program finishes it
// with the import's message, a line in the log and the file renamed.
TEST(AmsImport, TheUsersNextLoginFinishesAStoppedTransfer) {
  const FamilyImport imp{kFamilies.families, true};
  auto office = family_office(imp);
  ImportStation& s = *office;
  const pid_t pid = pelora::testing::spawn([&] {
    transfer_families(s, imp, [](core::Station& st) { st.areas.set_crash_hook(&stop_in_second_batch); });
    return 5;
  });
  ASSERT_EQ(pelora::testing::exit_code(pid), -SIGKILL);
  const std::map<std::string, int> stopped{{"A", 1}, {"B", 3}};
  ASSERT_EQ(lines_per_booking(s), stopped);
  EXPECT_TRUE(fs::exists(s.file(imp.ext(), "_")));
  const std::string log_before = log_text(s.st());

  {
    auto other = masterdata::testing::station_on(*s.cs);
    other->st.g.P_BC_NR = 2;
    core::set_user_names(other->st.g);
    finish_stopped_commits(other->st);
  }
  auto holder = masterdata::testing::station_on(*s.cs);
  ASSERT_NE(core::open_table(holder->st, {"PL_"}), nullptr);
  ASSERT_NE(open_work_table(holder->st, WorkTableStart::Keep), nullptr);
  finish_stopped_commits(masterdata::testing::station_on(*s.cs)->st);
  EXPECT_EQ(lines_per_booking(s), stopped);
  EXPECT_EQ(log_text(s.st()), log_before);
  holder.reset();

  // Code, the message, "N" to the option question, ENDE, leave at the login prompt.
  core::testing::CoreStation login(*s.cs, "geheim1{Enter}{F12}{Enter}{F12}{Enter}{Esc}{Enter}{Esc}x");
  std::vector<pelora::testing::ScreenText> seen;
  login.hs.console.bind_hot_key(console::key::kF12, [&] { seen.push_back(login.hs.screen()); });
  app::assemble(login.st);
  EXPECT_EQ(office::PELORA(login.st), 0);
  EXPECT_EQ(login.hs.backend.keys_left(), 0u);
  ASSERT_EQ(seen.size(), 2u);
  // C, D and E: A and B were in the list at the stop.
  EXPECT_SCREEN_CONTAINS(seen[0], "Fertig ! 4 Buchungseintraege wurden uebertragen !");
  EXPECT_SCREEN_LACKS(seen[1], "Fertig !");
  EXPECT_SCREEN_CONTAINS(seen[1], "Buchungen mit Option listen (J/N) ?");
  EXPECT_EQ(s.list(kFamilyFields), imp.transferred());
  EXPECT_FALSE(fs::exists(s.file(imp.ext())));
  EXPECT_NE(log_text(s.st()).find("ANNA: transfer of a stopped import finished from BCHX_1.DBF: 8 lines of " +
                                  import_file_name(s.yesterday(), imp.ext()) + " in the list"),
            std::string::npos)
      << log_text(s.st());
}

// The extra charges of a transfer stopped once their posting's journal is
// written: the login that finishes them logs whose posting it was, as it
// does for every other posting.
void stop_at_the_journal(db::CrashPoint p) {
  if (p == db::CrashPoint::JournalWritten) ::raise(SIGKILL);
}

TEST(AmsImport, ExtraChargesFinishedAtALoginAreLoggedWithTheirUser) {
  const FamilyImport imp{kFamilies.families, true};
  auto office = family_office(imp);
  ImportStation& s = *office;
  const pid_t pid = pelora::testing::spawn([&] {
    transfer_families(s, imp, [](core::Station& st) {
      st.g.P_BENUTZER = "BERT";
      st.areas.set_crash_hook(&stop_at_the_journal);
    });
    return 5;
  });
  ASSERT_EQ(pelora::testing::exit_code(pid), -SIGKILL);
  auto login = masterdata::testing::station_on(*s.cs);
  EXPECT_EQ(core::finish_stopped_postings(login->st), 1);
  const std::string log = log_text(s.st());
  const std::size_t at = log.find(": AMS-Zuschlaege ");
  ASSERT_NE(at, std::string::npos) << log;
  const std::string line = log.substr(at, log.find('\n', at) - at);
  EXPECT_TRUE(line.ends_with(" (BERT)")) << line;
}

// The finishing stopped too, at each of its writes in turn (the transfer
// stopped with A in the list and B there without its marks): every booking
// stays whole or absent, and the login after finishes the rest, the extra
// charge once.
TEST(AmsImport, KilledAtAnyWriteOfTheFinishing) {
  const FamilyImport imp{kFamilies.families, true};
  std::unique_ptr<ImportStation> s;
  int whole = 0, absent = 0;
  const int points = pelora::testing::kill_at_each_point(
      [&](int) {
        s = family_office(imp);
        const pid_t pid = pelora::testing::spawn([&] {
          transfer_families(*s, imp, [](core::Station& st) { st.areas.set_crash_hook(&stop_in_second_batch); });
          return 5;
        });
        ASSERT_EQ(pelora::testing::exit_code(pid), -SIGKILL);
      },
      [&](pelora::testing::KillSwitch& kill) {
        auto login = masterdata::testing::station_on(*s->cs, "{Enter}");
        kill.arm(login->st.areas);
        finish_stopped_commits(login->st);
        return 0;
      },
      [&](int, bool) {
        for (const Family& f : imp.families) {
          const int n = lines_per_booking(*s)[f.ver];
          EXPECT_TRUE(n == 0 || n == f.size) << "booking " << f.ver << ": " << n << " of " << f.size;
          ++(n == 0 ? absent : whole);
        }
        {
          auto login = masterdata::testing::station_on(*s->cs, "{Enter}");
          core::finish_stopped_postings(login->st);
          finish_stopped_commits(login->st);
        }
        EXPECT_EQ(s->list(kFamilyFields), imp.transferred());
        EXPECT_TRUE(fs::exists(s->file(imp.ext(), "_")));
        db::WorkArea* pl = core::open_table(s->st(), {"PL_"});
        ASSERT_NE(pl, nullptr);
        EXPECT_EQ(pelora::testing::index_disagreement(*pl), "");
        s->st().areas.close_all();
      });
  EXPECT_GT(absent, 0);
  EXPECT_GT(points, 10);
  std::printf("finishing a stopped import: %d kill points; as stopped %d bookings whole, %d absent\n", points, whole,
              absent);
}

// The transfer of user 1's work table as the review's Ctrl+F8 runs it:
// within the error boundary. False when the boundary caught a fault.
bool transfer_in_boundary(core::Station& st, const FamilyImport& imp) {
  st.apply_directories();
  const bool ended = core::guarded(st, "BCH_AMS", [&] {
    if (!core::open_tables(st, {{"AGT"}, {"VER"}}, false) || core::open_table(st, {"PL_"}, false) == nullptr ||
        open_work_table(st, WorkTableStart::Keep) == nullptr)
      throw db::DbError("tables not opened");
    st.areas.area(1).set_order(0);
    transfer_import(st, imp.source(), db::WaitPolicy::once(), kFamilyBatch);
  });
  st.areas.close_all();
  return ended;
}

// The data folder's disk full at the transfer, with more or less room
// left: the message names the file and the disk; the list holds every
// booking whole or not at all and no part of a record past its end; once
// there is room again, the user's next login finishes the transfer under
// the same numbers, the extra charge applied once, the indexes sound.
TEST(AmsImport, AFullDiskAtTheTransferLeavesWholeBookingsForTheNextLogin) {
  const FamilyImport imp{kFamilies.families, true};
  std::set<std::string> stops;
  for (const std::size_t room : {0, 8, 16, 24, 32, 48}) {
    SCOPED_TRACE("room " + std::to_string(room) + " KB");
    auto s = family_office(imp);
    const fs::path data = s->st().data_dir();
    const fs::path said = s->st().paths.root() / "said.txt";
    const std::optional<int> code = pelora::testing::on_full_disk(data, room << 10, [&] {
      std::ofstream out(said);
      const auto list_state = [&] {
        out << pelora::testing::bytes_past_records(data / "PL_2026.DBF") << '\n';
        for (const std::string& row : s->list(kFamilyFields)) out << row << '\n';
        out << "--\n";
      };
      {
        auto cs = masterdata::testing::station_on(*s->cs, "{F12}{Enter}");
        std::optional<pelora::testing::ScreenText> seen;
        cs->hs.console.bind_hot_key(console::key::kF12, [&] { seen.emplace(cs->hs.screen()); });
        const bool ended = transfer_in_boundary(cs->st, imp);
        out << (ended ? "ended" : "caught") << '\n' << (seen ? seen->dump() : "no message\n") << "--\n";
      }
      list_state();
      // Room again, and the user's next login.
      fs::remove(data / "FILLER");
      {
        auto login = masterdata::testing::station_on(*s->cs, "{Enter}{Enter}");
        core::finish_stopped_postings(login->st);
        finish_stopped_commits(login->st);
      }
      list_state();
      db::WorkArea* pl = core::open_table(s->st(), {"PL_"});
      out << (pl != nullptr ? pelora::testing::index_disagreement(*pl) : "no list") << "\n--\n";
      s->st().areas.close_all();
      return 0;
    });
    if (!code) GTEST_SKIP() << "no process may mount a small file system here";
    ASSERT_EQ(*code, 0);
    std::istringstream in(pelora::testing::file_bytes(said));
    std::string line;
    const auto section = [&] {
      std::vector<std::string> lines;
      while (std::getline(in, line) && line != "--") lines.push_back(line);
      return lines;
    };
    std::vector<std::string> told = section();
    ASSERT_FALSE(told.empty());
    std::string screen;
    for (std::size_t i = 1; i < told.size(); ++i) screen += told[i] + '\n';
    if (told[0] == "caught") {
      EXPECT_NE(screen.find(" nicht zugaenglich (Datentraeger voll) !"), std::string::npos) << screen;
      EXPECT_EQ(screen.find("Datenfehler"), std::string::npos) << screen;
    }
    // As the full disk left it: whole bookings only.
    std::vector<std::string> stopped = section();
    ASSERT_FALSE(stopped.empty());
    EXPECT_EQ(stopped.front(), "0") << "bytes past the last record";
    std::map<std::string, int> in_list;
    for (std::size_t i = 2; i < stopped.size(); ++i) {
      const std::string& row = stopped[i];
      const auto a = row.find('|'), b = row.find('|', a + 1), c = row.find('|', b + 1);
      ++in_list[row.substr(b + 1, c - b - 1)];
    }
    std::string stop;
    for (const Family& f : imp.families) {
      EXPECT_TRUE(in_list[f.ver] == 0 || in_list[f.ver] == f.size)
          << "booking " << f.ver << ": " << in_list[f.ver] << " of " << f.size;
      stop += in_list[f.ver] > 0 ? f.ver : "";
    }
    stops.insert(told[0] + " " + stop);
    // After the login with room.
    std::vector<std::string> finished = section();
    ASSERT_FALSE(finished.empty());
    EXPECT_EQ(finished.front(), "0") << "bytes past the last record";
    EXPECT_EQ(std::vector<std::string>(finished.begin() + 1, finished.end()), imp.transferred());
    EXPECT_EQ(section(), std::vector<std::string>{""}) << "the indexes agree with the list";
  }
  std::string seen;
  for (const std::string& st : stops) seen += st + "; ";
  std::printf("import transfer on a full disk, as stopped: %s\n", seen.c_str());
  EXPECT_GT(stops.size(), 2u) << "the disk filled up at more than two places: " << seen;
}

// The transfer refused by a full data disk (a list whose indexes must grow
// for it), and the disk still full when the user logs in again: the login
// says which file the system refuses and why, that the transfer waits, and
// reaches the main menu. With room again, the next login finishes it.
TEST(AmsImport, ALoginOnAFullDiskReachesTheMenuAndLeavesTheFinishing) {
  const FamilyImport imp{kFamilies.families, true};
  auto s = family_office(imp);
  {
    // Built whole, as the reorganisation builds them: every index page
    // full, none free.
    std::vector<documents::testing::Fields> lines;
    for (int i = 0; i < 200; ++i) lines.push_back({{"BCH_NR", std::to_string(1 + i % 40)}, {"NAME", "ALT"}});
    documents::testing::add_lines(s->st(), lines);
    db::WorkArea* pl = core::open_table(s->st(), {.table = "PL_", .mode = db::OpenMode::Exclusive});
    ASSERT_NE(pl, nullptr);
    pl->reindex();
    s->st().areas.close_all();
  }
  const fs::path data = s->st().data_dir();
  const fs::path said = s->st().paths.root() / "said.txt";
  const std::optional<int> code = pelora::testing::on_full_disk(data, 0, [&] {
    std::ofstream out(said);
    // The lines of the import in the list, and per booking.
    const auto bookings = [&] {
      const std::map<std::string, int> per = lines_per_booking(*s);
      int total = 0;
      for (const auto& [ver, n] : per) total += n;
      out << total << "\n";
      for (const auto& [ver, n] : per) out << ver << n << ' ';
      out << "\n--\n";
    };
    {
      auto cs = masterdata::testing::station_on(*s->cs, "{Enter}{Enter}");
      transfer_in_boundary(cs->st, imp);
    }
    bookings();
    // A login through the program: its messages up to the main menu's
    // first question, "N", ENDE, and Esc at the prompt.
    const auto login = [&](std::string_view script) {
      core::testing::CoreStation cs(*s->cs, script);
      cs.hs.console.bind_hot_key(console::key::kF12, [&] { out << cs.hs.screen().dump(); });
      app::assemble(cs.st);
      const int ended = office::PELORA(cs.st);
      out << "ended " << ended << " keys left " << cs.hs.backend.keys_left() << "\n--\n";
    };
    login("geheim1{Enter}{F12}{Enter}{F12}{Enter}{F12}{Enter}{Esc}{Enter}{Esc}x");
    bookings();
    fs::remove(data / "FILLER");
    login("geheim1{Enter}{F12}{Enter}{F12}{Enter}{Esc}{Enter}{Esc}x");
    bookings();
    return 0;
  });
  if (!code) GTEST_SKIP() << "no process may mount a small file system here";
  ASSERT_EQ(*code, 0);
  std::istringstream in(pelora::testing::file_bytes(said));
  const auto section = [&] {
    std::string text, line;
    while (std::getline(in, line) && line != "--") text += line + "\n";
    return text;
  };
  const std::string refused = section();
  // On the full disk: the file and the cause, the transfer left waiting,
  // the main menu; nothing moved.
  const std::string full = section();
  EXPECT_NE(full.find(".NTX nicht zugaenglich (Datentraeger voll) !"), std::string::npos) << full;
  const std::size_t waits = full.find("Die letzte Uebertragung wird spaeter abgeschlossen !");
  EXPECT_NE(waits, std::string::npos) << full;
  EXPECT_GT(full.find("Buchungen mit Option listen (J/N) ?"), waits) << full;
  EXPECT_NE(full.find("ended 0 keys left 0"), std::string::npos) << full;
  EXPECT_EQ(section(), refused);
  // With room: the rest moved, counted, every booking whole.
  const std::string roomy = section();
  const int before = std::atoi(refused.c_str());
  EXPECT_NE(roomy.find("Fertig ! " + std::to_string(imp.lines() - before) + " Buchungseintraege wurden uebertragen !"),
            std::string::npos)
      << roomy;
  EXPECT_NE(roomy.find("Buchungen mit Option listen (J/N) ?"), std::string::npos) << roomy;
  EXPECT_NE(roomy.find("ended 0 keys left 0"), std::string::npos) << roomy;
  EXPECT_EQ(section(), std::to_string(imp.lines()) + "\nA1 B3 C1 D1 E2 \n");
}

// Other stations commit bookings while the import transfers: every number
// belongs to one station's booking, no line is lost, the indexes agree and
// the list is free again once the transfer returns.
TEST(AmsImport, TransferWhileTwoStationsCommit) {
  constexpr int kImported = 1000, kBookings = 15;  // the lines span several blocks of the table
  ImportStation base;
  {
    std::vector<std::map<int, std::string>> recs;
    for (int i = 0; i < kImported; ++i)
      recs.push_back(passenger("V" + std::to_string(i / 2), "IMP" + std::to_string(i)));
    base.write("PGS", recs);
  }
  const bool ok = pelora::testing::run_in_processes(3, [&](int i) {
    auto cs = masterdata::testing::station_on(*base.cs);
    core::Station& st = cs->st;
    st.g.P_BC_NR = i + 1;
    core::set_user_names(st.g);
    st.apply_directories();
    if (!core::open_tables(st, {{"AGT"}, {"VER"}}, false) || core::open_table(st, {"PL_"}, false) == nullptr) return 2;
    for (int a : {1, 50, 51}) st.areas.area(a).set_order(0);
    const db::WaitPolicy forever{db::WaitPolicy::kForever, 5, {}};
    if (i == 0) {
      const ams::ReadResult r = ams::GETRESLIST(base.file("PGS"));
      db::WorkArea* w = open_work_table(st, WorkTableStart::Fresh);
      if (!r.ok() || w == nullptr) return 3;
      if (write_import_lines(st, *w, r.records, 1, base.yesterday(), "F") != kImported) return 4;
      const TransferOutcome t = transfer_import(st, 1, forever);
      if (t.appended != kImported) return 5;
      if (st.areas.area(1).file_locked()) return 6;
      return 0;
    }
    for (int b = 0; b < kBookings; ++b) {
      db::WorkArea* w = open_work_table(st, WorkTableStart::Fresh);
      if (w == nullptr) return 7;
      for (int l = 0; l < 2; ++l) {
        if (!w->append_blank()) return 8;
        w->set_text("NAME", "S" + std::to_string(i) + "B" + std::to_string(b));
        w->commit();
        w->unlock();
      }
      const CommitResult r = commit_work_table(st.areas.area(1), *w, forever);
      if (r.status != CommitStatus::Stored || r.appended != 2) return 9;
    }
    return 0;
  });
  ASSERT_TRUE(ok);
  std::map<std::string, std::set<std::string>> by_number;
  std::size_t imported = 0;
  for (const std::string& row : base.list({"BCH_NR", "NAME", "VER_BCH_NR"})) {
    const auto a = row.find('|'), b = row.rfind('|');
    const std::string name = row.substr(a + 1, b - a - 1);
    // An imported line's group is its operator booking, a station's its booking.
    by_number[row.substr(0, a)].insert(name.rfind("IMP", 0) == 0 ? row.substr(b + 1) : name);
    if (name.rfind("IMP", 0) == 0) ++imported;
  }
  EXPECT_EQ(imported, static_cast<std::size_t>(kImported));
  EXPECT_EQ(by_number.size(), static_cast<std::size_t>(kImported / 2 + 2 * kBookings));
  for (const auto& [nr, groups] : by_number) EXPECT_EQ(groups.size(), 1u) << "booking " << nr << " is mixed";
  db::WorkArea* pl = core::open_table(base.st(), {"PL_"});
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(pelora::testing::index_disagreement(*pl), "");
  EXPECT_TRUE(pl->flock());
}

}  // namespace
}  // namespace pelora::bookings
