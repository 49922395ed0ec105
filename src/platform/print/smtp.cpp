/*
 * Sends one mail through an SMTP server with libcurl. send_mail validates the server and message
 * with check_message, sends only when that passes, and logs the outcome either way. perform_send
 * builds the URL from host, port and security, and gives the credentials to the library. It puts
 * the blind copy in the envelope only and adds Date, From, To, encoded Subject and Message-ID
 * headers. The body goes as UTF-8 quoted-printable, followed by an optional base64 attachment;
 * code-page-850 text is converted to UTF-8 first.
 */
#include "platform/print/smtp.h"

#include <curl/curl.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <random>

#include "platform/print/drop_files.h"
#include "platform/print/header_values.h"
#include "platform/text/cp850.h"
#include "platform/text/strings.h"

namespace pelora::print {

namespace {

// One deleter serves all three libcurl handle kinds, chosen by overload, so each CurlPtr<T> frees
// its handle with the matching function.
struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(curl_mime* m) const { curl_mime_free(m); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

// curl_global_init runs once per process, the first time a mail is sent, even when several threads
// send at once.
void global_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Upper-case ASCII copy, for comparing settings.
std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool has_control(std::string_view s) {
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// The comparison is made on the upper-cased file name, so ".pdf", ".Pdf" and ".PDF" all match a
// ".PDF" suffix.
bool ends_with_ignoring_case(const std::filesystem::path& p, std::string_view suffix) {
  const std::string name = ascii_upper(p.filename().string());
  return name.size() >= suffix.size() && name.ends_with(suffix);
}

std::string base64(std::string_view in) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(in[i]) << 16) |
                       (static_cast<unsigned char>(in[i + 1]) << 8) |
                       static_cast<unsigned char>(in[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One leftover byte gives two characters and "==", two leftover bytes give three and "=". For
  // example, "M" becomes "TQ==" and "Ma" becomes "TWE=".
  if (i < in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// "Thu, 15 Jan 2026 09:00:00 +0100", the form mail headers use.
std::string rfc5322_date_now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char zone[8];
  // The zone comes from strftime's %z, e.g. "+0100". Day and month names are spelled out from the
  // arrays, so the locale cannot change them.
  std::strftime(zone, sizeof zone, "%z", &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %s", kDays[tm.tm_wday % 7],
                tm.tm_mday, kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                tm.tm_sec, zone);
  return buf;
}

std::string message_id(std::string_view sender) {
  std::random_device rd;
  char buf[48];
  // Two random 32-bit hex values and the current time form the local part. The domain is the
  // sender's text after its first "@", or "localhost" when there is none.
  std::snprintf(buf, sizeof buf, "<%08x%08x.%lld", rd(), rd(),
                static_cast<long long>(std::time(nullptr)));
  const std::size_t at = sender.find('@');
  return std::string(buf) + "@" +
         std::string(at == std::string_view::npos ? "localhost" : sender.substr(at + 1)) + ">";
}

// One log field: control characters would break the one-line-per-send form.
std::string log_value(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}

void append_log(const std::filesystem::path& log_file, const sys::Clock& clock,
                const MailMessage& m, const Result& outcome) {
  // With no log file set, nothing is logged. Otherwise one line per send is appended; if the log
  // cannot be opened, the line is silently dropped.
  if (log_file.empty()) return;
  const sys::LocalTime t = clock.local_now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year,
                t.hour, t.minute, t.second);
  std::string line = std::string(stamp) + (outcome.ok() ? " SENT" : " FAILED");
  // Addresses are logged trimmed, as they are sent, but the subject is logged as given; control
  // characters in any field show as "?".
  line += " from=<" + log_value(text::alltrim(m.sender)) + ">";
  line += " to=<" + log_value(text::alltrim(m.recipient)) + ">";
  if (!text::alltrim(m.blind_copy).empty()) {
    line += " bcc=<" + log_value(text::alltrim(m.blind_copy)) + ">";
  }
  line += " subject=\"" + log_value(m.subject) + "\"";
  if (!m.attachment.empty()) line += " attachment=" + log_value(m.attachment.filename().string());
  if (!outcome.ok()) line += " error=\"" + log_value(outcome.error) + "\"";
  line += kCrLf;
  if (std::FILE* f = std::fopen(log_file.c_str(), "ab")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}

Result check_message(const MailServer& server, const MailMessage& m) {
  const std::string_view host = text::alltrim(server.host);
  if (host.empty()) return Result::failure("no mail server set");
  if (has_control(host) || host.find_first_of(" /@?#\\") != std::string_view::npos) {
    return Result::failure("mail server name refused");
  }
  // Port 0 passes this check; perform_send then uses the default port of the security mode.
  if (server.port < 0 || server.port > 65535) return Result::failure("mail server port refused");
  if (std::string p = mail_address_problem(m.sender); !p.empty()) {
    return Result::failure("sender: " + p);
  }
  if (std::string p = mail_address_problem(m.recipient); !p.empty()) {
    return Result::failure("recipient: " + p);
  }
  // The blind copy is optional; only a non-blank one is checked.
  if (!text::alltrim(m.blind_copy).empty()) {
    if (std::string p = mail_address_problem(m.blind_copy); !p.empty()) {
      return Result::failure("blind copy: " + p);
    }
  }
  // Only control characters are refused in the subject; non-ASCII bytes are handled later by
  // encode_subject.
  if (has_control(m.subject)) return Result::failure("subject: line break or control character");
  if (!m.attachment.empty()) {
    std::error_code ec;
    // The attachment must already exist as a regular file here, although perform_send reads it
    // only later.
    if (!std::filesystem::is_regular_file(m.attachment, ec)) {
      return Result::failure("attachment not found: " + m.attachment.string());
    }
  }
  return Result::success();
}

int default_port(MailSecurity s) {
  switch (s) {
    case MailSecurity::ImplicitTls: return 465;
    case MailSecurity::StartTls: return 587;
    case MailSecurity::Plain: return 25;
  }
  return 25;
}

Result perform_send(const MailServer& server, const MailMessage& m) {
  global_init_once();
  CurlPtr<CURL> curl(curl_easy_init());
  if (!curl) return Result::failure("mail library could not start");
  CURL* c = curl.get();

  const std::string host(text::alltrim(server.host));
  const int port = server.port > 0 ? server.port : default_port(server.security);
  const bool v6 = host.find(':') != std::string::npos;
  const std::string url = std::string(server.security == MailSecurity::ImplicitTls ? "smtps://"
                                                                                    : "smtp://") +
                          (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // Plain uses no TLS. The other two modes demand TLS (CURLUSESSL_ALL), so with StartTls the send
  // fails rather than going on unencrypted when the server offers no STARTTLS.
  curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(server.security == MailSecurity::Plain
                                                             ? CURLUSESSL_NONE
                                                             : CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, server.connect_timeout_s);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, server.timeout_s);
  // The user name is only trimmed on the right and the password is passed unchanged; with a blank
  // user, no login is attempted.
  const std::string user(text::rtrim(server.user));
  if (server.authenticate && !user.empty()) {
    // Given to the library directly: never part of a URL, a command line or a log.
    curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, server.password.c_str());
  }

  const std::string from(text::alltrim(m.sender));
  const std::string to(text::alltrim(m.recipient));
  const std::string bcc(text::alltrim(m.blind_copy));
  const std::string mail_from = "<" + from + ">";
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, mail_from.c_str());
  // The blind copy is a recipient of the envelope only; no header names it.
  CurlPtr<curl_slist> rcpt(curl_slist_append(nullptr, ("<" + to + ">").c_str()));
  // The list is released into curl_slist_append and the head it returns is owned again, so `rcpt`
  // always holds the current list.
  if (!bcc.empty()) rcpt.reset(curl_slist_append(rcpt.release(), ("<" + bcc + ">").c_str()));
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

  CurlPtr<curl_slist> headers;
  // curl_slist_append copies each string, so the list outlives these temporary header strings; the
  // headers are sent in this order.
  for (const std::string& h :
       {"Date: " + rfc5322_date_now(), "From: " + from, "To: " + to,
        "Subject: " + encode_subject(text::cp850_to_utf8(m.subject)),
        "Message-ID: " + message_id(from)}) {
    headers.reset(curl_slist_append(headers.release(), h.c_str()));
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  // The body and the optional attachment become the parts of one multipart message, in that order.
  CurlPtr<curl_mime> mime(curl_mime_init(c));
  const std::string body = text::cp850_to_utf8(m.body);
  curl_mimepart* part = curl_mime_addpart(mime.get());
  curl_mime_data(part, body.data(), body.size());
  curl_mime_type(part, "text/plain; charset=UTF-8");
  curl_mime_encoder(part, "quoted-printable");

  std::string text_attachment;
  if (!m.attachment.empty()) {
    part = curl_mime_addpart(mime.get());
    // A .TXT attachment is read whole and converted from code page 850 to UTF-8. Any other file is
    // streamed from disk as it is, labelled as a PDF or as generic binary according to its suffix.
    if (ends_with_ignoring_case(m.attachment, ".TXT")) {
      std::string raw;
      if (Result r = read_file_bytes(m.attachment, raw); !r.ok()) return r;
      text_attachment = text::cp850_to_utf8(raw);
      curl_mime_data(part, text_attachment.data(), text_attachment.size());
      curl_mime_filename(part, m.attachment.filename().c_str());
      curl_mime_type(part, "text/plain; charset=UTF-8");
    } else {
      if (curl_mime_filedata(part, m.attachment.c_str()) != CURLE_OK) {
        return Result::failure("cannot read " + m.attachment.string());
      }
      curl_mime_type(part, ends_with_ignoring_case(m.attachment, ".PDF")
                               ? "application/pdf"
                               : "application/octet-stream");
    }
    curl_mime_encoder(part, "base64");
  }
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

  // On failure the library writes a detailed message into this buffer; when the buffer stays
  // empty, the generic text for the code is used.
  char error_buffer[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
  const CURLcode rc = curl_easy_perform(c);
  if (rc == CURLE_OK) return Result::success();

  std::string why = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(rc);
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
  long code = 0;
  // A server reply of 400 or more is appended, e.g. "e-mail not sent: ... (server answered 550)".
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  if (code >= 400) why += " (server answered " + std::to_string(code) + ")";
  return Result::failure("e-mail not sent: " + why);
}

}  // namespace

// Matching ignores case and blanks around the value, so " starttls " gives StartTls. An unknown or
// empty setting falls back on the port: 465 means implicit TLS, anything else STARTTLS.
MailSecurity mail_security_from_setting(std::string_view protocol, int port) {
  const std::string p = ascii_upper(text::alltrim(protocol));
  if (p == "PLAIN" || p == "NORMAL" || p == "NONE" || p == "NO" || p == "OFF") {
    return MailSecurity::Plain;
  }
  if (p == "SSL" || p == "SMTPS") return MailSecurity::ImplicitTls;
  if (p == "STARTTLS") return MailSecurity::StartTls;
  return port == 465 ? MailSecurity::ImplicitTls : MailSecurity::StartTls;
}

std::string encode_subject(std::string_view subject_utf8) {
  bool plain = true;
  for (const char ch : subject_utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7E) plain = false;
  }
  // "=?" would be read as the start of an encoded word.
  if (plain && subject_utf8.find("=?") == std::string_view::npos) return std::string(subject_utf8);

  // Each word holds at most 45 bytes (60 base64 characters, 72 in all) and
  // never splits a character, as RFC 2047 asks.
  constexpr std::size_t kBytesPerWord = 45;
  std::string out;
  std::size_t i = 0;
  while (i < subject_utf8.size()) {
    std::size_t end = std::min(subject_utf8.size(), i + kBytesPerWord);
    // end moves back while it points at a UTF-8 continuation byte (10xxxxxx), so the cut falls
    // before the first byte of a character. A two-byte "ä" at bytes 44 and 45 ends the first word
    // at 44, so that word holds 44 bytes.
    while (end < subject_utf8.size() && end > i &&
           (static_cast<unsigned char>(subject_utf8[end]) & 0xC0) == 0x80) {
      --end;
    }
    // If no character start is found within the 45 bytes, as in invalid UTF-8, the word is cut at
    // 45 anyway, so the loop always advances.
    if (end == i) end = std::min(subject_utf8.size(), i + kBytesPerWord);
    if (!out.empty()) out += ' ';
    out += "=?UTF-8?B?" + base64(subject_utf8.substr(i, end - i)) + "?=";
    i = end;
  }
  return out;
}

Result send_mail(const MailServer& server, const MailMessage& message,
                 const std::filesystem::path& log_file, const sys::Clock& clock) {
  // A refused message is never sent, but it is still logged with its reason.
  Result outcome = check_message(server, message);
  if (outcome.ok()) outcome = perform_send(server, message);
  append_log(log_file, clock, message, outcome);
  return outcome;
}

}  // namespace pelora::print
