/*
 * Checks one call against what a member accepts and reads its arguments. Expect settles the kind,
 * the names and the number of arguments; the accessors then pick a value, and Integer and Text
 * check its type without converting it. The object holds only views, so the name and arguments
 * must outlive it.
 */
#include "automation/MemberCall.h"

namespace velkor {

void MemberCall::Expect(CallKind kind, std::size_t positional,
                        std::u16string_view allowedName) const {
  if (!Includes(kind_, kind)) {
    Fail(kind == CallKind::PropertyPut ? u"can only be written"
         : kind == CallKind::Method    ? u"can only be called"
                                       : u"can only be read");
  }
  for (const Argument& argument : arguments_) {
    // The allowed name is permitted, not required; a value given neither way is noticed only when
    // it is read.
    if (!argument.Name.empty() &&
        (allowedName.empty() || !SameMemberName(argument.Name, allowedName))) {
      Fail(u"has no parameter \"" + argument.Name + u"\"");
    }
  }
  if (PositionalCount() != positional) {
    Fail(u"was given the wrong number of arguments");
  }
}

std::size_t MemberCall::PositionalCount() const {
  std::size_t count = 0;
  for (const Argument& argument : arguments_) {
    count += argument.Name.empty() ? 1 : 0;
  }
  return count;
}

const Variant& MemberCall::PositionalValue(std::size_t index) const {
  for (const Argument& argument : arguments_) {
    // Named arguments do not use up the index. With unnamed A, named N and unnamed B, index 1
    // drops to 0 at A, passes N and returns B.
    if (argument.Name.empty() && index-- == 0) {
      return argument.Value;
    }
  }
  Fail(u"is missing an argument");
}

const Variant& MemberCall::NamedOrPositional(std::u16string_view name, std::size_t index) const {
  for (const Argument& argument : arguments_) {
    // Unnamed arguments carry an empty name, so an empty `name` would match the first of them.
    if (SameMemberName(argument.Name, name)) {
      return argument.Value;
    }
  }
  return PositionalValue(index);
}

std::int32_t MemberCall::Integer(const Variant& value) const {
  if (const auto* integer = std::get_if<std::int32_t>(&value)) {
    return *integer;
  }
  Fail(u"expects an integer");
}

const std::u16string& MemberCall::Text(const Variant& value) const {
  if (const auto* text = std::get_if<std::u16string>(&value)) {
    return *text;
  }
  Fail(u"expects a text");
}

void MemberCall::Fail(std::u16string_view what) const {
  throw AutomationFailure(u"Member \"" + std::u16string(member_) + u"\" " + std::u16string(what));
}

void MemberCall::FailUnknown() const {
  throw UnknownMember(member_);
}

}  // namespace velkor
