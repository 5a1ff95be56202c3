#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "output/SaveTextFile.h"
#include "output/SaveTextFileFailure.h"
#include "platform/FileFailure.h"
#include "platform/Utf.h"
#include "support/FailingWrites.h"
#include "support/FileBytes.h"
#include "support/OtherUser.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

using test::FailureOf;
using test::PathText;
using test::ReadFileBytes;
using test::WriteFileBytes;

std::ptrdiff_t OpenFileCount() {
  return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
}

TEST(SaveTextFile, AFileThatCannotBeCreatedNamesItsPathAndReason) {
  test::TempDir folder;
  WriteFileBytes(folder / "plain", "kept");
  fs::create_directory(folder / "folder.html");
  struct Case {
    fs::path path;
    const char16_t* reason;
  };
  const auto openFiles = OpenFileCount();
  const Case cases[] = {
      {folder / "missing" / "page.html", u"No such file or directory"},
      {folder / "plain" / "page.html", u"Not a directory"},
      {folder / "folder.html", u"Is a directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureOf(u"a", c.path),
              u"Cannot create file \"" + PathText(c.path) + u"\". " + c.reason);
  }
  EXPECT_EQ(OpenFileCount(), openFiles);
  EXPECT_EQ(ReadFileBytes(folder / "plain"), "kept");
  EXPECT_TRUE(fs::is_directory(folder / "folder.html"));
  EXPECT_TRUE(fs::is_empty(folder / "folder.html"));
}

TEST(SaveTextFile, WritesNeitherThroughALinkNorIntoAnythingButARegularFile) {
  test::TempDir folder;
  WriteFileBytes(folder / "someone else's", "theirs");
  fs::create_symlink(folder / "someone else's", folder / "link.html");
  fs::create_symlink(folder / "nowhere", folder / "dangling.html");
  ASSERT_EQ(mkfifo((folder / "fifo.html").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((folder / "read fifo.html").c_str(), 0600), 0);
  // A FIFO that someone reads opens for writing.
  const int reader = open((folder / "read fifo.html").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  struct Case {
    fs::path path;
    const char16_t* reason;
  };
  const Case cases[] = {
      {folder / "link.html", u"Too many levels of symbolic links"},
      {folder / "dangling.html", u"Too many levels of symbolic links"},
      {folder / "fifo.html", u"No such device or address"},
      {folder / "read fifo.html", u"Not a regular file"},
      {"/dev/null", u"Not a regular file"},
  };
  const auto openFiles = OpenFileCount();
  for (const Case& c : cases) {
    EXPECT_EQ(FailureOf(u"a", c.path),
              u"Cannot create file \"" + PathText(c.path) + u"\". " + c.reason);
  }
  EXPECT_EQ(OpenFileCount(), openFiles);
  char byte;
  EXPECT_EQ(read(reader, &byte, 1), 0) << "nothing went into the FIFO";
  close(reader);
  EXPECT_EQ(ReadFileBytes(folder / "someone else's"), "theirs");
  EXPECT_FALSE(fs::exists(folder / "nowhere"));
}

// Another user of a shared working folder makes the dump first, open to all,
// to read every page written there.
TEST(SaveTextFile, RefusesAFileThatAnotherUserMade) {
  test::TempDir folder;
  const fs::path shared = test::OtherUser::SharedFolder(folder.Path());
  ASSERT_TRUE(test::OtherUser::Run("printf theirs > 店铺.html", shared));
  const fs::path dump = shared / "店铺.html";
  EXPECT_EQ(FailureOf(u"a", dump),
            u"Cannot create file \"" + PathText(dump) + u"\". Owned by another user");
  EXPECT_EQ(ReadFileBytes(dump), "theirs");
}

TEST(SaveTextFile, AFailedWriteAfterCreationIsRaisedWithTheFileClosed) {
  test::TempDir folder;
  const fs::path dump = folder / "page.html";
  const auto openFiles = OpenFileCount();
  std::u16string failure;
  {
    const test::FileSizeLimit limit(6);
    failure = FailureOf(u"abcdef", dump);
  }
  EXPECT_EQ(failure, u"Cannot write file \"" + PathText(dump) + u"\". File too large");
  EXPECT_EQ(OpenFileCount(), openFiles);
  EXPECT_EQ(ReadFileBytes(dump), std::string("\xFF\xFE"
                                             "a\0b\0",
                                             6))
      << "what was written before the failure stays";
}

}  // namespace
}  // namespace velkor
