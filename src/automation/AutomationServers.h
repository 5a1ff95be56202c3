#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "automation/Automation.h"

namespace velkor {

// Starts one new instance of a server; raises AutomationFailure when it cannot.
using AutomationServerFactory = std::function<AutomationRef()>;

// Makes `factory` the server for a programmatic identifier such as
// "Excel.Application" (matched without regard to case) and gives back the one
// it replaces, or an empty factory. An empty `factory` unregisters. The
// in-process spreadsheet application is registered as "Excel.Application"
// from the start.
AutomationServerFactory RegisterAutomationServer(std::u16string_view programmaticId,
                                                 AutomationServerFactory factory);

// A new instance of the server registered under the identifier; raises
// AutomationFailure when none is registered or the server cannot start.
AutomationRef CreateAutomationObject(std::u16string_view programmaticId);

}  // namespace velkor
