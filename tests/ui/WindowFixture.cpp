#include "WindowFixture.h"

#include <QtTest/QTest>
#include <utility>

namespace velkor::test {

namespace {

// Swapped out rather than copied: GCC 12 at -O3 takes a copied optional QString
// for uninitialized.
std::optional<QString> TakeFirst(std::deque<std::optional<QString>>& answers) {
  // The queue must not be empty; both callers check that first.
  std::optional<QString> answer;
  answer.swap(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace

void FakeDesktop::RunBox(QMessageBox& box) {
  boxes.push_back(
      {box.windowTitle(), box.text(), box.icon(), box.standardButtons(), box.textFormat()});
}

std::optional<QString> FakeDesktop::RunOpenDialog(QFileDialog& dialog) {
  openDialogs.push_back({dialog.nameFilters(), dialog.defaultSuffix(), dialog.fileMode(),
                         dialog.acceptMode(), dialog.options(), dialog.windowTitle()});
  // An unplanned dialog fails the test and counts as cancelled, so the window's code can carry on.
  if (openDialogAnswers.empty()) {
    ADD_FAILURE() << "the open-file dialog opened unexpectedly";
    return std::nullopt;
  }
  return TakeFirst(openDialogAnswers);
}

std::optional<QString> FakeDesktop::RunSaveDialog(QFileDialog& dialog) {
  saveDialogs.push_back({{dialog.nameFilters(), dialog.defaultSuffix(), dialog.fileMode(),
                          dialog.acceptMode(), dialog.options(), dialog.windowTitle()},
                         dialog.selectedFiles()});
  if (saveDialogAnswers.empty()) {
    ADD_FAILURE() << "the save-file dialog opened unexpectedly";
    return std::nullopt;
  }
  return TakeFirst(saveDialogAnswers);
}

WindowTest::WindowTest(MarketSettings market, FetcherSettings fetcher, RetrySettings retry)
    : form_(nullptr, std::move(market), std::move(fetcher), std::move(retry)) {
  auto desktop = std::make_unique<FakeDesktop>();
  desktop_ = desktop.get();
  form_.SetDesktop(std::move(desktop));
  form_.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&form_));
}

}  // namespace velkor::test
