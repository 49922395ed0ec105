/*
 * Checks the output layer: `PLR_ADF` takes an `OutputRequest` naming a registered report (`ADF`)
 * and a destination letter (`AD`), runs the report into a `PrintJob`, and sends the result to the
 * screen viewer, a printer path or command, a fax drop file, a PDF or a mail queue or the built-in
 * mailer. The `Output` fixture installs a sample station, loads firm and agency, sets Epson-style
 * printer code expressions and registers `letter` as "brief". Keys are scripted into the headless
 * console; a thrown `ScriptExhausted` marks the point where output waits for a key, and the screen
 * is inspected there. Further tests cover the German error messages inside the main frame,
 * restoring printer globals after a failing report, and sealing the mail password.
 */
#include "core/output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <stdexcept>

#include "core/letterhead.h"
#include "core/mail_secret.h"
#include "core/program_log.h"
#include "core/startup.h"
#include "core/toolkit.h"
#include "core_fixture.h"
#include "platform/console/frame.h"
#include "platform/console/headless_backend.h"
#include "platform/console/keys.h"
#include "platform/sys/process.h"
#include "platform/text/cp850.h"
#include "platform/text/strings.h"
#include "support/files.h"
#include "support/full_disk.h"
#include "support/smtp_sink.h"

namespace pelora::core {
namespace {

namespace fs = std::filesystem;
using console::ScriptExhausted;
using print::Destination;
using print::PrintJob;
using testing::CoreStation;

using testing::cp;

using pelora::testing::file_bytes;

// Epson codes as a user's DRUCKER record would give them.
void set_epson_codes(Globals& g) {
  // The codes are expressions evaluated at print time, so "chr(27)+chr(69)" sends the escape byte
  // followed by "E".
  g.P_FETT_EIN = "chr(27)+chr(69)";
  g.P_FETT_AUS = "chr(27)+chr(70)";
  g.P_BREIT_EIN = "chr(27)+'W1'";
  g.P_BREIT_AUS = "chr(27)+'W0'";
  g.P_SCHMAL_EIN = "chr(27)+'S'";
  g.P_SCHMAL_AUS = "chr(27)+'N'";
  g.P_Z_SATZ = "chr(27)+'t'";
  g.P_PRT = 4;
}

// A short letter as every report of the system prints one: addressing for
// e-mail, letterhead, a bold word and an umlaut, the printer's ending and
// the fax addressing last.
void letter(Station& st, PrintJob& job, OutputRequest& req) {
  // Mail addressing runs only when the request's letter maps to e-mail in the current language.
  if (destination_of(st.g.P_LANG, req.AD) == Destination::Email) {
    req.E_EML_SB = cp("Angebot \"Sonne\" für Familie Müller");
    PLR_EML(st, job, req);
  }
  // "J" in `KD` asks for the letterhead. With "N" the output would start directly with the printer
  // codes.
  if (req.KD == "J") KOPF(st, job);
  // The wide and bold codes are paired around "Angebot"; the paper test expects their exact bytes
  // in this order.
  PRT(st, job, "BREIT_EIN");
  PRT(st, job, "FETT_EIN");
  job.at(job.row() + 2, 0, "Angebot");
  PRT(st, job, "FETT_AUS");
  PRT(st, job, "BREIT_AUS");
  job.at(job.row() + 1, 0, cp("Grüße aus Düsseldorf"));
  // The text contains "@@NMR" as ordinary document text; the fax and mail tests check that it
  // comes out split as "@ @NMR", so it cannot be read as a control line.
  job.at(job.row() + 1, 0, "Fax-Nr. im Text: @@NMR 0666");
  // Only paper-like output gets the ending. `CPI` at 10 emits the escape byte followed by "N", and
  // `eject` the form feed, which is why the paper bytes end in N + "\f".
  if (job.destination() == Destination::Printer || job.destination() == Destination::Fax) {
    CPI(st, job, 10);
    job.set_margin(0);
    job.eject();
  }
  // Fax addressing comes after the form feed, so the control lines end the drop file; with
  // `P_FAXM` "0" it is skipped here.
  if (job.destination() == Destination::Fax && st.g.P_FAXM != "0") PLR_FAX(st, job, req);
}

// Each test starts from a freshly installed sample station with German letters, agency "001", user
// ANNA and fax mode 1.
class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::install_sample(st());
    // Loads the firm and the agency, whose fields fill the letterhead and the mail sender.
    FIRMA(st());
    AGT_NRX(st());
    Globals& g = st().g;
    g.P_LANG = "DE";
    g.P_AGT = "001";
    g.P_BC_NR = 1;
    g.P_BENUTZER = "ANNA";
    set_user_names(g);
    set_epson_codes(g);
    g.P_FAXM = "1";
    req.KD = "J";
    req.ADF = "BRIEF";
    // The fixed clock at 14:07:05 is why PDF and mail file names end in "0705".
    cs.hs.clock.set_local({2026, 3, 2, 14, 7, 5});
    // Registered in lower case but requested as "BRIEF"; the screen test's "gross"/"GROSS" shows
    // that the lookup ignores case.
    st().reports.add("brief", letter);
  }

