// KNDADR: the customer of a passenger, found, captured or completed in a
// window over the customer table, and the address the documents use.
// The customer list stands on the left; the right panel shows the
// highlighted customer and is redrawn whenever the list is idle. F6
// captures a new customer, F7 edits the highlighted one, F8 gives it a
// second (billing) address.

#include <optional>
#include <string>
#include <vector>

#include "core/areas.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/form_vars.h"
#include "core/numbering.h"
#include "core/screens.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "masterdata/code_uses.h"
#include "masterdata/masterdata.h"
#include "masterdata/masterdata_defs.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/number.h"
#include "platform/text/strings.h"

namespace pelora::masterdata {
namespace {

namespace key = console::key;
constexpr int kPanelCol = 40;
constexpr int kValueCol = 51;
constexpr int kPanelWidth = 36;

// The fields of an address as the window's forms offer them (rows 7 to 19);
// the second address is the same fields with an "R" in front.
constexpr std::string_view kAddressFields[] = {"ANREDE", "NAME",      "VORNAME", "STRASSE", "PLZ",
                                               "ORT",    "TELEFON",   "TELEFON_2", "TELEFAX", "MOBIL",
                                               "EMAIL",  "GEB_DAT",   "BEMERKUNG"};

struct Texts {
  std::string_view head, help, heading, not_found;
  std::string_view panel[15];
};

constexpr Texts kGerman{
    "KUNDEN-NR:           NAME:",
    "[Strg+Enter]:Suchen [F6]:Eingeben [F7]:Aendern [F8]:2.Adresse [Enter]:OK",
    "NAME ..:",
    "Nicht gefunden !",
    {"KND-NR.   :", "ANREDE    :", "NAME      :", "VORNAME   :", "STRASSE   :", "PLZ       :",
     "ORT       :", "TELEFON 1 :", "TELEFON 2 :", "TELEFAX   :", "GSM       :", "E-MAIL    :",
     "GEB.-DATUM:", "BEMERKUNG :", "2.ADRESSE :"}};
constexpr Texts kDutch{
    "KLANT-NR:           NAAM:",
    "[Ctrl+Enter]:Zoeken [F6]:Invoeren [F7]:Veranderen [F8]:2.Adres [Enter]:OK",
    "NAAM ..:",
    "Niet gevonden !",
    {"KLANT-NR. :", "TITEL     :", "NAAM      :", "VOORNAAM  :", "STRAAT    :", "POSTCODE  :",
     "PLAATS    :", "TELEFOON 1:", "TELEFOON 2:", "TELEFAX   :", "GSM       :", "E-MAIL    :",
     "GEB.-DATUM:", "OPMERKING :", "2.ADRES   :"}};

// Texts of language "TR" are not defined: it reads the German ones.
const Texts& texts(const core::Station& st) { return text::alltrim(st.g.P_LANG) == "NL" ? kDutch : kGerman; }

std::string trimmed(std::string_view s) { return std::string(text::alltrim(s)); }

// An address as typed into the window's form: one value per field of
// kAddressFields.
struct AddressValues {
  std::vector<expr::Value> v;

  // Blank values at the widths of the customer table.
  explicit AddressValues(db::WorkArea& a) {
    for (std::string_view f : kAddressFields) {
      const db::FieldDesc& d = a.field_desc(a.field(f));
      v.push_back(d.type == db::FieldType::Date ? expr::Value(text::Date())
                                                : expr::Value(std::string(static_cast<std::size_t>(d.width), ' ')));
    }
  }
  void load(db::WorkArea& a, std::string_view prefix) {
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = a.get(std::string(prefix) + std::string(kAddressFields[i]));
  }
  void store(db::WorkArea& a, std::string_view prefix, std::size_t first = 0) const {
    for (std::size_t i = first; i < v.size(); ++i) a.put(std::string(prefix) + std::string(kAddressFields[i]), v[i]);
  }
  std::string text(std::size_t i) const { return v[i].is_text() ? v[i].text() : std::string(); }
  void set(std::size_t i, std::string_view s) { v[i] = expr::Value(text::padr(s, static_cast<int>(text(i).size()))); }
  bool filled(std::size_t i) const { return !text::is_blank(text(i)); }
  // Surname, first name and one of street, telephone 1 and town: enough
  // to store.
  bool complete() const { return filled(1) && filled(2) && (filled(3) || filled(6) || filled(5)); }
};

class Lookup {
 public:
  Lookup(core::Station& st, db::WorkArea& knd, const CustomerQuery& q)
      : st_(st), con_(st.console), knd_(knd), q_(q), t_(texts(st)), salutation_(salutation_of(st, q.title)) {}

