#pragma once
// A fare record of FLGPRS as a plain struct, and the rule that takes one
// fare class for a passenger line: which of the class's six prices becomes
// the line's list price by passenger type and trip kind, and the class's
// ticket designator and fare basis.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/work_area.h"
#include "platform/text/date.h"
#include "products/products.h"

namespace pelora::products {

inline constexpr int kFareClasses = 7;

// The eight fields of one fare class Kn.
struct FareClass {
  double ERW_RT = 0, ERW_OW = 0;  // adult both ways / one way
  double CHD_RT = 0, CHD_OW = 0;  // child
  double INF_RT = 0, INF_OW = 0;  // infant
  std::string FB;                 // fare basis, 14 characters as stored
  std::string DSG;                // ticket designator, 8 characters as stored
};

struct Fare {
  std::string VER_CODE, VON, NACH;
  text::Date G_DAT_V, G_DAT_B;
  std::array<FareClass, kFareClasses> K;  // K[0] is class K1, the main class
  std::string WAEHRUNG, BEMERKUNG;
};

// The field name of class n (1-7) and part ("ERW_RT" ... "FB", "DSG"):
// "K3_CHD_OW". REQUIRES: 1 <= n <= 7.
std::string class_field(int n, std::string_view part);

// The fare of the current record of the fare table.
// REQUIRES: FLGPRS open in `fares`, positioned on a record.
Fare read_fare(db::WorkArea& fares);

// Passenger types of a line's title. Every adult title of the line record
// counts as adult.
enum class Passenger { Adult, Child, Infant, Other };
Passenger passenger_of(std::string_view x_sex);

// The list price of a class for a passenger title and trip kind ("RT" both
// ways, "OW" one way); nullopt (the caller keeps its price) for a title or
// a trip kind that has no price of its own (vehicle lines, unknown kinds).
std::optional<double> class_price(const FareClass& k, std::string_view x_sex,
                                  std::string_view x_flg_art);

// Takes class n (1-7) of `fare`: the list price as class_price() says (kept
// when it says nothing), designator and outbound fare basis always.
// REQUIRES: 1 <= n <= 7.
void PRS_KAT(const Fare& fare, int n, FareChoice& x);

}  // namespace pelora::products
