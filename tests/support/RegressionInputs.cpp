/*
 * Loads the saved failing inputs of one fuzz target from the source tree, each regular file with
 * its full bytes, so ordinary tests can replay them.
 */
#include "support/RegressionInputs.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tabrix::test {

std::vector<TRegressionInput> RegressionInputs(const char* target) {
  std::vector<TRegressionInput> inputs;
  const std::filesystem::path dir = std::filesystem::path(TABRIX_SOURCE_DIR) / "tests" / "regressions" / target;
  if (!std::filesystem::is_directory(dir)) return inputs;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    inputs.push_back({entry.path(), std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {})});
  }
  // directory_iterator yields entries in no set order; sorting by path keeps the replay order
  // stable.
  std::sort(inputs.begin(), inputs.end(),
            [](const TRegressionInput& a, const TRegressionInput& b) { return a.path < b.path; });
  return inputs;
}

}  // namespace tabrix::test
