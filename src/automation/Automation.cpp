/*
 * Connects callers of late-bound objects with the servers behind them: it forwards a braced
 * argument list as a span, unwraps an object from a result, and compares member names.
 */
#include "automation/Automation.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace velkor {

Variant Invoke(const AutomationRef& object, std::u16string_view member, CallKind kind,
               std::initializer_list<Argument> arguments) {
  return object->Invoke(member, kind, std::span(arguments.begin(), arguments.size()));
}

AutomationRef ObjectFrom(const Variant& result, std::u16string_view member) {
  // A variant can hold a reference that is itself null, so the reference is tested as well as the
  // type.
  if (const auto* object = std::get_if<AutomationRef>(&result); object && *object) {
    return *object;
  }
  throw AutomationFailure(u"Member \"" + std::u16string(member) + u"\" did not return an object");
}

bool SameMemberName(std::u16string_view a, std::u16string_view b) {
  // Lengths are passed because a view need not be terminated. A comparison that fails counts as
  // different names.
  UErrorCode status = U_ZERO_ERROR;
  const int order =
      u_strCaseCompare(reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                       reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()),
                       U_FOLD_CASE_DEFAULT, &status);
  return U_SUCCESS(status) && order == 0;
}

AutomationFailure UnknownMember(std::u16string_view member) {
  return AutomationFailure(u"Unknown member \"" + std::u16string(member) + u"\"");
}

}  // namespace velkor
