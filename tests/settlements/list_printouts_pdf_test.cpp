// Each printout of the open items and the accounting lists through the
// output dispatcher to PDF, read back as text.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "list_station.h"
#include "platform/sys/process.h"
#include "settlements/list_common.h"
#include "settlements/lists.h"

namespace pelora::settlements {
namespace {

using testing::ListStation;

// Each printout is sent through lists::dispatch and the PDF it leaves is turned back into text
// with pdftotext; the text must show the title and A1OPEN but not A2OPEN, whose agency 012 and
// operator V02 differ from the codes set in run.x.
TEST(ListPrintouts, EachReadsBackFromPdf) {
  // Skips rather than fails where pdftotext is not found, since the read-back needs it.
  if (!sys::find_program("pdftotext")) GTEST_SKIP() << "pdftotext not installed";
  using Report = std::function<void(core::Station&, print::PrintJob&, core::OutputRequest&, const ListPrintRun&)>;
  struct Case {
    const char* name;
    Side side;
    bool open_items;
    Report report;
    const char* title;
  } cases[] = {
      {"ABRA_OPD", Side::Agency, true, ABRA_OPD, "(Agenturen)"},
      {"ABRV_OPD", Side::Operator, true, ABRV_OPD, "(Veranstalter)"},
      {"ABRA_BHD", Side::Agency, false, ABRA_BHD, "A B R E C H N U N G"},
      {"ABRV_BHD", Side::Operator, false, ABRV_BHD, "V E R A N S T A L T E R A B R E C H N U N G"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListStation s("{Enter}{Enter}");  // the keys after the viewer and messages
    core::Station& st = s.cs.st;
    ListPrintRun run;
    run.x.X_DI = "X";
    run.x.X_OWN_AGT = "001";
    run.x.X_AGT_CODE = "011";
    // Operator runs blank the agency code and set operator V01 instead.
    if (c.side == Side::Operator) {
      run.x.X_AGT_CODE = "   ";
      run.x.X_VER_CODE = "V01";
    }
    // Open items and accounting lists build different filters, both from the side and run.x.
    const std::string filter = c.open_items ? open_items_filter(c.side, run.x, false, false)
                                            : accounting_filter(c.side, run.x, false);
    s.select(run.x, filter, {});
    // The copy is sorted by the side's code, then by booking number, before the report reads it.
    s.sorted({{c.side == Side::Agency ? "AGT_CODE" : "VER_CODE"}, {"BCH_NR"}});
    lists::PrintAnswers a;
    a.AD = "P";
    a.KD = "J";
    const std::filesystem::path dir = st.paths.dir(sys::Dir::Pdf);
    std::filesystem::create_directories(dir);
    // Emptying the PDF directory first means that any PDF found afterwards comes from this
    // dispatch.
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e.path());
    lists::dispatch(st, c.name, a, [&](core::Station& s2, print::PrintJob& job, core::OutputRequest& req) {
      c.report(s2, job, req, run);
    });
    std::filesystem::path pdf;
    // Accepts either case of extension; with the directory cleared, one file is expected.
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == ".PDF" || e.path().extension() == ".pdf") pdf = e.path();
    ASSERT_FALSE(pdf.empty());
    // -layout keeps the columns, and "-" sends the text to standard output.
    const std::vector<std::string> argv = {"pdftotext", "-layout", "-enc", "UTF-8", pdf.string(), "-"};
    const sys::ProcessResult r = sys::run_process(argv);
    ASSERT_TRUE(r.ok()) << r.error << r.stderr_text;
    EXPECT_NE(r.stdout_text.find(c.title), std::string::npos) << r.stdout_text;
    EXPECT_NE(r.stdout_text.find("A1OPEN, ANNA"), std::string::npos) << r.stdout_text;
    EXPECT_EQ(r.stdout_text.find("A2OPEN"), std::string::npos) << r.stdout_text;
  }
}

}  // namespace
}  // namespace pelora::settlements
