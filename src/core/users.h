#pragma once
// The user codes: finding the user of a typed code at login, and the
// supervisor-code prompt SV_CODE that a protected action asks before it goes
// on. The user administration screen is an office feature
// (office/users_screen.h).
//
// Codes are kept only as salted hashes (BC_HASH, SVC_HASH); an entry is
// compared by verifying it against each record's hash, so a code is never
// stored, shown or compared in the clear.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/station.h"
#include "core/texts.h"
#include "platform/ui/form.h"

namespace pelora::core {

// Asks the supervisor code in a small box. True when the entry is the code
// of P_SVC; otherwise false after a message. Callers go on only on true.
bool SV_CODE(Station& st);

// The first user record (table order, deleted records skipped, except
// `except`) whose code is the keys, in `users` holding EINSTELL; 0 when
// none. Moves the record pointer.
std::uint32_t user_with_code(db::WorkArea& users, std::span<const int> keys,
                             std::uint32_t except = 0);

// Whether the keys are the code of the current user record of `u`. A record
// not yet converted, or a user table of an older installation without the
// hash field (has_hash false), holds the code in the per-key form.
bool record_code_matches(db::WorkArea& u, std::span<const int> keys, bool has_hash);

// The masked code entry of every code prompt at (row, col): eight dots,
// then one glyph and a click per key.
ui::MaskedEntry read_code(Station& st, int row, int col);

namespace users_text {
inline constexpr std::string_view kSupervisorPrompt = "SUPERVISOR-CODE :";
inline constexpr Text3 kCodeInvalid{"Code ungueltig ! Bitte eine Taste druecken !",
                                    "Code niet geldig ! Een toets indrukken !",
                                    "Sifre gecersiz ! Lutfen herhangi bir tusa basin!"};
}  // namespace users_text

}  // namespace pelora::core
