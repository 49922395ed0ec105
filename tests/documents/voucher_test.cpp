// The hotel voucher from the documents menu: the addressee, the info
// block, the flights, the closing address blocks, the incoming-agency
// picker, the coupon form and the printouts to PDF.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "booking_fixture.h"
#include "core/tables.h"
#include "documents/documents.h"
#include "documents/voucher.h"
#include "platform/console/headless_backend.h"
#include "platform/sys/process.h"
#include "support/files.h"
#include "support/spool_text.h"

namespace pelora::documents {
namespace {

using masterdata::testing::add_records;
using masterdata::testing::Fields;
using testing::add_lines;
using testing::lines_of;

// A package line of booking `nr` with hotel SONNE and incoming agency I01
// (unless `incoming` is false), outbound XQ 100 and return XQ 101.
Fields package(const char* nr, const char* title, const char* name, const char* first, bool incoming = true) {
  // Every line built here shares booking date 10 January, agency 001, operator SON, hotel H01 from
  // 1 to 15 June and flights XQ 100 (1 June) and XQ 101 (15 June); the tests below look for these
  // values, e.g. "UNTERKUNFT:01.06.26-15.06.26", in the output.
  Fields f{{"BCH_NR", nr},          {"BCH_ART", "P"},          {"BCH_DAT", "20260110"},
           {"AGT_CODE", "001"},     {"VER_CODE", "SON"},       {"VERANST", "SONNENREISEN"},
           {"VER_BCH_NR", "V-4711"}, {"SEX", title},            {"NAME", name},
           {"VORNAME", first},      {"HTL_CODE", "H01"},       {"HOTEL", "HOTEL SONNE"},
           {"HTL_VON", "20260601"}, {"HTL_BIS", "20260615"},   {"ZIM_ART", "DZ"},
           {"VERPF", "HP"},         {"H_FLG_CODE", "XQ"},      {"H_FLG_NR", "100"},
           {"H_VON", "DUS"},        {"H_NACH", "AYT"},         {"H_ABFLGDAT", "20260601"},
           {"R_FLG_CODE", "XQ"},    {"R_FLG_NR", "101"},       {"R_VON", "AYT"},
           {"R_NACH", "DUS"},       {"R_ABFLGDAT", "20260615"}};
  // With `incoming` false the agency fields stay out of the line, so booking 21 reaches the
  // voucher without an incoming agency and the picker is offered.
  if (incoming) {
    f["AGT_I_CODE"] = "I01";
    f["AGENTUR_I"] = "ANTALYA INCOMING";
  }
  return f;
}

// Booking 20: Herr and Frau Meier (customer record for Hans); 21: Erika
// Schulz without customer record, no incoming agency, her husband on
// another return flight; 22: three passengers, the second cancelled; 23:
// flight only.
std::unique_ptr<core::testing::CoreStation> voucher_station(std::string_view script) {
  auto cs = masterdata::testing::station(script);
  core::Station& st = cs->st;
  // Karl differs from Erika only in return flight 333, so booking 21 has no flights in common and
  // its legs print under each passenger.
  Fields other_flight = package("21", "MR", "SCHULZ", "KARL", false);
  other_flight["R_FLG_NR"] = "333";
  // The STORNO remark marks the second passenger of booking 22, whom the coupon test expects to be
  // left out.
  Fields cancelled = package("22", "MR", "STORNIERT", "OTTO");
  cancelled["BEMERKUNG"] = "STORNO";
  Fields flight_only = package("23", "MR", "FLUG", "NUR");
  // BCH_ART "C" instead of "P" makes booking 23 the one the voucher refuses as not a package.
  flight_only["BCH_ART"] = "C";
  add_lines(st, {package("20", "MR", "MEIER", "HANS"), package("20", "MRS", "MEIER", "ANNA"),
                 package("21", "MRS", "SCHULZ", "ERIKA", false), other_flight, package("22", "MR", "ERSTER", "EINS"),
                 cancelled, package("22", "MRS", "DRITTE", "DREI"), flight_only});
  // Only Hans Meier has a customer record, so a "K" voucher for booking 20 takes the salutation
  // and address from here, while booking 21 falls back to the booking's title and name.
  add_records(st, "KND", {{{"KND_NR", "1"}, {"ANREDE", "Herrn Dr."}, {"NAME", "MEIER"}, {"VORNAME", "HANS"},
                            {"STRASSE", "Hauptstr. 1"}, {"PLZ", "40210"}, {"ORT", "Duesseldorf"},
                            {"TELEFAX", "0211-99"}}});
  // The hotel record supplies the street, town and phone numbers of the closing HOTEL block.
  add_records(st, "HTL", {{{"HTL_CODE", "H01"}, {"HOTEL", "HOTEL SONNE"}, {"STRASSE", "Sahil Yolu 5"},
                            {"PLZ", "07100"}, {"ORT", "Antalya"}, {"TELEFON", "+90-242-1"}, {"TELEFAX", "+90-242-2"}}});
  // Two incoming agencies give the picker a choice; the picker test expects Enter on the
  // highlighted entry to take I01.
  add_records(st, "AGT_I", {{{"AGT_I_CODE", "I01"}, {"AGENTUR_I", "ANTALYA INCOMING"}, {"STRASSE", "Liman Cad. 9"},
                              {"PLZ", "07070"}, {"ORT", "Antalya"}, {"TELEFON", "+90-242-7"}},
                             {{"AGT_I_CODE", "I02"}, {"AGENTUR_I", "SIDE SERVICE"}, {"ORT", "Side"}}});
  // These four layout values set the rows and the column of the printed text, so the expected
  // printouts in WholeTextOnThePrinter depend on them.
  st.g.P_ADR_Z = 8;
  st.g.P_KOPF_Z = 16;
  st.g.P_FUSS_Z = 60;
  st.g.P_INFO_S = 40;
  return cs;
}

using pelora::testing::file_bytes;

// Item 8 of the documents menu for booking `nr`, F9, the options (each
// answer followed by Enter), `after` (pickers), Esc: the printer output.
struct Voucher {
  // `out` holds the bytes written to the printer file; `cs` keeps the station alive for the
  // caller.
  std::string out;
  std::unique_ptr<core::testing::CoreStation> cs;
};
// kh is the addressee (K, H or I), format is D or C, fd answers the flights question ("J" or
// empty); the empty answer right after F9 keeps the offered output device, which the PDF test sets
// to "P".
Voucher voucher(double nr, const std::string& kh, const std::string& format, const std::string& fd,
                const std::string& after = "", const std::string& more = "", bool marked_codes = false) {
  Voucher v;
  // For voucher(20, "K", "D", "") the keys are
  // "{Down*6}{Enter}{F9}{Enter}K{Enter}D{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}".
  v.cs = voucher_station("{Down*6}{Enter}{F9}{Enter}" + kh + "{Enter}" + format + "{Enter}{Enter}" + fd +
                         "{Enter}{Enter}{Enter}" + after + more + "{Esc}");
  core::Station& st = v.cs->st;
  // Marked codes make the printer controls readable in the output as <10>, <17> and [FF].
  if (marked_codes) core::testing::set_marked_printer_codes(st.g);
  // Pointing P_DOSPRN at a file under the test root lets the printout be read back after RECH
  // returns.
  const std::filesystem::path printer = v.cs->hs.root.path() / "drucker.txt";
  st.g.P_DOSPRN = printer.string();
  try {
    RECH(st, RechMode::Known, nr);
  } catch (const console::ScriptExhausted&) {
    // Running out of keys means RECH still waited for input, so the case fails with the screen
    // attached, yet the printer file is still read.
    ADD_FAILURE() << v.cs->hs.backend.screen().dump();
  }
  v.out = file_bytes(printer);
  return v;
}

bool has(const std::string& out, std::string_view text) { return out.find(text) != std::string::npos; }

TEST(Voucher, AddresseeAndClosingBlocks) {
  struct Case {
    const char* kh;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"K",
       {"Herrn Dr.", "MEIER HANS", "Hauptstr. 1", "40210 Duesseldorf", "Fuer Kunde",
        "AGENTUR (Inc.): ANTALYA INCOMING", "Liman Cad. 9     07070 Antalya", "TEL.:+90-242-7",
        "HOTEL: HOTEL SONNE", "Sahil Yolu 5     07100 Antalya", "TEL.:+90-242-1    FAX:+90-242-2"},
       {}},
      {"H", {"HOTEL SONNE", "Fuer Hotel", "AGENTUR (Inc.): ANTALYA INCOMING"}, {"HOTEL: HOTEL SONNE"}},
      {"I", {"ANTALYA INCOMING", "Fuer Incoming-Agentur", "HOTEL: HOTEL SONNE"}, {"AGENTUR (Inc.):"}},
  };
  // Every addressee gets the same voucher body; only the greeting line and which closing blocks
  // appear depend on kh.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kh);
    const Voucher v = voucher(20, c.kh, "D", "");
    for (const std::string& p : c.present) EXPECT_TRUE(has(v.out, p)) << p << "\n" << v.out;
    for (const std::string& a : c.absent) EXPECT_FALSE(has(v.out, a)) << a << "\n" << v.out;
    EXPECT_TRUE(has(v.out, "V O U C H E R")) << v.out;
    EXPECT_TRUE(has(v.out, "Agt.-Code   : (001)"));
    EXPECT_TRUE(has(v.out, "Buchungs-Nr.: 20"));
    EXPECT_TRUE(has(v.out, "Ver-Bch.-Nr.: V-4711"));
    EXPECT_TRUE(has(v.out, "VERANSTALTER:SONNENREISEN"));
    EXPECT_TRUE(has(v.out, "HOTEL-1:HOTEL SONNE"));
    EXPECT_TRUE(has(v.out, "UNTERKUNFT:01.06.26-15.06.26"));
    EXPECT_TRUE(has(v.out, "MR MEIER, HANS"));
    EXPECT_TRUE(has(v.out, "MRS MEIER, ANNA"));
    EXPECT_TRUE(has(v.out, "DZ / HP"));
    // The message records that the clerk line only appears when a setting asks for it.
    EXPECT_FALSE(has(v.out, "Bearbeiter")) << "the clerk line is a setting";
    // With fd empty no flights print, so the flight code XQ must not appear anywhere.
    EXPECT_FALSE(has(v.out, "XQ")) << "no flights asked for";
  }
}

