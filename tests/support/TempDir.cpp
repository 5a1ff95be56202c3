#include "support/TempDir.h"

#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace velkor::test {

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("velkor-" + std::to_string(random() % 1'000'000'000'000ULL));
    // Fails, and so tries another name, when the folder exists already.
    if (std::filesystem::create_directory(candidate)) {
      // Private, as mkdtemp makes it.
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all);
      path_ = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace velkor::test
