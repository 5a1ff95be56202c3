#pragma once

#include <string>

#include "automation/AutomationServers.h"

namespace velkor::test {

// Registers a server under a programmatic identifier for the scope's lifetime.
class ScopedAutomationServer {
 public:
  ScopedAutomationServer(std::u16string programmaticId, AutomationServerFactory factory);
  ~ScopedAutomationServer();
  ScopedAutomationServer(const ScopedAutomationServer&) = delete;
  ScopedAutomationServer& operator=(const ScopedAutomationServer&) = delete;

 private:
  std::u16string programmaticId_;
  AutomationServerFactory previous_;
};

}  // namespace velkor::test
