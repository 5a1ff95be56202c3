#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velkor {

enum class StandardStream { Output, Error };

// Whether the stream goes to a terminal (a console on Windows) that shows
// what is written to it, rather than to a file or a pipe.
bool IsTerminal(StandardStream stream);

// Writes UTF-8 text to standard error at once, flushed; a failure is ignored.
// To a file or a pipe the bytes go unchanged; on a Windows console the text
// is shown as UTF-16.
void WriteStandardError(std::string_view utf8);

// Writes every byte to standard output, unchanged (a CSV keeps its own CR LF,
// none is added) when it is a file or a pipe; shown as UTF-16 on a Windows
// console. Returns 0 or the system's error number.
int WriteStandardOutput(std::string_view utf8);

// The program's arguments after its name, as UTF-8: on POSIX the bytes of
// argv as they are, on Windows the UTF-16 command line converted, whatever
// the code page.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace velkor