  Station& st() { return cs.st; }
  OutputRequest req;
  // Maps a DOS-style path held in the globals, such as "\PELORA\PLRTMP\DRUCKER.PRN", to the real
  // file under the test root.
  fs::path path(std::string_view original) { return *st().path_of(original); }
  std::string spool() { return file_bytes(path(st().g.P_TMPT)); }

  // Writes record 1 of EINSTELL under a record lock and closes area 4 again, so `PLR_ADF` opens
  // the table itself and reads the new values.
  void set_user_fields(const std::vector<std::pair<std::string, std::string>>& fields) {
    ASSERT_TRUE(st().use(4, "EINSTELL", db::OpenMode::Shared, "EINSTELL"));
    db::WorkArea& u = st().areas.area(4);
    u.go_to(1);
    ASSERT_TRUE(u.rlock());
    for (const auto& [name, value] : fields) u.set_text(name, value);
    u.commit();
    u.unlock();
    st().areas.close(4);
  }
  std::string user_field(const std::string& name) {
    EXPECT_TRUE(st().use(4, "EINSTELL", db::OpenMode::Shared, "EINSTELL"));
    db::WorkArea& u = st().areas.area(4);
    u.go_to(1);
    std::string v(text::rtrim(u.text(name)));
    st().areas.close(4);
    return v;
  }

  CoreStation cs;
};

// ---- The request ------------------------------------------------------------------------

TEST(OutputRequest, DestinationLettersOfBothLanguages) {
  // The same letter means different things per language: "A" is screen in German but printer in
  // Dutch. "TR" falls back to the German letters, while an empty or two-letter value gives no
  // destination.
  struct Case {
    std::string_view lang, letter;
    std::optional<Destination> want;
  } cases[] = {
      {"DE", "A", Destination::Screen}, {"DE", "D", Destination::Printer},
      {"DE", "F", Destination::Fax},    {"DE", "E", Destination::Email},
      {"DE", "P", Destination::Pdf},    {"DE", "O", std::nullopt},
      {"NL", "O", Destination::Screen}, {"NL", "A", Destination::Printer},
      {"NL", "F", Destination::Fax},    {"NL", "E", Destination::Email},
      {"NL", "P", Destination::Pdf},    {"NL", "D", std::nullopt},
      {"DE", "X", std::nullopt},        {"DE", "", std::nullopt},
      {"DE", "AD", std::nullopt},       {"TR", "D", Destination::Printer},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(destination_of(c.lang, c.letter), c.want) << c.lang << " " << c.letter;
    if (c.want) {
      // Each valid letter must map back to itself, compared upper-cased.
      EXPECT_EQ(destination_letter(c.lang, *c.want), text::upper(c.letter)) << c.lang;
    }
  }
}

TEST_F(Output, InvalidLetterDoesNothingAndUnknownReportIsNamed) {
  int calls = 0;
  st().reports.add("zaehler", [&](Station&, PrintJob&, OutputRequest&) { ++calls; });
  req.ADF = "ZAEHLER";
  req.AD = "O";  // the Dutch screen letter, not a German one
  // "O" is no German letter, so nothing runs and no spool file appears, not even an error message.
  PLR_ADF(st(), req);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(fs::exists(path(st().g.P_TMPT)));

  req.ADF = "ZAEHLER()";  // a name, never an expression
  req.AD = "A";
  // A name with brackets is looked up as a name and not found; the message shows the name and
  // waits for a key.
  EXPECT_THROW(PLR_ADF(st(), req), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs.hs, "Druckfunktion nicht vorhanden: ZAEHLER()");
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(fs::exists(path(st().g.P_TMPT)));
}

// ---- Letterhead and printer codes ---------------------------------------------------------

TEST_F(Output, LetterheadIsWideWithMarginOnPaperAndPlainOnScreen) {
  st().g.P_DOSPRN = "\\PELORA\\PLRTMP\\DRUCKER.PRN";
  req.AD = "D";
  PLR_ADF(st(), req);
  // Row 1 carries the company with margin 3 between wide on and wide off, and the following rows
  // use margin 6. The spool and the DOSPRN file must hold the same bytes.
  const std::string W1 = "\x1bW1", W0 = "\x1bW0", N = "\x1bN";
  const std::string paper =
      W1 + "\r\n   Reisebuero Sonne GmbH" + W0 + N +  // row 1, margin 3, wide
      "\r\n\r\n      Hauptstr. 1"                     // then margin 6
      "\r\n      40210 Duesseldorf"
      "\r\n\r\n      Tel. 0211 123456"
      "\r\n      Fax  0211 123457"
      "\r\n      Internet: www.sonne.de"
      "\r\n      E-Mail: info@sonne.de" +
      N + W1 + "\x1b" "E\r\n\r\n      Angebot\x1b" "F" + W0 + "\r\n      " + cp("Grüße aus Düsseldorf") +
      "\r\n      Fax-Nr. im Text: @@NMR 0666" + N + "\f";
  EXPECT_EQ(spool(), paper);
  EXPECT_EQ(file_bytes(path(st().g.P_DOSPRN)), paper);

  // On screen the same letter has no printer codes, no margins and no form feed; the scripted keys
  // leave the viewer.
  req.AD = "A";
  cs.hs.type("{Timeout}{Esc}");
  PLR_ADF(st(), req);
  EXPECT_EQ(spool(),
            "\r\nReisebuero Sonne GmbH\r\n\r\nHauptstr. 1\r\n40210 Duesseldorf\r\n\r\n"
            "Tel. 0211 123456\r\nFax  0211 123457\r\nInternet: www.sonne.de\r\n"
            "E-Mail: info@sonne.de\r\n\r\nAngebot\r\n" +
                cp("Grüße aus Düsseldorf") + "\r\nFax-Nr. im Text: @@NMR 0666");
}

