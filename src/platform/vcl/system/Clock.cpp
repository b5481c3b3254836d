/*
 * Gives the current local time as a TDateTime, from the system clock or from a function installed
 * by TClockOverride. The installed function sits in one static slot, and each override saves the
 * slot's previous value and puts it back when destroyed, so nested overrides must end in reverse
 * order.
 */
#include "platform/vcl/system/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace tabrix {

namespace {

TClockFunction& Current() {
  static TClockFunction clock;
  return clock;
}

}  // namespace

TDateTime SystemNow() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // Milliseconds within the second; the remainder is negative for times before the epoch, hence
  // the correction.
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  if (ms < 0) ms += 1000;
  TDateTime date = 0, time = 0;
  // A date the encoder rejects yields 0 rather than a partial value.
  if (!TryEncodeDate(static_cast<Word>(local.tm_year + 1900), static_cast<Word>(local.tm_mon + 1),
                     static_cast<Word>(local.tm_mday), date))
    return 0;
  // A leap second reads as the last second of its minute.
  TryEncodeTime(static_cast<Word>(local.tm_hour), static_cast<Word>(local.tm_min),
                static_cast<Word>(local.tm_sec > 59 ? 59 : local.tm_sec), static_cast<Word>(ms), time);
  return date + time;
}

TDateTime Now() {
  const TClockFunction& clock = Current();
  return clock ? clock() : SystemNow();
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
  TDateTime n = Now();
  return n - std::trunc(n);
}

TClockOverride::TClockOverride(TDateTime value) : FSaved(Current()) {
  Current() = [value] { return value; };
}

TClockOverride::TClockOverride(TClockFunction clock) : FSaved(Current()) { Current() = std::move(clock); }

TClockOverride::~TClockOverride() { Current() = std::move(FSaved); }

}  // namespace tabrix
