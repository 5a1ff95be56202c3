#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "app/FetcherPageSource.h"
#include "app/RetryWaiter.h"
#include "app/RetryingPageSource.h"
#include "harvest/HarvestRun.h"
#include "harvest/HarvestWindow.h"
#include "harvest/MarketSettings.h"
#include "harvest/ResultList.h"
#include "harvest/SearchSettings.h"
#include "net/PageFetcher.h"
#include "platform/AnsiCodePage.h"
#include "ui/Desktop.h"
#include "ui_Unit1.h"

class QAbstractButton;
class QFileDialog;

namespace velkor {

class ResultListModel;

// The program's one window: its controls come from Unit1.ui, the handlers are
// the methods named after control and event. Every handler is wired through a
// guard, so a failure it lets out shows in the failure box and never reaches
// Qt's event loop. It owns the one PageFetcher, which serves the window's
// messages while it waits, so any handler can run inside a harvest; so does a
// wait before a request is asked again, which Stop ends.
class TForm1 : public QWidget, public HarvestWindow, private RetryWaiter, private Ui::TForm1 {
  Q_OBJECT

 public:
  // The marketplace, the fetcher's settings and those of its waits and repeats
  // are the program's unless tests hand in their own; the window serves its
  // messages through the fetcher.
  explicit TForm1(QWidget* parent = nullptr, MarketSettings market = CompiledMarketSettings(),
                  FetcherSettings fetcher = {}, RetrySettings retry = {});
  ~TForm1() override;

  ResultList& Results() override { return results_; }
  // Scrolls the list only when its last row is wholly out of view.
  void MakeLastRowVisible() override;
  // The selected row's index, or -1.
  int SelectedIndex() const;

  // Puts cookies from elsewhere (a cookie file) into the fetcher's store.
  void KeepCookies(const std::vector<Cookie>& cookies);

  void SetDesktop(std::unique_ptr<Desktop> desktop) { desktop_ = std::move(desktop); }
  // The code page of keyword files; the system's unless one is handed in.
  void SetAnsiCodePage(const AnsiCodePage& codePage) { codePage_ = &codePage; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A close request during a harvest is kept until Button1Click returns.
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Edit3KeyPress(QChar key);
  void Button5Click();
  void ListView1ColumnClick(int column);
  void ListView1DblClick();

  void SetUpWindow();
  void SetUpListView1();
  void SetUpRadioGroup();
  void SetUpOpenDialog1();
  void SetUpSaveDialog1();
  void WireHandlers();
  void WireClick(QAbstractButton* button, void (TForm1::*handler)());
  template <typename Handler>
  void Guarded(Handler&& handler) noexcept;

  // The harvest the controls describe, with the page count read from Edit2.
  SearchSettings SettingsOfControls(int pageCount) const;

  // The window's operations as the harvest sees them; the filter texts and
  // the priority are read from the controls at each call.
  std::u16string ShopTypeText() const override;
  std::u16string RegionText() const override;
  std::u16string RatingThresholdText() const override;
  ContactPriority CurrentContactPriority() const override;
  void WriteStatusLine(const std::u16string& text) override;
  void ShowInformation(const std::u16string& text) override;
  void Pause(std::chrono::milliseconds duration) override;

  bool Wait(std::chrono::milliseconds duration, const std::u16string& reason) override;
  void Declined(std::chrono::seconds, const std::u16string&) override {}
  // Serves the window's messages until duration has passed or Stop was clicked.
  bool ServedWaitForStop(std::chrono::milliseconds duration);

  ResultList results_;
  std::unique_ptr<ResultListModel> model_;
  std::unique_ptr<Desktop> desktop_;
  const AnsiCodePage* codePage_ = nullptr;
  QFileDialog* OpenDialog1;
  QFileDialog* SaveDialog1;
  PageFetcher fetcher_;
  FetcherPageSource pages_{fetcher_};
  RetryingPageSource retrying_;
  const std::u16string searchEndpoint_;
  HarvestRun run_;
  bool closeRequested_ = false;
};

}  // namespace velkor
