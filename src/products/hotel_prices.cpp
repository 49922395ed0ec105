#include "products/hotel_prices.h"

#include <optional>
#include <vector>

#include "core/dialog.h"
#include "core/fields.h"
#include "core/output.h"
#include "core/report_frame.h"
#include "core/screens.h"
#include "core/table_maintenance.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "masterdata/masterdata.h"
#include "products/products.h"

namespace pelora::products {
namespace {

namespace key = console::key;

constexpr int kHelpRow = 23;

constexpr std::string_view kEmpty = "Liste leer ! Bitte eine Taste druecken !";
// What a refusal for a sheet another station holds left undone.
constexpr std::string_view kPricesNotSaved = "Preise nicht gespeichert ! Die Eingaben bleiben fuer diese Saison stehen.";

// ---- The record --------------------------------------------------------------------

// A season's fields in the order of the form: allotment, the six day and
// six week prices, then the four periods.
constexpr std::array<std::string_view, 14> kNumberNames = {
    "KONT_G", "KONT_R", "3T", "4T", "VT", "EZ_T", "ZB_T", "K_FP_T", "1W", "2W", "VW", "EZ_W", "ZB_W", "K_FP_W"};
constexpr std::array<std::string_view, 8> kDateNames = {"1_V", "1_B", "2_V", "2_B", "3_V", "3_B", "4_V", "4_B"};

// The form values of the editor and the viewers: the common fields and one
// season's.
struct SheetValues {
  std::string VERPF = std::string(2, ' '), ZIM_ART = std::string(3, ' '), FLG_ZIEL = std::string(3, ' ');
  double BEL = 0, K_ER = 0, OPTION = 0;
  std::array<double, 14> number{};
  std::array<text::Date, 8> date{};

