#include "core/users.h"

#include <sodium.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/areas.h"
#include "core/codes.h"
#include "core/data_files.h"
#include "core/fields.h"
#include "core/mail_secret.h"
#include "core/program_log.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/db/dbf_header.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::core {
namespace {

namespace key = console::key;
namespace ut = users_text;

constexpr unsigned char kCodeDot = '.';

}  // namespace

ui::MaskedEntry read_code(Station& st, int row, int col) {
  ui::MaskedEntryOptions o;
  o.placeholder = kCodeDot;
  o.on_key = [&st] { TON(st, Tone::Click); };
  return ui::read_masked(st.console, row, col, o);
}

namespace {

// The name of the tags' use of the office key (exactly 8 characters).
constexpr std::string_view kTagKeyUse = "BC_TAG01";
constexpr std::size_t kTagBytes = 16;  // 32 hexadecimal digits, the width of both fields
// Different first bytes keep a code's tag and a hash's tag apart even where
// their bytes are the same.
constexpr char kCodeDomain = 'C', kHashDomain = 'H';
// A few tries a tenth of a second apart: another station holds the lock
// only while it writes one row.
constexpr int kTagLockRetries = 10;

// The office's key for the tags, read (the key file made when missing) when
// constructed. Without it (the key file can be neither read nor made) no tag
// is made: every user is then found the slow way.
class TagKey {
 public:
  explicit TagKey(const Station& st);
  ~TagKey();
  TagKey(const TagKey&) = delete;
  TagKey& operator=(const TagKey&) = delete;

  bool usable() const { return usable_; }
  // The tag of a code (its bytes, core/codes.h: code_bytes).
  // REQUIRES: usable()
  std::string code_tag(std::string_view code_bytes) const;
  // The tag of a stored hash (blanks around it ignored).
  // REQUIRES: usable()
  std::string hash_tag(std::string_view stored_hash) const;

 private:
  OfficeKey key_{};
  bool usable_ = false;
};

// BC_TAG open in its slot for one routine: closed on every way out, the
// area selected before selected again. A slot that holds another table
// (the user table itself, opened where the login happened to be) is left
// alone: without the tags the users are found the slow way.
class TagTable {
 public:
  explicit TagTable(Station& st) : st_(st), selected_(st.areas.selected()) {
    if (area::kCodeTags.in(st).used()) return;
    slot_.emplace(st, area::kCodeTags);
    const db::OpenResult r = try_open_table(st, {.table = "BC_TAG", .area = area::kCodeTags, .indexes = false});
    open_ = static_cast<bool>(r);
    damaged_ = r.status == db::OpenStatus::BadTable;
    st_.areas.select(selected_);
  }
  ~TagTable() { st_.areas.select(selected_); }
  TagTable(const TagTable&) = delete;
  TagTable& operator=(const TagTable&) = delete;

  explicit operator bool() const { return open_; }
  // Not open because its file is no table (any more).
  bool damaged() const { return damaged_; }
  db::WorkArea& area() { return area::kCodeTags.in(st_); }

 private:
  Station& st_;
  int selected_;
  std::optional<ScratchArea> slot_;
  bool open_ = false;
  bool damaged_ = false;
};

std::string keyed_tag(const OfficeKey& key, char domain, std::string_view bytes) {
  std::array<unsigned char, kTagBytes> tag;
  crypto_generichash_state state;
  crypto_generichash_init(&state, key.data(), key.size(), tag.size());
  const auto d = static_cast<unsigned char>(domain);
  crypto_generichash_update(&state, &d, 1);
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  crypto_generichash_final(&state, tag.data(), tag.size());
  std::string hex(tag.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), tag.data(), tag.size());
  hex.pop_back();
  return hex;
}

TagKey::TagKey(const Station& st) {
  std::string error;
  usable_ = sodium_init() >= 0 && derived_key(st.paths.root(), kTagKeyUse, key_, error);
}

TagKey::~TagKey() { sodium_memzero(key_.data(), key_.size()); }

std::string TagKey::code_tag(std::string_view code_bytes) const { return keyed_tag(key_, kCodeDomain, code_bytes); }

