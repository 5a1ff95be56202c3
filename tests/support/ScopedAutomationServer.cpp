/*
 * Registers a factory and keeps the one it replaced, which the destructor puts back; nested scopes
 * for one identifier must therefore end in reverse order.
 */
#include "support/ScopedAutomationServer.h"

#include <utility>

namespace velkor::test {

ScopedAutomationServer::ScopedAutomationServer(std::u16string programmaticId,
                                               AutomationServerFactory factory)
    : programmaticId_(std::move(programmaticId)),
      previous_(RegisterAutomationServer(programmaticId_, std::move(factory))) {}

ScopedAutomationServer::~ScopedAutomationServer() {
  RegisterAutomationServer(programmaticId_, std::move(previous_));
}

}  // namespace velkor::test