  void load(db::WorkArea& a, char season) {
    VERPF = std::string(a.get(core::htl_kp::VERPF));
    ZIM_ART = std::string(a.get(core::htl_kp::ZIM_ART));
    FLG_ZIEL = std::string(a.get(core::htl_kp::FLG_ZIEL));
    BEL = a.get(core::htl_kp::BEL);
    K_ER = a.get(core::htl_kp::K_ER);
    OPTION = a.get(core::htl_kp::OPTION);
    for (std::size_t i = 0; i < kNumberNames.size(); ++i) number[i] = a.num(season_field(season, kNumberNames[i]));
    for (std::size_t i = 0; i < kDateNames.size(); ++i) date[i] = a.date(season_field(season, kDateNames[i]));
  }
  // Under the names of the form: the common fields by their own, a season's
  // by the names without the season letter.
  void describe(core::VarList& v) {
    v("VERPF", VERPF)("ZIM_ART", ZIM_ART)("BEL", BEL, 2, 0)("FLG_ZIEL", FLG_ZIEL)("K_ER", K_ER, 2, 0);
    v("OPTION", OPTION, 2, 0);
    for (std::size_t i = 0; i < kNumberNames.size(); ++i) v(kNumberNames[i], number[i], i < 2 ? 3 : 7, i < 2 ? 0 : 2);
    for (std::size_t i = 0; i < kDateNames.size(); ++i) v(kDateNames[i], date[i]);
  }
  // The common fields and the season's; the other seasons keep theirs.
  void store(db::WorkArea& a, char season) const {
    a.set(core::htl_kp::VERPF, VERPF);
    a.set(core::htl_kp::ZIM_ART, ZIM_ART);
    a.set(core::htl_kp::FLG_ZIEL, FLG_ZIEL);
    a.set(core::htl_kp::BEL, BEL);
    a.set(core::htl_kp::K_ER, K_ER);
    a.set(core::htl_kp::OPTION, OPTION);
    for (std::size_t i = 0; i < kNumberNames.size(); ++i) a.set_num(season_field(season, kNumberNames[i]), number[i]);
    for (std::size_t i = 0; i < kDateNames.size(); ++i) a.set_date(season_field(season, kDateNames[i]), date[i]);
  }
};

// The hotel a sheet belongs to.
struct SheetHotel {
  std::string code, name, category;
};

// ---- The screen's form -------------------------------------------------------------

constexpr std::string_view kHeadLines[] = {
    " HOTEL CODE:          HOTEL:                               HOTEL KAT.:      ",
    " SAISON  (S/A/B/C/D/E/F/G/H/I) ?:                             Loeschen ?:   ",
};
constexpr std::string_view kSideLine =
    " Zus.-Bett:----.-- Fester Kinderpreis:----.--                               ";
constexpr std::pair<int, std::string_view> kFormLines[] = {
    {11, " Verpflegung:     Zimmerart:       Belegung:     Ziel:      Kinder-Erm.:--% "},
    {12, " Opt. :--  Kontingent(G/R):---/---                                          "},
    {14, " 3 Tage :----.--  4 Tage :----.--  Verl.-Tag :----.--  EZ-Zuschlag:----.--  "},
    {15, kSideLine},
    {17, " 1 Woche:----.-- 2 Wochen:----.--  Verl-Woche:----.--  EZ-Zuschlag:----.--  "},
    {18, kSideLine},
    {20, " --.--.--/--.--.--  --.--.--/--.--.--  --.--.--/--.--.--  --.--.--/--.--.-- "},
};

void draw_frame(core::Station& st) {
  console::Console& con = st.console;
  core::FARBE(st, core::Colour::PopupMenu);
  const console::Attr attr = con.colours().standard();
  con.box(5, 1, 8, 78, console::Line::single, attr, true);
  con.write(6, 2, kHeadLines[0], attr);
  con.write(7, 2, kHeadLines[1], attr);
  con.box(10, 1, 21, 78, console::Line::single, attr, true);
  for (const auto& [row, line] : kFormLines) con.write(row, 2, line, attr);
}

void show_hotel(core::Station& st, const SheetHotel& h) {
  core::FARBE(st, core::Colour::ListBox);
  console::Console& con = st.console;
  const console::Attr attr = con.colours().standard();
  con.write(6, 14, text::padr(h.code, 8), attr);
  con.write(6, 30, text::padr(h.name, 30), attr);
  con.write(6, 72, text::padr(h.category, 5).substr(0, 5), attr);
}

SheetHotel hotel_of(db::WorkArea& a) {
  return {std::string(a.get(core::htl_kp::HTL_CODE)), std::string(a.get(core::htl_kp::HOTEL)),
          std::string(a.get(core::htl_kp::HTL_KAT))};
}

// The common fields and the season's in their places: the allotment, the
// six day and six week prices, the four periods.
constexpr core::FormItem kValueItems[] = {
    {11, 15, "VERPF", "@!"},     {11, 30, "ZIM_ART", "@!"},   {11, 46, "BEL", "99"},
    {11, 56, "FLG_ZIEL", "!!!"}, {11, 74, "K_ER", "99"},      {12, 9, "OPTION", "99"},
    {12, 29, "KONT_G", "999"},   {12, 33, "KONT_R", "999"},
    {14, 11, "3T", "9999.99"},   {14, 28, "4T", "9999.99"},   {14, 48, "VT", "9999.99"},
    {14, 69, "EZ_T", "9999.99"}, {15, 13, "ZB_T", "9999.99"}, {15, 40, "K_FP_T", "9999.99"},
    {17, 11, "1W", "9999.99"},   {17, 28, "2W", "9999.99"},   {17, 48, "VW", "9999.99"},
    {17, 69, "EZ_W", "9999.99"}, {18, 13, "ZB_W", "9999.99"}, {18, 40, "K_FP_W", "9999.99"},
    {20, 3, "1_V", "@D"},        {20, 12, "1_B", "@D"},       {20, 22, "2_V", "@D"},
    {20, 31, "2_B", "@D"},       {20, 41, "3_V", "@D"},       {20, 50, "3_B", "@D"},
    {20, 60, "4_V", "@D"},       {20, 69, "4_B", "@D"},
};

void add_values(ui::Form& f, SheetValues& v) { core::add_fields(f, core::vars_of(v), kValueItems); }

bool season_letter(std::string_view s) {
  return s.size() == 1 && s != " " && kSeasons.find(s[0]) != std::string_view::npos;
}

// Asks the season letter at its place; blank: none.
char ask_season(core::Station& st) {
  std::string letter = " ";
  core::FARBE(st, core::Colour::SearchBox);
  ui::Form f(st.console);
  f.get(7, 35, letter, "!").valid([&] { return letter == " " || season_letter(letter); });
  st.console.set_cursor_shape(console::CursorShape::normal);
  f.read();
  st.console.set_cursor_shape(console::CursorShape::hidden);
  return letter == " " ? ' ' : letter[0];
}

void show_values(core::Station& st, char season, SheetValues& v) {
  core::FARBE(st, core::Colour::SearchBox);
  st.console.write(7, 35, std::string(1, season), st.console.colours().standard());
  ui::Form f(st.console);
  add_values(f, v);
  f.display();
}

// ---- Printing ----------------------------------------------------------------------

// The request of a printout through the dispatcher: no letterhead answer,
// one copy, no fax number, no e-mail address.
void request_printout(core::Station& st, std::string_view question, int email_width, std::string_view report) {
  const expr::Value ad = core::FRAGE(st, question, expr::Value("D"), "!");
  const std::string letter = ad.is_text() ? std::string(text::alltrim(ad.text())) : "";
  if (letter.size() != 1 || std::string_view("ADFEP").find(letter) == std::string_view::npos) return;
  core::OutputRequest req{.AD = letter,
                          .KD = "N",
                          .ADF = std::string(report),
                          .F_FAX_NR = std::string(18, ' '),
                          .E_EML_E = std::string(static_cast<std::size_t>(email_width), ' ')};
  core::PLR_ADF(st, req);
}

constexpr std::string_view kPriceHeading =
    "SAISON  :  -3T- -4T- -VT-   EZ-ZUS.   ZUS-BETT  F.K.PRS   :  -1W- -2W- -VW-    EZ-ZUS.   ZUS-BETT  F.K.PRS  :  KONT. (G/R)";
constexpr std::array<int, 12> kPriceCols = {11, 16, 21, 29, 40, 49, 61, 66, 71, 80, 91, 100};
constexpr std::array<int, 8> kPeriodCols = {13, 22, 33, 42, 53, 62, 73, 82};

// One sheet, from four lines below the current row.
void print_sheet(print::PrintJob& job, db::WorkArea& a) {
  int row = job.row() + 4;
  job.at(row, 0,
         "HOTEL-CODE:" + std::string(a.get(core::htl_kp::HTL_CODE)) +
             "HOTEL:" + std::string(text::alltrim(a.get(core::htl_kp::HOTEL))) +
             "FLUGZIEL:" + std::string(a.get(core::htl_kp::FLG_ZIEL)));
  row += 4;
  job.at(row, 0, "VERPFLEGUNG:" + std::string(a.get(core::htl_kp::VERPF)));
  job.at(row, 17, "ZIMMERART:");
  job.at(row, 27, a.get(core::htl_kp::ZIM_ART));
  job.at(row, 32, "BELEGUNG:");
  job.at(row, 41, a.get(core::htl_kp::BEL), "99");
  job.at(row, 46, "KINDER-ERM.:");
  job.at(row, 58, a.get(core::htl_kp::K_ER), "99%");
  row += 4;
  job.at(row, 0, kPriceHeading);
  job.at(++row, 0, std::string(121, '-'));
  for (const char s : kSeasons) {
    job.at(++row, 0, std::string(1, s) + "       :");
    for (std::size_t i = 0; i < kPriceCols.size(); ++i)
      job.at(row, kPriceCols[i], a.num(season_field(s, kNumberNames[i + 2])), "9999");
    // Three digits, so that allotments of 100 rooms and more print whole;
    // the slash stays where two digits put it.
    job.at(row, 113, a.num(season_field(s, "KONT_G")), "999/");
    job.at(row, 117, a.num(season_field(s, "KONT_R")), "999");
  }
  row += 3;
  for (const char s : kSeasons) {
    job.at(++row, 0, std::string("SAISON ") + s);
    for (std::size_t i = 0; i < kPeriodCols.size(); ++i)
      job.at(row, kPeriodCols[i], a.date(season_field(s, kDateNames[i])));
  }
}

// ---- The viewers -------------------------------------------------------------------

// The passes over the sheets of the open table, season "S" first.
// `listing`: the "Listen" viewer, with the deletion mark, Del and F9.
void view_sheets(core::Station& st, bool listing) {
  db::WorkArea& a = st.areas.area(kSheetArea);
  console::Console& con = st.console;
  char season = 'S';
  bool ask = false;
  for (;;) {
    show_hotel(st, hotel_of(a));
    if (listing) {
      core::FARBE(st, core::Colour::ListBox);
      con.write(7, 75, a.deleted() ? "J" : "N", con.colours().standard());
    }
    if (ask) {
      const char s = ask_season(st);
      if (s == ' ') return;
      season = s;
      ask = false;
    }
    SheetValues v;
    v.load(a, season);
    show_values(st, season, v);
    const int k = con.wait_key();
    switch (k) {
      case key::kEsc: {
        const expr::Value w = core::FRAGE(st, "(W)eiter / (E)nde ?", expr::Value(" "), "!");
        if (!(w.is_text() && text::alltrim(w.text()) == "W")) return;
        ask = true;
        break;
      }
      case key::kUp:
      case key::kDown:
      case key::kCtrlPgUp:
      case key::kCtrlPgDn: core::step_record(a, k); break;
      case key::kDel:
        if (listing) {
          db::RecordLock lock(a);
          if (lock) {
            core::TON(st, core::Tone::Dialog);
            if (a.deleted())
              a.recall();
            else
              a.delete_record();
          } else {
            core::NF(st, core::held_elsewhere(a), core::kUndoneMark);
          }
        }
        break;
      case key::kF9:
        if (listing) {
          const std::uint32_t at = a.recno();
          request_printout(st, "(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ?", 40, "HTL_KP_DX");
          st.areas.select(kSheetArea);
          a.go_to(at);
        }
        break;
      default: break;
    }
    if (k == key::kDel && listing) db::durable_commit(st.areas);
  }
}

// ---- The season editor ---------------------------------------------------------------

// Finds the hotel's sheet by its code (the Ctrl+F4 viewer may have moved
// the table since); 0 when it has none.
std::uint32_t find_sheet(db::WorkArea& a, std::string_view code) {
  a.set_order(1);
  return a.seek(code, db::SeekMode::Exact) ? a.recno() : 0;
}

// Writes the hotel and the season into its sheet, appending the sheet when
// the hotel has none yet. Without the lock nothing is written: false.
bool save_season(core::Station& st, const SheetHotel& h, const SheetValues& v, char season) {
  db::WorkArea& a = st.areas.area(kSheetArea);
  std::uint32_t recno = find_sheet(a, h.code);
  if (recno == 0) {
    // Under the file lock, so that two stations never give one hotel two sheets.
    db::FileLock file(a, db::WaitPolicy::retries(20, 100));
    if (!file) return false;
    recno = find_sheet(a, h.code);
    if (recno == 0) {
      if (!a.append_blank()) return false;
      recno = a.recno();
      a.set(core::htl_kp::HTL_CODE, h.code);
    }
  }
  db::RecordLock lock(a, recno, db::WaitPolicy::once());
  if (!lock) return false;
  lock.go();
  a.set(core::htl_kp::HTL_CODE, h.code);
  a.set(core::htl_kp::HOTEL, h.name);
  a.set(core::htl_kp::HTL_KAT, h.category);
  v.store(a, season);
  return true;
}

}  // namespace

std::string season_field(char season, std::string_view name) {
  return std::string(1, season) + "_" + std::string(name);
}

SeasonPeriods season_periods(db::WorkArea& sheet) {
  SeasonPeriods p{};
  for (std::size_t s = 0; s < kSeasons.size(); ++s)
    for (std::size_t i = 0; i < 4; ++i) {
      const std::string n = std::to_string(i + 1);
      p[s][i] = {sheet.date(season_field(kSeasons[s], n + "_V")), sheet.date(season_field(kSeasons[s], n + "_B"))};
    }
  return p;
}

char season_of(const SeasonPeriods& seasons, text::Date day) {
  if (day.empty()) return ' ';
  for (std::size_t s = 0; s < seasons.size(); ++s)
    for (const Period& p : seasons[s])
      if (!p.from.empty() && !p.to.empty() && p.from <= day && day <= p.to) return kSeasons[s];
  return ' ';
}

char H_SAISON(core::Station& st, text::Date date) {
  db::WorkArea& a = st.areas.area(kSheetArea);
  if (!a.used() || a.eof()) return ' ';
  return season_of(season_periods(a), date);
}

void HTL_KP_E(core::Station& st) {
  console::Console& con = st.console;
  const auto leave = [&] {
    core::FARBE(st, core::Colour::Base);
    con.clear(5, 1, 21, 78);
  };
  if (masterdata::TB_HTL(st) != masterdata::Pick::Chosen) return leave();
  db::WorkArea& hotels = st.areas.area(masterdata::kHotelArea);
  SheetHotel h{std::string(hotels.get(core::htl::HTL_CODE)), std::string(hotels.get(core::htl::HOTEL)),
               std::string(hotels.get(core::htl::HTL_KAT))};
  st.areas.select(kSheetArea);
  db::WorkArea& a = st.areas.area(kSheetArea);
  if (text::is_blank(h.code)) return leave();
  if (find_sheet(a, h.code) != 0 && !core::ask_yes_no(st, "Hotelpreis schon eingegeben ! Preise aendern (J/N) ?", true))
    return leave();

  draw_frame(st);
  SheetValues v;
  // The season whose typed values a refused save kept: chosen again, its
  // form shows them instead of the stored ones, to be saved once the sheet
  // is free.
  char kept = ' ';
  for (;;) {
    show_hotel(st, h);
    const std::uint32_t recno = find_sheet(a, h.code);
    core::FARBE(st, core::Colour::ListBox);
    con.write(7, 75, recno != 0 && a.deleted() ? "J" : "N", con.colours().standard());
    const char season = ask_season(st);
    if (season == ' ') break;
    if (recno != 0 && season != kept) v.load(a, season);
    kept = ' ';
    core::FARBE(st, core::Colour::SearchBox);
    {
      ui::Form f(con);
      add_values(f, v);
      con.set_cursor_shape(console::CursorShape::normal);
      f.read();  // left with Esc too, the save question follows
      con.set_cursor_shape(console::CursorShape::hidden);
    }
    const expr::Value answer =
        core::FRAGE(st, "Speichern und (W)eiter / Speichern und (E)nde ?:", expr::Value("W"), "!");
    if (!save_season(st, h, v, season)) {
      // Said, and the typed values kept: the clerk saves again once the
      // other station has let the sheet go (an "E" does not end the editor).
      core::NF(st, core::held_elsewhere(a), kPricesNotSaved);
      kept = season;
      continue;
    }
    db::durable_commit(st.areas);
    if (answer.is_text() && text::alltrim(answer.text()) == "E") break;
  }
  leave();
}

void HTL_KP_L(core::Station& st) {
  db::WorkArea* a = &st.areas.area(kSheetArea);
  if (!a->used()) a = core::open_table(st, {.table = "HTL_KP", .area = kSheetArea});
  if (a == nullptr) return;
  st.areas.select(kSheetArea);
  a->set_order(1);
  a->go_top();
  if (a->eof()) {
    core::WARN(st, kEmpty);
    return;
  }
  console::Console& con = st.console;
  core::ScreenGuard guard(st, 5, 0, 21, 79);
  core::FARBE(st, core::Colour::Base);
  con.write(kHelpRow, 1, "[F9]:Drucken  [Entf.]:Loeschen  [Esc]:Ende");
  core::TON(st, core::Tone::Dialog);
  draw_frame(st);
  view_sheets(st, true);
  core::FARBE(st, core::Colour::Base);
  con.clear(kHelpRow, 1, kHelpRow, 78);
}

void HTL_KP_X(core::Station& st) {
  db::WorkArea& a = st.areas.area(kSheetArea);
  const bool was_open = a.used() && a.alias() == "HTL_KP";
  const int selected = st.areas.selected();
  const auto leave = [&] {
    if (!was_open) st.areas.close(kSheetArea);
    st.areas.select(selected);
  };
  if (!was_open) {
    if (const db::OpenResult r = core::try_open_table(st, {.table = "HTL_KP", .area = kSheetArea}); !r) {
      leave();
      // No file is no sheet; a file another station has to itself (or a
      // damaged one) is said, naming it.
      if (r.status == db::OpenStatus::NotFound)
        core::WARN(st, kEmpty);
      else
        core::NF(st, r);
      return;
    }
  }
  a.set_order(1);
  a.go_top();
  if (a.eof()) {
    leave();
    core::WARN(st, kEmpty);
    return;
  }
  {
    core::ScreenGuard guard(st, 5, 0, 21, 79);
    core::TON(st, core::Tone::Dialog);
    draw_frame(st);
    view_sheets(st, false);
  }
  leave();
}

void HTL_KP_DX(core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
  core::ReportFrame frame(st, job, req, false);  // one sheet goes without the letterhead
  frame.mail("Hotel-Kontingente");
  frame.pitch(17, 4);
  print_sheet(job, st.areas.area(kSheetArea));
  frame.end(core::FaxStep::WithFaxMode);
}

void HTL_KP_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
  core::ReportFrame frame(st, job, req);
  frame.mail(" ");
  frame.open();
  frame.pitch(17, 4);
  db::WorkArea& a = st.areas.area(kSheetArea);
  const std::uint32_t kept = a.recno();
  a.set_order(1);
  for (a.go_top(); !a.eof(); a.skip()) print_sheet(job, a);
  if (kept > 0) a.go_to(kept);
  frame.end(core::FaxStep::WithFaxMode);
}

