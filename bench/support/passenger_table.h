#pragma once
// A passenger-list year for the benchmarks: the real record of the
// catalogue (264 fields, 2,354 bytes), generated once per process into a
// temporary directory, with its seven indexes. Bookings hold two
// passengers, so BCH_NR runs 1, 1, 2, 2, ...; AGT_CODE is one of ten
// agencies ("A10".."A19", by booking number); VK_PRS runs 0..999.99.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pelora::bench {

struct PassengerTable {
  std::filesystem::path dir;
  std::string alias = "PL_2024";                   // the table's base name
  std::vector<std::filesystem::path> index_files;  // in their fixed order
  std::uint32_t records = 0;
};

// The table of `records` lines, written on the first call (later calls
// return the same one, whatever they ask); removed at process exit.
const PassengerTable& passenger_table(std::uint32_t records);

// A few name syllables, for names that sort like real ones.
std::string random_name(std::uint32_t seed);

}  // namespace pelora::bench
