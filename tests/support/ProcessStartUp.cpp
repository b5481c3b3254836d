// Every test program starts as a program of the project does: its start-up
// scope is in place from before the first test until after the last (the
// headless desktop, no printers, the system's window classes).

#include <gtest/gtest.h>

#include <optional>

#include "platform/vcl/controls/StartUp.h"

namespace {

class TProcessStartUp final : public ::testing::Environment {
 public:
  void SetUp() override { FParts.emplace(tabrix::TProcessParts{}); }
  void TearDown() override { FParts.reset(); }

 private:
  std::optional<tabrix::TInstall> FParts;
};

[[maybe_unused]] ::testing::Environment* const kStartUp = ::testing::AddGlobalTestEnvironment(new TProcessStartUp);

}  // namespace