TEST_F(Output, LetterheadVariants) {
  // The own agency's WhatsApp number, unless an extra line replaces it;
  // compact letterhead leaves out the row above the street.
  ASSERT_TRUE(st().use(50, "AGT", db::OpenMode::Shared, "AGT"));
  db::WorkArea& agt = st().areas.area(50);
  agt.go_top();
  ASSERT_TRUE(agt.rlock());
  agt.set_text("TELEFON_3", "0171 555");
  agt.commit();
  agt.unlock();
  st().areas.close(50);

  PrintJob plain(Destination::Pdf);
  KOPF(st(), plain);
  EXPECT_NE(plain.text().find("E-Mail: info@sonne.de\r\nWhatsApp: 0171 555"), std::string::npos);
  EXPECT_NE(plain.text().find("GmbH\r\n\r\nHauptstr. 1"), std::string::npos);
  // After `KOPF` the area the test had closed stays closed, and area 70 is open.
  EXPECT_FALSE(st().areas.area(50).used());
  EXPECT_TRUE(st().areas.area(70).used());

  // The extra line takes the place of the WhatsApp line, and the compact form drops the empty row
  // between company and street.
  st().settings.put(kLetterheadExtraLine.def(), "Mo-Fr 9-18 Uhr");
  st().settings.put(kCompactLetterhead, true);
  PrintJob extra(Destination::Pdf);
  KOPF(st(), extra);
  EXPECT_NE(extra.text().find("info@sonne.de\r\nMo-Fr 9-18 Uhr"), std::string::npos);
  EXPECT_EQ(extra.text().find("WhatsApp"), std::string::npos);
  EXPECT_NE(extra.text().find("GmbH\r\nHauptstr. 1"), std::string::npos);
}

TEST_F(Output, PrinterCodesByNameAndPitch) {
  st().g.P_FETT_AUS = "chr(27)+";  // broken code: sends nothing
  PrintJob job(Destination::Printer);
  // The broken `FETT_AUS` code and `NLQ_EIN` send nothing, names match in any case, and only the
  // bold-on and `Z_SATZ` codes reach the job.
  for (std::string_view name : {"FETT_EIN", "fett_aus", "NLQ_EIN", "Z_SATZ"}) PRT(st(), job, name);
  EXPECT_EQ(job.text(), "\x1b" "E\x1bt");
  PrintJob pitch(Destination::Printer);
  // Pitch 10 gives the narrow-off code (see the end of the paper bytes), 12 gives nothing, and 17
  // and 15 each give the narrow-on code.
  for (int p : {10, 12, 17, 15}) CPI(st(), pitch, p);
  EXPECT_EQ(pitch.text(), "\x1bN\x1bS\x1bS");
  PrintJob screen(Destination::Screen);
  // Printer codes are dropped on a screen job.
  PRT(st(), screen, "FETT_EIN");
  EXPECT_EQ(screen.text(), "");
}

// ---- Printer ------------------------------------------------------------------------------

TEST_F(Output, ThreeCopiesToTheDosprnPathWithPauses) {
  st().g.P_DOSPRN = "\\PELORA\\PLRTMP\\DRUCKER.PRN";
  req.AD = "D";
  req.AC = 3;
  const auto before = cs.hs.clock.monotonic_ms();
  PLR_ADF(st(), req);
  const std::string one = spool();
  // Three copies are the spool written three times in a row.
  EXPECT_EQ(file_bytes(path(st().g.P_DOSPRN)), one + one + one);
  // The fake clock advances 15000 ms for the three pauses; no real time passes.
  EXPECT_EQ(cs.hs.clock.monotonic_ms() - before, 15000);  // three pauses of 5 seconds

  // A Linux device or file path works as well.
  const fs::path device = cs.hs.root.path() / "lp0";
  st().g.P_DOSPRN = device.string();
  req.AC = 1;
  PLR_ADF(st(), req);
  EXPECT_EQ(file_bytes(device), one);

  // The installation's print command, run without a shell.
  const fs::path out = cs.hs.root.path() / "lp.out";
  st().g.P_DOSPRN.clear();
  req.AC = 1;
  // The command's words are run directly, so "tee -a" appends the spool to the file named after
  // it.
  st().settings.put(kPrintCommand.def(), "tee -a " + out.string());
  PLR_ADF(st(), req);
  EXPECT_EQ(file_bytes(out), one);

  // A command that exits with failure leads to the message, which then waits for a key.
  st().settings.put(kPrintCommand.def(), "false");
  EXPECT_THROW(PLR_ADF(st(), req), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs.hs, "Drucken fehlgeschlagen");
}

