#pragma once
// The price formula BCH_PRSX of one passenger line: from list price, taxes,
// surcharges, fees, commissions, discount and insurances it computes the
// commission amounts and their VAT, the purchase, travel, sales and net
// price. Every price in the system comes from here: booking entry, the
// import, the price editor and the reorganisation load a line's price set,
// call BCH_PRSX and write the results back.
//
// The formula is arithmetic on one plain value, no screen and no table.
// Amounts are exact decimals: binary fractions would put a half cent on the
// wrong side (100.05 x 10 % is 10.005 and must be stored as 10.01).
// Nothing is rounded inside the formula; every amount is rounded to two
// decimals, half away from zero, only when it is stored.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/station.h"
#include "platform/db/work_area.h"
#include "platform/text/money.h"

namespace pelora::bookings {

// Amounts and rates are the program's money type: exact decimals in
// units of 10^-10, so a commission of a two-decimal amount at a
// two-decimal rate, and the VAT of that commission, stay exact until the
// result is stored.
using text::Money;
using text::percent_of;
using text::Rate;

// The price set of one line: the form variables BCH_PRSX reads and writes,
// with their names. Flags are the "J"/"N" fields as booleans; modes and the
// kind are the fields' first letters.
struct PriceSet {
  char X_BCH_ART = ' ';  // booking kind: 'P', 'H', 'C', 'B', 'S', ...

  // Hotels, tours, car and boat: the list price of kinds P and H.
  Money X_HTL_P_1, X_HTL_ZS1, X_HTL_P_2, X_HTL2_ZS1;
  Money X_TOUR_P_1, X_TOUR_P_2, X_MW_PRS, X_BJ_PRS;

  Money X_LST_PRS;  // in for kinds other than P and H, out for P and H
  Money X_TAX_1, X_TAX_2, X_TAX_3;
  Money X_ZUSCHLAG, X_ZUSCHL_2, X_ZUSCHL_3, X_ZUSCHL_4;  // surcharges 1-4
  Money X_ZUSCHL_5;                                     // service charge
  Money X_SG_OW, X_SG_RT;                               // service fees
  Money X_UMBCH_GEB, X_STORNO_GEB, X_TRANS_PRS, X_PTA_GEB;
  Money X_RABATT;  // discount
  Money X_VERS_P_1, X_VERS_P_2, X_VERS_P_3;  // insurances

  Rate X_MWST;  // VAT rate of the line

  // Operator commission: mode 'P' percentage, 'F' fixed (typed amount).
  char X_F_P = 'P';
  Rate X_VER_PROV;
  bool X_VER_TP = false, X_VER_ZP = false, X_VER_MW = false;
  Money X_VER_PX, X_VER_MWST;  // out in mode P, kept in mode F

  // Agency commission, likewise.
  char X_AGT_F_P = 'P';
  Rate X_AGT_PROV;
  bool X_AGT_TP = false, X_AGT_ZP = false, X_AGT_MW = false;
  Money X_AGT_PX, X_AGT_MWST;

  Money X_EK_PRS;  // purchase price: out, or kept with "purchase price as typed"
  Money X_RS_PRS;  // travel price: out
  Money X_VK_PRS;  // sales price: out for P, H, C; kept for other kinds
  Money X_NETTO;   // net price: out
};

// The company's choices the formula depends on.
struct PriceRules {
  bool variant_a = false;                // P_VERSION is "A": net price on the operator side
  bool round_whole = false;              // P_RND: net, sales and purchase price to whole units
  bool purchase_price_as_typed = false;  // company setting "purchase price as typed"
};

// Company setting: the purchase price is the one typed on the line, not
// computed by the price formula.
inline constexpr core::Flag kPurchasePriceAsTyped{"purchase price as typed"};

// The rules as the station holds them: the business variant, the rounding
// of the installation and the setting above.
PriceRules price_rules(const core::Station& st);

// The formula, in its fixed order of steps. Totals are computed from
// unrounded parts, so a stored total can differ by a cent from the sum of
// its stored parts (see the comment in the body).
void BCH_PRSX(PriceSet& x, const PriceRules& rules);

// The fields of the price set in one open table of the line layout, looked
// up by name once: a pass over a year's lines then reads and writes its
// price sets without a name lookup per line. Valid for the open of the
// table it was made for (its table_id()).
struct TooWide;
enum class PriceWrite;

class PriceFields {
 public:
  explicit PriceFields(db::WorkArea& line);
  std::uint64_t table_id() const { return table_id_; }

 private:
  friend PriceSet load_price_set(db::WorkArea& line, const PriceFields& fields);
  friend std::optional<TooWide> write_price_set(db::WorkArea& line, const PriceFields& fields,
                                                const PriceSet& x, PriceWrite what);
  std::uint64_t table_id_;
  std::vector<db::FieldRef> refs_;  // in the order of the price formula's field tables
};

// Loading the price set from the current record of a passenger-list line
// (or a work table of the same layout): every input and the previous values
// of the outputs, from the fields named as in the line record.
PriceSet load_price_set(db::WorkArea& line);
PriceSet load_price_set(db::WorkArea& line, const PriceFields& fields);

// A result that does not fit its field.
struct TooWide {
  std::string field;  // e.g. "VK_PRS"
  double value = 0;   // the value, rounded to two decimals
};

// Which results write_price_set writes back.
enum class PriceWrite {
  All,         // every result
  Recomputed,  // all but EK_PRS and LST_PRS: the reorganisation's re-pricing
               // leaves the purchase and list price as they are stored
};

// Writes the results back into the current record: NETTO, VER_PROVX,
// VER_MWST, AGT_PROVX, AGT_MWST, RS_PRS, VK_PRS, EK_PRS, and LST_PRS, which
// the formula computes for kinds P and H. Every value is rounded to two
// decimals, half away from zero. When any of them is too wide for its field
// nothing is written and the first such field is returned: the caller
// reports it (a table never gets asterisks for a price).
// REQUIRES: the caller holds the record lock.
std::optional<TooWide> write_price_set(db::WorkArea& line, const PriceSet& x,
                                       PriceWrite what = PriceWrite::All);
std::optional<TooWide> write_price_set(db::WorkArea& line, const PriceFields& fields, const PriceSet& x,
                                       PriceWrite what = PriceWrite::All);

// The reorganisation's "Preise" on the current line: the price set loaded,
// BCH_PRSX run with the station's rules and the results written back
// (PriceWrite::Recomputed). False, and nothing written, when a result is too
// wide for its field. A callable for the reorganisation's hooks: it keeps
// the fields of the table it last saw, so a pass looks them up once.
// REQUIRES: the caller has the line to itself (exclusive open or lock).
class LineRepricer {
 public:
  bool operator()(core::Station& st, db::WorkArea& line);

 private:
  std::optional<PriceFields> fields_;
  const db::WorkArea* area_ = nullptr;  // the area fields_ was made for
};

}  // namespace pelora::bookings
