// The passenger-list printout menu PL_HR: list type, filter form, the
// extraction into TMPA_<n>, the preview, the output options, the sorting
// into TMPB_<n> and the layout by grouping; and list_printout(), which runs
// a layout through the output dispatcher, one run per group where a
// grouped list goes out by fax or e-mail.

#include <cstdlib>
#include <optional>
#include <variant>
#include <string>
#include <string_view>
#include <vector>

#include "bookings/bookings.h"
#include "core/business_variant.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/last_year.h"
#include "core/output.h"
#include "core/passenger_line.h"
#include "documents/documents.h"
#include "documents/list_filters.h"
#include "documents/list_print.h"
#include "masterdata/masterdata.h"
#include "passengerlist/passengerlist.h"
#include "platform/db/dbf_file.h"
#include "platform/db/table_ops.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "products/products.h"

namespace pelora::documents {
namespace lists {
namespace {

namespace key = console::key;
using print::Destination;

// Shown by run_list through WARN when the extraction left TMPA_<n> without a single record; the
// run then ends without preview or printout.
constexpr std::string_view kEmptyList = "Passagierliste leer ! Bitte eine Taste druecken !";

std::string trim(std::string_view s) { return std::string(text::alltrim(s)); }

// True only when both tables have the same record length and the same fields in the same order,
// each with equal name, type, width and decimals. append_visible copies raw record bytes only
// then; one field of width 20 against 25 gives false and the slower field-by-field append.
bool same_layout(db::WorkArea& a, db::WorkArea& b) {
  const db::TableHeader& x = a.file()->header();
  const db::TableHeader& y = b.file()->header();
  if (x.record_length != y.record_length || x.fields.size() != y.fields.size()) return false;
  for (std::size_t i = 0; i < x.fields.size(); ++i) {
    const db::FieldDesc &f = x.fields[i], &g = y.fields[i];
    if (f.name != g.name || f.type != g.type || f.width != g.width || f.decimals != g.decimals) return false;
  }
  return true;
}


// ---- Running a layout through the dispatcher ----------------------------------------

std::string_view report_name(char grouping) {
  // The grouping letter picks the report name the dispatcher runs: 'F', 'A' and 'H' their grouped
  // layouts, any other letter (the blank of an ungrouped list included) "PL_HR_D".
  switch (grouping) {
    case 'F': return "PL_HR_GF";
    case 'A': return "PL_HR_GA";
    case 'H': return "PL_HR_GH";
    default: return "PL_HR_D";
  }
}

// The layout knows this run's options (and group) only while it lives;
// afterwards the name runs what was registered before (the defaults).
class RunScope {
 public:
  // Keeps whatever function was registered under the name, then registers one that hands this
  // run's options (copied into the lambda) and the group pointer to print_layout. The group is
  // held by pointer, so it has to outlive the scope.
  RunScope(core::Station& st, const ListPrint& o, const Group* g) : st_(st), name_(report_name(o.GFA)) {
    if (const core::ReportFunction* before = st.reports.find(name_)) before_ = *before;
    st.reports.add(name_, [o, g](core::Station& s, print::PrintJob& job, core::OutputRequest& req) {
      print_layout(s, job, req, o, g);
    });
  }
  // Puts the kept function back, or drops the name when none was registered before, so a later run
  // without a scope finds the defaults.
  ~RunScope() {
    if (before_) {
      st_.reports.add(name_, before_);
    } else {
      st_.reports.remove(name_);
    }
  }
  // Not copyable: two copies would each restore or remove the registration on destruction.
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  core::Station& st_;
  std::string_view name_;
  core::ReportFunction before_;
};

// Opens a table in its fixed area unless it is open there; the selected
// area stays. False after the open-error message.
bool ensure_open(core::Station& st, std::string_view table, int area) {
  // An area already in use counts as open; nothing is opened or checked there.
  if (st.areas.area(area).used()) return true;
  // open_table may change the selected area; the selection is put back whether or not the open
  // succeeded.
  const int selected = st.areas.selected();
  const bool ok = core::open_table(st, {.table = table, .area = area}) != nullptr;
  st.areas.select(selected);
  return ok;
}

struct ListAddressee {
  std::string fax, email;
};

// The fax number and e-mail address of a group: the agency's or the
// hotel's record; a flight group has none (the number is asked).
ListAddressee list_addressee(core::Station& st, char grouping, const Group& g) {
  // Moves TMPB_<n> to the group's first line and reads its agency code or hotel name there.
  // Agencies are sought on order 1, hotels on order 2, both exactly. When nothing is found, the
  // table fails to open or the grouping is 'F', both strings stay empty.
  ListAddressee a;
  db::WorkArea& lines = st.areas.area(kAreaTmpb);
  lines.go_to(g.first);
  if (grouping == 'A' && ensure_open(st, "AGT", kAreaAgencies)) {
    db::WorkArea& agt = st.areas.area(kAreaAgencies);
    agt.set_order(1);
    if (agt.seek(trim(lines.get(core::pl::AGT_CODE)), db::SeekMode::Exact)) {
      a.fax = trim(agt.get(core::agt::TELEFAX));
      a.email = trim(agt.get(core::agt::EMAIL));
    }
  } else if (grouping == 'H' && ensure_open(st, "HTL", kAreaHotels)) {
    db::WorkArea& htl = st.areas.area(kAreaHotels);
    htl.set_order(2);
    if (htl.seek(std::string(text::rtrim(lines.get(core::pl::HOTEL))), db::SeekMode::Exact)) {
      a.fax = trim(htl.get(core::htl::TELEFAX));
      a.email = trim(htl.get(core::htl::EMAIL));
    }
  }
  return a;
}

// A drop file of its own for each group after the first, so the fax server
// finds every group's document even when it has not taken the one before.
std::string group_drop_name(const core::Station& st, std::size_t index) {
  // The first group uses the station's usual drop file; group index 1 gives P_FAX + "TMPF_" + the
  // user number + "_2.FAX", index 2 "_3.FAX", and so on.
  if (index == 0) return st.g.P_TMPF;
  return st.g.P_FAX + "TMPF_" + core::user_number(st) + "_" + std::to_string(index + 1) + ".FAX";
}

}  // namespace
}  // namespace lists

void list_printout(core::Station& st, const core::OutputRequest& req, const ListPrint& o) {
  using namespace lists;
  // Nothing is printed for an unknown destination letter or when TMPB_<n>, the sorted list, is not
  // open.
  const std::optional<Destination> dest = core::destination_of(st.g.P_LANG, req.AD);
  if (!dest || !st.areas.area(kAreaTmpb).used()) return;
  // The tables the layouts read for seats, allotments and addressees.
  if (!ensure_open(st, "FLGKONT", kAreaFlights) || !ensure_open(st, "FLGKONTA", kAreaAllotments))
    return;
  // The agency or hotel table is opened up front only for its own grouping, so a missing table
  // stops the printout before any run starts.
  if (o.GFA == 'A' && !ensure_open(st, "AGT", kAreaAgencies)) return;
  if (o.GFA == 'H' && !ensure_open(st, "HTL", kAreaHotels)) return;
  // A grouped list goes out as one run per group only by fax or e-mail, each to its own addressee;
  // to screen or printer, even a grouped list is a single run with the name of its grouped layout.
  const bool per_group = o.GFA != ' ' && (*dest == Destination::Fax || *dest == Destination::Email);
  if (!per_group) {
    RunScope run(st, o, nullptr);
    core::OutputRequest r = req;
    r.ADF = std::string(report_name(o.GFA));
    core::PLR_ADF(st, r);
    return;
  }
  // All addressees are looked up before the first run; list_addressee moves the record pointer of
  // TMPB_<n>, and no layout is running yet.
  const std::vector<Group> groups = groups_of(st.areas.area(kAreaTmpb), o.GFA, o.P_MENU);
  std::vector<ListAddressee> to;
  for (const Group& g : groups) to.push_back(list_addressee(st, o.GFA, g));
  // Each iteration's RunScope is destroyed at the end of the iteration, before the next one
  // registers its group, so every run sees only its own group.
  for (std::size_t i = 0; i < groups.size(); ++i) {
    RunScope run(st, o, &groups[i]);
    core::OutputRequest r = req;
    r.ADF = std::string(report_name(o.GFA));
    // Padded to the widths run_list gives the blank fax and e-mail fields: 18 and 40 characters.
    r.F_FAX_NR = text::padr(to[i].fax, 18);
    r.E_EML_E = text::padr(to[i].email, 40);
    r.fax_drop = group_drop_name(st, i);
    core::PLR_ADF(st, r);
  }
}

namespace lists {
namespace {

// ---- The list-type menu and the forms -------------------------------------------------

constexpr ui::MenuBox kListTypeBox{5, 26, 18, 51};

// The callers read the result as 1 outbound, 2 return, 3 whole list, 4 single flight, 5
// booking/flight date, 6 hotel list, 7 option list, 8 discount list, and 0 as leaving.
int list_type_menu(core::Station& st) {
  core::FARBE(st, core::Colour::PopupMenu);
  const std::vector<std::pair<std::string, std::string>> items = {
      {"Hinflug                 ", ""},
      {"Rueckflug               ", ""},
      {std::string(24, '-'), ""},
      {"Pas.-Lst. Gesamt        ", ""},
      {"Pas.-Lst. Einzelfluege  ", ""},
      {"Pas.-Lst. Bch./Flg.-Dat.", ""},
      {std::string(24, '-'), ""},
      {"Hotelmeldeliste         ", ""},
      {std::string(24, '-'), ""},
      {"Buchungen mit Option    ", ""},
      {"Buchungen mit Rabatt    ", ""},
  };
  ui::Menu menu = ui::vertical_menu(st.console, kListTypeBox, items);
  return menu.run(1);
}

// Accepts a blank, "+" or "-" after trimming; any other entry keeps the field from being left.
bool plus_minus_blank(std::string_view v) {
  const std::string_view t = text::alltrim(v);
  return t.empty() || t == "+" || t == "-";
}

constexpr int kFormCol = 2;
// The filter boxes stand from row 5 down to row 13 at most, as wide as the
// screen, over the main frame's sides.
constexpr int kFilterTop = 5, kFilterBottom = 13;

// Filter form A; false after Esc.
bool form_a(core::Station& st, int type, FilterA& x) {
  core::FARBE(st, core::Colour::SearchBox);
  st.console.box(kFilterTop, 0, kFilterBottom, 79, console::Line::single, st.console.colours().standard(), true);
  st.console.write(5, 2, "Filter:");
  const int c = kFormCol;
  st.console.write(6, c, "ABFLUGDATUM(von-bis) FLG-CODE/NR VON NACH VIA  AGT VER          TIX-ART PTA");
  st.console.write(7, c, "-------------------- ----------- --- ---- ---  --- --- -------- ------- ---");
  st.console.write(8, c + 9, "-");
  st.console.write(8, c + 26, "-");
  st.console.write(9, c, std::string(76, '-'));
  st.console.write(10, c, "VBN  NOTIZ  OPEN  OW/RT  P/C  TRANS. BEZ(V) BEZ(K)  TIX-EINT  HTL-CODE  REQ");
  st.console.write(11, c, "---  -----  ----  -----  ---  ------ ------ ------  --------  --------  ---");
  const core::VarList v = core::vars_of(x);
  std::vector<core::FormItem> items = {
      {8, c + 0, "X_DAT_VON", "@D"},   {8, c + 11, "X_DAT_BIS", "@D"},
      {8, c + 22, "X_FLG_CODE", "@!"}, {8, c + 28, "X_FLG_NR", "9999"},
      {8, c + 33, "X_VON", "@!"},      {8, c + 38, "X_NACH", "@!"},
      {8, c + 42, "X_VIA", "@!"},      {8, c + 47, "X_AGT_CODE", "@!"},
      {8, c + 51, "X_VER_CODE", "@!"}, {8, c + 65, "X_TIX_ART", "@!"},
  };
  if (type == 2) items.push_back({8, c + 73, "X_PTA", "!"});
  const std::vector<core::FormItem> second = {
      {12, c + 1, "X_VBN", "!"},       {12, c + 7, "X_NOTIZ", "!"},
      {12, c + 12, "X_OPEN", "@!"},    {12, c + 19, "X_FLG_ART", "@!"},
      {12, c + 26, "X_BCH_ART", "!"},  {12, c + 32, "X_TRANSFER", "!"},
      {12, c + 39, "X_BEZ_VER", "!"},  {12, c + 46, "X_BEZ_KND", "!"},
      {12, c + 55, "X_TIX_EINT", "!"}, {12, c + 62, "X_HTL_CODE", "@!"},
      {12, c + 73, "X_REQ", "@!"},
  };
  items.insert(items.end(), second.begin(), second.end());
  ui::Form form(st.console);
  core::FormFields f = core::add_fields(form, v, items);
  f["X_VBN"].valid([&x] { return plus_minus_blank(x.X_VBN); });
  f["X_NOTIZ"].valid([&x] { return plus_minus_blank(x.X_NOTIZ); });
  f["X_TRANSFER"].valid([&x] { return plus_minus_blank(x.X_TRANSFER); });
  f["X_TIX_EINT"].valid([&x] { return plus_minus_blank(x.X_TIX_EINT); });
  if (type == 2) f["X_PTA"].valid([&x] { return plus_minus_blank(x.X_PTA); });
  // OPEN takes only a blank or the word "OPEN", the flight kind only a blank, "OW" or "RT".
  f["X_OPEN"].valid([&x] {
    const std::string_view t = text::alltrim(x.X_OPEN);
    return t.empty() || t == "OPEN";
  });
  f["X_FLG_ART"].valid([&x] {
    const std::string_view t = text::alltrim(x.X_FLG_ART);
    return t.empty() || t == "OW" || t == "RT";
  });
  return !form.read().escaped;
}

// The booking date range, the flight date range and the two codes, with no checks on the entries;
// false after Esc.
bool form_b(core::Station& st, FilterB& x) {
  core::FARBE(st, core::Colour::SearchBox);
  st.console.box(5, 0, 8, 79, console::Line::single, st.console.colours().standard(), true);
  st.console.write(5, 2, "Filter:");
  const int c = kFormCol;
  st.console.write(6, c, "BCH-DAT(von-bis):        -          FLG-DAT(von-bis):        -");
  st.console.write(7, c, "AGT-CODE:     VER-CODE:");
  const core::VarList v = core::vars_of(x);
  const std::vector<core::FormItem> items = {
      {6, c + 17, "X_BCH_VON", "@D"}, {6, c + 26, "X_BCH_BIS", "@D"},
      {6, c + 53, "X_DAT_VON", "@D"}, {6, c + 62, "X_DAT_BIS", "@D"},
      {7, c + 9, "X_AGT_CODE", "@!"}, {7, c + 23, "X_VER_CODE", "@!"},
  };
  ui::Form form(st.console);
  core::add_fields(form, v, items);
  return !form.read().escaped;
}

// The hotel list's picker and form; false after Esc.
bool form_h(core::Station& st, FilterH& x) {
  // The hotel is chosen before the form shows; leaving the picker without a choice ends the list
  // here. The code and name are read from the current area after the pick, padded to 8 and 30
  // characters, and only the first 21 characters of the name are shown.
  if (masterdata::TB_HTL(st) != masterdata::Pick::Chosen) return false;
  db::WorkArea& htl = st.areas.current();
  x.X_HTL_CODE = text::padr(htl.get(core::htl::HTL_CODE), 8);
  x.X_HOTEL = text::padr(htl.get(core::htl::HOTEL), 30);
  core::FARBE(st, core::Colour::SearchBox);
  st.console.box(5, 0, 7, 79, console::Line::single, st.console.colours().standard(), true);
  st.console.write(5, 2, "Filter:");
  const int c = kFormCol;
  st.console.write(6, c, "HOTEL:                               DATUM:        -         TRANSFER:  ");
  st.console.write(6, c + 6, text::rtrim(x.X_HTL_CODE));
  st.console.write(6, c + 15, x.X_HOTEL.substr(0, 21));
  const core::VarList v = core::vars_of(x);
  const std::vector<core::FormItem> items = {
      {6, c + 43, "X_DAT_VON", "@D"}, {6, c + 53, "X_DAT_BIS", "@D"}, {6, c + 71, "X_TRANSFER", "!"}};
  ui::Form form(st.console);
  core::add_fields(form, v, items);
  return !form.read().escaped;
}

// ---- Single flight ----------------------------------------------------------------------

// The dated-flight picker of the single-flight list: Enter picks (with a
// tone), Esc leaves.
bool FLG_LSTX(core::Station& st, db::WorkArea& flights) {
  // Enter plays the tone and ends the browse, so the flights area stays on the chosen flight for
  // picked_flight. Any other way out ends with another key and gives false.
  const products::ChooserColumn col = products::chooser_column("FLGKONT", st.g.P_LANG);
  const core::BrowseCol cols[] = {
      {"ABFLUGDATUM  FLUG-NR.  VON NACH  VIA  ABFLG ANKNF  KONT(G/R)  KL BEMERKUNG", col.expression,
       col.picture}};
  core::ScreenGuard guard(st);
  core::FARBE(st, core::Colour::ChoiceList);
  st.console.box(6, 1, 21, 78, console::Line::single, st.console.colours().standard(), true);
  core::BrowseSpec spec{7, 2, 20, 77, cols};
  spec.options.heading_separator = "-";
  core::BrowseKeys keys;
  keys.on(key::kEnter, [&st](ui::Browse&, int) {
    core::TON(st, core::Tone::Saved);
    return ui::Browse::kAbort;
  });
  return core::run_browse(st, flights, spec, keys) == key::kEnter;
}

}  // namespace

// Copies the current flight record: the text fields trimmed, the date, times and both contingents
// as stored.
PickedFlight picked_flight(db::WorkArea& f) {
  PickedFlight p;
  p.X_ABFLGDAT = f.get(core::flgkont::G_DAT);
  p.X_FLG_CODE = trim(f.get(core::flgkont::FLG_CODE));
  p.X_FLG_NR = trim(f.get(core::flgkont::FLG_NR));
  p.X_VON = trim(f.get(core::flgkont::VON));
  p.X_NACH = trim(f.get(core::flgkont::NACH));
  p.X_VIA = trim(f.get(core::flgkont::VIA));
  p.X_FLG_TAG = trim(f.get(core::flgkont::FLG_TAG));
  p.X_ABFLUG = f.get(core::flgkont::ABFLUG);
  p.X_ANKUNFT = f.get(core::flgkont::ANKUNFT);
  p.X_KONT_G = f.get(core::flgkont::KONT_G);
  p.X_KONT_R = f.get(core::flgkont::KONT_R);
  return p;
}

namespace {

// ---- The run ----------------------------------------------------------------------------

struct Run {
  // o gathers every choice of the run and goes to the printout as it stands; source_area is
  // switched to the purged list when the user asks for the cancellation list.
  core::Station& st;
  ListPrint o;
  core::Area source_area = core::area::kPassengerList;
};

}  // namespace

// The area is closed first so the file can be written anew. Without a path for P_TMPA there is no
// table and the caller stops. The copy has the source's fields and is opened exclusively, so the
// source and TMPA_<n> normally pass same_layout.
db::WorkArea* fresh_tmpa(core::Station& st, db::WorkArea& source) {
  st.areas.close(kAreaTmpa);
  const auto path = st.path_of(st.g.P_TMPA);
  if (!path) return nullptr;
  db::copy_structure(source, *path);
  return core::open_table(st, {.table = "TMPA_", .area = kAreaTmpa, .mode = db::OpenMode::Exclusive});
}

// Counts the appended records and commits once after all of them. On the raw path a record whose
// first byte is '*' is the dBASE deletion mark and is skipped; the other path asks the area with
// deleted().
std::uint64_t append_visible(db::WorkArea& from, db::WorkArea& tmpa) {
  std::uint64_t n = 0;
  if (same_layout(from, tmpa)) {
    const std::size_t len = from.file()->header().record_length;
    from.scan([&](const char* rec, std::uint32_t) {
      if (rec[0] == '*') return true;
      tmpa.append_record(std::string_view(rec, len), false);
      ++n;
      return true;
    });
  } else {
    for (from.go_top(); !from.eof(); from.skip()) {
      if (from.deleted()) continue;
      tmpa.append_from_record(from);
      ++n;
    }
  }
  tmpa.commit();
  return n;
}

namespace {

// Lines whose leg (order 4 outbound, 5 return) is on the flight.
void append_flight(db::WorkArea& source, db::WorkArea& tmpa, int order, const std::string& fkey,
                   char pl_st) {
  // Soft seek puts the area on the first key at or after fkey; the loop stops at the first key
  // that no longer starts with fkey. A cancellation list ('S') takes only lines marked for purge,
  // a passenger list only the others: for 'P' with a marked line, false != true and the line is
  // skipped. The area goes back to natural order afterwards.
  source.set_order(order);
  for (source.seek(fkey, db::SeekMode::Soft); !source.eof(); source.skip()) {
    if (source.current_key().compare(0, fkey.size(), fkey) != 0) break;
    if (source.deleted()) continue;
    const bool purge = core::line_status(source.text("BEMERKUNG")) == core::LineStatus::MarkedForPurge;
    if ((pl_st == 'S') != purge) continue;
    tmpa.append_from_record(source);
  }
  tmpa.commit();
  source.set_order(0);
}

// Row 23 is cleared over the frame's inner width, and the flush shows the text before the
// extraction starts.
void message_row(core::Station& st, std::string_view text) {
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 1, text);
  st.console.flush();
}

// Extracts with a filter (types 1, 2, 5, 6); last year's list first.
template <class Vars>
bool extract_filtered(Run& r, Vars& x, const std::string& filter, db::WorkArea& tmpa) {
  // For the passenger list, and when PL_ALT agrees, last year's lines are appended first with the
  // same filter, so they come before this year's in TMPA_<n>. That area's filter scope ends with
  // its block, before the current list's own scope is set. The result is always true.
  core::Station& st = r.st;
  const core::VarList v = core::vars_of(x);
  if (r.o.PL_ST == 'P' && core::PL_ALT(st)) {
    db::WorkArea& old = st.areas.area(core::kLastYearArea);
    old.set_order(0);
    core::FilterScope scope(old, st.vars, v);
    scope.set(filter);
    append_visible(old, tmpa);
  }
  message_row(st, "Bitte warten !");
  db::WorkArea& src = st.areas.area(r.source_area);
  src.set_order(0);
  core::FilterScope scope(src, st.vars, v);
  scope.set(filter);
  append_visible(src, tmpa);
  return true;
}

// The list type's selection into TMPA_<n>; false when the user left.
bool extract(Run& r, int type, db::WorkArea& tmpa) {
  core::Station& st = r.st;
  db::WorkArea& src = st.areas.area(r.source_area);
  switch (type) {
    case 1:
    case 2: {
      FilterA x;
      // The flight date range starts as today to today.
      x.X_DAT_VON = x.X_DAT_BIS = st.today();
      if (!form_a(st, type, x)) return false;
      bool before = false;
      // The question about a return before the outbound is asked only for the return list filtered
      // on "RT"; only an answer of "J" sets it.
      if (type == 2 && trim(x.X_FLG_ART) == "RT") {
        const expr::Value a = core::FRAGE(st, "Ist RUECKFLUG-DATUM vor dem HINFLUG-DATUM (J/N) ?",
                                          expr::Value(" "), "!");
        before = a.is_text() && trim(a.text()) == "J";
      }
      r.o.X_DAT_VON = x.X_DAT_VON;
      r.o.X_DAT_BIS = x.X_DAT_BIS;
      r.o.X_VON = trim(x.X_VON);
      r.o.X_NACH = trim(x.X_NACH);
      // A flight is noted for the layout ("H" outbound, "R" return) only when both the airline
      // code and the flight number were given.
      if (!trim(x.X_FLG_CODE).empty() && !trim(x.X_FLG_NR).empty()) r.o.FLG = type == 1 ? "H" : "R";
      return extract_filtered(r, x, filter_a(type, x, before, r.o.PL_ST), tmpa);
    }
    case 3:
      message_row(st, "Bitte warten !");
      src.set_order(0);
      append_visible(src, tmpa);
      return true;
    case 4: {
      // Esc or an empty date ends the list; a date with no flight on or after it (end of file
      // after the soft seek) leaves TMPA_<n> empty, which run_list reports as an empty list.
      text::Date day = st.today();
      {
        core::ScreenGuard guard(st);
        core::FARBE(st, core::Colour::SearchBox);
        st.console.box(10, 28, 12, 52, console::Line::single, st.console.colours().standard(), true);
        st.console.write(11, 29, " ABFLUGDATUM: ");
        ui::Form form(st.console);
        form.get(11, 43, day, "@D");
        if (form.read().escaped || day.empty()) return false;
      }
      db::WorkArea& f = st.areas.area(kAreaFlights);
      f.set_order(1);
      f.seek(text::to_dtos(day), db::SeekMode::Soft);
      if (f.eof()) return true;  // nothing on or after the date: an empty list
      if (!FLG_LSTX(st, f)) return false;
      const PickedFlight p = picked_flight(f);
      r.o.flight = p;
      const std::string fkey = products::flight_key_of(f);
      // The chosen flight's key is sought twice: on the outbound-leg order, then on the return-leg
      // order.
      append_flight(src, tmpa, static_cast<int>(core::PlOrder::Outbound), fkey, r.o.PL_ST);
      append_flight(src, tmpa, static_cast<int>(core::PlOrder::Return), fkey, r.o.PL_ST);
      return true;
    }
    case 5: {
      FilterB x;
      if (!form_b(st, x)) return false;
      // For this type the options carry the booking date range, not the flight dates.
      r.o.X_DAT_VON = x.X_BCH_VON;
      r.o.X_DAT_BIS = x.X_BCH_BIS;
      return extract_filtered(r, x, filter_b(x, r.o.PL_ST), tmpa);
    }
    case 6: {
      FilterH x;
      x.X_DAT_VON = x.X_DAT_BIS = st.today();
      if (!form_h(st, x)) return false;
      r.o.X_DAT_VON = x.X_DAT_VON;
      r.o.X_DAT_BIS = x.X_DAT_BIS;
      return extract_filtered(r, x, filter_h(x, r.o.PL_ST), tmpa);
    }
    default: return false;
  }
}

// The preview over TMPA_<n>: true with F9 (print), false with Esc.
bool preview(core::Station& st, db::WorkArea& tmpa) {
  core::FARBE(st, core::Colour::ListBox);
  st.console.box(5, 1, 21, 78, console::Line::single, st.console.colours().standard(), true);
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, "[F6]:Passagierzahl [F7]:Info [F9]:Drucken [Esc]:Ende");
  core::BrowseKeys keys;
  // The passenger count may move TMPA_<n>; the record number is kept and restored so the browse
  // refreshes where it was.
  keys.on(key::kF6, [&st, &tmpa](ui::Browse&, int) {
    core::TON(st, core::Tone::Saved);
    const std::uint32_t r = tmpa.recno();
    passengerlist::P_PAS_Z(st);
    tmpa.go_to(r);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kF7, [&st](ui::Browse&, int) {
    bookings::GEFUNDEN(st, 0);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kF9, [](ui::Browse&, int) { return ui::Browse::kAbort; });
  tmpa.go_top();
  core::BrowseSpec spec{6, 2, 20, 77, passengerlist::PL_T2()};
  spec.options.heading_separator = "-";
  spec.options.column_separator = "|";
  // Only F9 ends the browse with kF9; Esc or any other exit gives false and no printout.
  const int last = core::run_browse(st, tmpa, spec, keys);
  st.console.clear(23, 1, 23, 78);
  return last == key::kF9;
}

// The output options (types 1-5, or the hotel list's); false after Esc.
struct Options {
  // The J/N answers of the options form, with their defaults; KD and, by setting, GFA and BN are
  // overwritten by run_list before the form shows.
  std::string KD, AE = "J", GFA = " ", BE = "N", PS = "N", NO = "J", TB = "J", HB = "N", FN = "N",
                  BN = "E";
  void describe(core::VarList& v) {
    v("KD", KD)("AE", AE)("GFA", GFA)("BE", BE)("PS", PS)("NO", NO)("TB", TB)("HB", HB)("FN", FN)("BN", BN);
  }
};

bool yes_no(std::string_view v) {
  const std::string_view t = text::alltrim(v);
  return t == "J" || t == "N";
}

bool options_form(core::Station& st, int type, Options& x) {
  core::ScreenGuard guard(st);
  core::FARBE(st, core::Colour::SearchBox);
  const core::VarList v = core::vars_of(x);
  ui::Form form(st.console);
  std::vector<core::FormItem> items;
  // The hotel list asks four questions and starts with no note and with the hotel remark.
  if (type == 6) {
    x.NO = "N";
    x.HB = "J";
    st.console.box(9, 3, 14, 51, console::Line::single, st.console.colours().standard(), true);
    const std::pair<const char*, const char*> rows[] = {
        {"Kopf drucken (J/N) ? .......................:", "KD"},
        {"Notiz eintragen (J/N) ? ....................:", "NO"},
        {"Hotel-Bemerkung eintragen (J/N) ? ..........:", "HB"},
        {"Fussnote einfuegen (J/N) ? .................:", "FN"}};
    int row = 10;
    for (const auto& [label, name] : rows) {
      st.console.write(row, 4, label);
      items.push_back({row, 50, name, "!"});
      ++row;
    }
  } else {
    core::TON(st, core::Tone::Saved);
    st.console.box(9, 3, 20, 51, console::Line::single, st.console.colours().standard(), true);
    // The grouping question appears only for types other than single flight and outside the agency
    // variant; run_list uses the same test to keep GFA blank otherwise. With it there are ten
    // rows, 10 to 19, inside the box ending at row 20; without it, nine.
    const bool grouping = type != 4 && !core::business_variant(st).is_agency();
    std::vector<std::pair<std::string, const char*>> rows = {
        {"Kopf drucken (J/N) ? .......................:", "KD"},
        {core::business_variant(st).is_agency() ? "Veranstalter-Eintrag (J/N) ? ...............:"
                       : "Agentur-Eintrag (J/N) ? ....................:",
         "AE"}};
    if (grouping) rows.push_back({"Getrennt nach (F)luegen/(A)genturen drucken?:", "GFA"});
    const std::pair<const char*, const char*> rest[] = {
        {"Bezahlung eintragen (J/N) ? ................:", "BE"},
        {"Preis-Stand eintragen (J/N) ? ..............:", "PS"},
        {"Notiz eintragen (J/N) ? ....................:", "NO"},
        {"Ticket-Bemerkung eintragen (J/N) ? .........:", "TB"},
        {"Hotel-Bemerkung eintragen (J/N) ? ..........:", "HB"},
        {"Fussote einfuegen (J/N) ? ..................:", "FN"},
        {"Buchungsnummer: (E)igene / (V)eranstalter ? :", "BN"}};
    for (const auto& [label, name] : rest) rows.push_back({label, name});
    int row = 10;
    for (const auto& [label, name] : rows) {
      st.console.write(row, 4, label);
      items.push_back({row, 50, name, "!"});
      ++row;
    }
  }
  core::FormFields f = core::add_fields(form, v, items);
  for (const core::FormItem& it : items) {
    const std::string n(it.name);
    if (n == "GFA") {
      // Grouping accepts a blank, "F" or "A"; hotel grouping comes only from list type 6, never
      // from this field.
      f[n].valid([&x] {
        const std::string_view t = text::alltrim(x.GFA);
        return t.empty() || t == "F" || t == "A";
      });
    } else if (n == "BN") {
      f[n].valid([&x] {
        const std::string_view t = text::alltrim(x.BN);
        return t == "E" || t == "V";
      });
    } else {
      // Every other field is a J/N answer; its string is found by name among the described
      // variables, and std::get throws when the found entry does not hold a std::string pointer.
      std::string* var = nullptr;
      for (const core::VarList::Var& var_def : v.vars())
        if (var_def.name == n) var = std::get<std::string*>(var_def.ref);
      f[n].valid([var] { return yes_no(*var); });
    }
  }
  return !form.read().escaped;
}

// The sort-order menu: 1-7, 0 after Esc.
int sort_order_menu(core::Station& st) {
  // With the setting on, the first order is taken without showing the menu.
  if (st.settings.get(kSkipSortMenu)) return 1;
  core::FARBE(st, core::Colour::PopupMenu);
  const std::vector<std::pair<std::string, std::string>> items = {
      {"Agt-Code, Bch-Nr, Name             ", ""}, {"Agt-Code, Abflugdatum              ", ""},
      {"Name, Abflugdatum                  ", ""}, {"Name, Bch-Nr                       ", ""},
      {"Abflugdat., Name, Bch-Nr, Agt-Code ", ""}, {"Ver-Code, Ver-Bch-Nr               ", ""},
      {"Ver-Code, Abflugdatum              ", ""}};
  core::ScreenGuard guard(st);
  st.console.box(10, 40, 20, 76, console::Line::single, st.console.colours().standard(), true);
  st.console.write(11, 41, "          Sortierordnung           ");
  st.console.write(12, 41, std::string(35, '-'));
  ui::Menu menu = ui::vertical_menu(st.console, {12, 40, 20, 76}, items);
  return menu.run(1);
}

bool run_list(Run& r, int type) {
  core::Station& st = r.st;
  r.o.P_MENU = type;
  {
    const expr::Value a = core::FRAGE(st, "(P)assagierliste oder (S)tornoliste ? ", expr::Value("P"), "!");
    // Any answer other than "S" gives the passenger list.
    r.o.PL_ST = a.is_text() && trim(a.text()) == "S" ? 'S' : 'P';
  }
  r.source_area = r.o.PL_ST == 'S' ? core::area::kPurgedList : core::area::kPassengerList;
  // The flight contingents are opened with the source: the single-flight picker and the layouts
  // read them.
  if (!core::open_tables(st, {{.table = "FLGKONT", .area = kAreaFlights},
                              {.table = r.o.PL_ST == 'S' ? "ST_" : "PL_", .area = r.source_area}}))
    return false;
  db::WorkArea& src = st.areas.area(r.source_area);
  src.set_order(0);
  db::WorkArea* tmpa = fresh_tmpa(st, src);
  if (tmpa == nullptr) return false;
  {
    // The filter box stays whole, its corners and sides included, for as
    // long as it shows: under the wait and the empty-list message too. The
    // frame's sides come back when it goes (the run ends, or the preview
    // covers it).
    const core::FrameSides sides(st, kFilterTop, kFilterBottom);
    if (!extract(r, type, *tmpa)) return false;
    st.console.clear(23, 1, 23, 78);
    if (tmpa->lastrec() == 0) {
      core::WARN(st, kEmptyList);
      return false;
    }
  }
  if (!preview(st, *tmpa)) return false;

  // Output options.
  const expr::Value dest =
      core::FRAGE(st, st.say(core::output_text::kDestinationQuestion), expr::Value("D"), "!");
  // An empty answer, Esc or a letter with no destination in the station's language ends the run
  // before the options.
  const std::string letter = dest.is_text() ? trim(dest.text()) : "";
  if (letter.empty() || st.console.last_key() == key::kEsc) return false;
  if (!core::destination_of(st.g.P_LANG, letter)) return false;
  Options x;
  // KD starts from the station's default and is "J" when that is blank.
  x.KD = trim(st.g.P_KD).empty() ? "J" : trim(st.g.P_KD);
  if (st.settings.get(kGroupByFlight)) x.GFA = "F";
  if (st.settings.get(kOperatorBookingNumbers)) x.BN = "V";
  if (!options_form(st, type, x)) return false;
  // Fax number and e-mail stay blank here; list_printout fills them per group for grouped fax and
  // e-mail runs.
  const core::OutputRequest req{
      .AD = letter, .KD = trim(x.KD), .F_FAX_NR = std::string(18, ' '), .E_EML_E = std::string(40, ' ')};
  r.o.AE = trim(x.AE) == "J";
  r.o.BE = trim(x.BE) == "J";
  r.o.PS = trim(x.PS) == "J";
  r.o.NO = trim(x.NO) == "J";
  r.o.TB = trim(x.TB) == "J";
  r.o.HB = trim(x.HB) == "J";
  r.o.BN = trim(x.BN) == "V" ? 'V' : 'E';
  const std::string gfa = trim(x.GFA);
  // Type 6 always groups by hotel; single flight and the agency variant never group; otherwise the
  // first letter of the answer, or blank.
  r.o.GFA = type == 6 ? 'H' : (type != 4 && !core::business_variant(st).is_agency() && !gfa.empty() ? gfa[0] : ' ');

  // Sorting into TMPB_<n>, written fresh for every printout.
  int order = 0;
  // Only an ungrouped list asks for a sort order; a grouped one takes the keys of its grouping.
  if (r.o.GFA == ' ') {
    order = sort_order_menu(st);
    if (order == 0) return false;
  }
  const std::vector<db::SortKey> keys =
      sort_keys(type, r.o.GFA, order, st.settings.get(kFlightGroupsByOperatorBooking));
  const auto tmpb_path = st.path_of(st.g.P_TMPB);
  if (!tmpb_path) return false;
  // TMPB_<n> is closed so sort_to can write the file, and TMPA_<n> is closed once sorted; TMPB_<n>
  // is then reopened exclusively for the layouts.
  st.areas.close(kAreaTmpb);
  db::sort_to(*tmpa, *tmpb_path, keys, {}, {}, db::Durability::WorkFile);
  st.areas.close(kAreaTmpa);
  if (!core::open_table(st, {.table = "TMPB_", .area = kAreaTmpb, .mode = db::OpenMode::Exclusive}))
    return false;
  // The footnote record is chosen only when the footnote was asked for; otherwise FNRECNO keeps
  // its default.
  if (trim(x.FN) == "J") r.o.FNRECNO = core::FN(st);
  list_printout(st, req, r.o);
  return true;
}

}  // namespace
}  // namespace lists

void PL_HR(core::Station& st) {
  using namespace lists;
  for (;;) {
    // The screen under the menu box is saved on every pass so the option and discount screens can
    // take the menu away.
    const console::SavedRegion under_menu =
        st.console.save(kListTypeBox.top, kListTypeBox.left, kListTypeBox.bottom, kListTypeBox.right);
    const int type = list_type_menu(st);
    if (type == 0) break;
    // After the option or discount screen the areas are closed and the menu shows again.
    if (type == 7 || type == 8) {
      // The option and discount lists are screens of the passenger list
      // with their own printouts. Their grid covers the menu but for its
      // top line, which would stand beside their title: the menu goes.
      st.console.restore(under_menu);
      if (type == 7)
        passengerlist::P_OPTION(st);
      else
        passengerlist::P_RABATT(st);
      st.areas.close_all();
      continue;
    }
    Run r{st, ListPrint{}};
    // The areas are closed even when the run throws, and the exception is passed on; after one
    // list, printed or left, the menu does not come back.
    try {
      run_list(r, type);
    } catch (...) {
      st.areas.close_all();
      throw;
    }
    st.areas.close_all();
    break;
  }
  // Also reached by leaving the menu with 0.
  st.areas.close_all();
}

}  // namespace pelora::documents