TEST_F(Output, FailuresAreToldInGermanInsideTheFrameAndTheReasonIsLogged) {
  // A printer path into a folder that does not exist, long enough to need
  // shortening; a fax drop over a file where its folder should be.
  const std::string missing = "/nicht/vorhanden/" + std::string(60, 'x') + "/lp0";
  // A file put where the fax folder belongs makes the drop fail with "Not a directory".
  fs::remove_all(st().paths.dir(sys::Dir::Fax));
  std::ofstream(st().paths.dir(sys::Dir::Fax)) << "a file where the folder should be";
  const struct {
    std::string ad, dosprn, keys, message, reason, logged;
  } cases[] = {
      {"D", missing, "", "Drucken fehlgeschlagen: /nicht/vo...xxx", "xxx/lp0 (nicht vorhanden) !",
       "No such file or directory"},
      {"F", "", "x", "FAX-Datei nicht geschrieben: ", "_1.FAX (Verzeichnis nicht vorhanden) !",
       "Not a directory"},
  };
  for (const auto& c : cases) {
    cs.hs.type(c.keys);
    req.AD = c.ad;
    st().g.P_DOSPRN = c.dosprn;
    req.F_FAX_NR = "0211 99";
    cs.hs.console.clear();
    console::draw_main_frame(cs.hs.console, cs.hs.console.colours().standard());
    EXPECT_THROW(PLR_ADF(st(), req), ScriptExhausted);
    const auto s = cs.hs.screen();
    const auto at = s.find(c.message);
    ASSERT_TRUE(at) << s.dump();
    EXPECT_TRUE(s.contains(c.reason)) << s.dump();
    // German words only, and the box leaves the frame's edges alone.
    EXPECT_FALSE(s.contains("No such") || s.contains("cannot") || s.contains("directory")) << s.dump();
    // Corners and the junctions at rows 2, 4 and 22 must remain on both side columns, so the
    // message box overwrote none of them.
    for (int row = 0; row < 25; ++row) {
      EXPECT_EQ(s.text_at(row, 0, 1), row == 0 ? "╔" : row == 24 ? "╚" : row == 2 || row == 4 || row == 22 ? "╠" : "║") << s.dump();
      EXPECT_EQ(s.text_at(row, 79, 1), row == 0 ? "╗" : row == 24 ? "╝" : row == 2 || row == 4 || row == 22 ? "╣" : "║") << s.dump();
    }
    // The English system reason goes only to the program log.
    EXPECT_NE(file_bytes(program_log_path(st())).find(c.logged), std::string::npos) << c.ad;
  }
}

// ---- Fax ----------------------------------------------------------------------------------

TEST_F(Output, FaxDropWithControlLinesOfModeOneAndTwo) {
  // In mode 1 the control lines are bare; in mode 2 they carry the trailing "@" marks shown. The
  // logo line is added only when LOGO.PCX exists in the utilities folder, which the third case
  // creates.
  struct Case {
    std::string mode;
    bool logo;
    std::vector<std::string> lines;
  } cases[] = {
      {"1", false, {"@@NMR 0211 987", "@@DEL Abschluss", "@@WDH 3", "@@MSG 4", "@@LNG Statisch"}},
      {"2", false,
       {"@@NMR 0211 987@@", "@@DEL Abschluss@", "@@WDH 3@@", "@@MSG 2@@", "@@LNG Dynamisch@@"}},
      {"1", true,
       {"@@NMR 0211 987", "@@DEL Abschluss", "@@WDH 3", "@@MSG 4", "@@LNG Statisch",
        "@@GFK \\PELORA\\PLRUTL\\LOGO.PCX 1300 80"}},
  };
  for (const Case& c : cases) {
    if (c.logo) std::ofstream(st().paths.dir(sys::Dir::Utilities) / "LOGO.PCX") << "x";
    st().g.P_FAXM = c.mode;
    req.AD = "F";
    req.F_FAX_NR = "0211 987";
    // One scripted "x" dismisses the message; without it `PLR_ADF` would throw `ScriptExhausted`.
    cs.hs.type("x");  // the "FAX wird gesendet an" message
    PLR_ADF(st(), req);
    std::string want;
    for (const std::string& l : c.lines) want += "\r\n" + l;
    const std::string drop = file_bytes(path(st().g.P_TMPF));
    ASSERT_GE(drop.size(), want.size() + 3);
    // The drop ends in a form feed, then each control line preceded by CRLF, then one final CRLF;
    // the 3 covers the "\f" and the closing "\r\n".
    EXPECT_EQ(drop.substr(drop.size() - want.size() - 3), "\f" + want + "\r\n") << c.mode;
    // The document's own "@@" can never pass as a control line.
    EXPECT_NE(drop.find("im Text: @ @NMR 0666"), std::string::npos);
    // Fixed wide codes for the fax server; the printer's bold code stays.
    EXPECT_NE(drop.find("\x1bW\x01\x1b" "E\r\n\r\nAngebot\x1b" "F\x1bW"), std::string::npos);
  }
  // Fax output used its own wide codes, and the user's globals are unchanged afterwards.
  EXPECT_EQ(st().g.P_BREIT_EIN, "chr(27)+'W1'");
  EXPECT_EQ(st().g.P_PRT, 4);
}

