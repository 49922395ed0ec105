// The passenger-list printouts through the output dispatcher: a grouped
// list by e-mail or fax is one message or drop document per group, to that
// group's own address, holding only its passengers; every layout converts
// to a PDF that reads back.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/output.h"
#include "documents/documents.h"
#include "list_fixture.h"
#include "platform/sys/process.h"
#include "support/files.h"
#include "support/smtp_sink.h"

namespace pelora::documents {
namespace {

namespace fs = std::filesystem;
using namespace testing;

using pelora::testing::file_bytes;

// The text attachment of a message as the sink received it (base64 part).
std::string attachment_of(const std::string& data) {
  // Returns the decoded body of the first part whose headers carry "filename=", or an empty string
  // when the message has none. The body runs from the blank line after that header to the next
  // "\r\n--" boundary, so only the first attachment is ever seen.
  const std::size_t name = data.find("filename=");
  if (name == std::string::npos) return {};
  // The "\r\n\r\n" searched from the filename header ends that part's headers; the `+ 4` below
  // skips exactly those four bytes.
  const std::size_t start = data.find("\r\n\r\n", name);
  const std::size_t end = data.find("\r\n--", start);
  std::string b64;
  // The base64 text arrives wrapped over several lines, so CR and LF are dropped before decoding.
  for (char c : data.substr(start + 4, end - start - 4))
    if (c != '\r' && c != '\n') b64 += c;
  return pelora::testing::SmtpSink::base64_decode(b64);
}

// Each test starts from a station with the master data and three lines on 1 July: Adler and Berg
// in agency A01, Corn in A02. The lines are sorted into TMPB with the agency keys of layout 1, so
// a test only has to choose the output device.
class ListDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Globals& g = st().g;
    g.P_FAXM = "1";
    // A fixed clock keeps the printed list date the same on every run.
    cs->hs.clock.set_local({2026, 6, 20, 9, 0, 0});
    add_masters(st());
    add_lines(st(), {merged(pax(1, "Adler", "A01"), legs("20260701")),
                     merged(pax(2, "Berg", "A01"), legs("20260701")),
                     merged(pax(3, "Corn", "A02"), legs("20260701"))});
    lines_to_tmpb(st(), lists::sort_keys(1, 'A', 0, false));
  }
  core::Station& st() { return cs->st; }
  // KD "N" makes the layout print without printer codes; the layouts test uses "J" to get them.
  core::OutputRequest req{.KD = "N"};
  // Expects path_of to resolve the name, because the result is dereferenced without a check.
  fs::path path(std::string_view original) { return *st().path_of(original); }
  // Points record 1 of EINSTELL at the local SMTP sink on `port`. The record is locked before the
  // fields are set and committed before it is unlocked. Area 4 is closed at the end, so the
  // printout opens the table itself and reads the new values.
  void set_mail_user(int port) {
    ASSERT_TRUE(st().use(4, "EINSTELL", db::OpenMode::Shared, "EINSTELL"));
    db::WorkArea& u = st().areas.area(4);
    u.go_to(1);
    ASSERT_TRUE(u.rlock());
    const std::pair<const char*, std::string> fields[] = {
        {"M_SRV", "127.0.0.1"}, {"M_PORT", std::to_string(port)}, {"M_PROT", "PLAIN"},
        {"M_USER", "anna"},     {"M_PASS", "pw"},                 {"M_AUTH", "N"},
        {"M_FROM", "info@sonne.de"}};
    for (const auto& [name, value] : fields) u.set_text(name, value);
    u.commit();
    u.unlock();
    st().areas.close(4);
  }
  // Built when the fixture object is constructed, so it already exists when SetUp runs.
  std::unique_ptr<core::testing::CoreStation> cs = masterdata::testing::station();
};

TEST_F(ListDispatch, AgencyListByMailIsOneMessagePerAgency) {
  pelora::testing::SmtpSink sink;
  set_mail_user(sink.port());
  req.AD = "E";
  st().g.P_MAILAPP = "CLM1";
  // Per agency: the address message, "as PDF ?" (N), the mailer's "Fertig".
  cs->hs.type("x{Enter}xx{Enter}x");
  ListPrint o;
  o.P_MENU = 1;
  o.GFA = 'A';
  list_printout(st(), req, o);
  // Two sessions are expected, one for each agency. The A01 group comes first because TMPB was
  // sorted by the agency keys.
  const std::vector<pelora::testing::Session> s = sink.wait_for_sessions(2);
  ASSERT_EQ(s.size(), 2u);
  ASSERT_FALSE(s[0].rcpt.empty());
  ASSERT_FALSE(s[1].rcpt.empty());
  EXPECT_NE(s[0].rcpt[0].find("nord@reisen.example"), std::string::npos);
  EXPECT_NE(s[1].rcpt[0].find("sued@tours.example"), std::string::npos);
  // Each message must hold only its own group: A01's attachment has Adler and Berg but not Corn,
  // and A02's has only Corn.
  const std::string a = attachment_of(s[0].data);
  const std::string b = attachment_of(s[1].data);
  EXPECT_NE(a.find("ADLER, MAX"), std::string::npos);
  EXPECT_NE(a.find("BERG, MAX"), std::string::npos);
  EXPECT_EQ(a.find("CORN"), std::string::npos);
  EXPECT_NE(b.find("CORN, MAX"), std::string::npos);
  EXPECT_EQ(b.find("ADLER"), std::string::npos);
  EXPECT_EQ(b.find("BERG"), std::string::npos);
}

