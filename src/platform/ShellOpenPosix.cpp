#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/ShellOpen.h"
#include "platform/Utf.h"

namespace velkor {

// xdg-open, started without a shell and detached: a child starts it and ends
// at once, so the opener is nobody's child here and leaves no zombie behind.
// The owner means nothing to xdg-open.
void ShellOpen(std::u16string_view address, WindowHandle) {
  std::string program = "xdg-open";
  std::string argument = ToUtf8(address);
  char* const arguments[] = {program.data(), argument.data(), nullptr};
  const pid_t child = fork();
  if (child == 0) {
    if (fork() == 0) {
      execvp(arguments[0], arguments);
      _exit(127);
    }
    _exit(0);
  }
  if (child > 0) {
    while (waitpid(child, nullptr, 0) == -1 && errno == EINTR) {
    }
  }
}

}  // namespace velkor
