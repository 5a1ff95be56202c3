/*
 * Checks which files SqliteJournal refuses to open in a folder shared with other users. One good
 * journal is made and copied under several names, then each copy, or a file beside it, is given
 * one fault. The loop opens the names one by one and compares the whole refusal text, and the last
 * checks look for traces the refused opens may have left.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "JournalSettings.h"
#include "journal/JournalFailure.h"
#include "journal/SqliteJournal.h"
#include "platform/AsciiText.h"
#include "platform/Utf.h"
#include "support/OtherUser.h"
#include "support/TempDir.h"

namespace velkor::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// In a folder that other users share, as /tmp: a journal is made for its
// owner alone, and any file at its name or beside it that another user made,
// or may write, is refused before SQLite reads it.
TEST(SqliteJournalTest, AJournalInASharedFolderIsTheUsersOwn) {
  namespace fs = std::filesystem;
  TempDir folder;
  const fs::path shared = OtherUser::SharedFolder(folder.Path());
  // The temporary journal closes at the end of this statement, and SQLite then folds the
  // write-ahead log into the main file, so copying that one file is enough.
  SqliteJournal(shared / "mine.journal").Begin(JournalSettings());
  EXPECT_EQ(fs::status(shared / "mine.journal").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  for (const char* name : {"open.journal", "wal.journal", "shm.journal", "hot.journal"})
    fs::copy_file(shared / "mine.journal", shared / name);
  fs::permissions(shared / "open.journal", fs::perms::others_write, fs::perm_options::add);
  ASSERT_TRUE(
      OtherUser::Run(": > theirs.journal && : > wal.journal-wal && : > shm.journal-shm && "
                     ": > hot.journal-journal && : > new.journal-wal",
                     shared));
  // The link's target does not exist, so following the link would create elsewhere.journal, which
  // is looked for at the end.
  fs::create_symlink(shared / "elsewhere.journal", shared / "link.journal");
  const struct {
    const char* journal;
    // The file the refusal blames. In the last four cases it lies beside the opened one, and
    // new.journal itself does not even exist.
    const char* file;
    const char* said;
  } cases[] = {
      {"theirs.journal", "theirs.journal", "owned by another user"},
      {"open.journal", "open.journal", "writable by other users"},
      {"link.journal", "link.journal", "a symbolic link"},
      {"wal.journal", "wal.journal-wal", "owned by another user"},
      {"shm.journal", "shm.journal-shm", "owned by another user"},
      {"hot.journal", "hot.journal-journal", "owned by another user"},
      {"new.journal", "new.journal-wal", "owned by another user"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.journal);
    try {
      SqliteJournal journal(shared / c.journal);
      ADD_FAILURE() << "opened";
    } catch (const JournalRefusal& refusal) {
      EXPECT_EQ(ToUtf8(refusal.Message()), "The journal '" + (shared / c.journal).string() +
                                               "' cannot be trusted: '" +
                                               (shared / c.file).string() + "' is " + c.said + ".");
    }
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(shared / "elsewhere.journal")))
      << "nothing made through the link";
  EXPECT_EQ(fs::file_size(shared / "theirs.journal"), 0u);
  EXPECT_EQ(fs::file_size(shared / "wal.journal-wal"), 0u);
}

}  // namespace
}  // namespace velkor::test