std::string TagKey::hash_tag(std::string_view stored_hash) const {
  return keyed_tag(key_, kHashDomain, text::alltrim(stored_hash));
}

// The rows of BC_TAG: for each hash tag, the code tag made for it. Empty
// when the table is missing or cannot be read.
using CodeTagRows = std::unordered_map<std::string, std::string>;
CodeTagRows read_code_tags(Station& st) {
  CodeTagRows rows;
  TagTable t(st);
  if (!t) return rows;
  db::WorkArea& a = t.area();
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (a.deleted()) continue;
    rows.emplace(text::alltrim(a.get(bc_tag::PRUEF_HASH)), text::alltrim(a.get(bc_tag::CODE_HASH)));
  }
  return rows;
}

// Stores the row (code_tag, hash_tag) under BC_TAG's file lock (the table
// made when missing): into the row of that hash tag, else into a row whose
// hash tag is not among `live_hash_tags()` (the tags of the hashes active
// users hold), else a new one. The selected work area stays selected. False
// when the table or its lock could not be had.
bool write_code_tag(Station& st, std::string_view code_tag, std::string_view hash_tag,
                    const std::function<std::unordered_set<std::string>()>& live_hash_tags) {
  if (!make_missing_table(st, "BC_TAG")) return false;
  std::optional<TagTable> t(std::in_place, st);
  if (!*t && t->damaged()) {
    // The tags are made again by the logins: a file that is no table any
    // more is made anew, empty, instead of costing every login a hash per
    // user for good.
    t.reset();
    log_failure(st, "look-up tags of the user codes unreadable, made anew: BC_TAG.DBF");
    if (!make_table_anew(st, "BC_TAG")) return false;
    t.emplace(st);
  }
  if (!*t) return false;
  db::WorkArea& a = t->area();
  // Under the file lock no other station writes a row, so the row of this
  // hash stays one and a free row is taken only once. The hashes in use are
  // read under it too: a row another station wrote for a code it has just
  // stored is then never taken for a free one.
  db::FileLock lock(a, db::WaitPolicy::retries(kTagLockRetries));
  if (!lock) return false;
  const std::unordered_set<std::string> live = live_hash_tags();
  std::uint32_t target = 0, free_row = 0;
  for (a.go_top(); !a.eof() && target == 0; a.skip(1)) {
    const std::string row_hash(text::alltrim(a.get(bc_tag::PRUEF_HASH)));
    if (!a.deleted() && row_hash == hash_tag) target = a.recno();
    else if (free_row == 0 && (a.deleted() || !live.contains(row_hash))) free_row = a.recno();
  }
  if (target == 0) target = free_row;
  if (target != 0) {
    a.go_to(target);
    if (a.deleted()) a.recall();
  } else if (!a.append_blank()) {
    return false;
  }
  a.set(bc_tag::CODE_HASH, code_tag);
  a.set(bc_tag::PRUEF_HASH, hash_tag);
  a.commit();
  return true;
}

// One active user record's stored code, as a pass over the user table
// finds it: its hash and that hash's tag, or the per-key form.
struct StoredCode {
  std::uint32_t recno = 0;
  std::string hash;      // trimmed; empty for the per-key form
  std::string hash_tag;  // empty without a usable key
};

// Calls `fn` with the stored code of each active user record (table order)
// but `except`. Moves the record pointer.
template <class Fn>
void for_each_code(db::WorkArea& users, const TagKey& tag_key, std::uint32_t except, Fn fn) {
  const bool has_hash = users.has(einstell::BC_HASH);
  users.set_order(0);
  for (users.go_top(); !users.eof(); users.skip(1)) {
    if (users.recno() == except || users.deleted()) continue;
    StoredCode c;
    c.recno = users.recno();
    if (const std::string_view h = has_hash ? users.get(einstell::BC_HASH) : ""; is_code_hash(h)) {
      c.hash = text::alltrim(h);
      if (tag_key.usable()) c.hash_tag = tag_key.hash_tag(c.hash);
    }
    fn(c);
  }
}

}  // namespace

