#pragma once

#include <QWidget>
#include <memory>

#include "AnsiCodePage.h"
#include "Desktop.h"
#include "ResultList.h"
#include "ui_Unit1.h"

class QAbstractButton;
class QFileDialog;

namespace velkor {

class ResultListModel;

// The program's one window: its controls come from Unit1.ui, the handlers are
// the methods named after control and event. Every handler is wired through a
// guard, so a failure it lets out shows in the failure box and never reaches
// Qt's event loop.
class TForm1 : public QWidget, private Ui::TForm1 {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  ResultList& Results() { return results_; }
  // Scrolls the list only when its last row is wholly out of view.
  void MakeLastRowVisible();
  // The selected row's index, or -1.
  int SelectedIndex() const;

  Desktop& CurrentDesktop() { return *desktop_; }
  void SetDesktop(std::unique_ptr<Desktop> desktop) { desktop_ = std::move(desktop); }
  // The code page of keyword files; the system's unless one is handed in.
  void SetAnsiCodePage(const AnsiCodePage& codePage) { codePage_ = &codePage; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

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

  ResultList results_;
  std::unique_ptr<ResultListModel> model_;
  std::unique_ptr<Desktop> desktop_;
  const AnsiCodePage* codePage_ = nullptr;
  QFileDialog* OpenDialog1;
  QFileDialog* SaveDialog1;
};

}  // namespace velkor
