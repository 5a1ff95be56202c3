#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velkor {

// A long option that a program takes: "--name", with a value or without.
struct LongOption {
  std::string_view Name;  // without the "--"
  bool TakesValue;
  int Id;
};

// An option read from the command line, with its value ("" for none).
struct FoundOption {
  int Id;
  std::string Value;
};

// Every option is read; the operands are known.
struct OptionsEnd {};

// Why the command line cannot be read, worded as GNU getopt words it, without
// the program's name: "unrecognized option '--colour'".
struct OptionError {
  std::string Reason;
};

using OptionStep = std::variant<FoundOption, OptionsEnd, OptionError>;

// Reads long options in GNU style, one at a time and in order, with no call to
// the system, so that every system reads a command line alike:
// - "--name=value" or "--name value" for an option that takes a value (the
//   next argument is its value whatever it looks like), "--name" otherwise;
// - a name may be shortened to any beginning that no other option shares; a
//   full name always stands for itself;
// - "--" ends the options; "-" and "" are operands; any other argument that
//   begins with "-" is an unknown short option, as there are none;
// - operands may stand before, between or after the options and keep their
//   order.
class LongOptionReader {
 public:
  // Both spans must outlive the reader. `arguments` leaves out the program's name.
  LongOptionReader(std::span<const std::string> arguments, std::span<const LongOption> options);

  // The next option, the end, or the first argument that cannot be read;
  // after an end or an error, the same again.
  OptionStep Next();

  // The operands in their order; all of them once Next has given OptionsEnd.
  const std::vector<std::string>& Operands() const { return operands_; }

 private:
  OptionStep ReadLongOption(std::string_view text);

  std::span<const std::string> arguments_;
  std::span<const LongOption> options_;
  std::size_t next_ = 0;
  std::vector<std::string> operands_;
  std::optional<OptionStep> ended_;  // the end or the error, once met
};

}  // namespace velkor
