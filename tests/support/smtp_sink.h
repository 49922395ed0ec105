#pragma once
// A tiny plain SMTP server on 127.0.0.1 for tests of the mailer: it answers
// EHLO, AUTH PLAIN, MAIL, RCPT, DATA and QUIT and keeps what it was sent.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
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

// Serves one conversation at a time on its own thread. With reject_rcpt
// every RCPT is answered 550.
class SmtpSink {
 public:
  explicit SmtpSink(bool reject_rcpt = false) : reject_rcpt_(reject_rcpt) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 4) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      if (listen_fd_ >= 0) ::close(listen_fd_);
      throw std::runtime_error("sink cannot listen");
    }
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

  // The finished conversations. The client may return before the sink has
  // seen its connection close, so a conversation still running is waited
  // for (up to ten seconds).
  std::vector<Session> sessions() {
    std::unique_lock<std::mutex> lock(mu_);
    done_.wait_for(lock, kPatience, [this] { return !conversing_; });
    return sessions_;
  }

  // The conversations once `n` have been filed and none is running (or
  // after ten seconds): under load the sink's thread may not even have taken
  // the connection yet when the client has given up on it.
  std::vector<Session> wait_for_sessions(std::size_t n) {
    std::unique_lock<std::mutex> lock(mu_);
    done_.wait_for(lock, kPatience, [&] { return sessions_.size() >= n && !conversing_; });
    return sessions_;
  }

  static std::string base64_decode(std::string_view in) {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (const char c : in) {
      const std::size_t v = kAlphabet.find(c);
      if (v == std::string_view::npos) continue;  // line ends, padding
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
  static constexpr std::chrono::seconds kPatience{10};

  void serve() {
    while (!stop_) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      {
        std::lock_guard<std::mutex> lock(mu_);
        conversing_ = true;
      }
      Session s = converse(fd);
      ::close(fd);
      {
        std::lock_guard<std::mutex> lock(mu_);
        sessions_.push_back(std::move(s));
        conversing_ = false;
      }
      done_.notify_all();
    }
  }

  static void send_text(int fd, std::string_view s) {
    (void)!::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
  }

  // The next line without its CR LF; false when the client has gone.
  static bool read_line(int fd, std::string& buf, std::string& line) {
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

  Session converse(int fd) const {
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

  const bool reject_rcpt_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable done_;
  bool conversing_ = false;  // a conversation has been accepted and is not filed yet
  std::vector<Session> sessions_;
};

}  // namespace pelora::testing
