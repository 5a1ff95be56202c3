#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/Failure.h"

namespace velkor {

// Late-bound automation: objects reached by member name, as a spreadsheet
// application's automation server offers them.

class AutomationObject;
using AutomationRef = std::shared_ptr<AutomationObject>;

// A value handed to or returned by a member: nothing, an integer, a text or an object.
using Variant = std::variant<std::monostate, std::int32_t, std::u16string, AutomationRef>;

// A positional argument has no name.
struct Argument {
  std::u16string Name;
  Variant Value;

  friend bool operator==(const Argument&, const Argument&) = default;
};

inline Argument Positional(Variant value) {
  return {{}, std::move(value)};
}
inline Argument Named(std::u16string name, Variant value) {
  return {std::move(name), std::move(value)};
}

// How a member is invoked. Callers that cannot tell a method from a property
// read ask for both at once.
enum class CallKind : unsigned { Method = 1, PropertyGet = 2, PropertyPut = 4 };

constexpr CallKind operator|(CallKind a, CallKind b) {
  return static_cast<CallKind>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Includes(CallKind kinds, CallKind kind) {
  return (static_cast<unsigned>(kinds) & static_cast<unsigned>(kind)) != 0;
}

// What an automation server refuses: an unknown member, wrong arguments, a
// failed operation. The message names the member where there is one.
class AutomationFailure : public Failure {
 public:
  using Failure::Failure;
};

class AutomationObject {
 public:
  virtual ~AutomationObject() = default;

  // The member is looked up by name at every call, without regard to case.
  // For a property write the value is the last positional argument.
  virtual Variant Invoke(std::u16string_view member, CallKind kind,
                         std::span<const Argument> arguments) = 0;
};

// Calls a member of `object`.
Variant Invoke(const AutomationRef& object, std::u16string_view member, CallKind kind,
               std::initializer_list<Argument> arguments = {});

// The object a member returned; fails, naming the member, when it returned none.
AutomationRef ObjectFrom(const Variant& result, std::u16string_view member);

// True when two member names differ at most in letter case.
bool SameMemberName(std::u16string_view a, std::u16string_view b);

AutomationFailure UnknownMember(std::u16string_view member);

}  // namespace velkor