void HTL_KP(core::Station& st) {
  if (core::open_table(st, {.table = "HTL_KP", .area = kSheetArea}) == nullptr) return;
  console::Console& con = st.console;
  const auto area = [&]() -> db::WorkArea& { return st.areas.area(kSheetArea); };
  // The screen works on an empty table too: "Eingeben/Aendern" is the way
  // to the first sheet; the items that need sheets say there are none.
  const auto has_sheets = [&] {
    if (area().lastrec() > 0) return true;
    core::WARN(st, kEmpty);
    return false;
  };
  const auto title = [&] {
    const console::Colours colours = con.colours();
    core::FARBE(st, core::Colour::Base);
    con.clear(3, 1, 3, 78);  // the sub-menu the screen was chosen from
    core::FARBE(st, core::Colour::StatusLine);
    constexpr std::string_view kTitle = "[ HOTEL-KONT./PREISE ]";
    con.write(3, 79 - static_cast<int>(kTitle.size()), kTitle, con.colours().standard());
    con.set_colours(colours);
  };
  core::LoopLayout layout;
  layout.shape = core::LoopLayout::Shape::Horizontal;
  layout.row = 3;
  const std::vector<core::LoopItem> items = {
      {"Listen", "", [&] {
         if (has_sheets()) HTL_KP_L(st);
         return true;
       }},
      {"Eingeben/Aendern", "", [&] {
         if (!st.g.B(5)) return true;
         HTL_KP_E(st);
         return true;
       }},
      {"Loeschen", "", [&] {
         if (!st.g.B(5) || !has_sheets()) return true;
         if (!core::ask_yes_no(st, "Bestaetigung (J/N):")) return true;
         // Packed and opened shared again in its fixed area (kSheetArea),
         // or refused with the open-error message while another station
         // has the table open.
         if (core::pack_table(st, "HTL_KP") != core::PackResult::Packed) return false;
         core::WARN(st, "Geloescht ! Bitte eine Taste druecken !");
         return true;
       }},
      {"Reindex", "", [&] {
         db::WorkArea& a = area();
         db::FileLock lock(a);
         if (!lock) {
           core::NF(st, core::held_elsewhere(a), core::kUndoneIndex);
           return false;
         }
         core::FARBE(st, core::Colour::Base);
         con.clear(kHelpRow, 1, kHelpRow, 78);
         con.write(kHelpRow, 1, "Datei <HOTEL-KONTINGENTE/PREISE> wird indiziert !");
         con.flush();
         // Built beside the old index and renamed over it: other stations
         // never read a half-built one.
         a.reindex();
         db::durable_commit(st.areas);
         con.clear(kHelpRow, 1, kHelpRow, 78);
         return true;
       }},
      {"Drucken", "", [&] {
         if (!has_sheets()) return true;
         const std::uint32_t at = area().recno();
         request_printout(st, "(A)nzeigen / (D)rucken / (F)axen / (E)mail ?:", 18, "HTL_KP_D");
         st.areas.select(kSheetArea);
         if (at > 0 && at <= area().lastrec()) area().go_to(at);
         return true;
       }},
  };
  core::menu_loop(st, layout, items, 1, title);
  st.areas.close_all();
}

}  // namespace pelora::products
