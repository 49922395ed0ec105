#pragma once
// Private to documents: what the passenger-list printout driver and its four
// layouts share: the company settings, the work areas, the passenger counts
// of a document and the groups of a grouped layout.

#include <cstdint>
#include <string>
#include <vector>

#include "core/areas.h"
#include "core/output_request.h"
#include "core/settings.h"
#include "core/station.h"
#include "documents/documents.h"
#include "platform/db/work_area.h"
#include "platform/print/print_job.h"

namespace pelora::documents::lists {

// Work areas of the printout.
inline constexpr core::Area kAreaTmpa = core::area::kTmpa;
inline constexpr core::Area kAreaTmpb = core::area::kTmpb;
inline constexpr core::Area kAreaFlights = core::area::kDatedFlights;     // FLGKONT
inline constexpr core::Area kAreaAllotments = core::area::kFlightAllotments;  // FLGKONTA
inline constexpr core::Area kAreaAgencies = core::area::kAgencies;    // AGT
inline constexpr core::Area kAreaHotels = core::area::kHotels;      // HTL

// The current dated flight (FLGKONT) as a list's chosen flight.
PickedFlight picked_flight(db::WorkArea& f);

// Settings of the driver.
inline constexpr core::Flag kGroupByFlight{"group lists by flight by default"};
inline constexpr core::Flag kOperatorBookingNumbers{"operator booking numbers in lists"};
inline constexpr core::Flag kFlightGroupsByOperatorBooking{"flight groups sorted by operator booking"};
inline constexpr core::Flag kSkipSortMenu{"skip list sort menu"};
// Settings of the layouts.
inline constexpr core::Flag kTotalsOnlyDated{"totals only for dated trips"};
inline constexpr core::Flag kAgencyCodeFollowsOption{"agency code follows agency option"};
inline constexpr core::Flag kTicketRemarkBesideName{"ticket remark beside the name"};
inline constexpr core::Flag kNoTotals{"no totals on list printouts"};
inline constexpr core::Flag kOperatorBookingLastColumn{"operator booking number in the last column"};

// The passenger counts of one document (or group): every printed line is
// added, the block is printed at its end.
class DocumentCounts {
 public:
  DocumentCounts();
  ~DocumentCounts();
  DocumentCounts(const DocumentCounts&) = delete;
  DocumentCounts& operator=(const DocumentCounts&) = delete;
  void clear();
  void add(db::WorkArea& line);
  void print(print::PrintJob& job) const;

 private:
  struct Impl;
  Impl* impl_;
};

// A run of consecutive records of TMPB_<n> with the same group key.
struct Group {
  std::uint32_t first = 0, last = 0;  // record numbers
  std::string key;
};

// The group key of the current line for a grouping ('F' with the leg of the
// list type, 'A', 'H'); "" for no grouping.
std::string group_key(db::WorkArea& line, char grouping, int list_type);
// The groups of `area` from its first record, in record order.
std::vector<Group> groups_of(db::WorkArea& area, char grouping, int list_type);

// TMPA_<n> made fresh with the structure of `source` and opened
// exclusively in its area; nullptr (after the open-error message) when it
// cannot be opened.
db::WorkArea* fresh_tmpa(core::Station& st, db::WorkArea& source);
// Appends the visible, undeleted lines of `from` to TMPA_<n>: as whole
// records when the structures agree, else field by field (last year's list
// may be older). Returns how many.
std::uint64_t append_visible(db::WorkArea& from, db::WorkArea& tmpa);

// Runs a grouped layout for only these groups (all when `only` is null).
void print_layout(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrint& o,
                  const Group* only);

// Whether a line adds to the price totals under `totals only for dated trips`.
bool adds_to_totals(bool only_dated, std::string_view flg_art, text::Date outbound,
                    text::Date ret);

// The request mark of a line from its BCH_BEM: "HR", "H", "R" or "".
std::string request_mark(std::string_view bch_bem);

}  // namespace pelora::documents::lists
