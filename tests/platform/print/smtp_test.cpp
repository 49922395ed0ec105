/*
 * Drives send_mail against a local SmtpSink that records each SMTP session, then checks the
 * envelope, the message headers and MIME parts, and the log line send_mail writes. The fixture
 * builds a server config and a message whose attachment is a spool file written in SetUp. A
 * VirtualClock fixes the log timestamp. Helper functions find a MIME part by the filename in its
 * headers, so decoded bodies and part headers can be compared. Further tests cover refused sends,
 * values rejected before connecting, the mapping of the protocol setting to a security mode, and
 * the splitting of long encoded subjects.
 */
#include "platform/print/smtp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/print/drop_files.h"
#include "platform/text/cp850.h"
#include "support/smtp_sink.h"
#include "support/temp_dir.h"

namespace pelora::print {
namespace {

using pelora::testing::Session;
using pelora::testing::SmtpSink;

// The body of the MIME part whose headers name `filename`, decoded.
std::string attachment_named(const std::string& data, const std::string& filename) {
  const std::size_t at = data.find("filename=\"" + filename + "\"");
  // Returns a readable marker instead of an empty string, so a failed EXPECT_EQ shows which part
  // was absent rather than matching an empty expected body.
  if (at == std::string::npos) return "<no part " + filename + ">";
  // The body begins after the blank line that closes this part's headers and ends before the next
  // CRLF-dash-dash boundary. If there is no later boundary, substr reads to the end of the data.
  const std::size_t begin = data.find("\r\n\r\n", at) + 4;
  const std::size_t end = data.find("\r\n--", begin);
  return SmtpSink::base64_decode(data.substr(begin, end - begin));
}

// Returns the part's header block, from the boundary line found backwards with rfind up to the
// blank line after the filename. It is empty when no part names the file, so a later find on it
// fails the test.
std::string part_headers(const std::string& data, const std::string& filename) {
  const std::size_t at = data.find("filename=\"" + filename + "\"");
  if (at == std::string::npos) return {};
  const std::size_t begin = data.rfind("\r\n--", at);
  return data.substr(begin, data.find("\r\n\r\n", at) - begin);
}

// The top-level headers are everything before the first blank line, which is where the first
// header block ends.
std::string headers_of(const std::string& data) { return data.substr(0, data.find("\r\n\r\n")); }

// Each test gets a fresh temporary directory with the spool written in SetUp, a log path that
// starts absent, and a clock fixed at one instant so the logged timestamp can be compared exactly.
class SmtpTest : public ::testing::Test {
 protected:
  // The protocol setting goes through mail_security_from_setting, just as a configured value
  // would, rather than setting the mode directly.
  MailServer server_for(int port) {
    MailServer s;
    s.host = "127.0.0.1";
    s.port = port;
    s.security = mail_security_from_setting("PLAIN", port);
    s.user = "reisen";
    s.password = "Geheim#2026";
    s.connect_timeout_s = 5;
    s.timeout_s = 20;
    return s;
  }
  // The recipient carries trailing blanks, which the first test expects trimmed in both RCPT and
  // To. The subject has quotes, a double blank and code-page-850 bytes, so it must travel encoded.
  MailMessage message() {
    MailMessage m;
    m.sender = "info@reisen.example";
    m.recipient = "kunde@example.com     ";
    m.blind_copy = "archiv@reisen.example";
    m.subject = "Rechnung \"Nr. 12\"  f\x81r Familie M\x81ller";
    m.body = "E-Mail beinhaltet eine Anlage (TXT) / De e-mail bevat een bijlage (TXT)";
    m.attachment = spool_;
    return m;
  }
  // Yields an empty string when the log was never written, because the read result is ignored.
  std::string log() {
    std::string s;
    (void)read_file_bytes(log_, s);
    return s;
  }
  // An ASSERT inside SetUp stops the test before send_mail if the spool could not be written.
  void SetUp() override {
    ASSERT_TRUE(write_file_atomically(spool_, kSpool).ok());
  }

