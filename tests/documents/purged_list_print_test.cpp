// F9 of the purged-bookings list: the cancellation list of the printout
// menu, sent to a PDF and read back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "documents/documents.h"
#include "list_fixture.h"
#include "passengerlist/purged_list.h"
#include "platform/console/headless_backend.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"

namespace pelora::documents {
namespace {

namespace fs = std::filesystem;
using namespace testing;

TEST(PurgedListPrint, F9ListToPdfReadsBack) {
  if (!sys::find_program("pdftotext")) GTEST_SKIP() << "pdftotext not installed";
  std::unique_ptr<core::testing::CoreStation> cs = masterdata::testing::station();
  core::Station& st = cs->st;
  st.g.P_KD = "N";
  cs->hs.clock.set_local({2026, 7, 1, 9, 0, 0});
  add_masters(st);
  add_lines(st, {merged(pax(1, "Adler", "A01"), legs("20260701"))});
  add_lines(st, {merged(pax(3, "Corn", "A02", {{"BEMERKUNG", "LOESCHEN"}}), legs("20260701"))}, false, "ST_");
  st.areas.close_all();
  // F9; outbound list, the cancellation list, the form as offered, F9 in
  // the preview, PDF, the options as offered, sort order 1; then "N" to the
  // closing question.
  cs->hs.type("{F9}" "{Enter}" "S{Enter}" "{PgDn}" "{F9}" "P{Enter}" "{PgDn}" "{Enter}");
  try {
    passengerlist::STOR_LST(st);
  } catch (const console::ScriptExhausted&) {
  }
  fs::path pdf;
  for (const auto& e : fs::directory_iterator(st.paths.dir(sys::Dir::Pdf)))
    if (e.path().extension() == ".PDF" || e.path().extension() == ".pdf") pdf = e.path();
  ASSERT_FALSE(pdf.empty()) << cs->hs.backend.screen().dump();
  const sys::ProcessResult r =
      sys::run_process(std::vector<std::string>{"pdftotext", "-layout", "-enc", "UTF-8", pdf.string(), "-"});
  ASSERT_TRUE(r.ok()) << r.error << r.stderr_text;
  std::string packed;
  for (char ch : r.stdout_text)
    if (ch != ' ') packed += ch;
  EXPECT_NE(packed.find("CORN,MAX"), std::string::npos) << r.stdout_text;
  EXPECT_EQ(packed.find("ADLER"), std::string::npos);
}

}  // namespace
}  // namespace pelora::documents
