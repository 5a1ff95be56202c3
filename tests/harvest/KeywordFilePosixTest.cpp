#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "harvest/KeywordFile.h"
#include "harvest/KeywordFileFixture.h"
#include "platform/FileFailure.h"
#include "platform/Utf.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

class KeywordFilePosixTest : public test::KeywordFileFixture {};

TEST_F(KeywordFilePosixTest, RefusesAnythingButARegularFileOfAtMost16MiBNamingIt) {
  const std::filesystem::path folder = dir_ / "folder.txt";
  std::filesystem::create_directory(folder);
  const std::filesystem::path fifo = dir_ / "fifo.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path zeros = dir_ / "zeros.txt";
  std::filesystem::create_symlink("/dev/zero", zeros);
  const std::string megabyteOfLines = std::string(1023, 'k') + "\n";
  std::string text;
  for (int i = 0; i < 1024 * 17; ++i)
    text += megabyteOfLines;
  const std::filesystem::path large = Write(text, "large.txt");
  const struct {
    std::filesystem::path path;
    std::string reason;
  } cases[] = {
      {dir_ / "missing.txt", "No such file or directory"},
      {folder, "Is a directory"},
      {fifo, "Not a regular file"},
      {zeros, "Not a regular file"},
      {"/dev/zero", "Not a regular file"},
      {large, "File too large"},
  };
  for (const auto& c : cases) {
    try {
      KeywordFile file(c.path);
      ADD_FAILURE() << c.path << " opened";
    } catch (const FileFailure& failure) {
      EXPECT_EQ(ToUtf8(failure.Message()),
                "Cannot open file \"" + c.path.string() + "\". " + c.reason);
    }
  }
  text.resize(kMaxKeywordFileBytes);
  EXPECT_EQ(Lines(Write(text, "largest.txt")).size(), 1024u * 16) << "16 MiB is read";
}

TEST_F(KeywordFilePosixTest, FailsOnAReadThatFails) {
  // The process's own memory at address 0 opens but cannot be read.
  const std::filesystem::path unreadable = dir_ / "memory.txt";
  std::filesystem::create_symlink("/proc/self/mem", unreadable);
  KeywordFile file(unreadable);
  std::string line;
  EXPECT_THROW(file.ReadLine(line), FileFailure);
}

}  // namespace
}  // namespace velkor
