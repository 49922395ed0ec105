/*
 * Turns key scripts into steps and replays them through the Backend interface for tests.
 * parse_key_script walks the text, passing braced items to parse_named and converting plain runs
 * to code page 850 bytes; the constructor and type append the steps to script_. wait_key hands out
 * one step per wait and moves the virtual clock for time-outs. present keeps the last screen so
 * that script errors can show it.
 */
#include "platform/console/headless_backend.h"

#include <cctype>
#include <charconv>

#include "platform/console/keys.h"
#include "platform/text/cp850.h"

namespace pelora::console {
namespace {

[[noreturn]] void bad_script(std::string_view script, std::string_view why) {
  throw ScriptError("key script \"" + std::string(script) + "\": " + std::string(why));
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// One braced item without its braces: "Down", "Down*3", "Timeout".
void parse_named(std::string_view script, std::string_view item, std::vector<ScriptItem>& out) {
  std::string_view name = trim(item);
  int count = 1;
  // Splits at the last '*', so "Down*3" becomes "Down" and "3"; a name that starts with '*' is not
  // split.
  if (const auto star = name.rfind('*'); star != std::string_view::npos && star > 0) {
    const auto digits = trim(name.substr(star + 1));
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    // The count must be all digits, with blanks around them trimmed, and lie in 1..10000, so
    // "Down*0", "Down*x" and "Down*3x" all throw.
    if (ec != std::errc() || end != digits.data() + digits.size() || count < 1 || count > 10000)
      bad_script(script, "bad repeat count in {" + std::string(item) + "}");
    name = trim(name.substr(0, star));
  }
  ScriptItem step;
  // "Timeout" is tested before the key table and never reaches key_from_name.
  if (iequals(name, "Timeout")) {
    step.kind = ScriptItem::Kind::timeout;
  } else if (const auto code = key::key_from_name(name)) {
    step.code = *code;
  } else {
    bad_script(script, "unknown key {" + std::string(item) + "}");
  }
  // Appends count copies of the step: "Down*3" adds three Down steps.
  out.insert(out.end(), static_cast<std::size_t>(count), step);
}

}  // namespace

std::vector<ScriptItem> parse_key_script(std::string_view script) {
  std::vector<ScriptItem> out;
  std::size_t i = 0;
  while (i < script.size()) {
    if (script[i] == '{') {
      // A doubled brace is a literal '{' key and is checked before any closing brace is looked
      // for.
      if (i + 1 < script.size() && script[i + 1] == '{') {
        out.push_back({ScriptItem::Kind::key, '{'});
        i += 2;
        continue;
      }
      // The item ends at the first '}', so a name cannot contain one; "{}" hands over an empty
      // name, which parse_named rejects as unknown.
      const auto close = script.find('}', i + 1);
      if (close == std::string_view::npos) bad_script(script, "\"{\" without \"}\"");
      parse_named(script, script.substr(i + 1, close - i - 1), out);
      i = close + 1;
      continue;
    }
    // Plain text up to the next brace, as code page 850 bytes.
    const auto next = script.find('{', i);
    // The run ends at the next brace or at the end of the script; i then moves by the UTF-8 length
    // of the run, not by the converted length.
    const auto plain = script.substr(i, next == std::string_view::npos ? script.npos : next - i);
    // The cast keeps bytes of 128 and above positive, so every key code is in 0..255.
    for (char c : text::utf8_to_cp850(plain))
      out.push_back({ScriptItem::Kind::key, static_cast<unsigned char>(c)});
    i += plain.size();
  }
  return out;
}

HeadlessBackend::HeadlessBackend(sys::VirtualClock& clock, std::string_view script) : clock_(clock) {
  type(script);
}

void HeadlessBackend::type(std::string_view script) {
  auto items = parse_key_script(script);
  script_.insert(script_.end(), items.begin(), items.end());
}

void HeadlessBackend::present(const ScreenBuffer& screen, const CursorState& cursor) {
  screen_ = screen;
  cursor_ = cursor;
}

std::optional<int> HeadlessBackend::wait_key(std::int64_t max_ms) {
  // A poll finds nothing: script keys are typed only when the program waits.
  if (max_ms == 0) return std::nullopt;
  // The callback runs before the script is checked below, so any keys it types are used by this
  // same wait.
  if (next_ == script_.size() && out_of_keys_) out_of_keys_();
  if (next_ < script_.size()) {
    const ScriptItem step = script_[next_++];
    if (step.kind == ScriptItem::Kind::key) {
      // A real key resets the idle count, so the limit counts only empty waits since the last key.
      idle_timeouts_ = 0;
      return step.code;
    }
    // The {Timeout} step is already consumed here; next_ points past it and gives its 1-based step
    // number in the message.
    if (max_ms < 0)
      throw ScriptError("key script: {Timeout} (step " + std::to_string(next_) +
                        ") came while the program waits without a time-out; screen:\n" +
                        screen_.dump());
    // The clock jumps by the whole time-out, so the program sees it run out without any real
    // waiting.
    clock_.advance_ms(max_ms);
    return std::nullopt;
  }
  // With the script empty, a wait for ever throws at once; a timed wait may run out 1000 times and
  // throws on the 1001st.
  if (max_ms < 0 || ++idle_timeouts_ > kIdleTimeoutsAllowed)
    throw ScriptExhausted("key script ran out after " + std::to_string(script_.size()) +
                          " keys while the program waits for a key; screen:\n" + screen_.dump());
  clock_.advance_ms(max_ms);
  return std::nullopt;
}

}  // namespace pelora::console
