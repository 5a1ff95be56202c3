#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace velkor {

// Where a run stands, as the progress line shows it.
struct RunProgress {
  int Keywords;  // in the list
  int PagesPerKeyword;
  std::int64_t PagesStarted;  // results pages fetched or being fetched
  int EntriesOnPage;          // entries of the current page handled so far
  int EntriesToHandle;        // on the current page; 0 until it is cut
  std::u16string Keyword;     // of the current page
  int Rows;
  std::chrono::steady_clock::duration Elapsed;
};

// One line for a terminal: a bar over keywords times pages, the keyword and
// page, the rows so far, the time taken and an estimate of the time left. The
// keyword is shown as PrintableText. Keywords times pages may exceed an int.
std::string ProgressLine(const RunProgress& progress);

// The line that ends a run on a terminal.
std::string SummaryLine(const RunProgress& progress, bool stopped);

// The line of a worker that waits for others: what for, shown as
// PrintableText, and how long so far.
std::string WaitingLine(std::u16string_view what, std::chrono::steady_clock::duration elapsed);

// What a request waits for before it is asked again: "Waiting 15 s before
// asking again (503)".
std::u16string RetryWaitText(std::chrono::milliseconds wait, std::u16string_view reason);

// The progress line while a request waits: its text, shown as PrintableText,
// and the whole seconds left.
std::string RetryWaitLine(std::u16string_view text, std::chrono::steady_clock::duration left);

}  // namespace velkor
