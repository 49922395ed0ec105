// F9 of the settlement browse: the print questions of the side, the
// footnote, the sort order of the print copy, and the dispatcher running
// ABRA_NED or ABRV_NED for the screen.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/areas.h"
#include "core/core.h"
#include "core/business_variant.h"
#include "core/output.h"
#include "core/reports.h"
#include "platform/console/keys.h"
#include "platform/db/table_ops.h"
#include "platform/text/strings.h"
#include "settlements/printout.h"
#include "settlements/screen.h"
#include "settlements/settings.h"

namespace pelora::settlements {
namespace {

namespace key = console::key;

// Answers are compared and passed on trimmed, so blanks left in a field after the typed letter do
// not change the result.
std::string answer(const std::string& s) { return std::string(text::alltrim(s)); }

// The six orders of the sort menu.
std::vector<db::SortKey> sort_keys(int choice) {
  // Choices 1 to 5 follow the menu's order; any other value falls to the ticket-number order,
  // which is where choice 6 (" Tix-Nr ") lands.
  switch (choice) {
    case 1: return {{"NAME"}, {"VER_BCH_NR"}};
    case 2: return {{"VER_BCH_NR"}, {"NAME"}};
    case 3: return {{"BCH_NR"}};
    case 4: return {{"H_ABFLGDAT"}, {"NAME"}};
    case 5: return {{"VER_BCH_NR"}, {"H_ABFLGDAT"}};
    default: return {{"E_TIX_NR"}};
  }
}

// The defaults are what the box shows first: destination "D", no footnote, one copy, and "N" for
// the yes/no questions. KD is left empty here because print_dialog fills it before asking.
struct Answers {
  std::string AD = "D", KD, FN = "N", NB = "N", ZS = "N", AP = "N", EV = "E";
  double AC = 1;
};

// The question box; false after Esc.
bool ask(SettlementScreen& s, Answers& a) {
  core::Station& st = s.st;
  const bool agency = s.side == Side::Agency;
  const bool own_accounting = st.settings.get(kOwnAgencyAccounting);
  // The operator side is always asked for commission. The agency side is asked only when neither
  // own-agency accounting nor the question-off setting is on. For example, an agency with own
  // accounting is never asked, and AP keeps its "N".
  const bool ask_commission = !agency || !(own_accounting || st.settings.get(kCommissionQuestionOff));
  core::ScreenGuard guard(st);
  core::FARBE(st, core::Colour::Picker);
  st.console.box(9, 3, 19, 60, console::Line::single, st.console.colours().standard(), true);
  ui::Form f(st.console);
  constexpr int kCol = 4;
  auto q = [&](int row, std::string_view label, std::string& var, std::string_view picture) -> ui::Field& {
    f.say(row, kCol, label);
    return f.get(row, kCol + static_cast<int>(label.size()), var, picture);
  };
  // The destination is accepted only when core::destination_of knows the answer for the station's
  // language, so the print step later finds a destination.
  q(10, st.say(core::output_text::kDestinationQuestion), a.AD, "!").valid([&st, &a] {
    return core::destination_of(st.g.P_LANG, answer(a.AD)).has_value();
  });
  q(11, "Kopf drucken (J/N) ? ................................:", a.KD, "!");
  const std::string_view copies = "Anzahl der Kopien ?..................................:";
  f.say(12, kCol, copies);
  f.get(12, kCol + static_cast<int>(copies.size()), a.AC, "9", 1);
  q(13, agency ? "Fussote einfuegen ? .................................:"
               : "Fussnote einfuegen ? ................................:",
    a.FN, "!");
  f.say(14, kCol, std::string(55, '-'));
  q(15, "Betrag (N)etto / (B)rutto ? .........................:", a.NB, "!");
  q(16, "Zahlungsstand drucken (J/N) ? .......................:", a.ZS, "!");
  if (ask_commission)
    q(17, agency ? "Agentur-Provision/MwSt einfuegen ? ...................:"
                 : "Veranstalter-Provision/MwSt einfuegen ? .............:",
      a.AP, "!");
  if (agency) q(18, "(E)igene BCH-NR / (V)ER-BCH-NR ? ....................:", a.EV, "!");
  // Esc anywhere in the form cancels the whole print, and nothing is kept from the answers.
  return !f.read().escaped;
}

// The sort menu and the sort of the browse's lines into the print copy;
// false when cancelled (Esc in the menu or during the sort) or the copy
// cannot be written (message shown).
bool sort_into_copy(SettlementScreen& s) {
  core::Station& st = s.st;
  int choice = 0;
  {
    core::ScreenGuard guard(st);
    core::FARBE(st, core::Colour::ChoiceList);
    const std::vector<std::pair<std::string, std::string>> items = {
        {" Name, Ver-Bch-Nr  ", ""}, {" Ver-Bch-Nr, Name  ", ""}, {" System-Bch-Nr     ", ""},
        {" Abflugdatum, Name ", ""}, {" Ver-Bch-Nr        ", ""}, {" Tix-Nr            ", ""}};
    // The box is drawn here and not by the menu, which would draw it over
    // the title when it runs.
    st.console.box(11, 40, 20, 60, console::Line::single, st.console.colours().standard(), true);
    st.console.write(11, 41, "  Sortierordnung   ");
    ui::Menu menu(st.console);
    int row = 12;
    for (const auto& [label, message] : items) menu.item(row++, 41, label, message);
    choice = menu.run(1);
  }
  // A choice of zero or less from the menu, which starts on item 1, is taken as cancelled.
  if (choice <= 0) return false;
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  st.areas.close(kPrintCopyArea);
  const auto path = st.path_of(st.g.P_TMPA);
  // n stays -2 when there is no temporary path. That case is then reported like a failed write,
  // because only -1 counts as a silent cancel.
  std::int64_t n = -2;
  if (path) {
    try {
      n = db::sort_to(pl, *path, sort_keys(choice), {}, [&st] { return st.console.poll_key() == key::kEsc; },
                      db::Durability::WorkFile);
    } catch (const db::DbError& e) {
      // The passenger list is selected again before the message, just as on the normal path, so
      // the browse finds its own area current.
      st.areas.select(core::area::kPassengerList);
      core::NF(st, *path, e);
      return false;
    }
  }
  st.areas.select(core::area::kPassengerList);
  // Here -1 means the sort was stopped with Esc, and nothing is shown. Any other negative value is
  // reported through NF.
  if (n == -1) return false;
  if (n < 0) {
    core::NF(st);
    return false;
  }
  return true;
}

}  // namespace

SettlementPrint print_request(SettlementScreen& s, const PrintChoices& choices) {
  SettlementPrint p;
  p.side = s.side;
  p.old_settlement = s.mode == Mode::OldSettlement;
  p.party = std::string(text::alltrim(s.party()));
  p.number = static_cast<std::int64_t>(s.number());
  p.from = s.x.X_DAT_VON;
  p.to = s.x.X_DAT_BIS;
  p.direct = text::alltrim(s.direct_answer()) == "J";
  p.paid = s.paid;
  // After this screen's payment: what the run took. Before it: everything
  // the collectors found open.
  if (!p.old_settlement && p.number > 0) {
    p.list_credits = s.take_credits;
    p.list_diffs = s.take_diffs;
  }
  p.vat_rate = s.vat_rate;
  p.choices = choices;
  return p;
}

void print_dialog(SettlementScreen& s) {
  core::Station& st = s.st;
  const bool agency = s.side == Side::Agency;
  Answers a;
  // The header answer starts from the station's P_KD setting, or "N" when that is empty.
  a.KD = answer(st.g.P_KD).empty() ? "N" : answer(st.g.P_KD);
  // The v3 business variant starts the booking-number question on the operator's numbers ("V").
  a.EV = core::business_variant(st).is_v3() ? 'V' : 'E';
  if (!ask(s, a)) return;
  PrintChoices c;
  if (answer(a.FN) == "J") {
    core::ScreenGuard guard(st);
    const double recno = core::FN(st);
    std::vector<std::string> lines = core::footnote_lines(st, recno);
    // At most four footnote lines are passed on to the printout.
    if (lines.size() > 4) lines.resize(4);
    c.footnote = std::move(lines);
    st.areas.select(core::area::kPassengerList);
  }
  c.NB = answer(a.NB);
  c.ZS = answer(a.ZS) == "J";
  c.AP = answer(a.AP) == "J";
  // The operator side always prints its own booking numbers. The agency side does so unless "V"
  // was answered.
  c.own_booking_numbers = !agency || answer(a.EV) != "V";
  if (!sort_into_copy(s)) return;

  const std::string dest = answer(a.AD);
  const std::optional<print::Destination> d = core::destination_of(st.g.P_LANG, dest);
  if (!d) return;
  const bool paper = *d == print::Destination::Printer;
  const std::string name = agency ? "ABRA_NED" : "ABRV_NED";
  // Only paper honours the header answer and the copy count, with a minimum of one copy (0 becomes
  // 1). Any other destination always gets a header and a single copy.
  core::OutputRequest req{.AD = dest, .KD = paper ? answer(a.KD) : "J", .AC = paper ? std::max(1.0, a.AC) : 1, .ADF = name};
  const SettlementPrint request = print_request(s, c);
  // The report is declared after `request`, so it is destroyed first and the captured reference
  // stays valid while PLR_ADF runs it.
  core::ScopedReport report(st.reports, name,
                            [&request](core::Station& station, print::PrintJob& job, core::OutputRequest& r) {
                              settlement_printout(station, job, r, request);
                            });
  core::PLR_ADF(st, req);
  // Whether or not the output ran, the sorted copy is closed and the passenger list is current
  // again for the browse.
  st.areas.close(kPrintCopyArea);
  st.areas.select(core::area::kPassengerList);
}

}  // namespace pelora::settlements
