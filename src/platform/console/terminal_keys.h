#pragma once
// Decoding of escape sequences the terminal description does not list.
// Terminals differ from their descriptions (a program in tmux told it runs
// in an xterm gets "ESC [ 1 ~" for Home), and some report modified keys the
// descriptions have no names for. The xterm conventions cover nearly all
// of them:
//   CSI n ~  and  CSI n;m ~       editing and function keys (2 Ins, 3 Del,
//                                 5 PgUp, 6 PgDn, 1/7 Home, 4/8 End,
//                                 11-15 F1-F5, 17-21 F6-F10, 23 F11, 24 F12)
//   CSI 1;m X  and  SS3 X         cursor keys A B C D, Home H, End F,
//                                 F1-F4 as P Q R S
//   CSI k;m u  and  CSI 27;m;k ~  any key k with modifiers (how terminals
//                                 that tell them apart send Ctrl+Enter)
// where m - 1 holds the modifiers: 1 Shift, 2 Alt, 4 Ctrl (8 Meta, ignored).
// Kept apart from the terminal back end so it can be tested without one.

#include <optional>
#include <string_view>

namespace pelora::console {

// The key code for a sequence: its introducer ('[' for CSI, 'O' for SS3),
// the parameter bytes up to the final byte, and the final byte. Empty when
// it is not a key this console knows.
std::optional<int> decode_sequence(char introducer, std::string_view params, char final_byte);

}  // namespace pelora::console
