// An external PIN pad played by a test on the far end of serial port 0 of the
// simulated terminal under root: it reads the master's commands and answers
// them in the PIN pad's zero-filled 300-byte frames.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "serial.h"

class PinpadPeer {
 public:
  // Holding the slave too keeps the line up while the terminal closes and reopens its port.
  explicit PinpadPeer(const std::string &root) {
    fd_ = simSerialCreate("/dev/ttyS3");
    slave_ = open((root + "/dev/ttyS3").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~PinpadPeer() {
    Stop();
    if (fd_ >= 0) close(fd_);
    if (slave_ >= 0) close(slave_);
  }
  PinpadPeer(const PinpadPeer &) = delete;
  PinpadPeer &operator=(const PinpadPeer &) = delete;

  bool ok() const { return fd_ >= 0 && slave_ >= 0; }
  // One command: its bytes until the line is quiet for 300 ms after the first,
  // "" when nothing came within ms.
  std::string Command(int ms = 60000) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end && !stop_) {
      pollfd p = {fd_, POLLIN, 0};
      if (poll(&p, 1, got.empty() ? 50 : 300) <= 0) {
        if (!got.empty()) break;
        continue;
      }
      char buf[512];
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n > 0) got.append(buf, (size_t)n);
    }
    return got;
  }
  bool Answer(const std::string &text) {
    std::string frame = text;
    frame.resize(300, '\0');
    return write(fd_, frame.data(), frame.size()) == (ssize_t)frame.size();
  }
  // Answers every command that waits for a reply with reply, until Stop.
  void Serve(const std::string &reply) {
    Stop();
    server_ = std::thread([this, reply] {
      while (!stop_) {
        std::string c = Command(100);
        if (c.empty() || c.compare(0, 7, "RESCODE") == 0 || c.compare(0, 7, "BALANCE") == 0) continue;
        Answer(reply);
      }
    });
  }
  void Stop() {
    stop_ = true;
    if (server_.joinable()) server_.join();
    stop_ = false;
  }

 private:
  int fd_ = -1, slave_ = -1;
  std::atomic<bool> stop_{false};
  std::thread server_;
};
