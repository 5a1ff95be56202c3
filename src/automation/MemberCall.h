#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "automation/Automation.h"

namespace velkor {

// One call as a server's member sees it, with the checks every member needs;
// each check that fails raises AutomationFailure naming the member.
class MemberCall {
 public:
  MemberCall(std::u16string_view member, CallKind kind, std::span<const Argument> arguments)
      : member_(member), kind_(kind), arguments_(arguments) {}

  bool Is(std::u16string_view name) const { return SameMemberName(member_, name); }

  // The call must include `kind` and carry `positional` unnamed arguments and
  // no named argument other than `allowedName`.
  void Expect(CallKind kind, std::size_t positional, std::u16string_view allowedName = {}) const;

  std::size_t PositionalCount() const;
  const Variant& PositionalValue(std::size_t index) const;
  // The named argument `name`, or else the positional one at `index`.
  const Variant& NamedOrPositional(std::u16string_view name, std::size_t index) const;

  std::int32_t Integer(const Variant& value) const;
  const std::u16string& Text(const Variant& value) const;

  [[noreturn]] void Fail(std::u16string_view what) const;
  [[noreturn]] void FailUnknown() const;

 private:
  std::u16string_view member_;
  CallKind kind_;
  std::span<const Argument> arguments_;
};

}  // namespace velkor