TEST_F(Output, FaxNumberAskedRefusedOrModuleMissing) {
  req.AD = "F";
  req.F_FAX_NR.clear();
  // An empty fax number is asked on screen, and the answer is stored back into the request.
  cs.hs.type("0211 42{Enter}x");
  PLR_ADF(st(), req);
  EXPECT_EQ(req.F_FAX_NR, "0211 42");
  EXPECT_NE(file_bytes(path(st().g.P_TMPF)).find("\r\n@@NMR 0211 42\r\n"), std::string::npos);

  // A number from data that would add a control line of its own.
  req.F_FAX_NR = "0211 42\r\n@@NMR 0190 666";
  // A number with a line break is refused with the reason in the message.
  EXPECT_THROW(PLR_ADF(st(), req), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs.hs, "Fax-Nr. ungueltig: line break in the value");
  cs.hs.type("x");
  // After the refusal is dismissed, the drop is written without any control line.
  PLR_ADF(st(), req);
  EXPECT_EQ(file_bytes(path(st().g.P_TMPF)).find("\n@@"), std::string::npos);

  // With fax mode "0", `PLR_FAX` called directly reports the missing module.
  st().g.P_FAXM = "0";
  PrintJob job(Destination::Fax);
  EXPECT_THROW(PLR_FAX(st(), job, req), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs.hs, "FAX-Modul nicht installiert !");
}

TEST_F(Output, FaxDropDriveQuestion) {
  // With the drive question on, the drop folder's drive is asked, defaulting to C; answering "d"
  // writes into the folder of the mapped drive D.
  st().settings.put(kFaxDropDriveQuestion, true);
  const fs::path drive = cs.hs.root.path() / "laufwerk_d";
  fs::create_directories(drive / "PELORA" / "PLRFAX");
  st().paths.map_drive('D', drive);
  req.AD = "F";
  req.F_FAX_NR = "0211 987";
  cs.hs.type("x");
  EXPECT_THROW(PLR_ADF(st(), req), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs.hs, "DAVID-Ordner (Laufwerk) ? : C");
  cs.hs.type("x" "d{Enter}");
  PLR_ADF(st(), req);
  EXPECT_TRUE(fs::exists(drive / "PELORA" / "PLRFAX" / "TMPF_1.FAX"));
}

// ---- Screen -------------------------------------------------------------------------------

TEST_F(Output, ScreenShowsTheViewerBelowSixtyThousandBytes) {
  std::size_t size = 0;
  st().reports.add("gross", [&](Station&, PrintJob& job, OutputRequest&) { job.at(0, 0, std::string(size, 'x')); });
  req.ADF = "GROSS";
  req.AD = "A";

  // 59999 bytes still open the viewer, whose text starts at row 6, column 2; 60000 are refused
  // with the message instead.
  size = 59999;
  EXPECT_THROW(PLR_ADF(st(), req), ScriptExhausted);  // waiting inside the viewer
  EXPECT_EQ(cs.hs.screen().text_at(6, 2, 5), "xxxxx");
  EXPECT_FALSE(cs.hs.screen().contains("Text zu gross"));

  size = 60000;
  EXPECT_THROW(PLR_ADF(st(), req), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs.hs, "Text zu gross fuer die Bildschirmanzeige. Bitte eine Taste druecken !");

  // The Dutch screen letter "O" gives the same refusal in Dutch.
  st().g.P_LANG = "NL";
  req.AD = "O";
  EXPECT_THROW(PLR_ADF(st(), req), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs.hs, "Tekst is te lang voor het scherm. Een toets indrukken a.u.b !");
}

// ---- Codes restored -----------------------------------------------------------------------

TEST_F(Output, PrinterCodesRestoredAfterAFailingReport) {
  Globals before = st().g;
  std::string during;
  // While the report runs for fax or mail, `P_PRT` is 1, the narrow and wide codes are replaced by
  // fixed ones and bold stays the user's. All of these must come back after the report throws.
  st().reports.add("kaputt", [&](Station& s, PrintJob&, OutputRequest&) {
    during = s.g.P_SCHMAL_EIN + "|" + s.g.P_BREIT_AUS;
    EXPECT_EQ(s.g.P_PRT, 1);
    EXPECT_EQ(s.g.P_FETT_EIN, "chr(27)+chr(69)");
    throw std::runtime_error("Tabelle fehlt");
  });
  req.ADF = "KAPUTT";
  for (std::string_view ad : {"F", "E"}) {
    req.AD = ad;
    EXPECT_THROW(PLR_ADF(st(), req), std::runtime_error);
    // The replacement codes are the same for both destinations.
    EXPECT_EQ(during, "chr(15)|chr(27)+chr(87)+chr(0)");
    const Globals& g = st().g;
    EXPECT_EQ(g.P_PRT, before.P_PRT);
    EXPECT_EQ(g.P_BREIT_EIN, before.P_BREIT_EIN);
    EXPECT_EQ(g.P_BREIT_AUS, before.P_BREIT_AUS);
    EXPECT_EQ(g.P_SCHMAL_EIN, before.P_SCHMAL_EIN);
    EXPECT_EQ(g.P_SCHMAL_AUS, before.P_SCHMAL_AUS);
    EXPECT_EQ(g.P_Z_SATZ, before.P_Z_SATZ);
  }
}

