#include "core/reorg.h"

#include <optional>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "core/dialog.h"
#include "core/passenger_line.h"
#include "core/registry.h"
#include "core/tables.h"
#include "core/texts.h"
#include "core/toolkit.h"
#include "platform/db/durable.h"
#include "platform/db/work_area.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

constexpr int kMessageRow = 23, kMessageCol = 4;
constexpr std::string_view kPressKey = "Bitte eine Taste druecken !";

constexpr Text3 kInUse{"<%> an anderer Station offen ! Dort verlassen !",
                       "<%> is op een ander station open ! Daar eerst verlaten !",
                       "<%> baska istasyonda acik ! Lutfen orada kapatin !"};

// What one reindex step does to one table.
struct ReindexTable {
  std::string_view table;  // catalogue name
  std::string_view label;  // what the message calls it
  bool names = false;      // NAME and VORNAME through SZ
  bool flight_days = false;  // the legs' flight days from their dates
};

void show_indexing(Station& st, std::string_view label) {
  TON(st, 4);
  st.console.clear(kMessageRow, 1, kMessageRow, 78);
  st.console.write(kMessageRow, kMessageCol, "Datei <" + std::string(label) + "> wird indiziert ! Bitte warten !");
  st.console.flush();
}

// Puts the names and flight days of every line right. Runs with every index
// attached, so the indexes follow each change and a run cut short leaves
// lines and indexes in step; only lines that change are written.
void rewrite_lines(Station& st, db::WorkArea& a, const ReindexTable& t) {
  struct Leg {
    db::FieldRef date, day;
  };
  std::vector<Leg> legs;
  if (t.flight_days)
    for (std::string_view leg : {"H", "S", "T", "R"})
      legs.push_back({a.field(std::string(leg) + "_ABFLGDAT"), a.field(std::string(leg) + "_FLG_TAG")});
  std::optional<db::FieldRef> name, first;
  if (t.names) {
    name = a.field("NAME");
    first = a.field("VORNAME");
  }
  a.set_order(0);
  a.for_each([&] {
    for (const std::optional<db::FieldRef>& f : {name, first}) {
      if (!f) continue;
      const std::string old(a.text(*f));
      const std::string upper = SZ(st, old);
      if (upper != old) a.set_text(*f, upper);
    }
    for (const Leg& leg : legs) {
      const text::Date d = a.date(leg.date);
      if (d.empty()) continue;
      const std::string day = flight_day(d);
      if (a.text(leg.day) != day) a.set_text(leg.day, day);
    }
    return true;
  });
  a.commit();
}

// One table: exclusive open in work area 1, every index built anew into its
// file, then the lines put right. False after the refusal (in use) or NF.
bool reindex_table(Station& st, const ReindexTable& t) {
  const TableDef* def = find_table(t.table);
  const NameArgs args = name_args(st);
  const std::optional<std::string> file = def ? table_file_name(*def, args) : std::nullopt;
  st.areas.close(1);
  st.areas.select(1);
  const db::OpenResult opened = file ? st.use(1, *file, db::OpenMode::Exclusive) : db::OpenResult{};
  if (!file || !opened) {
    st.areas.close(1);
    if (opened.status == db::OpenStatus::InUse)
      WARN(st, table_in_use_message(st, t.label));
    else
      NF(st);
    return false;
  }
  db::WorkArea& a = st.areas.area(1);
  try {
    show_indexing(st, t.label);
    for (const IndexDef& ix : def->indexes)
      a.create_index(st.areas.new_file_path(*index_file_name(ix, args), ".NTX"), ix.key);
    if (t.names || t.flight_days) rewrite_lines(st, a, t);
    db::durable_commit(st.areas);
  } catch (...) {
    st.areas.close(1);
    throw;
  }
  st.areas.close(1);
  st.console.clear(kMessageRow, 1, kMessageRow, 78);
  return true;
}

std::vector<ReindexTable> tables_of(ReindexStep step) {
  switch (step) {
    case ReindexStep::PassengerList:
      return {{"PL_", "PASSAGIERLISTE", true, true}};
    case ReindexStep::PurgedList:
      return {{"ST_", "LOESCHLISTE", true, false}};
    case ReindexStep::Flights:
      return {{"FLGKONT", "FLUG-KONTINGENTE"}, {"FLGKONTA", "AGENTUR-KONTINGENTE"}};
    case ReindexStep::Invoices:
      return {{"RECH", "RECHNUNGEN"}};
    case ReindexStep::AgencySettlements:
      return {{"ABRA", "AGENTUR-ABRECHNUNGEN"}};
    case ReindexStep::OperatorSettlements:
      return {{"ABRV", "VERANSTALTER-ABRECHNUNGEN"}};
    case ReindexStep::Insurances:
      return {{"VERS", "VERSICHERUNGEN"}};
    case ReindexStep::Contacts:
      break;
  }
  return {};
}

