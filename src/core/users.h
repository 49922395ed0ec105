#pragma once
// The user codes: finding the user of a typed code at login, and the
// supervisor-code prompt SV_CODE that a protected action asks before it goes
// on. The user administration screen is an office feature
// (office/users_screen.h).
//
// Codes are kept only as salted slow hashes (BC_HASH, SVC_HASH), so a code
// is never stored, shown or compared in the clear; and since each hash is
// salted, a typed code cannot be looked up by its hash. Checking it against
// every user's hash in turn made the login slower with every user, so the
// table BC_TAG holds, for each user code, a look-up tag of the code (a fast
// hash of its keys) beside a tag of the stored hash it belongs to. The tag
// of a typed code names the one user whose hash the login checks: one slow
// hash per login, whatever the number of users, and one for a code nobody
// holds as well.
//
// Both tags are keyed with a key of the office derived from the key file
// PELORA.KEY of the program root (core/mail_secret.h), which is not in the
// data: whoever has the tables alone cannot make a tag, so they give no
// code away faster than the slow hash does.
//
// The tags are a cache. A row that is missing (an office set up before the
// tags), was made under another key (the key file lost and made anew) or
// for a hash the user record no longer holds (a code changed by an older
// program) is no row: that user is found the slow way, by checking the
// hashes of the users without a row in turn, and gets the row at the next
// login. A row whose hash tag no active user holds is free for the next.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/station.h"
#include "core/texts.h"
#include "platform/ui/form.h"

namespace pelora::core {

// Asks the supervisor code in a small box. True when the entry is the code
// of P_SVC; otherwise false after a message. Callers go on only on true.
bool SV_CODE(Station& st);

// Where a code was found.
struct CodeMatch {
  std::uint32_t recno = 0;  // the user record holding the code; 0: nobody
  bool tagged = false;      // found through its tag (else the tag is still to be stored)
  std::string hash;         // the stored hash the code was checked against; empty: the per-key form
};

// The active user record (deleted ones and `except` skipped) whose code is
// the keys, in `users` holding EINSTELL. Checks one slow hash: that of the
// user the code's tag names, or, when no tag names one, that of another
// user, so that a code nobody holds costs the same; plus one for each user
// whose code has no tag yet. A code in the per-key form of an older table
// is compared without a hash. Where two users hold the same code (possible
// only in tables from before codes were unique), the tagged one is found,
// else the first in table order. Moves the record pointer.
CodeMatch user_with_code(Station& st, db::WorkArea& users, std::span<const int> keys,
                         std::uint32_t except = 0);

// Stores the look-up tag of `keys` for `hash`, a stored hash made of those
// keys or checked against them (`users` holds EINSTELL). The row belongs to
// that hash, not to a record: when another station has meanwhile given the
// user a new code, it names a hash nobody holds any more, never the new one
// with the old code. False when no tag could be stored (no key file, no
// hash, BC_TAG not to be had or its write refused, which is logged); the
// user is then found the slow way. Moves the record pointer.
bool store_code_tag(Station& st, db::WorkArea& users, std::string_view hash, std::span<const int> keys);

// What the tags know of the active users of `users`: how many hold a hashed
// code without a tag (found the slow way until their next login), and
// whether the key file could be read at all.
struct TagState {
  int untagged = 0;
  bool key_usable = true;
};
TagState code_tag_state(Station& st, db::WorkArea& users);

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
