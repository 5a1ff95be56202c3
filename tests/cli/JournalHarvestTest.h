#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Program.h"
#include "support/ShellCommand.h"
#include "support/StandInMarketplace.h"
#include "support/TempDir.h"
#include "support/TextLines.h"

namespace velkor::test {

// velkor-harvest run to its end in a folder of its own, against a stand-in
// marketplace of five shops a page, with its journal there to look into.
class JournalHarvestTest : public ::testing::Test {
 protected:
  static constexpr char kJournal[] = "h.journal";

  static StandInMarketplace::Options Market() {
    StandInMarketplace::Options options;
    options.shopsPerPage = 5;
    return options;
  }

  // A whole run of the command; its exit status.
  int RunToEnd(const std::vector<std::string>& command) {
    Program run(command, folder_.Path());
    const int status = run.Wait();
    lastError_ = run.StandardError();
    return status;
  }

  // What the journal says with the sqlite3 shell.
  std::vector<std::string> Query(const std::string& sql) const {
    return Lines(
        RunShellCommand("sqlite3 " + (folder_ / kJournal).string() + " \"" + sql + "\"").Output);
  }

  std::string Bytes(const std::string& name) const { return ReadFileBytes(folder_ / name); }

  TempDir folder_;
  std::string lastError_;
};

}  // namespace velkor::test