// The step the automatic mode runs after `step`; nullopt at the end. The
// settlement indexes are not in the chain, but one of them chosen while the
// mode is on goes on to the items after it.
std::optional<ReindexStep> next_in_chain(ReindexStep step) {
  switch (step) {
    case ReindexStep::PassengerList: return ReindexStep::PurgedList;
    case ReindexStep::PurgedList: return ReindexStep::Flights;
    case ReindexStep::Flights: return ReindexStep::Invoices;
    case ReindexStep::Invoices: return ReindexStep::Insurances;
    case ReindexStep::AgencySettlements: return ReindexStep::OperatorSettlements;
    case ReindexStep::OperatorSettlements: return ReindexStep::Insurances;
    case ReindexStep::Insurances: return ReindexStep::Contacts;
    case ReindexStep::Contacts: return std::nullopt;
  }
  return std::nullopt;
}

// After these the reindex sub-menu shows again; after the others the step
// returns to the reorganisation menu.
bool stays_in_submenu(ReindexStep step) {
  return step == ReindexStep::PassengerList || step == ReindexStep::PurgedList ||
         step == ReindexStep::Flights || step == ReindexStep::Invoices;
}

std::string item_label(std::string_view label, bool arrow = false) {
  if (!arrow) return std::string(label);
  return text::padr(label, 14) + '\x10';
}

}  // namespace

std::string table_in_use_message(const Station& st, std::string_view label) {
  std::string m(st.say(kInUse));
  const std::size_t at = m.find('%');
  if (at != std::string::npos) m.replace(at, 1, label);
  return m;
}

bool reindex_step(Station& st, ReindexStep step) {
  if (step == ReindexStep::Contacts) {
    not_available(st);  // REORG_ADR
    return false;
  }
  bool all = true;
  // Each table of the step on its own: the allotments are indexed even
  // when the dated flights are in use elsewhere.
  for (const ReindexTable& t : tables_of(step)) all = reindex_table(st, t) && all;
  return all;
}

void REORG_NTX(Station& st) {
  bool automatic = false;
  // Runs `step` and, in the automatic mode, the steps chained after it.
  // False when the sub-menu is to be left.
  auto run = [&](ReindexStep step) {
    for (;;) {
      reindex_step(st, step);
      if (!automatic) {
        WARN(st, kPressKey);
        return stays_in_submenu(step);
      }
      const std::optional<ReindexStep> next = next_in_chain(step);
      if (!next) return false;
      step = *next;
    }
  };
  auto item = [&](std::string_view label, ReindexStep step) {
    return LoopItem{std::string(label), "", [&run, step] { return run(step); }};
  };
  std::vector<LoopItem> items = {
      {"Alles (Autom.)", "",
       [&] {
         automatic = true;
         return run(ReindexStep::PassengerList);
       }},
      item("Passagierliste", ReindexStep::PassengerList),
      item("Loeschliste", ReindexStep::PurgedList),
      item("Flug-Kont.", ReindexStep::Flights),
      item("Rechnungen", ReindexStep::Invoices),
      item("AGT-Abrechnungen", ReindexStep::AgencySettlements),
      item("VER-Abrechnungen", ReindexStep::OperatorSettlements),
      item("Versicherungen", ReindexStep::Insurances),
      item("Kontakte", ReindexStep::Contacts),
  };
  LoopLayout layout;
  layout.box = {5, 60, 15, 77};
  layout.colour_role = 5;
  menu_loop(st, layout, items);
  st.areas.close_all();
  st.areas.select(1);
}

void REORG(Station& st) {
  st.areas.close_all();
  st.areas.select(1);
  auto later = [&st] {
    not_available(st);
    return true;
  };
  std::vector<LoopItem> items = {
      {item_label("Reindex", true), "",
       [&st] {
         REORG_NTX(st);
         return true;
       }},
      {"Preise", "", later},
      {"Rechnungen", "", later},
      {"Agt.-Abrech.", "", later},
      {"Bch.-Kasse", "", later},
      {std::string(15, '-'), "", {}},
      {"Fluege (Ges.)", "", later},
      {"Flugkontingente", "", later},
      {"Doppelt-TIX", "", later},
      {"Doppelt-BCH", "", later},
      {"Dopp.-BCH entf.", "", later},
  };
  LoopLayout layout;
  layout.box = {5, 42, 17, 58};
  layout.colour_role = 5;
  layout.dashes_separate = true;
  menu_loop(st, layout, items);
  st.areas.close_all();
  st.areas.select(1);
}

}  // namespace pelora::core