// By fax, each group becomes its own drop document. The first is written to P_TMPF and the second
// to P_FAX + "TMPF_1_2.FAX". Each carries an "@@NMR" line with the TELEFAX number of that agency's
// AGT record.
TEST_F(ListDispatch, AgencyListByFaxIsOneDropDocumentPerAgency) {
  req.AD = "F";
  cs->hs.type("xx");  // the "FAX wird gesendet an" message of each
  ListPrint o;
  o.P_MENU = 1;
  o.GFA = 'A';
  list_printout(st(), req, o);
  const std::string first = file_bytes(path(st().g.P_TMPF));
  const std::string second = file_bytes(path(st().g.P_FAX + "TMPF_1_2.FAX"));
  EXPECT_NE(first.find("@@NMR 0211 1111"), std::string::npos);
  EXPECT_NE(first.find("ADLER"), std::string::npos);
  EXPECT_EQ(first.find("CORN"), std::string::npos);
  EXPECT_NE(second.find("@@NMR 0711 2222"), std::string::npos);
  EXPECT_NE(second.find("CORN"), std::string::npos);
  EXPECT_EQ(second.find("ADLER"), std::string::npos);
  EXPECT_EQ(st().g.P_TMPF.find("_2"), std::string::npos);  // the user's own name stays
}

// On the screen (AD "P") the groups are not split: both agency headings end up in the one spool
// file P_TMPT.
TEST_F(ListDispatch, OnScreenTheGroupsStayOneDocument) {
  req.AD = "P";
  cs->hs.type("x");
  ListPrint o;
  o.P_MENU = 1;
  o.GFA = 'A';
  list_printout(st(), req, o);
  const std::string spool = file_bytes(path(st().g.P_TMPT));
  EXPECT_NE(spool.find("AGENTUR:(A01)"), std::string::npos);
  EXPECT_NE(spool.find("AGENTUR:(A02)"), std::string::npos);
}

// Dorn is added in A02 with a hotel code, so the hotel layout (type 6, grouping 'H') also has a
// row to print. Every case then expects "DORN,MAX" in its text.
TEST_F(ListDispatch, EveryLayoutReadsBackFromItsPdf) {
  add_lines(st(), {merged(pax(4, "Dorn", "A02", {{"HOTEL", "Hotel Sonnenstrand"}, {"HTL_CODE", "SUNAYT01"}}),
                          legs("20260701"))});
  struct Case {
    char grouping;
    int type;
    const char* expected;
  } cases[] = {
      // Compared without blanks: the converter's text keeps neither the
      // spaced-out titles nor the runs of blanks.
      {' ', 1, "PASSAGIERLISTE(HINFLUG)"},
      {'F', 1, "XQ0100DUSAYT01.07.26MI6.3010.45180/42"},
      {'A', 1, "AGENTUR:(A02)SuedTours"},
      {'H', 6, "HOTELMELDELISTE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.grouping));
    // TMPB is re-sorted with the keys of each case's type and grouping before that layout prints.
    lines_to_tmpb(st(), lists::sort_keys(c.type, c.grouping, 1, false));
    req.AD = "P";
    cs->hs.type("x");
    ListPrint o;
    o.P_MENU = c.type;
    o.GFA = c.grouping;
    list_printout(st(), req, o);
    const fs::path pdf = path(st().g.P_TMPP);
    ASSERT_TRUE(fs::exists(pdf));
    const fs::path txt = pdf.string() + ".txt";
    // Needs pdftotext on the PATH. The paths are put in single quotes for the shell, and a nonzero
    // exit stops the case.
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "'").c_str()), 0);
    const std::string back = file_bytes(txt);
    std::string packed;
    // Only blanks are removed and line breaks stay, so each expected string has to fall within one
    // line of the converted text.
    for (char ch : back)
      if (ch != ' ') packed += ch;
    EXPECT_NE(packed.find(c.expected), std::string::npos);
    // Keeps the converted text of each grouping, but only when PELORA_DUMP_LISTS names a
    // directory.
    if (const char* dir = std::getenv("PELORA_DUMP_LISTS")) std::ofstream(std::string(dir) + "/pdf_" + c.grouping) << back;
    EXPECT_NE(packed.find("DORN,MAX"), std::string::npos);
    // Removed so the next case's exists() check sees the PDF that case made, not one left over.
    fs::remove(pdf);
  }
}

}  // namespace
}  // namespace pelora::documents
