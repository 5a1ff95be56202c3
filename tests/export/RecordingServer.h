#pragma once

#include <memory>
#include <string>
#include <vector>

#include "automation/Automation.h"
#include "automation/AutomationServers.h"

namespace velkor::test {

// An automation server that writes down every call made on it and on the
// objects it hands out, one line a call: object, member, kind, arguments.
// Every call that reads gives a new object, named after the call that gave it.
// A call of the member `failingMember` fails as an unknown member.
class RecordingServer {
 public:
  explicit RecordingServer(std::u16string failingMember = {});

  AutomationRef Start();

  const std::vector<std::string>& Calls() const { return log_->calls; }
  // How many of the objects handed out are still held by someone.
  int ObjectsAlive() const;

  struct Log {
    std::u16string failingMember;
    std::vector<std::string> calls;
    std::vector<std::weak_ptr<AutomationObject>> objects;
  };

 private:
  std::shared_ptr<Log> log_;
};

}  // namespace velkor::test