// Without a customer record: "Frau" by the title and the name from the
// booking. The booking has no incoming agency: the picker is offered, Esc
// prints without one; Enter on the highlighted one takes it.
TEST(Voucher, CustomerWithoutRecordAndTheIncomingAgencyPicker) {
  // Esc in the picker prints the voucher with no incoming agency, leaving the label followed
  // directly by the line end.
  const Voucher esc = voucher(21, "K", "D", "", "{Esc}");
  EXPECT_TRUE(has(esc.out, "Frau")) << esc.out;
  EXPECT_TRUE(has(esc.out, "SCHULZ ERIKA")) << esc.out;
  // Either line ending is accepted after the empty agency label.
  EXPECT_TRUE(has(esc.out, "AGENTUR (Inc.): \n") || has(esc.out, "AGENTUR (Inc.): \r\n")) << esc.out;
  const Voucher picked = voucher(21, "K", "D", "", "{Enter}");
  EXPECT_TRUE(has(picked.out, "AGENTUR (Inc.): ANTALYA INCOMING")) << picked.out;
  EXPECT_TRUE(has(picked.out, "Liman Cad. 9")) << picked.out;
}

// Flights asked for: booking 20 shares its flights (one common block);
// booking 21 does not (the legs under each passenger).
TEST(Voucher, CommonAndPerLineFlights) {
  const Voucher common = voucher(20, "K", "D", "J");
  std::size_t n = 0;
  // The return flight number 101 is counted across the whole output; one hit means both passengers
  // share one flight block.
  for (std::size_t at = common.out.find("101"); at != std::string::npos; at = common.out.find("101", at + 1)) ++n;
  EXPECT_EQ(n, 1u) << "the return flight once, in the common block\n" << common.out;
  const Voucher apart = voucher(21, "K", "D", "J", "{Esc}");
  EXPECT_TRUE(has(apart.out, "333")) << apart.out;
  EXPECT_TRUE(has(apart.out, "101")) << apart.out;
  const std::size_t erika = apart.out.find("MRS SCHULZ, ERIKA"), karl = apart.out.find("MR SCHULZ, KARL");
  ASSERT_NE(erika, std::string::npos);
  ASSERT_NE(karl, std::string::npos);
  // The first "101" after Erika's row must come before Karl's row, and Karl's 333 must follow his
  // row.
  const std::size_t legs_of_erika = apart.out.find("101", erika);
  EXPECT_LT(legs_of_erika, karl) << "Erika's legs under her row\n" << apart.out;
  EXPECT_GT(apart.out.find("333"), karl) << apart.out;
  // The setting keeps every flight off the voucher.
  Voucher none;
  {
    // Kh and format stay as offered here and only the flights answer is "J", so the setting alone
    // decides whether flights print.
    none.cs = voucher_station("{Down*6}{Enter}{F9}{Enter}{Enter}{Enter}{Enter}J{Enter}{Enter}{Enter}{Esc}");
    core::Station& st = none.cs->st;
    // The setting must be stored before RECH runs so the voucher sees it.
    st.settings.put(kNoFlightDataOnVouchers, true);
    st.g.P_DOSPRN = (none.cs->hs.root.path() / "drucker.txt").string();
    RECH(st, RechMode::Known, 20);
    none.out = file_bytes(none.cs->hs.root.path() / "drucker.txt");
  }
  EXPECT_FALSE(has(none.out, "101")) << none.out;
}