// ---- PDF ----------------------------------------------------------------------------------

TEST_F(Output, PdfCreatedWithUmlautsAndNamedByMinuteAndSecond) {
  // The message waits for a key and names the real Linux path, never the DOS form.
  req.AD = "P";
  EXPECT_THROW(PLR_ADF(st(), req), ScriptExhausted);
  // The message names the file where it really is.
  const fs::path pdf = st().paths.dir(sys::Dir::Pdf) / "P_1_0705.PDF";
  EXPECT_SCREEN_CONTAINS(cs.hs, "PDF wurde erstellt : '" + pdf.string() + "'");
  EXPECT_SCREEN_LACKS(cs.hs, "\\PELORA");
  ASSERT_TRUE(fs::exists(pdf));
  const std::vector<std::string> argv = {"pdftotext", "-enc", "UTF-8", pdf.string(), "-"};
  const sys::ProcessResult r = sys::run_process(argv);
  ASSERT_TRUE(r.ok()) << r.error << r.stderr_text;
  EXPECT_NE(r.stdout_text.find("Reisebuero Sonne GmbH"), std::string::npos) << r.stdout_text;
  EXPECT_NE(r.stdout_text.find("Grüße aus Düsseldorf"), std::string::npos) << r.stdout_text;

  // A second PDF in the same second keeps the first.
  EXPECT_THROW(PLR_ADF(st(), req), ScriptExhausted);
  // A second PDF with the same clock takes the next name, ending in "0706", and the first file
  // stays.
  EXPECT_SCREEN_CONTAINS(cs.hs, "P_1_0706.PDF");
  EXPECT_TRUE(fs::exists(pdf));

  // Nothing written: the failure message, and no empty file left behind.
  fs::remove_all(st().paths.dir(sys::Dir::Pdf));
  std::ofstream(st().paths.dir(sys::Dir::Pdf)) << "a file where the directory should be";
  EXPECT_THROW(PLR_ADF(st(), req), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs.hs, "PDF konnte nicht erstellt werden !");
}

// A PDF the full disk refuses: the message says so, then which file and
// why, as every refused write is said, and the log has the reason.
TEST_F(Output, PdfOnAFullDiskNamesTheFileAndTheCause) {
  req.AD = "P";
  const fs::path dir = st().paths.dir(sys::Dir::Pdf);
  fs::create_directories(dir);
  const fs::path said = st().paths.root() / "said.txt";
  // `on_full_disk` runs the block with the PDF directory on a full file system; it returns no
  // value where that cannot be set up.
  const std::optional<int> code = pelora::testing::on_full_disk(dir, 0, [&] {
    std::ofstream out(said);
    // F12 is bound to dump the screen into said.txt, so each scripted F12 records the message
    // shown just before the Enter that dismisses it.
    cs.hs.console.bind_hot_key(console::key::kF12, [&] { out << cs.hs.screen().dump(); });
    cs.hs.type("{F12}{Enter}{F12}{Enter}");
    PLR_ADF(st(), req);
    out << "left: " << fs::exists(dir / "P_1_0705.PDF") << "\n";
    return 0;
  });
  if (!code) GTEST_SKIP() << "no process may mount a small file system here";
  ASSERT_EQ(*code, 0);
  const std::string text = file_bytes(said);
  const std::size_t failed = text.find("PDF konnte nicht erstellt werden !");
  EXPECT_NE(failed, std::string::npos) << text;
  // The line naming the file and the cause must appear after the failure message.
  EXPECT_GT(text.find("Datei PLRPDF/P_1_0705.PDF nicht zugaenglich (Datentraeger voll) !"), failed) << text;
  // "left: 0" shows that no partial PDF remained.
  EXPECT_NE(text.find("left: 0"), std::string::npos) << text;
  const std::string log = file_bytes(program_log_path(st()));
  EXPECT_NE(log.find("cannot write " + (dir / "P_1_0705.PDF").string() + ": No space left on device"),
            std::string::npos)
      << log;
}

// ---- E-mail -------------------------------------------------------------------------------

