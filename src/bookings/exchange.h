#pragma once
// The booking package exchange between two installations that share an
// exchange folder (P_AMS): the sender copies the passenger lines of one
// booking date into its selection P_<yymmdd>, reviews it and sends the
// unmarked lines as the package B_<yymmdd>, signed with the key the two
// installations share (B_<yymmdd>.SIG beside it); the receiver checks the
// package whole, reviews it and appends the unmarked lines to its own
// passenger list under new booking numbers.
//
// Work areas: 1 the passenger list, 2 the selection, 3 the package.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "bookings/exchange_package.h"
#include "core/areas.h"
#include "core/settings.h"
#include "core/station.h"
#include "platform/text/date.h"

namespace pelora::bookings {

// The key the two installations share; set by the supervisor with the
// settings tool, stored sealed, never shown.
inline constexpr core::SecretSetting kExchangeKey{"booking exchange key"};

inline constexpr core::Area kPackageListArea = core::area::kPackageList;

inline constexpr core::Area kSelectionArea = core::area::kPackageSelection;

inline constexpr core::Area kPackageArea = core::area::kPackage;

// "P_261215" / "B_261215".
std::string package_stem(char prefix, text::Date date);
// The exchange folder as a Linux path; nullopt when P_AMS does not map.
std::optional<std::filesystem::path> exchange_folder(core::Station& st);

// ---- Send --------------------------------------------------------------------------

// Copies every passenger line with booking date `date` (deleted lines left
// out) into a new selection P_<yymmdd>, open exclusively in area::kPackageSelection with
// the passenger list's seven orders (built in the work folder) and natural
// order selected; the passenger list is closed again. Returns the number
// of lines; 0 (no selection made) when there is none, -1 after a failed
// open of the passenger list (message shown).
int make_selection(core::Station& st, text::Date date);

enum class SendStatus { Sent, NoKey, OpenRefused };
struct SendResult {
  SendStatus status = SendStatus::Sent;
  int lines = 0;
  db::OpenResult refused;  // OpenRefused: the exclusive open of the earlier package
};
// Alt+F8: writes the unmarked selection lines (area::kPackageSelection) as the package
// B_<yymmdd> with AMS_BEM "B_<yymmdd>", both paid flags "-" and invoice
// number 0, signs it, and renames package and signature into place, so a
// receiver reads the old package or the new one, never a part. An earlier
// package of the date is replaced, but not while a receiver has it open
// (OpenRefused, nothing sent). The package is left open shared in area::kPackage.
SendResult send_package(core::Station& st, text::Date date);

// ---- Receive -----------------------------------------------------------------------

// Received: every booking to come is in. WriteRefused: the system refused
// a write (a full disk; write_error says why) and LockRefused: the list or
// a package line was locked: the bookings before are in, the rest not.
enum class ReceiveStatus { Received, Refused, LockRefused, OpenRefused, WriteRefused };
struct ReceiveResult {
  ReceiveStatus status = ReceiveStatus::Received;
  int appended = 0;  // lines
  int bookings = 0;  // bookings of the sender that came in
  exchange::Check check;  // why it was refused
  std::string write_error;
  int held_area = 0;  // LockRefused: the area whose table (list or package) another station holds
};

// Reads the package B_<yymmdd> of the exchange folder whole and checks it
// (regular file, the passenger list's exact structure, header and size,
// field domains, the signature with this installation's key). Ok: the
// package as read.
exchange::Check check_received(core::Station& st, text::Date date, exchange::Package* out = nullptr);

// Opens the checked package shared in area::kPackage and clears its marks under
// its file lock. False (nothing open) when it cannot be opened or locked;
// `refused`, when given, is then the open or lock refused, for NF.
bool open_package(core::Station& st, text::Date date, db::OpenResult* refused = nullptr);

// SFT_F8: marks "X" every package line (area::kPackage) whose passenger is in the
// passenger list already: same name and first name, operator booking
// number and sales price. Opens the passenger list in area::kPassengerList when it is
// not. Returns the number of lines marked; the package stands on its
// first line.
int SFT_F8(core::Station& st);

// Shift+F8 after the confirmation: the package is checked again, then the
// unmarked lines go into the passenger list booking by booking of the
// sender, each booking one posting (core::Batch) under the list's file
// lock: its lines under one booking number of ours (a new one, or the one
// that holds a line received from that sender booking already, so that no
// booking is split; never a booking of our own that has the passenger), the sender's number kept in AMS_BEM after the package name,
// invoice, settlement, refund and price-difference numbers 0, settlement
// marks blank, both paid flags "-", customer number 0, and its package
// lines marked "X". A booking is in whole or not at all, also when the
// station is stopped (finished at the next login) or a write is refused
// (WriteRefused: nothing of it is in). The package must be open in
// area::kPackage.
ReceiveResult receive_package(core::Station& st, text::Date date);

// The screen behind "Buchungen [Senden/Empfangen]".
void BCH_SE(core::Station& st);

}  // namespace pelora::bookings