// The coupon: two passengers leave row T+3 empty and the booking number
// follows on row T+4; a cancelled passenger is not on it; printed twice
// from the same browse it lists the same passengers again.
TEST(Voucher, Coupon) {
  const Voucher two = voucher(20, "K", "C", "");
  const std::vector<std::string> rows = lines_of(two.out);
  std::size_t first = rows.size();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (has(rows[i], "MR MEIER, HANS")) first = i;
  // Rows are counted from Hans's row T: Anna on T+1, an empty T+2 (row T+3 counting from one) and
  // the booking number on T+3.
  ASSERT_LT(first + 3, rows.size()) << two.out;
  EXPECT_TRUE(has(rows[first + 1], "MRS MEIER, ANNA"));
  EXPECT_EQ(rows[first + 2].find_first_not_of(' '), std::string::npos) << "row T+3 empty";
  EXPECT_TRUE(has(rows[first + 3], "BUCHUNGSNUMMER: P 20")) << two.out;
  EXPECT_TRUE(has(two.out, "HOTEL  : HOTEL SONNE / 01.06.26-15.06.26"));
  EXPECT_TRUE(has(two.out, "VERFL. : DZ/HP"));
  EXPECT_TRUE(has(two.out, "AGENTUR (Inc.) : ANTALYA INCOMING"));
  EXPECT_TRUE(has(two.out, "Liman Cad. 9  /  07070 Antalya"));
  EXPECT_FALSE(has(two.out, "V O U C H E R"));

  // After the first coupon, F9 again from the same browse prints a second coupon; the test expects
  // its passengers to be listed again.
  const Voucher again = voucher(22, "K", "C", "", "", "{F9}{Enter}K{Enter}C{Enter}{Enter}{Enter}{Enter}{Enter}");
  EXPECT_FALSE(has(again.out, "STORNIERT")) << again.out;
  EXPECT_TRUE(has(again.out, "MR ERSTER, EINS"));
  EXPECT_TRUE(has(again.out, "MRS DRITTE, DREI"));
}