CodeMatch user_with_code(Station& st, db::WorkArea& users, std::span<const int> keys, std::uint32_t except) {
  if (keys.empty()) return {};
  const std::string bytes = code_bytes(keys);
  const TagKey tag_key(st);
  const CodeTagRows rows = tag_key.usable() ? read_code_tags(st) : CodeTagRows{};
  const std::string wanted = tag_key.usable() ? tag_key.code_tag(bytes) : std::string();
  StoredCode named;                     // the user the tag names
  std::uint32_t per_key = 0;            // the first holding the code in the per-key form
  std::vector<StoredCode> untagged;     // hashed codes without a tag, in table order
  std::string other_hash;               // a tagged hash the tag does not name
  for_each_code(users, tag_key, except, [&](StoredCode& c) {
    if (c.hash.empty()) {
      if (per_key == 0 && code_matches(users.get(einstell::BC), keys)) per_key = c.recno;
      return;
    }
    const auto row = c.hash_tag.empty() ? rows.end() : rows.find(c.hash_tag);
    if (row == rows.end()) untagged.push_back(std::move(c));
    else if (named.recno == 0 && row->second == wanted) named = std::move(c);
    else other_hash = std::move(c.hash);
  });
  if (named.recno != 0 && verify_hash(st, named.hash, bytes)) return {named.recno, true, std::move(named.hash)};
  if (per_key != 0) return {per_key, false, {}};
  for (StoredCode& c : untagged)
    if (verify_hash(st, c.hash, bytes)) return {c.recno, false, std::move(c.hash)};
  // A code nobody holds takes as long as one a user holds: one hash, of
  // another user's code, so that the time says nothing about the code.
  if (named.recno == 0 && untagged.empty() && !other_hash.empty()) verify_hash(st, other_hash, bytes);
  return {};
}

bool store_code_tag(Station& st, db::WorkArea& users, std::string_view hash, std::span<const int> keys) {
  const TagKey tag_key(st);
  if (!tag_key.usable() || !is_code_hash(hash)) return false;
  const auto live_hash_tags = [&] {
    std::unordered_set<std::string> live;
    for_each_code(users, tag_key, 0, [&](const StoredCode& c) {
      if (!c.hash.empty()) live.insert(c.hash_tag);
    });
    return live;
  };
  try {
    return write_code_tag(st, tag_key.code_tag(code_bytes(keys)), tag_key.hash_tag(hash), live_hash_tags);
  } catch (const db::DbError& e) {
    // A tag only finds a user sooner: a write refused (a full disk) never
    // fails the login or the save it follows. Said in the log only.
    log_failure(st, std::string("look-up tag of a user code not stored: ") + e.what());
    return false;
  }
}

TagState code_tag_state(Station& st, db::WorkArea& users) {
  const TagKey tag_key(st);
  const CodeTagRows rows = tag_key.usable() ? read_code_tags(st) : CodeTagRows{};
  TagState state;
  state.key_usable = tag_key.usable();
  for_each_code(users, tag_key, 0, [&](const StoredCode& c) {
    if (!c.hash.empty() && (c.hash_tag.empty() || !rows.contains(c.hash_tag))) ++state.untagged;
  });
  return state;
}

bool SV_CODE(Station& st) {
  console::Console& con = st.console;
  const console::Colours colours = con.colours();
  const console::CursorState cursor = con.cursor();
  KB(st);
  const console::SavedRegion saved = con.save(20, 20, 22, 48);
  FARBE(st, Colour::SearchBox);
  const console::Attr attr = con.colours().standard();
  con.box(20, 20, 22, 48, console::Line::single, attr, true);
  con.write(21, 21, ut::kSupervisorPrompt, attr);
  con.wait_key();  // the Ctrl+U the keyboard reset left
  con.set_cursor_shape(console::CursorShape::normal);
  const ui::MaskedEntry entry = read_code(st, 21, 39);
  con.restore(saved);
  con.set_colours(colours);
  con.set_cursor(cursor);
  if (code_matches(st.g.P_SVC, entry.keys)) return true;
  WARN(st, st.say(ut::kCodeInvalid));
  return false;
}

}  // namespace pelora::core
