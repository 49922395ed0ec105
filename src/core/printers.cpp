#include "core/printers.h"

#include "platform/expr/error.h"
#include "platform/expr/expr.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

// clang-format off
constexpr PrinterType kPrinters[] = {
    // A printer (or a file) that takes plain text and no control codes.
    {"NUR TEXT (OHNE STEUERCODES)", "", "", "", "", "", "", "", "", "", "", "", ""},
    // Epson ESC/P and ESC/P2 dot-matrix and ink printers: ESC @ reset, ESC E/F
    // bold, ESC W 1/0 double width, SI/DC2 condensed, ESC x 1/0 letter
    // quality, ESC 4/5 italic; ESC t 1 selects the PC graphics character table.
    {"EPSON ESC/P", "chr(27)+chr(64)", "chr(27)+chr(69)", "chr(27)+chr(70)",
     "chr(27)+chr(87)+chr(1)", "chr(27)+chr(87)+chr(0)", "chr(15)", "chr(18)",
     "chr(27)+chr(120)+chr(1)", "chr(27)+chr(120)+chr(0)", "chr(27)+chr(52)", "chr(27)+chr(53)",
     "chr(27)+chr(116)+chr(1)"},
    // IBM Proprinter compatibles: ESC W for double width, ESC G/H double-strike
    // as bold, ESC I for letter quality, no italic.
    {"IBM PROPRINTER", "chr(24)", "chr(27)+chr(71)", "chr(27)+chr(72)",
     "chr(27)+chr(87)+chr(1)", "chr(27)+chr(87)+chr(0)", "chr(15)", "chr(18)",
     "chr(27)+chr(73)+chr(2)", "chr(27)+chr(73)+chr(0)", "", "", ""},
    // HP PCL laser printers: ESC E reset, stroke weight for bold, pitch 5/10/
    // 16.67 for wide, normal and condensed, upright/italic style; the symbol
    // set PC-850 (12U) for the umlauts.
    {"HP LASERJET (PCL)", "chr(27)+'E'", "chr(27)+'(s3B'", "chr(27)+'(s0B'",
     "chr(27)+'(s5H'", "chr(27)+'(s10H'", "chr(27)+'(s16.67H'", "chr(27)+'(s10H'",
     "", "", "chr(27)+'(s1S'", "chr(27)+'(s0S'", "chr(27)+'(12U'"},
};
// clang-format on

}  // namespace

std::span<const PrinterType> shipped_printers() { return kPrinters; }

std::optional<std::string> printer_code(std::string_view expression) {
  const std::string_view text = text::alltrim(expression);
  if (text.empty()) return std::string();
  try {
    const expr::Expr e = expr::Expr::compile(text, expr::Bindings{});
    return e.eval_print();
  } catch (const expr::ExprError&) {
    return std::nullopt;
  }
}

}  // namespace pelora::core