// Booking 23 is a flight-only booking, so only the refusal message is expected and the keys run
// out there.
TEST(Voucher, FlightOnlyBookingIsRefused) {
  auto cs = voucher_station("{Down*6}{Enter}");
  try {
    RECH(cs->st, RechMode::Known, 23);
  } catch (const console::ScriptExhausted&) {
  }
  EXPECT_SCREEN_CONTAINS(cs->hs.backend.screen(), "Nicht gefunden oder Buchung nicht Pauschal !");
}

std::string voucher_pdf_text(core::Station& st) {
  std::filesystem::path pdf;
  for (const auto& e : std::filesystem::directory_iterator(st.paths.dir(sys::Dir::Pdf)))
    if (e.path().extension() == ".PDF" || e.path().extension() == ".pdf") pdf = e.path();
  // Without a PDF, or when pdftotext fails, the result is empty, so the callers' text checks fail
  // instead of crashing.
  if (pdf.empty()) return {};
  const sys::ProcessResult r =
      sys::run_process(std::vector<std::string>{"pdftotext", "-layout", "-enc", "UTF-8", pdf.string(), "-"});
  return r.ok() ? r.stdout_text : std::string();
}

TEST(Voucher, DinA4AndCouponToPdf) {
  if (!sys::find_program("pdftotext")) GTEST_SKIP() << "pdftotext not installed";
  // The "P" after F9 sends output to PDF; only the D format carries the spaced "V O U C H E R"
  // title.
  for (const char* format : {"D", "C"}) {
    SCOPED_TRACE(format);
    auto cs = voucher_station(std::string("{Down*6}{Enter}{F9}P{Enter}K{Enter}") + format +
                              "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}");
    try {
      RECH(cs->st, RechMode::Known, 20);
    } catch (const console::ScriptExhausted&) {
      ADD_FAILURE() << cs->hs.backend.screen().dump();
    }
    const std::string t = voucher_pdf_text(cs->st);
    EXPECT_TRUE(has(t, "MEIER, HANS")) << t;
    EXPECT_EQ(has(t, "V O U C H E R"), std::string(format) == "D") << t;
  }
}

