/*
 * Turns the current FLGPRS record into a Fare, and applies one of its classes to a passenger line.
 * read_fare reads the key fields and then the eight fields of each of the seven classes, with
 * every field name built by class_field. class_price trims the title and the trip kind and picks
 * one of the six prices. PRS_KAT copies the chosen class into a FareChoice.
 */
#include "products/fare_class.h"

#include <stdexcept>

#include "core/fields.h"
#include "platform/text/strings.h"

namespace pelora::products {

std::string class_field(int n, std::string_view part) {
  // The digit is built as '0' + n, so n must be a single digit. For example, class 3 with part
  // "CHD_OW" gives "K3_CHD_OW".
  if (n < 1 || n > kFareClasses) throw std::out_of_range("fare class outside K1-K7");
  std::string name = "K";
  name += static_cast<char>('0' + n);
  name += '_';
  name += part;
  return name;
}

Fare read_fare(db::WorkArea& fares) {
  Fare f;
  f.VER_CODE = fares.get(core::flgprs::VER_CODE);
  f.VON = fares.get(core::flgprs::VON);
  f.NACH = fares.get(core::flgprs::NACH);
  f.G_DAT_V = fares.get(core::flgprs::G_DAT_V);
  f.G_DAT_B = fares.get(core::flgprs::G_DAT_B);
  // Classes are numbered from 1 but stored from 0, so class K1 lands in K[0].
  for (int n = 1; n <= kFareClasses; ++n) {
    FareClass& k = f.K[static_cast<std::size_t>(n - 1)];
    k.ERW_RT = fares.num(class_field(n, "ERW_RT"));
    k.ERW_OW = fares.num(class_field(n, "ERW_OW"));
    k.CHD_RT = fares.num(class_field(n, "CHD_RT"));
    k.CHD_OW = fares.num(class_field(n, "CHD_OW"));
    k.INF_RT = fares.num(class_field(n, "INF_RT"));
    k.INF_OW = fares.num(class_field(n, "INF_OW"));
    k.FB = fares.text(class_field(n, "FB"));
    k.DSG = fares.text(class_field(n, "DSG"));
  }
  f.WAEHRUNG = fares.get(core::flgprs::WAEHRUNG);
  f.BEMERKUNG = fares.get(core::flgprs::BEMERKUNG);
  return f;
}

Passenger passenger_of(std::string_view x_sex) {
  const std::string_view s = text::alltrim(x_sex);
  // The title is trimmed first, so "MR " also counts. Any of the four adult titles gives the adult
  // prices.
  if (s == "MR" || s == "MRS" || s == "MRX" || s == "GRP") return Passenger::Adult;
  if (s == "CHD") return Passenger::Child;
  if (s == "INF") return Passenger::Infant;
  return Passenger::Other;
}

std::optional<double> class_price(const FareClass& k, std::string_view x_sex,
                                  std::string_view x_flg_art) {
  const std::string_view art = text::alltrim(x_flg_art);
  const bool rt = art == "RT";
  // A trip kind other than RT or OW gives no price, and the title is not looked at.
  if (!rt && art != "OW") return std::nullopt;
  switch (passenger_of(x_sex)) {
    case Passenger::Adult: return rt ? k.ERW_RT : k.ERW_OW;
    case Passenger::Child: return rt ? k.CHD_RT : k.CHD_OW;
    case Passenger::Infant: return rt ? k.INF_RT : k.INF_OW;
    case Passenger::Other: break;
  }
  return std::nullopt;
}

void PRS_KAT(const Fare& fare, int n, FareChoice& x) {
  if (n < 1 || n > kFareClasses) throw std::out_of_range("fare class outside K1-K7");
  const FareClass& k = fare.K[static_cast<std::size_t>(n - 1)];
  // Only the price depends on class_price. The designator and the outbound fare basis are always
  // overwritten, and X_R_TIX_FB is left as it was.
  if (const auto price = class_price(k, x.X_SEX, x.X_FLG_ART)) x.X_LST_PRS = *price;
  x.X_TIX_DSG = k.DSG;
  x.X_H_TIX_FB = k.FB;
}

}  // namespace pelora::products
