/*
 * Checks, with files only a POSIX system offers, that ReadCookieFile refuses whatever is not a
 * regular file, and that a missing file is reported with the system's own error text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "net/CookieFile.h"
#include "net/CookieFileReadFixture.h"
#include "platform/FileFailure.h"
#include "platform/Utf.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

class CookieFileReadPosixTest : public test::CookieFileReadFixture {};

TEST_F(CookieFileReadPosixTest, RefusesWhatIsNotARegularFile) {
  const std::filesystem::path fifo = folder_ / "fifo";
  // Nobody writes to this pipe, so an ordinary blocking open for reading would wait for ever.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", folder_ / "zero");
  for (const std::filesystem::path& path : {fifo, folder_.Path(), folder_ / "zero"}) {
    EXPECT_EQ(Refusal(path),
              "Cannot read the cookie file \"" + path.string() + "\". It is not a regular file.");
  }
  const std::filesystem::path missing = folder_ / "missing.txt";
  EXPECT_EQ(Refusal(missing),
            "Cannot read the cookie file \"" + missing.string() + "\". No such file or directory");
}

}  // namespace
}  // namespace velkor
