#include "Program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace velkor::test {

Program::Program(const std::vector<std::string>& arguments, const std::filesystem::path& folder)
    : folder_(folder) {
  // Everything the child needs is made before the fork: after it, only
  // calls that are safe in a copy of a threaded process.
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const std::string out = (folder / "stdout").string();
  const std::string err = (folder / "stderr").string();
  const std::string where = folder.string();
  pid_ = fork();
  if (pid_ < 0)
    throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // A group of its own, which its parent keeps from being orphaned: the
    // kernel hangs up on an orphaned group that has a stopped member.
    setpgid(0, 0);
    const int in = open("/dev/null", O_RDONLY);
    const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || outFile < 0 || errFile < 0 || dup2(in, 0) < 0 || dup2(outFile, 1) < 0 ||
        dup2(errFile, 2) < 0 || chdir(where.c_str()) != 0)
      _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
}

Program::~Program() {
  if (status_ < 0 && pid_ > 0) {
    kill(pid_, SIGKILL);
    Wait();
  }
}

void Program::Signal(int signal) const {
  kill(pid_, signal);
}

int Program::Wait() {
  if (status_ >= 0)
    return status_;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR)
      throw std::runtime_error("waitpid failed");
  }
  // A child ended by SIGKILL (9) gives 128 + 9 = 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

std::string Program::StandardOutput() const {
  return ReadFileBytes(folder_ / "stdout");
}

std::string Program::StandardError() const {
  return ReadFileBytes(folder_ / "stderr");
}

}  // namespace velkor::test