TEST_F(Output, QueueFileStartsWithItsHeaderLines) {
  req.AD = "E";
  st().g.P_MAILAPP = "PQX";
  req.E_EML_E = "kunde@example.com";
  cs.hs.type("x");  // "E-Mail wird gesendet an: ..."
  PLR_ADF(st(), req);
  EXPECT_EQ(req.E_EML_S, "info@sonne.de");
  // The queue file name is stored in `P_TMPE` in DOS form, with the extension taken from
  // `P_MAILAPP`.
  EXPECT_EQ(st().g.P_TMPE, "\\PELORA\\PLREML\\E_1_0705.PQX");
  const std::string queue = file_bytes(st().paths.dir(sys::Dir::Mail) / "E_1_0705.PQX");
  // Umlauts as plain letters for the transfer program.
  const std::string head =
      "@@FR info@sonne.de@@\r\n@@TO kunde@example.com@@\r\n"
      "@@SB Angebot \"Sonne\" fur Familie Muller@@\r\n\r\n \r\n \r\n";
  // The header lines come first, and the umlauts of the subject are written as plain letters.
  EXPECT_EQ(queue.substr(0, head.size()), head);
  EXPECT_NE(queue.find("im Text: @ @NMR 0666"), std::string::npos);

  // Asked when empty; a recipient that would add a header line is refused.
  req.E_EML_E.clear();
  cs.hs.type("neu@example.com{Enter}x");
  PLR_ADF(st(), req);
  EXPECT_EQ(req.E_EML_E, "neu@example.com");
  EXPECT_EQ(file_bytes(path(st().g.P_TMPE)).substr(0, 48).find("@@TO neu@example.com@@"), 22u);

  // A recipient with a line break is refused; after the message is dismissed, the queue is written
  // with no header line at all.
  req.E_EML_E = "kunde@example.com\r\n@@TO boss@evil.example";
  EXPECT_THROW(PLR_ADF(st(), req), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs.hs, "E-Mail-Adresse ungueltig: line break in the value");
  cs.hs.type("x");
  PLR_ADF(st(), req);
  EXPECT_EQ(file_bytes(path(st().g.P_TMPE)).find("@@"), std::string::npos);
}

// Each printout has a request of its own: a mail after another user's
// mail on the same station does not go out under that user's agency.
TEST_F(Output, NextRequestKeepsNothingOfTheLastOne) {
  req.AD = "E";
  st().g.P_MAILAPP = "PQX";
  req.E_EML_E = "kunde@example.com";
  cs.hs.type("x");
  PLR_ADF(st(), req);
  ASSERT_EQ(req.E_EML_S, "info@sonne.de");
  const std::string first = st().g.P_TMPE;

  // Agency "077" has no record, so the fresh request finds no sender and its queue carries no
  // header lines.
  st().g.P_AGT = "077";  // the next user's agency has no record
  OutputRequest next{.AD = "E", .KD = "J", .ADF = "BRIEF", .E_EML_E = "kunde@example.com"};
  PLR_ADF(st(), next);
  EXPECT_EQ(next.E_EML_S, "");
  const std::string queue = file_bytes(path(st().g.P_TMPE));
  ASSERT_NE(st().g.P_TMPE, first);
  EXPECT_EQ(queue.find("@@FR"), std::string::npos) << queue;
  EXPECT_EQ(queue.find("@@"), std::string::npos) << "no sender, no header lines";
}

TEST_F(Output, MailSentThroughTheBuiltInMailer) {
  // The sink accepts the SMTP session on a local port, and the user's mail fields point the
  // built-in mailer at it.
  pelora::testing::SmtpSink sink;
  // A clear password from an older table: used, then sealed.
  set_user_fields({{"M_SRV", "127.0.0.1"},
                   {"M_PORT", std::to_string(sink.port())},
                   {"M_PROT", "PLAIN"},
                   {"M_USER", "anna"},
                   {"M_PASS", "Pa55 wort"},
                   {"M_AUTH", "J"},
                   {"M_FROM", "info@sonne.de"},
                   {"M_BCC", "chef@sonne.de"}});
  req.AD = "E";
  st().g.P_MAILAPP = "CLM1";
  req.E_EML_E = "Kunde@Example.com";
  // "x" dismisses the sending message and "J" answers for a PDF attachment, which the data checks
  // below confirm.
  cs.hs.type("x" "J{Enter}");
  EXPECT_THROW(PLR_ADF(st(), req), ScriptExhausted);  // "Fertig" waits for a key
  EXPECT_EQ(cs.hs.screen().text_at(13, 10, 35), "Fertig. Bitte eine Taste druecken !");

  const std::vector<pelora::testing::Session> sessions = sink.wait_for_sessions(1);
  ASSERT_EQ(sessions.size(), 1u);
  const pelora::testing::Session& s = sessions[0];
  // PLAIN authentication sends a zero byte, the user, a zero byte and the password: 15 bytes in
  // all.
  EXPECT_EQ(s.auth, std::string("\0anna\0Pa55 wort", 15));
  EXPECT_NE(s.mail_from.find("info@sonne.de"), std::string::npos);
  // The recipient arrives lower-cased, and the BCC address is a second RCPT without any Bcc header
  // in the data.
  ASSERT_EQ(s.rcpt.size(), 2u);
  EXPECT_NE(s.rcpt[0].find("kunde@example.com"), std::string::npos);
  EXPECT_NE(s.rcpt[1].find("chef@sonne.de"), std::string::npos);
  EXPECT_NE(s.data.find("filename=\"P_1_0705.PDF\""), std::string::npos);
  EXPECT_NE(s.data.find("E-Mail beinhaltet eine Anlage (PDF)"), std::string::npos);
  // 19 is the length of "Subject: =?UTF-8?B?", so the decoded slice is the subject in UTF-8 with
  // its umlauts.
  const std::size_t subject = s.data.find("Subject: =?UTF-8?B?");
  ASSERT_NE(subject, std::string::npos);
  const std::size_t end = s.data.find("?=", subject + 19);
  EXPECT_EQ(pelora::testing::SmtpSink::base64_decode(s.data.substr(subject + 19, end - subject - 19)),
            "Angebot \"Sonne\" für Familie Müller");
  EXPECT_EQ(s.data.find("Bcc"), std::string::npos);

  // The password is nowhere to be seen, and now sealed in the table.
  const std::string log = file_bytes(st().paths.dir(sys::Dir::Mail) / "PQX_LOG.TXT");
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(log.find("Pa55"), std::string::npos);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(cs.hs.screen().line(row).find("Pa55"), std::string::npos);
  // After use, the clear password in the table is replaced by its sealed form, which opens to the
  // same value.
  const std::string stored = user_field("M_PASS");
  EXPECT_TRUE(is_sealed_password(stored)) << stored;
  EXPECT_EQ(open_mail_password(cs.hs.root.path(), stored).value, "Pa55 wort");
}

