#include "cli/ProgressLine.h"

#include <algorithm>
#include <cstdio>

#include "app/ServedWait.h"
#include "cli/PrintableText.h"

namespace velkor {

namespace {

constexpr int kBarWidth = 24;
// Long keywords are cut so that the line fits a common terminal.
constexpr std::size_t kKeywordShown = 16;

// Minutes are not carried into hours: 3725 seconds give "62:05".
std::string Clock(std::chrono::steady_clock::duration duration) {
  const long seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld", seconds / 60, seconds % 60);
  return text;
}

std::int64_t Pages(const RunProgress& progress) {
  // One factor is widened first, so the product is computed in 64 bits.
  return std::int64_t{progress.Keywords} * progress.PagesPerKeyword;
}

// The share of the run done, from 0 to 1: whole pages, and the current page
// by its handled entries.
double DoneShare(const RunProgress& progress) {
  const std::int64_t pages = Pages(progress);
  if (pages == 0)
    return 1.0;
  const double onPage = progress.EntriesToHandle > 0
                            ? std::min(progress.EntriesOnPage, progress.EntriesToHandle) /
                                  static_cast<double>(progress.EntriesToHandle)
                            : 0.0;
  const auto pagesDone = static_cast<double>(std::max<std::int64_t>(progress.PagesStarted - 1, 0));
  return std::clamp((pagesDone + onPage) / static_cast<double>(pages), 0.0, 1.0);
}

std::string ShownKeyword(const std::u16string& keyword) {
  std::u16string shown = keyword.substr(0, kKeywordShown);
  if (shown.size() < keyword.size())
    shown += u"…";
  return PrintableText(shown);
}

template <typename... Pieces>
void Append(std::string& text, const Pieces&... pieces) {
  (text.append(pieces), ...);
}

}  // namespace

std::string ProgressLine(const RunProgress& progress) {
  const double done = DoneShare(progress);
  const int filled = static_cast<int>(done * kBarWidth);
  std::string line = "[";
  line.append(filled, '#').append(kBarWidth - filled, '-');
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(done * 100));
  Append(line, "] ", percent);
  if (progress.PagesStarted > 0) {
    // Counting from 0 for the division and from 1 for display, the 7th page started at 5 per
    // keyword is page 2 of keyword 2.
    const std::int64_t page = (progress.PagesStarted - 1) % progress.PagesPerKeyword + 1;
    const std::int64_t keyword = (progress.PagesStarted - 1) / progress.PagesPerKeyword + 1;
    Append(line, "  keyword ", std::to_string(keyword), "/", std::to_string(progress.Keywords), " ",
           ShownKeyword(progress.Keyword), "  page ", std::to_string(page), "/",
           std::to_string(progress.PagesPerKeyword));
  }
  Append(line, "  ", std::to_string(progress.Rows), " rows  ", Clock(progress.Elapsed));
  if (done > 0) {
    // Assumes the pace so far holds: 60 seconds at a share of 0.25 leave 60 * 3 = 180. A share of
    // 0 has no estimate.
    const auto left = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        progress.Elapsed * ((1 - done) / done));
    Append(line, "  ", Clock(left), " left");
  }
  return line;
}

std::string SummaryLine(const RunProgress& progress, bool stopped) {
  std::string line = stopped ? "Stopped" : "Done";
  Append(line, ": ", std::to_string(progress.Rows), " rows from ",
         std::to_string(progress.PagesStarted), " of ", std::to_string(Pages(progress)),
         " results pages in ", Clock(progress.Elapsed));
  return line;
}

std::string WaitingLine(std::u16string_view what, std::chrono::steady_clock::duration elapsed) {
  return PrintableText(what) + "  " + Clock(elapsed);
}

std::u16string RetryWaitText(std::chrono::milliseconds wait, std::u16string_view reason) {
  std::u16string text = u"Waiting " + SecondsText(wait) + u" s before asking again (";
  text.append(reason).append(u")");
  return text;
}

std::string RetryWaitLine(std::u16string_view text, std::chrono::steady_clock::duration left) {
  const auto seconds =
      std::max<std::int64_t>(std::chrono::ceil<std::chrono::seconds>(left).count(), 0);
  return PrintableText(text) + ", " + std::to_string(seconds) + " s left";
}

}  // namespace velkor
