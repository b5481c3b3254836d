#pragma once
// Inputs that once made a fuzz target fail, kept under
// tests/regressions/<target>/ and replayed by the ordinary test suites.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tabrix::test {

struct TRegressionInput {
  std::filesystem::path path;
  std::vector<std::uint8_t> bytes;
};

// Every file of tests/regressions/<target>/, in name order.
std::vector<TRegressionInput> RegressionInputs(const char* target);

}  // namespace tabrix::test
