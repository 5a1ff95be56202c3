#include "cli/ConsoleWindow.h"

#include <thread>

#include "app/ServedWait.h"
#include "cli/PrintableText.h"
#include "cli/StopSignals.h"
#include "harvest/HarvestAbandoned.h"
#include "harvest/KeywordList.h"
#include "platform/AsciiText.h"
#include "platform/Terminal.h"

namespace velkor {

namespace {

// Sent after a redrawn line, to erase what remains of a longer one before it.
constexpr std::string_view kClearToEnd = "\x1b[K";
constexpr std::string_view kClearLine = "\r\x1b[K";

FetcherSettings PumpedBy(std::function<void()> pump) {
  FetcherSettings settings;
  settings.MessagePump = std::move(pump);
  return settings;
}

RetrySettings RetrySettingsOf(const HarvestOptions& options) {
  RetrySettings settings;
  if (options.RetryWaits)
    settings.Waits = *options.RetryWaits;
  if (options.MaxWait)
    settings.MaxWait = *options.MaxWait;
  return settings;
}

}  // namespace

ConsoleWindow::ConsoleWindow(const HarvestOptions& options)
    : options_(options),
      keywords_(SplitKeywordList(options_.Settings.KeywordListText)),
      pagesPerKeyword_(options_.Settings.PageCount),
      terminal_(IsTerminal(StandardStream::Error)),
      fetcher_(PumpedBy([this] { ServeWhileWaiting(); })),
      retrying_(pages_, *this, RetrySettingsOf(options_)),
      run_(*this, retrying_) {
  run_.AddObserver(*this);
}

void ConsoleWindow::KeepCookies(const std::vector<Cookie>& cookies) {
  for (const Cookie& cookie : cookies)
    fetcher_.Cookies().Keep(cookie);
}

void ConsoleWindow::Run() {
  start_ = std::chrono::steady_clock::now();
  const auto finish = [this] {
    if (terminal_) {
      ClearLine();
      Write(SummaryLine(Progress(), StopSignal() != 0) + "\n");
    }
  };
  Draw();
  try {
    run_.Start(options_.Settings);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void ConsoleWindow::WriteStatusLine(const std::u16string& text) {
  // On a terminal the status text itself is not shown; it only prompts a redraw of the progress
  // line.
  if (terminal_)
    Draw();
  else
    Write(PrintableText(text) + "\n");
}

void ConsoleWindow::ShowInformation(const std::u16string& text) {
  // Clearing also empties drawn_, so the Draw below prints the progress line again even if it has
  // not changed.
  ClearLine();
  Write(PrintableText(text) + "\n");
  Draw();
}

// The fixed pause serves nothing, as in the window; a signal that came
// meanwhile abandons the run after its entry, before the next one. What a busy
// server adds to it is a wait that serves and ends on a signal.
void ConsoleWindow::Pause(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
  NoticeStopSignal();
  const std::chrono::milliseconds slower = retrying_.PauseAfterEntry(duration) - duration;
  if (slower > std::chrono::milliseconds(0))
    ServedWait(
        slower, [this] { ServeWhileWaiting(); }, [] { return false; });
  Draw();
}

bool ConsoleWindow::Wait(std::chrono::milliseconds duration, const std::u16string& reason) {
  retryReason_ = reason;
  retryWait_ = duration;
  retryUntil_ = std::chrono::steady_clock::now() + duration;
  if (!terminal_)
    Write(PrintableText(RetryWaitText(duration, reason)) + "\n");
  try {
    ServedWait(
        duration, [this] { ServeWhileWaiting(); }, [] { return false; });
  } catch (...) {
    retryUntil_.reset();
    throw;
  }
  retryUntil_.reset();
  Draw();
  return true;
}

void ConsoleWindow::Declined(std::chrono::seconds asked, const std::u16string& reason) {
  ClearLine();
  Write(PrintableText(u"velkor-harvest: the server asked to wait " + DecimalText(asked.count()) +
                      u" s (" + reason + u"), longer than --max-wait; not waited for") +
        "\n");
  Draw();
}

void ConsoleWindow::PageBegun(const PagePlace& page, const std::u16string& url) {
  pagesStarted_ = std::int64_t{page.KeywordIndex} * pagesPerKeyword_ + page.PageIndex + 1;
  entriesOnPage_ = 0;
  entriesToHandle_ = 0;
  pageUrl_ = url;
  ++resultsPagesBegun_;
  Draw();
}

// A sign-in or verification page, or a changed layout, gives no entries; the
// window says nothing then, but a user of a long harvest must be told.
void ConsoleWindow::PageCut(const PagePlace& page, int entriesToHandle) {
  entriesToHandle_ = entriesToHandle;
  if (entriesToHandle > 0) {
    ++resultsPagesWithEntries_;
    return;
  }
  const std::size_t keyword = static_cast<std::size_t>(page.KeywordIndex);
  ClearLine();
  Write(PrintableText(u"velkor-harvest: keyword '" +
                      (keyword < keywords_.size() ? keywords_[keyword] : u"") + u"' page " +
                      DecimalText(page.PageIndex + 1) + u", " + pageUrl_ +
                      u": the results page held no shop entries; it may ask for a sign-in or "
                      u"verification, or its layout may have changed") +
        "\n");
  Draw();
}

void ConsoleWindow::EntryHandled(const HandledEntry& entry) {
  entriesOnPage_ = entry.Place.EntryNumber;
}

void ConsoleWindow::EntryLeft(const HandledEntry& entry) {
  entriesOnPage_ = entry.Place.EntryNumber;
}

void ConsoleWindow::ServeWhileWaiting() {
  // Checked first, so that no further work or drawing is done once a signal has come.
  NoticeStopSignal();
  if (alsoWhileWaiting_)
    alsoWhileWaiting_();
  Draw();
}

void ConsoleWindow::WaitFor(const std::u16string& what, std::chrono::milliseconds duration) {
  NoticeStopSignal();
  if (waitingFor_.empty())
    waitingSince_ = std::chrono::steady_clock::now();
  if (terminal_) {
    const std::string line = WaitingLine(what, std::chrono::steady_clock::now() - waitingSince_);
    if (line != drawn_) {
      drawn_ = line;
      Write("\r" + line + std::string(kClearToEnd));
    }
  } else if (what != waitingFor_) {
    Write(PrintableText(what) + "\n");
  }
  waitingFor_ = what;
  std::this_thread::sleep_for(duration);
  // Checked again after the sleep, so a signal that came during it takes effect before the caller
  // goes on.
  NoticeStopSignal();
}

// At a terminal a stop signal means now: a fetch under way is given up through
// the pump, and no further entry is begun.
void ConsoleWindow::NoticeStopSignal() {
  if (StopSignal() != 0)
    throw HarvestAbandoned();
}

RunProgress ConsoleWindow::Progress() const {
  const std::int64_t keywordIndex =
      pagesPerKeyword_ > 0 ? (pagesStarted_ - 1) / pagesPerKeyword_ : 0;
  const bool onKeyword =
      pagesStarted_ > 0 && keywordIndex < static_cast<std::int64_t>(keywords_.size());
  return {static_cast<int>(keywords_.size()),
          pagesPerKeyword_,
          pagesStarted_,
          entriesOnPage_,
          entriesToHandle_,
          onKeyword ? keywords_[static_cast<std::size_t>(keywordIndex)] : std::u16string(),
          results_.Count(),
          std::chrono::steady_clock::now() - start_};
}

// Redraws only when the line changed, so a busy pump costs no output.
void ConsoleWindow::Draw() {
  if (!terminal_)
    return;
  const std::string line = retryUntil_
                               ? RetryWaitLine(RetryWaitText(retryWait_, retryReason_),
                                               *retryUntil_ - std::chrono::steady_clock::now())
                               : ProgressLine(Progress());
  if (line == drawn_)
    return;
  drawn_ = line;
  std::string text = "\r";
  text.append(line).append(kClearToEnd);
  Write(text);
}

void ConsoleWindow::ClearLine() {
  // An empty drawn_ means no line of ours is on the terminal, so there is nothing to erase.
  if (!terminal_ || drawn_.empty())
    return;
  drawn_.clear();
  Write(kClearLine);
}

void ConsoleWindow::Write(std::string_view text) {
  WriteStandardError(text);
}

}  // namespace velkor
