#pragma once
// The built-in mailer: one message (a short body text and one attached
// document) sent to one recipient, plus a blind copy, through the mail
// server of the user's settings. The connection is encrypted (implicit TLS
// or STARTTLS that must succeed) unless the protocol setting explicitly asks
// for a plain one. Every send adds one line to the mailer log. The password
// is held only in memory for the send: it is never put on a command line, in
// the log, or in an error message.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/print/result.h"
#include "platform/sys/clock.h"

namespace pelora::print {

enum class MailSecurity {
  ImplicitTls,  // smtps://, usually port 465
  StartTls,     // smtp:// upgraded with STARTTLS; refused if the server can't
  Plain,        // no encryption, only when the setting says so
};

// The security a protocol setting asks for (blanks and case ignored):
// "PLAIN", "NORMAL", "NONE", "NO", "OFF" -> Plain; "SSL", "SMTPS" ->
// ImplicitTls; "STARTTLS" -> StartTls; anything else, "TLS" and empty
// included -> ImplicitTls on port 465, StartTls on every other port.
MailSecurity mail_security_from_setting(std::string_view protocol, int port);

struct MailServer {
  std::string host;      // name or address, without scheme
  int port = 0;          // 0: 465 for ImplicitTls, 587 for StartTls, 25 for Plain
  MailSecurity security = MailSecurity::StartTls;
  bool authenticate = true;  // log in with user and password when user is set
  std::string user;
  std::string password;  // clear text; never logged or shown
  long connect_timeout_s = 30;
  long timeout_s = 300;  // the whole send
};

// Texts are code page 850, as in the tables; the mail carries UTF-8.
struct MailMessage {
  std::string sender;      // envelope and "From:"
  std::string recipient;   // envelope and "To:"
  std::string blind_copy;  // envelope only (no header); empty for none
  std::string subject;     // RFC 2047 encoded when not plain ASCII
  std::string body;        // the text part
  // The attached document; empty for none. A ".TXT" file (any case) is a
  // code-page-850 text and is attached as UTF-8 text, a ".PDF" file as a
  // PDF, anything else as bytes.
  std::filesystem::path attachment;
};

// Sends `message` and appends one line to `log_file` ("PQX_LOG.TXT" in the
// mail directory) saying when, from whom, to whom, what and how it went.
// Addresses and the subject are checked first (no line ends, one "@" ...);
// a refused value, a missing attachment, a refused recipient or a server
// that cannot be reached is an error with the reason, and logged as such.
Result send_mail(const MailServer& server, const MailMessage& message,
                 const std::filesystem::path& log_file, const sys::Clock& clock);

// The "Subject:" value for `subject_utf8`: as it is when it is printable
// ASCII, else RFC 2047 "=?UTF-8?B?...?=" words of at most 75 characters,
// each holding whole characters, separated by a blank.
std::string encode_subject(std::string_view subject_utf8);

}  // namespace pelora::print
