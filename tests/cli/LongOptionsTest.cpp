#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/LongOptions.h"

namespace velkor {
namespace {

enum { kPages, kPriority, kPrint, kOutput, kHelp };

// "print" begins "priority"'s rival and is a whole name of its own; "help"
// takes no value.
constexpr LongOption kOptions[] = {
    {"pages", true, kPages},   {"priority", true, kPriority}, {"print", false, kPrint},
    {"output", true, kOutput}, {"help", false, kHelp},
};

// What the reader gives, one line a step: "id=value", then the operands after
// "operands:", or the error.
std::vector<std::string> Steps(const std::vector<std::string>& arguments) {
  LongOptionReader reader(arguments, kOptions);
  std::vector<std::string> steps;
  for (;;) {
    const OptionStep step = reader.Next();
    if (const auto* error = std::get_if<OptionError>(&step)) {
      steps.push_back("error: " + error->Reason);
      return steps;
    }
    if (std::holds_alternative<OptionsEnd>(step))
      break;
    const FoundOption& found = std::get<FoundOption>(step);
    steps.push_back(std::to_string(found.Id) + "=" + found.Value);
  }
  std::string operands = "operands:";
  for (const std::string& operand : reader.Operands())
    operands += " [" + operand + "]";
  steps.push_back(operands);
  return steps;
}

using Lines = std::vector<std::string>;

TEST(LongOptionReader, ReadsOptionsValuesAndOperandsAsGnuGetoptDoes) {
  const struct {
    Lines arguments;
    Lines steps;
  } cases[] = {
      {{}, {"operands:"}},
      {{"--pages", "2", "--pages=3", "--help"}, {"0=2", "0=3", "4=", "operands:"}},
      // Operands before, between and after the options keep their order.
      {{"a", "--help", "b", "--output", "x.csv", "c"}, {"4=", "3=x.csv", "operands: [a] [b] [c]"}},
      // The next argument is a value whatever it looks like.
      {{"--output", "--help"}, {"3=--help", "operands:"}},
      {{"--output", "--"}, {"3=--", "operands:"}},
      {{"--output=", "--pages=a=b"}, {"3=", "0=a=b", "operands:"}},
      // "--" ends the options; "-" and "" are operands.
      {{"a", "--", "--help", "-x"}, {"operands: [a] [--help] [-x]"}},
      {{"-", "", "--help"}, {"4=", "operands: [-] []"}},
      // A unique beginning stands for the name, a full name for itself.
      {{"--pa", "1", "--o=f", "--he"}, {"0=1", "3=f", "4=", "operands:"}},
      {{"--print", "--prio", "phone"}, {"2=", "1=phone", "operands:"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Steps(c.arguments), c.steps) << testing::PrintToString(c.arguments);
}

TEST(LongOptionReader, StopsAtTheFirstArgumentItCannotReadWithGetoptsWords) {
  const struct {
    Lines arguments;
    Lines steps;
  } cases[] = {
      {{"--help", "--colour=red", "--pages"}, {"4=", "error: unrecognized option '--colour=red'"}},
      {{"--p"},
       {"error: option '--p' is ambiguous; possibilities: '--pages' '--priority' "
        "'--print'"}},
      {{"--pri=x"},
       {"error: option '--pri=x' is ambiguous; possibilities: '--priority' "
        "'--print'"}},
      {{"--=x"},
       {"error: option '--=x' is ambiguous; possibilities: '--pages' '--priority' "
        "'--print' '--output' '--help'"}},
      {{"--he=1"}, {"error: option '--help' doesn't allow an argument"}},
      {{"a", "--out"}, {"error: option '--output' requires an argument"}},
      {{"-x", "--help"}, {"error: invalid option -- 'x'"}},
      {{"-hx"}, {"error: invalid option -- 'h'"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Steps(c.arguments), c.steps) << testing::PrintToString(c.arguments);
}

TEST(LongOptionReader, GivesTheEndOrTheErrorAgainOnceMet) {
  const Lines ended = {"x"};
  LongOptionReader reader(ended, kOptions);
  EXPECT_TRUE(std::holds_alternative<OptionsEnd>(reader.Next()));
  EXPECT_TRUE(std::holds_alternative<OptionsEnd>(reader.Next()));
  EXPECT_EQ(reader.Operands(), ended);
  const Lines failed = {"--nope", "--help"};
  LongOptionReader failing(failed, kOptions);
  EXPECT_TRUE(std::holds_alternative<OptionError>(failing.Next()));
  EXPECT_TRUE(std::holds_alternative<OptionError>(failing.Next()));
}

}  // namespace
}  // namespace velkor
