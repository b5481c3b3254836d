#pragma once
// The clock behind Now, Date and Time: the local wall clock, or a function
// set by tests so that logs and PDF dates are reproducible.

#include <functional>

#include "platform/vcl/format/DateTime.h"

namespace tabrix {

using TClockFunction = std::function<TDateTime()>;

TDateTime Now();
// The whole part of Now; the fraction of Now.
TDateTime Date();
TDateTime Time();

// The local time of the system clock, ignoring any clock set by tests.
TDateTime SystemNow();

// Fixes the clock at `value` until destroyed; the previous clock returns.
class TClockOverride {
 public:
  explicit TClockOverride(TDateTime value);
  explicit TClockOverride(TClockFunction clock);
  ~TClockOverride();
  TClockOverride(const TClockOverride&) = delete;
  TClockOverride& operator=(const TClockOverride&) = delete;

 private:
  TClockFunction FSaved;
};

}  // namespace tabrix
