#pragma once
// Bytes as upper-case hexadecimal digits and back: how journals keep
// record contents and texts with blanks on one line of a text file.

#include <optional>
#include <string>
#include <string_view>

namespace pelora::text {

// Two digits "0"-"9", "A"-"F" per byte.
std::string to_hex(std::string_view bytes);
// The bytes again; nullopt for an odd length or any other character.
std::optional<std::string> from_hex(std::string_view digits);

}  // namespace pelora::text
