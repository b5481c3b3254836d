// Every test program starts as a program of the project does: the
// process-wide parts are installed once, before the first test, and taken
// down after the last.

#include <gtest/gtest.h>

#include "platform/win/controls/SystemClasses.h"

namespace {

class TProcessStartUp final : public ::testing::Environment {
 public:
  void SetUp() override { tabrix::RegisterSystemClasses(); }
};

[[maybe_unused]] ::testing::Environment* const kStartUp =
    ::testing::AddGlobalTestEnvironment(new TProcessStartUp);

}  // namespace
