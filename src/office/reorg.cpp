#include "office/reorg.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "core/areas.h"
#include "core/catalogue.h"
#include "core/dialog.h"
#include "core/passenger_line.h"
#include "core/maintenance_item.h"
#include "core/registry.h"
#include "core/tables.h"
#include "core/texts.h"
#include "core/toolkit.h"
#include "platform/db/durable.h"
#include "platform/db/table_ops.h"
#include "platform/db/work_area.h"
#include "platform/text/strings.h"
#include "settlements/settlements.h"

namespace pelora::office {

using namespace core;
namespace {

using namespace core::maintenance;



// What one reindex step does to one table.
struct ReindexTable {
  std::string_view table;  // catalogue name
  std::string_view label;  // what the message calls it
  bool names = false;      // NAME and VORNAME through SZ
  bool flight_days = false;  // the legs' flight days from their dates
};

void show_indexing(Station& st, std::string_view label) {
  TON(st, Tone::Attention);
  st.console.clear(kMessageRow, 1, kMessageRow, 78);
  st.console.write(kMessageRow, kMessageCol, "Datei <" + std::string(label) + "> wird indiziert ! Bitte warten !");
  st.console.flush();
}

// Puts the names and flight days of every line right. Runs with every index
// attached, so the indexes follow each change and a run cut short leaves
// lines and indexes in step. The lines are looked at where they lie in the
// table and only those that need a change are read and written: a second
// run, or a list kept right by its screens, costs one pass and no write.
void rewrite_lines(Station& st, db::WorkArea& a, bool names, bool flight_days) {
  struct Leg {
    db::FieldRef date, day;
  };
  std::vector<Leg> legs;
  if (flight_days)
    for (std::string_view leg : {"H", "S", "T", "R"})
      legs.push_back({a.field(std::string(leg) + "_ABFLGDAT"), a.field(std::string(leg) + "_FLG_TAG")});
  std::vector<db::FieldRef> name_fields;
  if (names) name_fields = {a.field("NAME"), a.field("VORNAME")};
  // Checks the line `a` reads now; with `write`, also sets what is wrong.
  auto put_right = [&](bool write) {
    bool wrong = false;
    for (const db::FieldRef& f : name_fields) {
      const std::string_view old = a.text(f);
      // SZ changes only letters past ASCII: most names need no copy at all.
      if (std::all_of(old.begin(), old.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        continue;
      const std::string upper = SZ(st, old);
      if (upper == old) continue;
      wrong = true;
      if (write) a.set_text(f, upper);
    }
    for (const Leg& leg : legs) {
      const text::Date d = a.date(leg.date);
      if (d.empty()) continue;
      const std::string day = flight_day(d);
      if (a.text(leg.day) == day) continue;
      wrong = true;
      if (write) a.set_text(leg.day, day);
    }
    return wrong;
  };
  a.set_order(0);
  std::vector<std::uint32_t> wrong;
  a.scan([&](const char*, std::uint32_t recno) {
    if (put_right(false)) wrong.push_back(recno);
    return true;
  });
  for (const std::uint32_t recno : wrong) {
    a.go_to(recno);
    put_right(true);
    a.commit();
  }
}

// Every catalogue index of the table open bare in `a` built anew into its
// file (written beside the old one, then renamed) and attached, then the
// lines put right with the indexes following.
void rebuild_indexes(Station& st, db::WorkArea& a, std::string_view table, bool names,
                     bool flight_days) {
  const TableDef* def = find_table(table);
  const NameArgs args = name_args(st);
  // All of them in one pass over the table.
  std::vector<db::WorkArea::NewIndex> specs;
  for (const IndexDef& ix : def->indexes)
    specs.push_back({st.areas.new_file_path(*index_file_name(ix, args), ".NTX"), std::string(ix.key)});
  a.create_indexes(specs);
  if (names || flight_days) rewrite_lines(st, a, names, flight_days);
}

// One table: exclusive open in area::kMain, its indexes rebuilt and its
// lines put right. False after the refusal (in use) or NF.
bool reindex_table(Station& st, const ReindexTable& t) {
  st.areas.close(core::area::kMain);
  if (!open_for_item(st, {{.table = t.table, .label = t.label, .area = core::area::kMain, .indexes = false}})) return false;
  db::WorkArea& a = st.areas.area(core::area::kMain);
  try {
    show_indexing(st, t.label);
    rebuild_indexes(st, a, t.table, t.names, t.flight_days);
    db::durable_commit(st.areas);
  } catch (...) {
    st.areas.close(core::area::kMain);
    throw;
  }
  st.areas.close(core::area::kMain);
  st.console.clear(kMessageRow, 1, kMessageRow, 78);
  return true;
}

// The contact tables of REORG_ADR, in their order. The agencies and the
// operators lose their records without a code and are sorted as well.
struct ContactTable {
  std::string_view table, label;
  std::string_view code = {}, name = {};  // sorted tables: code and name field
  bool names = false;                     // NAME and VORNAME through SZ
};
constexpr ContactTable kContacts[] = {
    {"AGT", "AGENTUREN", "AGT_CODE", "AGENTUR"},
    {"VER", "VERANSTALTER", "VER_CODE", "VERANST"},
    {"FLGGES", "FLUGGESELSCHAFTEN"},
    {"HTL", "HOTELS"},
    {"HTL_KP", "HOTEL-KONTINGENTE/PREISE"},
    {"KND", "KUNDEN", {}, {}, true},
    {"ADR", "PRIV.-ADRESSEN", {}, {}, true},
    {"AGT_I", "AGENTUREN (Inc.)"},
    {"FLGHAFEN", "FLUGHAFEN"},
};

// Marks the records without a code deleted, packs them away and sorts the
// rest by name (P_SRT 2) or code. The sort writes the sorted copy beside
// the table and renames it over it, so the table is never missing; a run
// cut short after the marks packs them on the next run.
void remove_uncoded_and_sort(Station& st, db::WorkArea& a, const ContactTable& c) {
  const db::FieldRef code = a.field(c.code);
  a.set_order(0);
  a.for_each([&] {
    if (!a.deleted() && text::is_blank(a.text(code))) a.delete_record();
    return true;
  });
  a.commit();
  a.pack();
  db::durable_commit(st.areas);
  const bool by_name = text::alltrim(st.g.P_SRT) == "2";
  db::sort_in_place(a, {{std::string(by_name ? c.name : c.code)}});
  db::durable_commit(st.areas);
}

// The contact tables: all of them opened exclusively first (refused naming
// the first one another station holds), then each sorted and/or indexed.
bool reorg_contacts(Station& st) {
  std::vector<ItemTable> tables;
  for (const ContactTable& c : kContacts) tables.push_back({.table = c.table, .label = c.label, .indexes = false});
  if (!open_for_item(st, tables)) return false;
  try {
    for (const ContactTable& c : kContacts) {
      db::WorkArea& a = st.areas.area(find_table(c.table)->work_area);
      const bool sorted = !c.code.empty();
      TON(st, Tone::Attention);
      st.console.clear(kMessageRow, 1, kMessageRow, 78);
      st.console.write(kMessageRow, kMessageCol,
                       "Datei <" + std::string(c.label) +
                           (sorted ? "> wird sortiert und indiziert ! Bitte warten !"
                                   : "> wird indiziert ! Bitte warten !"));
      st.console.flush();
      if (sorted) remove_uncoded_and_sort(st, a, c);
      rebuild_indexes(st, a, c.table, c.names, false);
      db::durable_commit(st.areas);
    }
  } catch (...) {
    st.areas.close_all();
    throw;
  }
  st.areas.close_all();
  st.areas.select(core::area::kMain);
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


void REORG_ADR(Station& st) { reorg_contacts(st); }

bool reindex_step(Station& st, ReindexStep step) {
  if (step == ReindexStep::Contacts) return reorg_contacts(st);
  // Deleted settlements whose packs still wait (their station was stopped,
  // or a book was open elsewhere) leave the tables before they are
  // indexed; while a book is still open elsewhere they wait on.
  if (step == ReindexStep::AgencySettlements || step == ReindexStep::OperatorSettlements) {
    st.areas.close_all();
    settlements::pack_after_deletions(st, step == ReindexStep::OperatorSettlements);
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
  layout.colour_role = Colour::PopupMenu;
  menu_loop(st, layout, items);
  st.areas.close_all();
  st.areas.select(core::area::kMain);
}

void REORG(Station& st) {
  st.areas.close_all();
  st.areas.select(core::area::kMain);
  std::vector<LoopItem> items = {
      {item_label("Reindex", true), "",
       [&st] {
         REORG_NTX(st);
         return true;
       }},
      {"Preise", "", [&st] { return reorg_prices(st); }},
      {"Rechnungen", "", [&st] { return reorg_invoice_flags(st); }},
      {"Agt.-Abrech.", "", [&st] { return reorg_settlement_flags(st); }},
      {"Bch.-Kasse", "", [&st] { return cashbooks::BCH_K_REORG(st); }},
      {std::string(15, '-'), "", {}},
      {"Fluege (Ges.)", "", [&st] { return reorg_flights(st); }},
      {"Flugkontingente", "", [&st] { return reorg_seats(st); }},
      {"Doppelt-TIX", "", [&st] { return reorg_duplicate_tickets(st); }},
      {"Doppelt-BCH", "", [&st] { return reorg_duplicate_bookings(st); }},
      {"Dopp.-BCH entf.", "", [&st] { return reorg_remove_duplicates(st); }},
  };
  LoopLayout layout;
  layout.box = {5, 42, 17, 58};
  layout.colour_role = Colour::PopupMenu;
  layout.dashes_separate = true;
  // Each item ends with its work area and message row cleared: its
  // progress box and messages do not stay beside the menu.
  menu_loop(st, layout, items, 1, [&st] {
    FARBE(st, Colour::Base);
    st.console.clear(5, 1, 21, 78);
    st.console.clear(kMessageRow, 1, kMessageRow, 78);
  });
  st.areas.close_all();
  st.areas.select(core::area::kMain);
}

}  // namespace pelora::office
