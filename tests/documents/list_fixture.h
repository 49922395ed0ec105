#pragma once
// A small passenger-list year for the list printouts: dated flights with
// agency allotments, two agencies with fax numbers and addresses, a hotel,
// and lines that cover the cases the printouts tell apart.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "booking_fixture.h"
#include "core/tables.h"
#include "documents/list_filters.h"
#include "documents/list_print.h"
#include "platform/db/table_ops.h"

namespace pelora::documents::testing {

using masterdata::testing::add_records;
using masterdata::testing::Fields;

// A line of booking `nr` with the fields every line has, then `extra`.
inline Fields pax(int nr, std::string name, std::string agt, Fields extra = {}) {
  Fields f = {{"BCH_NR", std::to_string(nr)}, {"BCH_ART", "C"},     {"SEX", "MR"},
              {"NAME", name},                 {"VORNAME", "Max"},   {"AGT_CODE", agt},
              {"AGENTUR", agt == "A01" ? "Reisen Nord" : "Sued Tours"},
              {"VER_CODE", "V01"},            {"VERANST", "Sonnenflug"}};
  for (auto& [k, v] : extra) f[k] = v;
  return f;
}

// An outbound leg on flight XQ 0100 DUS-AYT of `date` and a return leg
// XQ 0101 AYT-DUS of `ret` (empty: none).
inline Fields legs(std::string date, std::string ret = "", std::string nr = "0100") {
  Fields f = {{"H_FLG_CODE", "XQ"}, {"H_FLG_NR", nr},      {"H_VON", "DUS"},
              {"H_NACH", "AYT"},    {"H_ABFLGDAT", date},  {"FLG_ART", ret.empty() ? "OW" : "RT"}};
  if (!ret.empty()) {
    f.insert({{"R_FLG_CODE", "XQ"}, {"R_FLG_NR", "0101"}, {"R_VON", "AYT"}, {"R_NACH", "DUS"},
              {"R_ABFLGDAT", ret}});
  }
  return f;
}

inline Fields merged(Fields a, const Fields& b) {
  for (const auto& [k, v] : b) a[k] = v;
  return a;
}

// The master data of the fixture: two flights on 1 July (XQ 0100 and
// XQ 0200), the return flight, allotments of both agencies on XQ 0100,
// two agencies and one hotel.
inline void add_masters(core::Station& st) {
  add_records(st, "FLGKONT",
              {{{"FLG_CODE", "XQ"}, {"FLG_NR", "0100"}, {"VON", "DUS"}, {"NACH", "AYT"},
                {"G_DAT", "20260701"}, {"FLG_TAG", "MI"}, {"ABFLUG", "6.30"}, {"ANKUNFT", "10.45"},
                {"KONT_G", "180"}, {"KONT_R", "42"}},
               {{"FLG_CODE", "XQ"}, {"FLG_NR", "0200"}, {"VON", "DUS"}, {"NACH", "AYT"},
                {"G_DAT", "20260701"}, {"FLG_TAG", "MI"}, {"ABFLUG", "14.00"}, {"ANKUNFT", "18.15"},
                {"KONT_G", "120"}, {"KONT_R", "7"}},
               {{"FLG_CODE", "XQ"}, {"FLG_NR", "0101"}, {"VON", "AYT"}, {"NACH", "DUS"},
                {"G_DAT", "20260715"}, {"FLG_TAG", "MI"}, {"ABFLUG", "11.45"}, {"ANKUNFT", "14.10"},
                {"KONT_G", "180"}, {"KONT_R", "60"}}});
  add_records(st, "FLGKONTA",
              {{{"AGT_CODE", "A01"}, {"AGENTUR", "Reisen Nord"}, {"FLG_CODE", "XQ"}, {"FLG_NR", "0100"},
                {"VON", "DUS"}, {"NACH", "AYT"}, {"G_DAT", "20260701"}, {"KONT_G", "20"}, {"KONT_R", "5"}},
               {{"AGT_CODE", "A02"}, {"AGENTUR", "Sued Tours"}, {"FLG_CODE", "XQ"}, {"FLG_NR", "0100"},
                {"VON", "DUS"}, {"NACH", "AYT"}, {"G_DAT", "20260701"}, {"KONT_G", "10"}, {"KONT_R", "0"}}});
  add_records(st, "AGT",
              {{{"AGT_CODE", "A01"}, {"AGENTUR", "Reisen Nord"}, {"TELEFAX", "0211 1111"},
                {"EMAIL", "nord@reisen.example"}},
               {{"AGT_CODE", "A02"}, {"AGENTUR", "Sued Tours"}, {"TELEFAX", "0711 2222"},
                {"EMAIL", "sued@tours.example"}}});
  add_records(st, "HTL", {{{"HTL_CODE", "SUNAYT01"}, {"HOTEL", "Hotel Sonnenstrand"},
                           {"TELEFAX", "0090 242 1"}, {"EMAIL", "desk@strand.example"}}});
}

// TMPB_<n> made from the lines of PL_<year> in record order, open
// exclusively in area 16 (as the driver leaves it for a layout).
inline void lines_to_tmpb(core::Station& st, const std::vector<db::SortKey>& keys = {{"BCH_NR"}}) {
  db::WorkArea* pl = core::open_table(st, {.table = "PL_", .area = 1}, false);
  ASSERT_NE(pl, nullptr);
  pl->set_order(0);
  st.areas.close(lists::kAreaTmpb);
  db::sort_to(*pl, *st.path_of(st.g.P_TMPB), keys);
  st.areas.close(1);
  ASSERT_NE(core::open_table(st, {.table = "TMPB_", .area = lists::kAreaTmpb,
                                  .mode = db::OpenMode::Exclusive}),
            nullptr);
}

// The tables the layouts read, open as list_printout() opens them.
inline void open_layout_tables(core::Station& st) {
  ASSERT_TRUE(core::open_tables(st, {{.table = "FLGKONT", .area = lists::kAreaFlights},
                                     {.table = "FLGKONTA", .area = lists::kAreaAllotments},
                                     {.table = "AGT", .area = lists::kAreaAgencies},
                                     {.table = "HTL", .area = lists::kAreaHotels}}));
}

}  // namespace pelora::documents::testing