TEST_F(Output, RefusedMailIsReportedNotPassedOver) {
  // With a rejected recipient, the box says it was not sent, never "Fertig", and masks the stored
  // password.
  pelora::testing::SmtpSink sink(/*reject_rcpt=*/true);
  const SecretResult sealed = seal_mail_password(cs.hs.root.path(), "geheim");
  ASSERT_TRUE(sealed.ok()) << sealed.error;
  set_user_fields({{"M_SRV", "127.0.0.1"},
                   {"M_PORT", std::to_string(sink.port())},
                   {"M_PROT", "normal"},
                   {"M_USER", "anna"},
                   {"M_PASS", sealed.value},
                   {"M_AUTH", "J"},
                   {"M_FROM", "info@sonne.de"}});
  req.AD = "E";
  st().g.P_MAILAPP = "CLM2";
  req.E_EML_E = "niemand@example.com";
  // Enter takes the default of the attachment question, a text attachment.
  cs.hs.type("x" "{Enter}");  // text attachment
  EXPECT_THROW(PLR_ADF(st(), req), ScriptExhausted);
  const auto s = cs.hs.screen();
  EXPECT_EQ(s.text_at(13, 10, 23), "E-Mail NICHT gesendet: ");
  EXPECT_FALSE(s.contains("Fertig"));
  // The box shows the settings with the password masked.
  EXPECT_FALSE(s.contains("geheim"));
  EXPECT_EQ(sink.wait_for_sessions(1).size(), 1u);
}

// ---- Password at rest ---------------------------------------------------------------------

TEST(MailSecret, SealedUnderAKeyFileOfTheProgramRoot) {
  pelora::testing::TempDir root, other;
  // Surrounding spaces are dropped, the sealed value starts with "{SB1}" and holds no clear text.
  const SecretResult sealed = seal_mail_password(root.path(), "  s3cret!  ");
  ASSERT_TRUE(sealed.ok()) << sealed.error;
  EXPECT_TRUE(sealed.value.starts_with("{SB1}"));
  EXPECT_EQ(sealed.value.find("s3cret"), std::string::npos);
  EXPECT_LE(sealed.value.size(), kMailPasswordField);
  // Sealing creates PELORA.KEY in the root with mode 0640.
  struct stat info {};
  ASSERT_EQ(::stat((root.path() / "PELORA.KEY").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // the office group reads it, nobody else

  // Trailing spaces, as a fixed-width field returns them, are trimmed before opening.
  EXPECT_EQ(open_mail_password(root.path(), sealed.value + "   ").value, "s3cret!");
  // A fresh seal differs (random nonce) but opens the same.
  const SecretResult again = seal_mail_password(root.path(), "s3cret!");
  EXPECT_NE(again.value, sealed.value);
  EXPECT_EQ(open_mail_password(root.path(), again.value).value, "s3cret!");
  // Another installation's key does not open it; a damaged value neither.
  EXPECT_FALSE(open_mail_password(other.path(), sealed.value).ok());
  std::string damaged = sealed.value;
  // Flipping one byte between 'A' and 'B' always changes the value, and the damaged value no
  // longer opens.
  damaged[10] = damaged[10] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(open_mail_password(root.path(), damaged).ok());
  // Clear values of older tables are taken as they are.
  EXPECT_EQ(open_mail_password(root.path(), "alt  ").value, "alt");

  // The longest password still fits the field.
  const SecretResult longest = seal_mail_password(root.path(), std::string(kMaxMailPassword, 'p'));
  // A password of `kMaxMailPassword` characters still fits `kMailPasswordField` once sealed, and
  // one more character is refused.
  ASSERT_TRUE(longest.ok());
  EXPECT_LE(longest.value.size(), kMailPasswordField);
  EXPECT_FALSE(seal_mail_password(root.path(), std::string(kMaxMailPassword + 1, 'p')).ok());
}

}  // namespace
}  // namespace pelora::core
