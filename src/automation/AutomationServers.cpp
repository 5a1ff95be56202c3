/*
 * Keeps one process-wide table of server factories and starts servers from it. Registering and
 * creating both search through Find, so spellings that differ only in case share one entry. An
 * entry with an empty factory is never kept, which lets CreateAutomationObject call whatever it
 * finds.
 */
#include "automation/AutomationServers.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "automation/SpreadsheetApplication.h"

namespace velkor {

namespace {

struct Registration {
  std::u16string programmaticId;
  AutomationServerFactory factory;
};

std::vector<Registration>& Registrations() {
  // Built on first use, so a registration made during static initialisation already finds the
  // built-in server in the table.
  static std::vector<Registration> registrations{
      {u"Excel.Application", CreateSpreadsheetApplication}};
  return registrations;
}

std::vector<Registration>::iterator Find(std::u16string_view programmaticId) {
  auto& registrations = Registrations();
  return std::find_if(registrations.begin(), registrations.end(), [&](const Registration& r) {
    return SameMemberName(r.programmaticId, programmaticId);
  });
}

}  // namespace

AutomationServerFactory RegisterAutomationServer(std::u16string_view programmaticId,
                                                 AutomationServerFactory factory) {
  auto& registrations = Registrations();
  const auto found = Find(programmaticId);
  if (found == registrations.end()) {
    if (factory) {
      registrations.push_back({std::u16string(programmaticId), std::move(factory)});
    }
    return {};
  }
  // The old factory is moved out before a possible erase, so it can still be returned.
  AutomationServerFactory previous = std::exchange(found->factory, std::move(factory));
  if (!found->factory) {
    registrations.erase(found);
  }
  return previous;
}

AutomationRef CreateAutomationObject(std::u16string_view programmaticId) {
  const auto found = Find(programmaticId);
  if (found == Registrations().end()) {
    throw AutomationFailure(u"No automation server is registered as \"" +
                            std::u16string(programmaticId) + u"\"");
  }
  // A factory may return null instead of raising; both end as a failure, so callers never receive
  // a null object.
  AutomationRef object = found->factory();
  if (!object) {
    throw AutomationFailure(u"The automation server \"" + std::u16string(programmaticId) +
                            u"\" did not start");
  }
  return object;
}

}  // namespace velkor
