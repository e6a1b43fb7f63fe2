#pragma once
// Console lines on standard output, whole lines even when threads write at once.
//
// Lines are buffered and written out together, at most 50 ms after the first
// of them, so a walk that reports every file does not make one write per
// file, while the console still reads live. Call console_flush() before
// anything that makes the user wait (a message box) and before the process
// ends.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string_view>

// Makes standard output block-buffered; console_line then decides when lines
// go out. Call it first thing in main, before anything is written.
void console_start();

void console_line(std::string_view text);

// Writes out every line given so far, and waits until it has gone.
void console_flush();

// The buffered writer behind console_line, on any stream (tests give it
// their own). Lines go to `out` whole; a flush follows within `delay` of the
// first line that was not yet written out.
class console_writer {
 public:
  console_writer(std::FILE* out, std::chrono::milliseconds delay);
  ~console_writer();  // flushes; the flushing thread ends with it
  console_writer(const console_writer&) = delete;
  console_writer& operator=(const console_writer&) = delete;

  void line(std::string_view text);
  void flush();

  struct shared;

 private:
  std::shared_ptr<shared> state_;
};
