#pragma once
// Catches what a module writes straight to a descriptor (the console writes
// to 1, messages before the display to 2) for one test. Taking descriptor
// 1 sends what the console holds first.

#include <string>

class CapturedFd {
  public:
    explicit CapturedFd(int fd);
    ~CapturedFd();
    CapturedFd(const CapturedFd&) = delete;
    CapturedFd& operator=(const CapturedFd&) = delete;
    // Everything written so far; the next call returns only what follows.
    std::string take();

  private:
    int fd_;
    int saved_;
    int file_;
    long read_at_ = 0;
};
