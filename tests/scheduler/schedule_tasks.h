#pragma once
// Schedule records as the tests write them: a weekly opening (format A) and a
// one-time opening (format B).
#include <string>
#include <utility>

#include "scheduler/local_time.h"
#include "scheduler/schedule_entry.h"

namespace scheduler_testing {

inline scheduler::schedule_task weekly(std::string name, int week, int hour, int minute) {
  scheduler::schedule_task t;
  t.book_name = std::move(name);
  t.type = 'A';
  t.week = week;
  t.hour = hour;
  t.minute = minute;
  return t;
}

inline scheduler::schedule_task one_time(std::string name, int y, int mo, int d, int h, int mi) {
  scheduler::schedule_task t;
  t.book_name = std::move(name);
  t.type = 'B';
  t.datetime = scheduler::make_local_time(y, mo, d, h, mi, 0);
  return t;
}

}  // namespace scheduler_testing
