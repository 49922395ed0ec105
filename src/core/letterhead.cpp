/*
 * KOPF prints the letterhead. It takes the company name from P_RB, lines T03-T12 from PLR and an
 * optional last line, wrapped in printer codes when the output goes to a printer. A printer code
 * is found by its short name, whose global holds an expression text that printer_code turns into
 * bytes.
 */
#include "core/letterhead.h"

#include <string>
#include <vector>

#include "core/fields.h"
#include "core/output_detail.h"
#include "core/printers.h"
#include "core/toolkit.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

std::string trimmed(std::string_view s) { return std::string(text::alltrim(s)); }

// The expression text of a printer code global by its short name.
const std::string* code_global(const Globals& g, std::string_view name) {
  // Lookup ignores case and surrounding blanks, so " fett_ein" finds P_FETT_EIN.
  const std::string n = text::upper(text::alltrim(name));
  if (n == "FETT_EIN") return &g.P_FETT_EIN;
  if (n == "FETT_AUS") return &g.P_FETT_AUS;
  if (n == "BREIT_EIN") return &g.P_BREIT_EIN;
  if (n == "BREIT_AUS") return &g.P_BREIT_AUS;
  if (n == "SCHMAL_EIN") return &g.P_SCHMAL_EIN;
  if (n == "SCHMAL_AUS") return &g.P_SCHMAL_AUS;
  if (n == "Z_SATZ") return &g.P_Z_SATZ;
  return nullptr;
}

}  // namespace

std::optional<std::string> printer_code_of(const Station& st, std::string_view name) {
  const std::string* expr_text = code_global(st.g, name);
  if (expr_text == nullptr) return std::nullopt;
  // An unknown name gives nullopt; a known name whose expression yields nothing gives an empty
  // text.
  return printer_code(*expr_text).value_or(std::string());
}

void PRT(Station& st, print::PrintJob& job, std::string_view name) {
  if (const auto bytes = printer_code_of(st, name); bytes && !bytes->empty()) job.code(*bytes);
}

// Pitch 10 switches narrow print off, 12 and 17 switch it on, and any other pitch sends nothing.
void CPI(Station& st, print::PrintJob& job, int pitch) {
  if (pitch == 10) {
    PRT(st, job, "SCHMAL_AUS");
  } else if (pitch == 12 || pitch == 17) {
    PRT(st, job, "SCHMAL_EIN");
  }
}

void KOPF(Station& st, print::PrintJob& job) {
  const int selected = st.areas.selected();
  // The company lines; the company table stays open in its area.
  std::vector<std::string> t(13);  // t[3] .. t[12]
  if (st.use(kLetterheadCompanyArea, "PLR", db::OpenMode::Shared, "PLR")) {
    db::WorkArea& plr = st.areas.area(kLetterheadCompanyArea);
    plr.go_top();
    if (!plr.eof()) {
      for (int i = 3; i <= 12; ++i) {
        // i = 3 gives "T03", and i = 12 gives "T12".
        const std::string field = (i < 10 ? "T0" : "T") + std::to_string(i);
        t[static_cast<std::size_t>(i)] = trimmed(plr.text(field));
      }
    }
  }
  db::OpenResult refused;
  db::WorkArea* agt = detail::open_agency(st, &refused);
  // Without the agency table nothing is printed; the refusal message is shown and the selection
  // restored.
  if (agt == nullptr) {
    NF(st, refused);
    st.areas.select(selected);
    return;
  }
  // If the own agency record is not found, the number stays empty and no WhatsApp line follows.
  const std::string whatsapp = detail::seek_own_agency(st, *agt) ? trimmed(agt->get(core::agt::TELEFON_3)) : "";

  if (st.settings.get(kPrinterCodeBeforeLetterhead)) PRT(st, job, "Z_SATZ");
  const bool printer = job.destination() == print::Destination::Printer;
  job.set_position(0, 0);
  if (printer) {
    PRT(st, job, "BREIT_EIN");
    job.set_margin(3);
    job.at(1, 0, trimmed(st.g.P_RB));
    PRT(st, job, "BREIT_AUS");
    CPI(st, job, 10);
    job.set_margin(6);
  } else {
    job.at(1, 0, trimmed(st.g.P_RB));
  }
  // Each line is placed relative to the current row, so skipped empty lines leave no gap.
  auto line = [&](int down, std::string_view text) { job.at(job.row() + down, 0, text); };
  if (!t[3].empty()) line(1, t[3]);
  // t[4] is printed even when empty; the compact setting makes its gap one row instead of two.
  line(st.settings.get(kCompactLetterhead) ? 1 : 2, t[4]);
  // T05 and T06 share one line; trimming removes the joining blank when either is empty.
  line(1, trimmed(t[5] + " " + t[6]));
  line(2, t[7]);
  for (int i = 8; i <= 12; ++i)
    if (!t[static_cast<std::size_t>(i)].empty()) line(1, t[static_cast<std::size_t>(i)]);
  const std::string extra = trimmed(st.settings.get(kLetterheadExtraLine));
  // The extra line from the settings takes precedence, so at most one of the two is printed.
  if (!extra.empty()) {
    line(1, extra);
  } else if (!whatsapp.empty()) {
    line(1, "WhatsApp: " + whatsapp);
  }
  if (printer || job.destination() == print::Destination::Fax) CPI(st, job, 10);
  // Only the agency area is closed; the company table stays open in its area.
  st.areas.close(kLetterheadAgencyArea);
  st.areas.select(selected);
}

}  // namespace pelora::core
