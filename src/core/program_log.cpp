#include "core/program_log.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "core/toolkit.h"
#include "platform/sys/paths.h"
#include "platform/text/cp850.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

// The system's texts (as strerror and the platform give them) and how the
// screens say them.
struct Reason {
  std::string_view system;
  Text3 said;
};
constexpr Reason kReasons[] = {
    {"No such file or directory", {"nicht vorhanden", "niet aanwezig"}},
    {"Not a directory", {"Verzeichnis nicht vorhanden", "map niet aanwezig"}},
    {"Permission denied", {"keine Berechtigung", "geen toegang"}},
    {"Operation not permitted", {"keine Berechtigung", "geen toegang"}},
    {"Read-only file system", {"nur lesbar", "alleen lezen"}},
    {"No space left on device", {"Datentraeger voll", "schijf vol"}},
    // The account's share of the disk used up: the disk may have room, the
    // administrator gives the account more.
    {"Disk quota exceeded", {"Speicherkontingent ueberschritten", "quotum overschreden"}},
    {"Is a directory", {"ist ein Verzeichnis", "is een map"}},
    {"Connection refused", {"Verbindung abgelehnt", "verbinding geweigerd"}},
    {"timed out", {"keine Antwort", "geen antwoord"}},
    {"exited with", {"Druckbefehl meldet einen Fehler", "afdrukopdracht meldt een fout"}},
};
constexpr Text3 kSeeLog{"siehe PLRTMP/PELORA.LOG", "zie PLRTMP/PELORA.LOG"};

// Room for a message inside the frame, in one row of the box.
constexpr std::size_t kMessageWidth = 76;

// The name of the account this process runs under.
std::string account_name() {
  if (const struct passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  return std::to_string(::geteuid());
}

}  // namespace

std::filesystem::path program_log_path(const Station& st) {
  return st.paths.dir(sys::Dir::Work) / std::string(kProgramLogFile);
}

void log_failure(Station& st, std::string_view what) {
  const sys::LocalTime t = st.clock.local_now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d.%02d.%04d %02d:%02d:%02d ", t.day, t.month, t.year, t.hour,
                t.minute, t.second);
  std::string line = stamp;
  const std::string_view user = text::alltrim(st.g.P_BENUTZER);
  // Before anybody has logged in at this station (the look for postings
  // left at the login prompt): the account the station runs under.
  line += user.empty() ? account_name() + " (not logged in yet)" : text::cp850_to_utf8(user);
  line += ": ";
  for (char c : what) line += (c == '\n' || c == '\r') ? ' ' : c;
  line += '\n';
  // One write on an append descriptor: lines of several stations never mix.
  const int fd = ::open(program_log_path(st).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
  ::close(fd);
}

std::string short_reason(const Station& st, std::string_view technical) {
  for (const Reason& r : kReasons)
    if (technical.find(r.system) != std::string_view::npos) return std::string(st.say(r.said));
  return std::string(st.say(kSeeLog));
}

bool is_system_reason(std::string_view technical) {
  for (const Reason& r : kReasons)
    if (technical.find(r.system) != std::string_view::npos) return true;
  return false;
}

void report_failure(Station& st, std::string_view what, std::string_view technical, std::string_view then) {
  log_failure(st, std::string(what) + " " + std::string(technical));
  const std::string tail = " (" + short_reason(st, technical) + ") !";
  std::string head(text::rtrim(what));
  // A long name gives way in its middle: its start and its end say most.
  if (head.size() + tail.size() > kMessageWidth) {
    const std::size_t colon = head.find(": ");
    const std::size_t prefix = colon == std::string::npos ? 0 : colon + 2;
    const std::size_t fixed = prefix + 3 + tail.size();
    const std::size_t room = std::min(fixed < kMessageWidth ? kMessageWidth - fixed : 0, head.size() - prefix);
    const std::size_t front = room / 3;
    head = head.substr(0, prefix + front) + "..." + head.substr(head.size() - (room - front));
  }
  WARN(st, then.empty() ? head + tail : head + tail + "\n" + std::string(then));
}

}  // namespace pelora::core
