#pragma once
// Runs `body` twice and checks that the second run leaves no GDI handle
// behind. The first run may create what the platform makes once and keeps
// (stock objects, the screen DC, cached fonts).

#include <gtest/gtest.h>

#include "platform/win/gdi/GdiObjects.h"

namespace tabrix::test {

template <class F>
void ExpectNoHandleLeak(F body) {
  body();
  const std::size_t handles = GdiHandleCount();
  body();
  EXPECT_EQ(GdiHandleCount(), handles);
}

}  // namespace tabrix::test
