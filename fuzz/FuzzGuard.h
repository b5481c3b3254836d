#pragma once
// What every fuzz target shares: the product's own exceptions are answers to
// bad input, not findings, so they are swallowed; anything else escapes and
// libFuzzer reports it.

#include <cstddef>
#include <cstdint>

#include "platform/vcl/system/Exceptions.h"

namespace tabrix::fuzz {

template <class Fn>
void ExpectOnlyProductErrors(Fn&& fn) {
  try {
    fn();
  } catch (const Exception&) {
  }
}

}  // namespace tabrix::fuzz