  CustomerAddress run();

 private:
  static std::string salutation_of(const core::Station& st, std::string_view title);
  void initial_search();
  void draw_window();
  void draw_panel();
  // The form of an address at column 51 with the number on row 6. False
  // when it was left with Esc.
  bool read_address(AddressValues& values, double number);
  void fold_names(AddressValues& values) const;
  // "Nicht gefunden !" beside the list's heading while a form of an
  // address stands for a passenger the look-up did not find.
  void not_found_note(std::optional<core::ScreenNote>& note);
  void capture();      // F6
  void edit();         // F7
  void second();       // F8
  bool has_second() {
    return !text::is_blank(std::string(knd_.get(core::knd::RNAME)) + std::string(knd_.get(core::knd::RVORNAME)));
  }

  core::Station& st_;
  console::Console& con_;
  db::WorkArea& knd_;
  const CustomerQuery& q_;
  const Texts& t_;
  std::string salutation_;  // X_ANREDE: from the passenger's title
  bool found_ = false;      // GEF_KND
};

std::string Lookup::salutation_of(const core::Station& st, std::string_view title) {
  const std::string_view t = text::alltrim(title);
  const bool dutch = text::alltrim(st.g.P_LANG) == "NL";
  std::string_view s;
  if (t == "MR")
    s = dutch ? "HEER" : "HERRN";
  else if (t == "MRS")
    s = dutch ? "MEVR." : "FRAU";
  else if (t == "CHD" || t == "INF")
    s = t;
  return text::padr(s, 8);
}

void Lookup::initial_search() {
  if (q_.knd_nr > 0) {
    knd_.set_order(kCustomerNumberOrder);
    found_ = knd_.seek(expr::Value(q_.knd_nr));
  } else {
    knd_.set_order(kCustomerNameOrder);
    found_ = knd_.seek(text::padr(q_.name, 24) + text::padr(q_.vorname, 24));
  }
  knd_.set_order(kCustomerNameOrder);
}

void Lookup::draw_window() {
  core::FARBE(st_, core::Colour::SearchBox);
  const console::Attr attr = con_.colours().standard();
  con_.box(1, 2, 23, 77, console::Line::single, attr, true);
  con_.hline(3, 2, 77, console::Line::single, attr);
  con_.hline(21, 2, 77, console::Line::single, attr);
  con_.hline(5, 39, 77, console::Line::single, attr);
  con_.vline(38, 4, 20, console::Line::single, attr);
  con_.write(2, 3, t_.head);
  con_.write(2, 13, q_.knd_nr > 0 ? text::alltrim(text::str(q_.knd_nr, 8)) : std::string_view());
  const std::string who = trimmed(q_.name) + " " + trimmed(q_.vorname);
  con_.write(2, 29, text::upper(who).substr(0, 30));
  con_.write(22, 3, t_.help);
}

void Lookup::draw_panel() {
  const bool on_record = !knd_.eof();
  const double number = on_record ? knd_.get(core::knd::KND_NR) : 0;
  std::vector<std::string> values;
  const auto text_of = [&](std::string_view f) { return on_record ? trimmed(knd_.text(f)) : std::string(); };
  values.push_back(on_record ? trimmed(text::str(number, 8)) : std::string());
  for (std::string_view f : {"ANREDE", "NAME", "VORNAME", "STRASSE", "PLZ", "ORT", "TELEFON", "TELEFON_2",
                             "TELEFAX", "MOBIL", "EMAIL"})
    values.push_back(text_of(f));
  values.push_back(on_record ? text::to_dtoc(knd_.get(core::knd::GEB_DAT)) : std::string());
  values.push_back(text_of("BEMERKUNG"));
  values.push_back(on_record && has_second() ? "J" : "N");
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string line = text::upper(std::string(t_.panel[i]) + values[i]);
    con_.write(6 + static_cast<int>(i), kPanelCol, text::padr(line.substr(0, kPanelWidth), kPanelWidth));
  }
  con_.write(6, 61, number != q_.knd_nr ? "<<<<<<<<" : "        ");
}

bool Lookup::read_address(AddressValues& values, double number) {
  ui::Form f(con_);
  con_.write(6, kValueCol, text::padr(text::alltrim(text::str(number, 8)), 24));
  for (std::size_t i = 0; i < values.v.size(); ++i) {
    const std::string_view field = kAddressFields[i];
    const std::string_view pic = field == "GEB_DAT" ? "@D" : field == "PLZ" ? "@!" : "@!S24";
    const db::FieldDesc& d = knd_.field_desc(knd_.field(field));
    f.get(7 + static_cast<int>(i), kValueCol, values.v[i], pic, d.width, d.decimals);
  }
  con_.set_cursor_shape(console::CursorShape::normal);
  const ui::ReadResult r = f.read();
  con_.set_cursor_shape(console::CursorShape::hidden);
  return !r.escaped;
}

void Lookup::fold_names(AddressValues& values) const {
  values.set(1, core::SZ(st_, values.text(1)));
  values.set(2, core::SZ(st_, values.text(2)));
}

void Lookup::not_found_note(std::optional<core::ScreenNote>& note) {
  if (!found_) note.emplace(st_, 4, 11, t_.not_found);
}

void Lookup::capture() {
  core::TON(st_, core::Tone::Dialog);
  std::optional<core::ScreenNote> note;
  not_found_note(note);
  const CodeSpec spec = code_spec(customer_def());
  AddressValues values(knd_);
  values.set(0, salutation_);
  values.set(1, q_.name);
  values.set(2, q_.vorname);
  const core::NumberDraw preview = peek_code(st_, knd_, spec);
  const bool typed = read_address(values, static_cast<double>(preview.number()));
  found_ = true;  // also when nothing is stored: the list is shown now
  if (!typed) return;
  fold_names(values);
  if (!values.complete()) return;
  // The number is drawn and the record appended under the file lock, so
  // two stations capturing at once never share a number (and an empty
  // table takes its first customer, which no record lock could cover).
  core::NumberDraw n = draw_code(st_, knd_, spec, db::WaitPolicy::retries(50));
  if (n.status() == core::DrawStatus::Exhausted) {
    core::WARN(st_, st_.say(core::kNumbersExhausted));
    return;
  }
  if (!n || !knd_.append_blank()) {
    // Another station holds the table: nothing stored, and said so.
    core::NF(st_, core::held_elsewhere(knd_));
    return;
  }
  knd_.set(core::knd::KND_NR, static_cast<double>(n.number()));
  const bool the_passenger = trimmed(values.text(0)) == trimmed(salutation_) &&
                             trimmed(values.text(1)) == trimmed(core::SZ(st_, q_.name)) &&
                             trimmed(values.text(2)) == trimmed(core::SZ(st_, q_.vorname));
  if (the_passenger) {
    values.store(knd_, "");
  } else {
    // Somebody else pays: that name on the record, the whole typed
    // address as its second address.
    for (std::size_t i = 0; i < 3; ++i) knd_.put(kAddressFields[i], values.v[i]);
    values.store(knd_, "R");
  }
  db::durable_commit(st_.areas);
  n.release();
  knd_.set_order(kCustomerNameOrder);
  core::KB(st_);
}

void Lookup::edit() {
  if (knd_.eof()) return;
  db::RecordLock lock(knd_);
  if (!lock) {
    core::NF(st_, core::held_elsewhere(knd_), kNotChanged);
    return;
  }
  core::TON(st_, core::Tone::Saved);
  AddressValues values(knd_);
  values.load(knd_, "");
  if (read_address(values, knd_.get(core::knd::KND_NR))) {
    // Names through SZ as everywhere else, so the name order finds them.
    fold_names(values);
    lock.go();
    values.store(knd_, "");
    db::durable_commit(st_.areas);
  }
}

void Lookup::second() {
  core::TON(st_, core::Tone::Dialog);
  std::optional<core::ScreenNote> note;
  not_found_note(note);
  if (knd_.eof()) return;
  AddressValues values(knd_);
  if (has_second()) {
    values.load(knd_, "R");
  } else {
    values.set(0, salutation_);
    values.set(1, q_.name);
    values.set(2, q_.vorname);
  }
  const std::uint32_t recno = knd_.recno();
  const bool typed = read_address(values, knd_.get(core::knd::KND_NR));
  found_ = true;
  if (!typed) return;
  fold_names(values);
  if (!values.complete()) return;
  db::RecordLock lock(knd_, recno);
  if (!lock) {
    // The address typed is not stored: said so, naming the table held.
    core::NF(st_, core::held_elsewhere(knd_), kNotChanged);
    return;
  }
  lock.go();
  // Only the second address is written: the customer keeps its own name
  // and salutation, whichever customer was highlighted.
  values.store(knd_, "R");
  db::durable_commit(st_.areas);
  core::KB(st_);
}

CustomerAddress Lookup::run() {
  initial_search();
  const core::ScreenGuard screen(st_);
  draw_window();

  const core::BrowseCol cols[] = {{t_.heading, "trim(NAME)+\", \"+VORNAME", "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"}};
  core::BrowseSpec spec{4, 3, 20, 37, cols};
  spec.options.heading_separator = "";
  spec.options.column_separator = "";
  core::BrowseKeys keys;
  keys.enter_leaves = true;
  keys.idle = [this](ui::Browse&) {
    draw_panel();
    if (found_) return;
    capture();
    // The list shows now: the panel of the customer it stands on (the one
    // just stored), at once and not only after the next key.
    draw_panel();
  };
  const auto acting = [this](void (Lookup::*step)()) {
    return [this, step](ui::Browse&, int) {
      draw_panel();
      (this->*step)();
      return ui::Browse::kRefresh;
    };
  };
  keys.on(key::kF6, acting(&Lookup::capture));
  keys.on(key::kF7, acting(&Lookup::edit));
  keys.on(key::kF8, acting(&Lookup::second));
  keys.on(key::kCtrlEnter, [this](ui::Browse&, int) {
    draw_panel();
    std::string wanted(24, ' ');
    ui::Form f(con_);
    f.get(4, 11, wanted, "@!");
    con_.set_cursor_shape(console::CursorShape::normal);
    f.read();
    con_.set_cursor_shape(console::CursorShape::hidden);
    knd_.set_order(kCustomerNameOrder);
    if (!text::is_blank(wanted)) knd_.seek(text::rtrim(wanted));  // a failed seek stops on the next greater name
    return ui::Browse::kRefresh;
  });
  const int last = core::run_browse(st_, knd_, spec, keys);

  CustomerAddress out;
  out.opened = true;
  out.chosen = last != key::kEsc;
  if (!out.chosen || knd_.eof()) return out;
  const auto t = [&](std::string_view f) { return std::string(knd_.text(f)); };
  out.X_ANREDE = t("ANREDE");
  out.X_STRASSE = t("STRASSE");
  out.X_PLZ = t("PLZ");
  out.X_ORT = t("ORT");
  out.X_LAND = t("LAND");
  out.X_TELEFON = t("TELEFON");
  out.X_TELEFON2 = t("TELEFON_2");
  out.X_TELEFAX = t("TELEFAX");
  out.X_MOBIL = t("MOBIL");
  out.X_EMAIL = t("EMAIL");
  out.X_GEB_DAT = knd_.get(core::knd::GEB_DAT);
  out.K_KND_NR = knd_.get(core::knd::KND_NR);
  const std::string_view p = has_second() ? "R" : "";
  const auto k = [&](std::string_view f) { return t(std::string(p) + std::string(f)); };
  out.K_ANREDE = k("ANREDE");
  out.K_NAME = k("NAME");
  out.K_VORNAME = k("VORNAME");
  out.K_STRASSE = k("STRASSE");
  out.K_PLZ = k("PLZ");
  out.K_ORT = k("ORT");
  out.K_LAND = k("LAND");
  out.K_TELEFON = k("TELEFON");
  out.K_TELEFON2 = k("TELEFON_2");
  out.K_TELEFAX = k("TELEFAX");
  out.K_MOBIL = k("MOBIL");
  out.K_EMAIL = k("EMAIL");
  out.K_GEB_DAT = knd_.date(std::string(p) + "GEB_DAT");
  return out;
}

}  // namespace

CustomerAddress KNDADR(core::Station& st, const CustomerQuery& q) {
  const core::SelectionGuard caller(st.areas);
  core::TON(st, core::Tone::Dialog);
  db::WorkArea* knd = core::open_table(st, {.table = "KND", .area = kCustomerArea});
  if (knd == nullptr) return {};
  Lookup lookup(st, *knd, q);
  const CustomerAddress out = lookup.run();
  if (q.write_back) {
    // Esc hands back no customer: the line's number is cleared then.
    db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
    if (pl.used() && !pl.eof()) {
      db::RecordLock lock(pl, db::WaitPolicy::retries(5));
      if (lock) {
        lock.go();
        pl.set(core::pl::KND_NR, out.K_KND_NR);
        db::durable_commit(st.areas);
      } else {
        core::refuse_line(st, pl, pl.recno(), "Kunden-Nr. nicht eingetragen !");
      }
    }
  }
  return out;
}

}  // namespace pelora::masterdata
