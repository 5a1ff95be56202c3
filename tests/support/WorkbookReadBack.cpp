#include "support/WorkbookReadBack.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/ShellCommand.h"
#include "support/TempDir.h"

extern char** environ;

namespace velkor::test {

namespace {

void Run(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  // argv holds pointers into these strings, so arguments must stay unchanged until the spawn.
  // posix_spawnp needs the null pointer at the end.
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // The order counts: after a failed spawn there is no child to wait for. A child ended by a
  // signal counts as a failure too.
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    throw std::runtime_error("soffice failed");
  }
}

// Converts `workbook` with LibreOffice and gives the converted file's bytes.
std::string Convert(const std::filesystem::path& workbook, const std::string& format,
                    const std::string& extension) {
  // Holds both the profile and the converted file, so the bytes must be read before this goes out
  // of scope.
  TempDir work;
  Run({"soffice", "-env:UserInstallation=file://" + (work / "profile").string(), "--headless",
       "--convert-to", format, "--outdir", (work / "out").string(), workbook.string()});
  const auto converted = work / "out" / workbook.filename().replace_extension(extension);
  std::ifstream in(converted, std::ios::binary);
  if (!in) {
    throw std::runtime_error("soffice made no " + converted.string());
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The rows that read_csv.py or read_xlsx.py in this folder print for file.
CsvRows ReadWithScript(const std::string& script, const std::filesystem::path& file,
                       const std::string& reader) {
  const std::string command =
      "/usr/bin/python3 '" VELKOR_SUPPORT_SOURCE "/" + script + "' '" + file.string() + "'";
  const ShellCommandResult read = RunShellCommand(command);
  if (read.Status != 0) {
    throw std::runtime_error(reader + " cannot read " + file.string());
  }
  const std::string& output = read.Output;
  CsvRows rows;
  std::size_t at = 0;
  const auto number = [&](char end) {
    const std::size_t stop = output.find(end, at);
    const std::size_t value = std::stoul(output.substr(at, stop - at));
    at = stop + 1;
    return value;
  };
  while (at < output.size()) {
    std::vector<std::string>& row = rows.emplace_back(number('\n'));
    for (std::string& cell : row) {
      const std::size_t length = number(':');
      cell = output.substr(at, length);
      at += length;
    }
  }
  return rows;
}

}  // namespace

CsvRows ReadFirstSheetAsCsv(const std::filesystem::path& workbook) {
  // Comma, double quote, UTF-8 (76), from the first line.
  return ParseCsv(Convert(workbook, "csv:Text - txt - csv (StarCalc):44,34,76,1", ".csv"));
}

CsvRows ReadCsvWithPython(const std::filesystem::path& file) {
  return ReadWithScript("read_csv.py", file, "Python's csv module");
}

CsvRows ReadFirstSheetWithOpenpyxl(const std::filesystem::path& workbook) {
  return ReadWithScript("read_xlsx.py", workbook, "openpyxl");
}

std::vector<std::string> ReadSheetNames(const std::filesystem::path& workbook) {
  const std::string command =
      "/usr/bin/python3 -c 'import openpyxl, sys; "
      "print(*openpyxl.load_workbook(sys.argv[1], read_only=True).sheetnames, sep=\"\\n\")' '" +
      workbook.string() + "'";
  const ShellCommandResult read = RunShellCommand(command);
  if (read.Status != 0) {
    throw std::runtime_error("openpyxl cannot read " + workbook.string());
  }
  std::vector<std::string> names;
  std::istringstream lines(read.Output);
  for (std::string name; std::getline(lines, name);) {
    names.push_back(name);
  }
  return names;
}

CsvRows ParseCsv(const std::string& text) {
  CsvRows rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // A doubled quote inside quotes stands for one quote, so "a""b" reads as a"b. This must be
      // tested before the closing quote.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      // A moved-from string has an unspecified value, so it is cleared before the next field.
      field.clear();
    } else if (c == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
    } else if (c != '\r') {
      field += c;
    }
  }
  // Takes in a last line that has no line break. After a final line break both are empty and no
  // extra row appears.
  if (!field.empty() || !row.empty()) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace velkor::test
