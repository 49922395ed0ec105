#pragma once
// Reading of the airlines' booking files for the import: the file into
// records of 42 field texts, the character conversion of names and
// airports, and one record into the values of a work line. Plain functions
// over plain structs; the import screen does the tables around them.
//
// The file comes from outside: it is read whole and checked before the
// import writes anything, and a malformed line is reported with its file,
// line and field instead of being half read.

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/date.h"

namespace pelora::bookings::ams {

inline constexpr int kFields = 42;
using Record = std::array<std::string, kFields>;

// The sources of the source menu, 1-based as the menu counts them.
struct Source {
  std::string_view menu;  // menu text, 20 wide
  std::string_view name;  // shown as "[<name>]"
  std::string_view ext;   // file extension; AJET only with its setting
};
inline constexpr int kSources = 9;
const Source& source(int n);  // REQUIRES: 1 <= n <= kSources

// How far a file may go before it is refused as malformed.
struct Limits {
  std::size_t max_file = 64u << 20;  // bytes of the whole file
  std::size_t max_line = 4096;       // bytes of one record
  std::size_t max_field = 255;       // bytes of one field
};

enum class Fault {
  None,
  NotFound,      // no such file (the Part's "not found" message)
  NotRegular,    // a link, a directory, a device ...
  Unreadable,    // open or read failed otherwise
  TooLarge,      // the whole file over max_file
  NoFieldEnd,    // a line without any "|"
  LineTooLong,
  FieldTooLong,
  ControlByte,   // a control byte inside a field
  NotANumber,    // an amount or time field whose text is no number
};

struct ReadResult {
  std::vector<Record> records;
  Fault fault = Fault::None;
  int line = 0;   // 1-based line of a malformed record
  int field = 0;  // 1-based field, 0 when the whole line is at fault
  std::string text;  // the offending field text (cut), for the message
  bool ok() const { return fault == Fault::None; }
};

// The records of a file's bytes. Records end with CR and one more byte
// (the LF), which is skipped; a last record without CR is not read.
// Fields end with "|"; missing fields are empty, fields beyond the 42nd
// and text after the last "|" are ignored. On a fault `records` is empty.
ReadResult parse_records(std::string_view bytes, const Limits& limits = {});

// The bytes of a file that comes from outside: opened only as a regular
// file (a link in the name's place, a device, a fifo or a directory is
// NotRegular) and refused as TooLarge above `max_bytes`. Fault None,
// NotFound, NotRegular, Unreadable or TooLarge.
struct FileBytes {
  std::string bytes;
  Fault fault = Fault::None;
};
FileBytes read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

// GETRESLIST: the file at `path`, opened only as a regular file (a link,
// a device or a directory is refused) and no larger than the limit.
ReadResult GETRESLIST(const std::filesystem::path& path, const Limits& limits = {});

// The message of a fault in language `lang` ("DE", "NL"), naming the file
// and, for a malformed line, the line, the field and what is wrong.
std::string fault_message(const ReadResult& r, std::string_view file, std::string_view lang);

// True for the text of an amount or time: blanks around, an optional sign,
// digits with at most one decimal point; an empty text counts as 0.
bool is_number_text(std::string_view s);

// SZT: UTF-8 to code page 850. Letters the code page lacks become their
// base letter; bytes that do not form UTF-8 stay as they are (taken as code
// page 850 already).
std::string SZT(std::string_view s);

// The import's switches from the company settings.
struct ImportRules {
  bool fee_net = false;         // "import fee-net prices" (source 6)
  bool service_charge = false;  // "import service charge"
  bool purchase_only = false;   // "import purchase price only" (sources 1, 2, 3, 9)
};

struct Leg {
  std::string code, nr;  // airline (3), flight number (4)
  text::Date date;
  std::string von, nach;  // airports (3)
  double dep = 0, arr = 0;  // times hh.mm
  std::string weekday;      // "MO" ... or "" without date
  std::string remark;       // "OPEN" for a dated-less leg with both airports
};

// A record as the values of one work line.
struct ImportLine {
  char kind = 'C';  // 'S', 'C' or 'E' (extra charge, never transferred)
  std::string ver_bch_nr, tix, sex, name, vorname;
  std::array<Leg, 4> legs;  // outbound, intermediate 1 and 2, return
  std::string flg_art;      // "RT" or "OW"
  double lst_prs = 0, brutto = 0, netto = 0, ek_prs = 0, rs_prs = 0, vk_prs = 0;
  double tax_3 = 0, zuschlag_5 = 0;
  // Fields 39 to 42 trimmed, for the agency match and the rules.
  std::string agent_id, agency_name, email, phone;
};

// Converts one record of source `source`. `airport` maps a converted
// airport text to its code (city names to codes); without it the text is
// only cut. Names are converted with SZT and upper-cased, as every stored
// name; texts are cut to their field's width.
ImportLine convert_record(const Record& r, int source, const ImportRules& rules,
                          const std::function<std::string(std::string_view)>& airport = {});

}  // namespace pelora::bookings::ams
