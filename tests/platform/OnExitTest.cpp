#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/base/OnExit.h"

namespace tabrix {
namespace {

// The cleanup runs however the scope is left; raising, it raises from a
// scope left the normal way, and gives way to the failure that is already
// leaving it.
TEST(OnExit, RunsOnEveryWayOutAndKeepsTheFirstFailure) {
  int runs = 0;
  {
    TOnExit count([&runs] { ++runs; });
  }
  EXPECT_EQ(runs, 1);
  EXPECT_THROW(
      {
        TOnExit count([&runs] { ++runs; });
        throw std::runtime_error("body");
      },
      std::runtime_error);
  EXPECT_EQ(runs, 2);

  std::string seen;
  try {
    TOnExit fail([] { throw std::runtime_error("cleanup"); });
  } catch (const std::runtime_error& e) {
    seen = e.what();
  }
  EXPECT_EQ(seen, "cleanup");
  try {
    TOnExit fail([] { throw std::runtime_error("cleanup"); });
    throw std::logic_error("body");
  } catch (const std::exception& e) {
    seen = e.what();
  }
  EXPECT_EQ(seen, "body");
}

}  // namespace
}  // namespace tabrix
