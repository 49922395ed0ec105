// The selection of the passenger-list printouts: the filter parts of the
// forms over a small year, the status part of the cancellation list, and
// the sort orders and groupings of TMPB_<n>.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/form_vars.h"
#include "documents/list_filters.h"
#include "list_fixture.h"

namespace pelora::documents {
namespace {

using lists::FilterA;
using namespace testing;

// The booking numbers of PL_<year> whose lines pass `filter` over `vars`.
template <class Vars>
std::vector<int> selected(core::Station& st, Vars& x, const std::string& filter) {
  db::WorkArea* pl = core::open_table(st, {.table = "PL_", .area = 1}, false);
  EXPECT_NE(pl, nullptr);
  std::vector<int> out;
  {
    const core::VarList v = core::vars_of(x);
    core::FilterScope scope(*pl, st.vars, v);
    scope.set(filter);
    pl->set_order(0);
    for (pl->go_top(); !pl->eof(); pl->skip()) out.push_back(static_cast<int>(pl->num("BCH_NR")));
  }
  st.areas.close(1);
  return out;
}

class ListSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    add_lines(st(), {
        // 1: RT, return before outbound (a rebooked date), on request both legs
        merged(pax(1, "ADLER", "A01", {{"BCH_BEM", "REQ-HR"}, {"PTA", "+"}}), legs("20260701", "20260620")),
        // 2: RT in order, via IST on the return, operator booking number
        merged(pax(2, "BERG", "A01", {{"VER_BCH_NR", "V-778"}, {"R_VIA", "IST"}}), legs("20260701", "20260715")),
        // 3: outbound open, return dated
        merged(pax(3, "CORN", "A02", {{"H_BEM", "OPEN"}, {"FLG_ART", "RT"}}),
               Fields{{"R_FLG_CODE", "XQ"}, {"R_FLG_NR", "0101"}, {"R_VON", "AYT"}, {"R_NACH", "DUS"},
                      {"R_ABFLGDAT", "20260715"}}),
        // 4: return open, note, request outbound
        merged(pax(4, "DORN", "A02", {{"R_BEM", "OPEN"}, {"NOTIZ", "Rollstuhl"}, {"BCH_BEM", "REQ-H"}}),
               legs("20260701")),
        // 5: marked for the purge
        merged(pax(5, "EBER", "A01", {{"BEMERKUNG", "LOESCHEN"}}), legs("20260701", "20260715")),
    });
  }
  core::Station& st() { return cs->st; }
  std::unique_ptr<core::testing::CoreStation> cs = masterdata::testing::station();
};

