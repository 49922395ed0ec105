#include "products/fare_lookup.h"

#include <gtest/gtest.h>

#include "price_tables_fixture.h"

namespace pelora::products {
namespace {

using testing::d;
using testing::PriceStore;

// One record, validity 01.05.2026 - 31.10.2026, asked with many route days.
TEST(FareLookupRule, RouteAndValidityEdges) {
  const PriceKey rec{"TUI", "DUS", "PMI", d(2026, 5, 1), d(2026, 10, 31)};
  struct Case {
    const char* what;
    RouteDay q;
    bool fits;
  } cases[] = {
      {"first day", {"TUI", "DUS", "PMI", d(2026, 5, 1)}, true},
      {"last day", {"TUI", "DUS", "PMI", d(2026, 10, 31)}, true},
      {"day before", {"TUI", "DUS", "PMI", d(2026, 4, 30)}, false},
      {"day after", {"TUI", "DUS", "PMI", d(2026, 11, 1)}, false},
      {"open leg (empty date)", {"TUI", "DUS", "PMI", text::Date()}, false},
      {"trailing blanks", {"TUI ", "DUS  ", "PMI", d(2026, 7, 1)}, true},
      {"other operator", {"TUX", "DUS", "PMI", d(2026, 7, 1)}, false},
      {"reversed route", {"TUI", "PMI", "DUS", d(2026, 7, 1)}, false},
      {"prefix is not equal", {"TU", "DUS", "PMI", d(2026, 7, 1)}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(fits_route(rec, c.q), c.fits) << c.what;
}

TEST(FareLookupRule, EmptyValidityEnds) {
  // An open leg matches only a record whose validity starts empty.
  EXPECT_TRUE(valid_on(text::Date(), d(2026, 12, 31), text::Date()));
  EXPECT_TRUE(valid_on(text::Date(), text::Date(), text::Date()));
  EXPECT_TRUE(valid_on(text::Date(), d(2026, 12, 31), d(2026, 3, 1)));
  // A validity without an end holds no real day.
  EXPECT_FALSE(valid_on(d(2026, 1, 1), text::Date(), d(2026, 3, 1)));
  // The service-fee rule ignores the route but not the day.
  const PriceKey rec{"TUI", "DUS", "PMI", d(2026, 5, 1), d(2026, 10, 31)};
  EXPECT_TRUE(fits_operator_day(rec, "TUI", d(2026, 5, 1)));
  EXPECT_FALSE(fits_operator_day(rec, "TUI", d(2026, 4, 30)));
  EXPECT_FALSE(fits_operator_day(rec, "LTU", d(2026, 5, 1)));
}

TEST(FareLookup, FirstRecordInTableOrderWinsAmongOverlaps) {
  PriceStore s;
  db::WorkArea& f = s.fares();
  PriceStore::add(f, "TUI", "DUS", "AYT", d(2026, 1, 1), d(2026, 12, 31));  // other route
  PriceStore::add(f, "TUI", "DUS", "PMI", d(2026, 6, 1), d(2026, 9, 30));   // entered first
  f.set_num("K1_ERW_RT", 300);
  PriceStore::add(f, "TUI", "DUS", "PMI", d(2026, 5, 1), d(2026, 10, 31));  // starts earlier
  f.set_num("K1_ERW_RT", 250);
  f.commit();

  struct Case {
    text::Date day;
    std::uint32_t recno;
  } cases[] = {{d(2026, 7, 1), 2}, {d(2026, 5, 15), 3}, {d(2026, 10, 31), 3}, {d(2026, 11, 1), 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(first_route_match(f, {"TUI", "DUS", "PMI", c.day}), c.recno) << text::to_dtos(c.day);
  }
  ASSERT_TRUE(find_fare(f, {"TUI", "DUS", "PMI", d(2026, 7, 1)}));
  EXPECT_EQ(f.recno(), 2u);
  EXPECT_EQ(f.num("K1_ERW_RT"), 300);
  // Not found: the fare table stands at its end for the fare display.
  EXPECT_FALSE(find_fare(f, {"TUI", "DUS", "PMI", d(2027, 1, 1)}));
  EXPECT_TRUE(f.eof());
}

TEST(FareLookup, DeletedRecordsAndScreenFiltersDoNotChangeTheWinner) {
  PriceStore s;
  db::WorkArea& f = s.fares();
  PriceStore::add(f, "TUI", "DUS", "PMI", d(2026, 5, 1), d(2026, 10, 31));
  f.delete_record();  // marked, not yet removed by "Loeschen"
  PriceStore::add(f, "TUI", "DUS", "PMI", d(2026, 5, 1), d(2026, 10, 31));
  f.commit();
  f.set_filter("RECNO() = 2");  // as a screen might have left it
  EXPECT_EQ(first_route_match(f, {"TUI", "DUS", "PMI", d(2026, 6, 1)}), 1u);
}

TEST(FareLookup, TaxSurchargeAndServiceFeeValues) {
  PriceStore s;
  db::WorkArea& t = s.taxes();
  PriceStore::add(t, "TUI", "DUS", "PMI", d(2026, 1, 1), d(2026, 12, 31));
  t.set_num("TAX_1", 11.5);
  t.set_num("TAX_2", 12.25);
  t.set_num("TAX_3", 23.75);
  t.commit();
  const auto tax = find_tax(t, {"TUI", "DUS", "PMI", d(2026, 3, 3)});
  ASSERT_TRUE(tax);
  EXPECT_DOUBLE_EQ(tax->TAX_1, 11.5);
  EXPECT_DOUBLE_EQ(tax->TAX_2, 12.25);
  EXPECT_DOUBLE_EQ(tax->TAX_3, 23.75);
  EXPECT_FALSE(find_tax(t, {"TUI", "PMI", "DUS", d(2026, 3, 3)}));

  db::WorkArea& z = s.surcharges();
  PriceStore::add(z, "TUI", "HAM", "AYT", d(2026, 1, 1), d(2026, 6, 30));
  z.set_num("SG_OW", 5);
  z.set_num("SG_RT", 9);
  PriceStore::add(z, "TUI", "DUS", "PMI", d(2026, 1, 1), d(2026, 12, 31));
  z.set_num("ZUSCHLAG_1", 20);
  z.set_num("ZUSCHLAG_2", 7.5);
  z.set_num("ZUSCHLAG_3", 1);
  z.set_num("SG_OW", 6);
  z.set_num("SG_RT", 10);
  z.commit();
  const auto sur = find_surcharge(z, {"TUI", "DUS", "PMI", d(2026, 3, 3)});
  ASSERT_TRUE(sur);
  EXPECT_DOUBLE_EQ(sur->ZUSCHLAG_1, 20);
  EXPECT_DOUBLE_EQ(sur->ZUSCHLAG_2, 7.5);
  EXPECT_DOUBLE_EQ(sur->ZUSCHLAG_3, 1);
  EXPECT_DOUBLE_EQ(sur->SG_RT, 10);
  // The service fee comes from the operator's first record valid on the
  // day, whatever its route: the HAM-AYT record before the summer ends,
  // the DUS-PMI one after.
  EXPECT_DOUBLE_EQ(find_service_fee(z, "TUI", d(2026, 3, 3))->SG_RT, 9);
  EXPECT_DOUBLE_EQ(find_service_fee(z, "TUI", d(2026, 7, 1))->SG_OW, 6);
  EXPECT_FALSE(find_service_fee(z, "LTU", d(2026, 3, 3)));
}

}  // namespace
}  // namespace pelora::products