  // Raw code-page-850 bytes with CRLF line ends. The first test compares the attachment with
  // cp850_to_utf8 of this constant, not with these bytes.
  static constexpr std::string_view kSpool = "Reiseb\x81ro M\x81ller\r\n\xda\xc4\xc4\xbf\r\n";
  testing::TempDir dir_;
  std::filesystem::path spool_ = dir_ / "TMPT_3.TXT";
  std::filesystem::path log_ = dir_ / "PQX_LOG.TXT";
  // Every log line written through this clock carries this instant, which the first test's
  // expected log text depends on.
  sys::VirtualClock clock_{{2026, 1, 15, 9, 15, 30}};
};

TEST_F(SmtpTest, SendsTextAndAttachmentWithBlindCopyOnlyInTheEnvelope) {
  SmtpSink sink;
  const Result r = send_mail(server_for(sink.port()), message(), log_, clock_);
  ASSERT_TRUE(r.ok()) << r.error;

  // The size check guards the index below in case the sink recorded fewer sessions than expected.
  const std::vector<Session> sessions = sink.wait_for_sessions(1);
  ASSERT_EQ(sessions.size(), 1u);
  const Session& s = sessions[0];
  // The explicit length keeps the embedded NULs of the SASL PLAIN form: an empty authorization
  // name, NUL, user name, NUL, password.
  EXPECT_EQ(s.auth, std::string("\0reisen\0Geheim#2026", 19));  // the password did its job
  EXPECT_EQ(s.mail_from, "<info@reisen.example>");
  // The blind copy appears only as a second RCPT after the main recipient, and the recipient's
  // trailing blanks are gone.
  EXPECT_EQ(s.rcpt, (std::vector<std::string>{"<kunde@example.com>", "<archiv@reisen.example>"}));

  const std::string headers = headers_of(s.data);
  EXPECT_NE(headers.find("From: info@reisen.example\r\n"), std::string::npos) << headers;
  EXPECT_NE(headers.find("To: kunde@example.com\r\n"), std::string::npos) << headers;
  // Searching the whole DATA, not just the headers, shows the blind-copy address is in no header,
  // part or body.
  EXPECT_EQ(s.data.find("archiv@reisen.example"), std::string::npos) << "blind copy leaked";
  // The subject has umlauts, so it travels encoded; decoded it is the subject
  // with its quotes and double blank.
  const std::size_t sb = headers.find("Subject: =?UTF-8?B?");
  ASSERT_NE(sb, std::string::npos) << headers;
  // 19 is the length of the "Subject: =?UTF-8?B?" prefix, so the substring is the base64 text up
  // to the closing "?=". This assumes the subject fits in one encoded word.
  const std::string word = headers.substr(sb + 19, headers.find("?=", sb) - sb - 19);
  EXPECT_EQ(SmtpSink::base64_decode(word), "Rechnung \"Nr. 12\"  für Familie Müller");

  // The body text travels unencoded, so a plain search finds it.
  EXPECT_NE(s.data.find("E-Mail beinhaltet eine Anlage (TXT)"), std::string::npos);
  // The code-page-850 spool arrives as UTF-8 text.
  EXPECT_EQ(attachment_named(s.data, "TMPT_3.TXT"), text::cp850_to_utf8(kSpool));
  // The converted spool must also be labelled as UTF-8 text in its part headers.
  EXPECT_NE(part_headers(s.data, "TMPT_3.TXT").find("text/plain; charset=UTF-8"),
            std::string::npos);

  // The log keeps the raw subject bytes, with their quotes and double blank unescaped. It lists
  // the blind copy and names the attachment by file name only, ending the line in CRLF.
  const std::string l = log();
  EXPECT_EQ(l,
            "15.01.2026 09:15:30 SENT from=<info@reisen.example> to=<kunde@example.com> "
            "bcc=<archiv@reisen.example> subject=\"Rechnung \"Nr. 12\"  f\x81r Familie M\x81ller\" "
            "attachment=TMPT_3.TXT\r\n");
}

TEST_F(SmtpTest, PlainSubjectAndPdfAttachment) {
  SmtpSink sink;
  // The explicit length of 19 keeps the NUL and high bytes, so the comparison shows binary content
  // survives the base64 part unchanged.
  const std::string pdf_bytes("%PDF-1.4\n\0\xff\x80 binary", 19);
  ASSERT_TRUE(write_file_atomically(dir_ / "P_3_0915.PDF", pdf_bytes).ok());
  MailMessage m = message();
  // An ASCII-only subject is expected to go out verbatim, with no encoded word.
  m.subject = "Rechnung \"Nr. 12\"  fuer Familie Mueller";
  m.attachment = dir_ / "P_3_0915.PDF";
  // An empty blind copy must add no RCPT.
  m.blind_copy = "";
  MailServer server = server_for(sink.port());
  // With authenticate off, no AUTH is sent, so the sink records an empty auth.
  server.authenticate = false;
  ASSERT_TRUE(send_mail(server, m, log_, clock_).ok());

  const Session s = sink.wait_for_sessions(1).at(0);
  EXPECT_EQ(s.auth, "");
  EXPECT_EQ(s.rcpt, (std::vector<std::string>{"<kunde@example.com>"}));
  EXPECT_NE(s.data.find("Subject: Rechnung \"Nr. 12\"  fuer Familie Mueller\r\n"),
            std::string::npos);
  EXPECT_EQ(attachment_named(s.data, "P_3_0915.PDF"), pdf_bytes);
  // The PDF part is typed application/pdf, unlike the TXT spool, which is converted to UTF-8 text.
  EXPECT_NE(part_headers(s.data, "P_3_0915.PDF").find("application/pdf"), std::string::npos);
}

TEST_F(SmtpTest, RefusedSendsAreErrorsAndLogged) {
  {
    // The sink refuses RCPT with 550. send_mail must report the server's code and stop before
    // DATA, which the empty recorded data shows.
    SmtpSink sink(/*reject_rcpt=*/true);
    const Result r = send_mail(server_for(sink.port()), message(), log_, clock_);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("550"), std::string::npos) << r.error;
    const std::vector<Session> seen = sink.wait_for_sessions(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].data.empty());
  }
  // Nothing listening: a port that was just free.
  int port;
  {
    // Destroying the sink at the end of this block closes its listener, leaving a port where
    // nothing answers. The error for that case must not contain the configured password.
    SmtpSink gone;
    port = gone.port();
  }
  Result r = send_mail(server_for(port), message(), log_, clock_);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error.find("Geheim"), std::string::npos);

  // Values that could add headers never reach a server.
  MailMessage m = message();
  // The port has no listener, so an error that names the recipient can only come from the check
  // that refuses a CR LF in the value, before any connection is made.
  m.recipient = "kunde@example.com\r\nBcc: all@example.com";
  r = send_mail(server_for(port), m, log_, clock_);
  EXPECT_NE(r.error.find("recipient"), std::string::npos) << r.error;
  m = message();
  // A CR LF in the subject is refused by name, in the same way.
  m.subject = "Rechnung\r\nBcc: all@example.com";
  EXPECT_NE(send_mail(server_for(port), m, log_, clock_).error.find("subject"), std::string::npos);
  m = message();
  // A missing attachment file is reported as an attachment error.
  m.attachment = dir_ / "gone.pdf";
  EXPECT_NE(send_mail(server_for(port), m, log_, clock_).error.find("attachment"), std::string::npos);

  // Five lines: the refused RCPT, the failed connection and the three rejected messages each log
  // once, and none of them as SENT.
  const std::string l = log();
  EXPECT_EQ(std::count(l.begin(), l.end(), '\n'), 5);
  EXPECT_EQ(l.find("SENT"), std::string::npos);
  EXPECT_EQ(l.find("Geheim"), std::string::npos);
  // The log shows the injected CR and LF each as '?', so a bad value cannot split the log into
  // extra lines.
  EXPECT_NE(l.find("to=<kunde@example.com??Bcc: all@example.com>"), std::string::npos) << l;
}

