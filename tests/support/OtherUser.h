#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velkor::test {

// Another user of the machine, for what a stranger may do in a folder that
// both share. Root becomes "nobody" through setpriv, an ordinary user through
// `sudo -n -u nobody`. Where neither can be done, each call fails the test with
// a message saying so, rather than leave the case untried.
class OtherUser {
 public:
  // The command run as the other user.
  static std::vector<std::string> Command(const std::vector<std::string>& command);
  // Runs a shell command as the other user, in folder, with umask 0; true
  // when it succeeded.
  static bool Run(const std::string& shell, const std::filesystem::path& folder);
  // A folder inside parent that every user may write to and that only a
  // file's owner may remove from, as /tmp.
  static std::filesystem::path SharedFolder(const std::filesystem::path& parent);
};

}  // namespace velkor::test
