#pragma once
// A tiny SMTP server on 127.0.0.1 for tests of the mailer: it answers
// EHLO, AUTH PLAIN, MAIL, RCPT, DATA and QUIT and keeps what it was sent.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pelora::testing {

// One SMTP conversation as the sink saw it.
struct Session {
  std::string auth;  // the decoded AUTH PLAIN credentials
  std::string mail_from;
  std::vector<std::string> rcpt;
  std::string data;  // the message, without the closing "."
};

// A tiny plain SMTP server on 127.0.0.1: answers EHLO, AUTH PLAIN, MAIL,
// RCPT, DATA and QUIT and keeps what it was sent. With reject_rcpt every
// RCPT is answered 550.
class SmtpSink {
 public:
  explicit SmtpSink(bool reject_rcpt = false) : reject_rcpt_(reject_rcpt) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 4) != 0) {
      throw std::runtime_error("sink cannot listen");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~SmtpSink() {
    stop_ = true;
    thread_.join();
    ::close(listen_fd_);
  }
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  int port() const { return port_; }
  // The sessions once `n` have ended (or after ten seconds): the client may
  // be done before the sink has filed the conversation.
  std::vector<Session> wait_for_sessions(std::size_t n) {
    for (int i = 0; i < 1000; ++i) {
      if (sessions().size() >= n) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return sessions();
  }
  std::vector<Session> sessions() {
    std::lock_guard<std::mutex> lock(mu_);
    return sessions_;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) continue;
      Session s = converse(fd);
      ::close(fd);
      std::lock_guard<std::mutex> lock(mu_);
      sessions_.push_back(std::move(s));
    }
  }

  static void send_text(int fd, std::string_view s) {
    (void)!::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
  }

  // The next line without its CR LF; false when the client has gone.
  bool read_line(int fd, std::string& buf, std::string& line) {
    while (true) {
      const std::size_t end = buf.find("\r\n");
      if (end != std::string::npos) {
        line = buf.substr(0, end);
        buf.erase(0, end + 2);
        return true;
      }
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) return false;
      char tmp[4096];
      const ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
      if (n <= 0) return false;
      buf.append(tmp, static_cast<std::size_t>(n));
    }
  }

  Session converse(int fd) {
    Session s;
    std::string buf, line;
    send_text(fd, "220 sink ESMTP\r\n");
    while (read_line(fd, buf, line)) {
      const std::string verb = line.substr(0, line.find(' '));
      if (verb == "EHLO") {
        send_text(fd, "250-sink\r\n250-AUTH PLAIN\r\n250 8BITMIME\r\n");
      } else if (verb == "HELO") {
        send_text(fd, "250 sink\r\n");
      } else if (verb == "AUTH") {
        std::string creds = line.size() > 11 ? line.substr(11) : "";
        if (creds.empty()) {
          send_text(fd, "334 \r\n");
          if (!read_line(fd, buf, creds)) break;
        }
        s.auth = base64_decode(creds);
        send_text(fd, "235 2.7.0 accepted\r\n");
      } else if (verb == "MAIL") {
        s.mail_from = line.substr(10);
        send_text(fd, "250 2.1.0 ok\r\n");
      } else if (verb == "RCPT") {
        s.rcpt.push_back(line.substr(8));
        send_text(fd, reject_rcpt_ ? "550 5.1.1 no such user\r\n" : "250 2.1.5 ok\r\n");
      } else if (verb == "DATA") {
        send_text(fd, "354 go ahead\r\n");
        while (read_line(fd, buf, line) && line != ".") s.data += line + "\r\n";
        send_text(fd, "250 2.0.0 queued\r\n");
      } else if (verb == "QUIT") {
        send_text(fd, "221 bye\r\n");
        break;
      } else if (verb == "RSET" || verb == "NOOP") {
        send_text(fd, "250 ok\r\n");
      } else {
        send_text(fd, "502 5.5.2 not here\r\n");
      }
    }
    return s;
  }

 public:
  static std::string base64_decode(std::string_view in) {
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (const char c : in) {
      const std::size_t v = kAlphabet.find(c);
      if (v == std::string::npos) continue;  // line ends, padding
      bits = (bits << 6) | static_cast<unsigned>(v);
      count += 6;
      if (count >= 8) {
        count -= 8;
        out.push_back(static_cast<char>((bits >> count) & 0xFF));
      }
    }
    return out;
  }

 private:
  bool reject_rcpt_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mu_;
  std::vector<Session> sessions_;
};

}  // namespace pelora::testing