TEST(MailSettings, SecurityFromTheProtocolSetting) {
  struct Case {
    std::string_view setting;
    int port;
    MailSecurity want;
  };
  // The cases fix the mapping. Lower-case plain and blank-padded NORMAL give Plain, and SSL gives
  // implicit TLS. An empty setting gives implicit TLS on 465 and STARTTLS on 25. TLS gives
  // implicit TLS on 465 but STARTTLS on 587. STARTTLS in lower case, and an unknown word, give
  // STARTTLS.
  for (const Case& c : {Case{"plain", 25, MailSecurity::Plain}, Case{" NORMAL ", 587, MailSecurity::Plain},
                        Case{"SSL", 587, MailSecurity::ImplicitTls}, Case{"", 465, MailSecurity::ImplicitTls},
                        Case{"TLS", 465, MailSecurity::ImplicitTls}, Case{"TLS", 587, MailSecurity::StartTls},
                        Case{"", 25, MailSecurity::StartTls}, Case{"starttls", 465, MailSecurity::StartTls},
                        Case{"irgendwas", 25, MailSecurity::StartTls}}) {
    EXPECT_EQ(mail_security_from_setting(c.setting, c.port), c.want) << c.setting << " " << c.port;
  }
}

TEST(MailSettings, LongSubjectsSplitIntoWholeCharacterWords) {
  EXPECT_EQ(encode_subject("Rechnung \"12\""), "Rechnung \"12\"");
  // Text that already looks like an encoded word is itself encoded, so it cannot be read as one.
  EXPECT_EQ(encode_subject("=?x?="), "=?UTF-8?B?PT94Pz0=?=");
  std::string subject;
  for (int i = 0; i < 40; ++i) subject += "ü";  // 80 bytes, 2 per character
  const std::string enc = encode_subject(subject);
  std::string decoded;
  std::size_t pos = 0;
  int words = 0;
  while ((pos = enc.find("=?UTF-8?B?", pos)) != std::string::npos) {
    const std::size_t end = enc.find("?=", pos + 10);
    // Each encoded word, from "=?" through "?=", must stay within 75 characters.
    EXPECT_LE(end + 2 - pos, 75u);
    const std::string part = SmtpSink::base64_decode(enc.substr(pos + 10, end - pos - 10));
    // An even byte count per word means no two-byte character was split across words.
    EXPECT_EQ(part.size() % 2, 0u) << "a character was split";
    decoded += part;
    pos = end;
    ++words;
  }
  // The 12 framing characters leave 63 of the 75 for base64. That is 60 usable characters, or 45
  // bytes, so 44 bytes of whole characters; the 80 bytes therefore need exactly two words.
  EXPECT_EQ(words, 2);
  EXPECT_EQ(decoded, subject);
}

}  // namespace
}  // namespace pelora::print