TEST_F(ListSelection, FormAFilterParts) {
  struct Case {
    const char* what;
    int type;
    void (*fill)(FilterA&);
    bool before;
    char pl_st;
    std::vector<int> want;
  } cases[] = {
      {"outbound, no value", 1, [](FilterA&) {}, false, 'P', {1, 2, 3, 4}},
      {"outbound on 1 July", 1, [](FilterA& x) { x.X_DAT_VON = x.X_DAT_BIS = *text::Date::from_ymd(2026, 7, 1); },
       false, 'P', {1, 2, 4}},
      {"open return tickets", 1, [](FilterA& x) { x.X_OPEN = "OPEN"; }, false, 'P', {4}},
      {"return list, open outbound", 2, [](FilterA& x) { x.X_OPEN = "OPEN"; }, false, 'P', {3}},
      {"return list via IST", 2, [](FilterA& x) { x.X_VIA = "IST"; }, false, 'P', {2}},
      {"return list RT", 2, [](FilterA& x) { x.X_FLG_ART = "RT"; }, false, 'P', {1, 2, 3}},
      {"return list RT, return before outbound", 2, [](FilterA& x) { x.X_FLG_ART = "RT"; }, true, 'P', {1, 3}},
      {"return list PTA", 2, [](FilterA& x) { x.X_PTA = "+"; }, false, 'P', {1}},
      {"operator booking number present", 1, [](FilterA& x) { x.X_VBN = "+"; }, false, 'P', {2}},
      {"operator booking number absent", 1, [](FilterA& x) { x.X_VBN = "-"; }, false, 'P', {1, 3, 4}},
      {"note present", 1, [](FilterA& x) { x.X_NOTIZ = "+"; }, false, 'P', {4}},
      {"request H", 1, [](FilterA& x) { x.X_REQ = "H "; }, false, 'P', {1, 4}},
      {"request HR", 1, [](FilterA& x) { x.X_REQ = "RH"; }, false, 'P', {1}},
      {"agency and flight", 1,
       [](FilterA& x) {
         x.X_AGT_CODE = "A02";
         x.X_FLG_CODE = "XQ ";
         x.X_FLG_NR = "0100";
       },
       false, 'P', {4}},
      {"cancellation list", 1, [](FilterA&) {}, false, 'S', {5}},
      // Typed text stays a value: a quote or an operator finds nothing.
      {"typed expression", 1, [](FilterA& x) { x.X_AGT_CODE = "'.o"; }, false, 'P', {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FilterA x;
    c.fill(x);
    EXPECT_EQ(selected(st(), x, lists::filter_a(c.type, x, c.before, c.pl_st)), c.want);
  }
}

TEST_F(ListSelection, FormBAndHotelFilters) {
  add_lines(st(), {merged(pax(6, "FINK", "A02", {{"BCH_DAT", "20260301"}, {"HOTEL", "Hotel Sonnenstrand"},
                                                 {"HTL_CODE", "SUNAYT01"}, {"HTL_VON", "20260702"},
                                                 {"TRANSFER", "+"}}),
                          legs("20260701")),
                   merged(pax(7, "GANS", "A02", {{"BCH_DAT", "20260401"}, {"HOTEL", "Hotel Sonnenstrand"},
                                                 {"HTL_CODE", "SUNAYT01"}, {"HTL_VON", "20260720"}}),
                          legs("20260719"))});
  lists::FilterB b;
  b.X_BCH_VON = *text::Date::from_ymd(2026, 3, 1);
  b.X_BCH_BIS = *text::Date::from_ymd(2026, 3, 31);
  EXPECT_EQ(selected(st(), b, lists::filter_b(b, 'P')), std::vector<int>{6});
  b = {};
  b.X_DAT_VON = *text::Date::from_ymd(2026, 7, 10);
  b.X_AGT_CODE = "A02";
  EXPECT_EQ(selected(st(), b, lists::filter_b(b, 'P')), std::vector<int>{7});

  lists::FilterH h;
  h.X_HTL_CODE = "SUNAYT01";
  h.X_HOTEL = text::padr("Hotel Sonnenstrand", 30);
  h.X_DAT_VON = *text::Date::from_ymd(2026, 7, 1);
  h.X_DAT_BIS = *text::Date::from_ymd(2026, 7, 31);
  EXPECT_EQ(selected(st(), h, lists::filter_h(h, 'P')), (std::vector<int>{6, 7}));
  h.X_TRANSFER = "+";
  EXPECT_EQ(selected(st(), h, lists::filter_h(h, 'P')), std::vector<int>{6});
}

// The booking numbers of TMPB_<n> sorted by the keys of a choice.
std::vector<int> sorted(core::Station& st, int type, char grouping, int order) {
  lines_to_tmpb(st, lists::sort_keys(type, grouping, order, false));
  db::WorkArea& b = st.areas.area(lists::kAreaTmpb);
  std::vector<int> out;
  for (b.go_top(); !b.eof(); b.skip()) out.push_back(static_cast<int>(b.num("BCH_NR")));
  st.areas.close(lists::kAreaTmpb);
  return out;
}

TEST_F(ListSelection, SortOrdersPutConfirmedLinesFirst) {
  add_lines(st(), {merged(pax(8, "AAL", "A01"), legs("20260701", "", "0200"))});
  struct Case {
    int type;
    char grouping;
    int order;
    std::vector<int> want;
  } cases[] = {
      // Confirmed (2, 3, 5, 8) before the requests (4 "REQ-H", then 1 "REQ-HR").
      {1, ' ', 1, {2, 5, 8, 3, 4, 1}},
      {1, ' ', 4, {8, 2, 3, 5, 4, 1}},
      // Flights: by date, then the flight number descending (0200 first), open legs (no date) first.
      {1, 'F', 0, {3, 8, 1, 2, 5, 4}},
      {1, 'A', 0, {1, 2, 5, 8, 3, 4}},
      // The departure date of the return list is the return leg's.
      {2, ' ', 5, {8, 2, 3, 5, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + c.grouping + std::to_string(c.order));
    EXPECT_EQ(sorted(st(), c.type, c.grouping, c.order), c.want);
  }
}

}  // namespace
}  // namespace pelora::documents