// Both forms as the printer gets them, codes marked.
TEST(Voucher, WholeTextOnThePrinter) {
  // The whole DIN A4 voucher, printer codes included, compared to the character.
  EXPECT_EQ(pelora::testing::spool_text(voucher(20, "K", "D", "", "", "", true).out), R"(<10>








      Herrn Dr.<17>                         Agt.-Code   : (001)<10>
      MEIER HANS<17>                        Buchungs-Nr.: 20<10>
      Hauptstr. 1<17>                       Buchungs-Dat: 10.01.26<10><17>
                                        Ver-Bch.-Nr.: V-4711<10>
      40210 Duesseldorf


      V O U C H E R
      -------------                                               15.01.26

      Fuer Kunde

      --------------------------------------------------------------------
      VERANSTALTER:SONNENREISEN
      HOTEL-1:HOTEL SONNE                     UNTERKUNFT:01.06.26-15.06.26

      KUNDEN                                  GEB-DAT.      VERPFLEGUNG
      --------------------------------------- ----------------------------
      MR MEIER, HANS                                        DZ / HP
      MRS MEIER, ANNA                                       DZ / HP<10>
      --------------------------------------------------------------------

      AGENTUR (Inc.): ANTALYA INCOMING
      Liman Cad. 9     07070 Antalya

      TEL.:+90-242-7    |

      HOTEL: HOTEL SONNE
      Sahil Yolu 5     07100 Antalya

      TEL.:+90-242-1    FAX:+90-242-2<10>[FF])");
  // The whole coupon: passenger rows, the booking number, hotel and agency lines, then blank rows
  // to the end of the form.
  EXPECT_EQ(pelora::testing::spool_text(voucher(20, "K", "C", "", "", "", true).out), R"(<10>

        MR MEIER, HANS
        MRS MEIER, ANNA

        BUCHUNGSNUMMER: P 20

        HOTEL  : HOTEL SONNE / 01.06.26-15.06.26
        VERFL. : DZ/HP<17>

              AGENTUR (Inc.) : ANTALYA INCOMING
              Liman Cad. 9  /  07070 Antalya
              TEL.: +90-242-7    FAX: <10>










)");
}

}  // namespace
}  // namespace pelora::documents
