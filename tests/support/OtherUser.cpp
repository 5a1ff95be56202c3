/*
 * Builds command lines that run as the user nobody, and a folder to share with that user. Run
 * wraps a shell command through Command, which picks setpriv or sudo by the current user, and
 * turns the result into one quoted line for RunShellCommand.
 */
#include "support/OtherUser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/ShellCommand.h"

namespace velkor::test {

namespace {

// A single quote cannot be escaped inside single quotes, so each one closes the string, adds \'
// and reopens it: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::vector<std::string> OtherUser::Command(const std::vector<std::string>& command) {
  std::vector<std::string> prefix;
  if (::geteuid() == 0) {
    prefix = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  } else if (RunShellCommand("sudo -n -u nobody true").Status == 0) {
    prefix = {"sudo", "-n", "-u", "nobody"};
  } else {
    ADD_FAILURE() << "This test acts as another user: run it as root, or where 'sudo -n -u "
                     "nobody' needs no password.";
  }
  prefix.insert(prefix.end(), command.begin(), command.end());
  return prefix;
}

bool OtherUser::Run(const std::string& shell, const std::filesystem::path& folder) {
  std::string line;
  // Each word is quoted again because RunShellCommand takes a single line; the inner sh then
  // parses shell itself.
  for (const std::string& word :
       Command({"/bin/sh", "-c", "umask 0 && cd " + Quoted(folder.string()) + " && " + shell}))
    line += Quoted(word) + " ";
  return RunShellCommand(line).Status == 0;
}

std::filesystem::path OtherUser::SharedFolder(const std::filesystem::path& parent) {
  namespace fs = std::filesystem;
  const fs::path shared = parent / "shared";
  // Others need the execute bit on parent to reach the folder inside it.
  fs::permissions(parent, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  fs::create_directory(shared);
  // Set explicitly, since the umask limits the mode that create_directory gives.
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  return shared;
}

}  // namespace velkor::test
