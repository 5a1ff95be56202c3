#include "cli/LongOptions.h"

namespace velkor {

namespace {

// Appended piece by piece: GCC 12 at -O3 warns of an overlapping copy when a
// text is put before a std::string (-Wrestrict).
std::string Quoted(std::string_view name) {
  std::string quoted = "'--";
  quoted.append(name).append("'");
  return quoted;
}

std::string Said(std::string_view before, const std::string& what, std::string_view after) {
  std::string text(before);
  text.append(what).append(after);
  return text;
}

}  // namespace

LongOptionReader::LongOptionReader(std::span<const std::string> arguments,
                                   std::span<const LongOption> options)
    : arguments_(arguments), options_(options) {}

OptionStep LongOptionReader::Next() {
  if (ended_)
    return *ended_;
  while (next_ < arguments_.size()) {
    const std::string& argument = arguments_[next_++];
    if (argument == "--") {
      operands_.insert(operands_.end(), arguments_.begin() + static_cast<std::ptrdiff_t>(next_),
                       arguments_.end());
      next_ = arguments_.size();
      break;
    }
    if (argument.starts_with("--")) {
      OptionStep step = ReadLongOption(std::string_view(argument).substr(2));
      if (std::holds_alternative<OptionError>(step))
        ended_ = step;
      return step;
    }
    if (argument.size() > 1 && argument.starts_with('-')) {
      ended_ = OptionError{Said("invalid option -- '", argument.substr(1, 1), "'")};
      return *ended_;
    }
    operands_.push_back(argument);
  }
  ended_ = OptionsEnd{};
  return *ended_;
}

OptionStep LongOptionReader::ReadLongOption(std::string_view text) {
  const std::size_t equals = text.find('=');
  const std::string_view name = text.substr(0, equals);
  const LongOption* found = nullptr;
  for (const LongOption& option : options_) {
    if (option.Name == name)
      found = &option;
  }
  if (!found) {
    std::string possibilities;
    int matches = 0;
    for (const LongOption& option : options_) {
      if (option.Name.starts_with(name)) {
        found = found ? found : &option;
        ++matches;
        possibilities.append(" ").append(Quoted(option.Name));
      }
    }
    if (matches == 0)
      return OptionError{Said("unrecognized option ", Quoted(text), "")};
    if (matches > 1)
      return OptionError{Said("option ", Quoted(text), " is ambiguous; possibilities:") +
                         possibilities};
  }
  if (equals != std::string_view::npos) {
    if (!found->TakesValue)
      return OptionError{Said("option ", Quoted(found->Name), " doesn't allow an argument")};
    return FoundOption{found->Id, std::string(text.substr(equals + 1))};
  }
  if (!found->TakesValue)
    return FoundOption{found->Id, {}};
  if (next_ == arguments_.size())
    return OptionError{Said("option ", Quoted(found->Name), " requires an argument")};
  return FoundOption{found->Id, arguments_[next_++]};
}

}  // namespace velkor
