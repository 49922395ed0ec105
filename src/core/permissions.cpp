/*
 * Maps each right to a check on the logged-in user. Flag rights 1-20 go to the station's B(n),
 * Supervisor to P_SV, and the named rights to a comparison between a company setting and
 * P_BENUTZER. Both sides of that comparison pass through normal_name() first.
 * set_privileged_names() asks SV_CODE before it touches either setting, and may_with_code() asks
 * SV_CODE only after may() has passed.
 */
#include "core/permissions.h"

#include <array>

#include "core/company_settings.h"
#include "core/users.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

// Grid labels of B1..B20; B18 has none.
constexpr std::array<std::string_view, kPermissionFlags> kLabels = {
    "Agentur eingeben/aendern/loesch.",
    "Veranst.eingeben/aendern/loesch.",
    "Ticket eingeben/aendern/loesch.",
    "Flug eingeben/aendern/loesch.",
    "Preis eingeben/aendern/loesch.",
    "Buchung stornieren/loesch.",
    "Rechnung (Bezahlung) eingeben",
    "Abrechnung bearbeiten",
    "Flugaenderungen (Paslst.)",
    "Preisaenderungen (Paslst.)",
    "Zusatzflug eingeben",
    "Zusatzhotel eingeben",
    "Ticket-Nr. eintragen (Paslst.)",
    "Kasse (1-5) bearbeiten",
    "Monatskasse bearbeiten",
    "Buchungskasse bearbeiten",
    "Buchhaltungskassen bearbeiten",
    "",
    "Benutzer eingeben",
    "Supervisor-Rechte  **********",
};

// Trims, then upper-cases, so " abc" and "ABC " compare equal.
std::string normal_name(std::string_view name) { return text::upper(text::alltrim(name)); }

}  // namespace

int flag_number(Right r) {
  const int n = static_cast<int>(r);
  // Supervisor and the named rights lie past 20 and give 0, which sends may() to its switch.
  return n >= 1 && n <= kPermissionFlags ? n : 0;
}

Right flag_right(int n) { return static_cast<Right>(n); }

// Flag n sits at index n-1, so B1 is kLabels[0].
std::string_view flag_label(int n) { return kLabels[static_cast<std::size_t>(n - 1)]; }

std::string privileged_name(const Station& st, Right r) {
  switch (r) {
    case Right::RawCellEdit:
    case Right::PrinterName:
      return st.settings.get(kRawEditUser);
    case Right::AllRefundSlots:
      return st.settings.get(kAllRefundsUser);
    default:
      return {};
  }
}

bool is_privileged_name(const Station& st, std::string_view user_name) {
  const std::string name = normal_name(user_name);
  if (name.empty()) return false;
  // PrinterName is left out of this loop because it reads the same setting as RawCellEdit.
  for (Right r : {Right::RawCellEdit, Right::AllRefundSlots}) {
    const std::string holder = normal_name(privileged_name(st, r));
    if (!holder.empty() && holder == name) return true;
  }
  return false;
}

bool may(const Station& st, Right r) {
  if (const int n = flag_number(r); n != 0) return st.g.B(n);
  switch (r) {
    case Right::Supervisor:
      return st.g.P_SV;
    case Right::RawCellEdit:
    case Right::PrinterName:
    case Right::AllRefundSlots: {
      const std::string holder = normal_name(privileged_name(st, r));
      // An empty setting grants nobody, even when the logged-in name is empty as well.
      return !holder.empty() && holder == normal_name(st.g.P_BENUTZER);
    }
    default:
      return false;
  }
}

bool set_privileged_names(Station& st, std::string_view raw_edit_user,
                          std::string_view all_refunds_user) {
  if (!SV_CODE(st)) return false;
  // Each name takes effect once it is stored; both must be for success.
  const bool raw = save_setting(st, kRawEditUser.def(), normal_name(raw_edit_user));
  // The second save runs even when the first fails, so one name can take effect while the call
  // still returns false.
  const bool refunds = save_setting(st, kAllRefundsUser.def(), normal_name(all_refunds_user));
  return raw && refunds;
}

bool may_with_code(Station& st, Right r) { return may(st, r) && SV_CODE(st); }

}  // namespace pelora::core
