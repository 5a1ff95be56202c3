#include "ui/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <thread>

#include "app/ResultListRows.h"
#include "app/ServedWait.h"
#include "export/Save2Excel.h"
#include "harvest/KeywordFile.h"
#include "harvest/PageCount.h"
#include "harvest/ResultColumns.h"
#include "harvest/SearchFilters.h"
#include "platform/DesktopFonts.h"
#include "platform/Failure.h"
#include "platform/PathText.h"
#include "ui/MessageBoxes.h"
#include "ui/QtText.h"
#include "ui/ResultListModel.h"

namespace velkor {

using namespace Qt::StringLiterals;

namespace {

constexpr QSize kClientSize(881, 503);
constexpr int kFontPixelSize = 11;
constexpr int kRowHeight = 17;
// The header that Ctrl+Shift+S stands for; the sort ignores which one it is.
constexpr int kSalesColumn = 4;

void SetBusyCursor(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// Adds the entries of a filter list to an editable list and leaves it as it
// was: no entry selected, its text as shown before.
void AppendEntries(QComboBox* box, const FilterList& list) {
  const QString shown = box->currentText();
  for (const FilterEntry& entry : list.Entries)
    box->addItem(ToQString(entry.Text));
  box->setCurrentIndex(-1);
  box->setEditText(shown);
}

// Return and Enter (the keypad's too) without Ctrl, Alt or Shift.
bool IsOpenKey(const QKeyEvent& key) {
  return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
         (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The fetcher serves the window's messages while it waits.
FetcherSettings WindowFetcherSettings(FetcherSettings settings) {
  settings.MessagePump = [] { QCoreApplication::processEvents(); };
  return settings;
}

}  // namespace

TForm1::TForm1(QWidget* parent, MarketSettings market, FetcherSettings fetcher, RetrySettings retry)
    : QWidget(parent),
      desktop_(std::make_unique<Desktop>()),
      OpenDialog1(new QFileDialog(this)),
      SaveDialog1(new QFileDialog(this)),
      fetcher_(WindowFetcherSettings(std::move(fetcher))),
      retrying_(pages_, *this, std::move(retry)),
      searchEndpoint_(std::move(market.SearchEndpoint)),
      run_(*this, retrying_, std::move(market.MarketDomain)) {
  setupUi(this);
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
  SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
  SetUpSaveDialog1();
  SetUpWindow();
  SetUpListView1();
  SetUpRadioGroup();
  WireHandlers();
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::KeepCookies(const std::vector<Cookie>& cookies) {
  for (const Cookie& cookie : cookies)
    fetcher_.Cookies().Keep(cookie);
}

void TForm1::SetUpWindow() {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kClientSize);
  QIcon icon;
  for (int size : {16, 32, 48, 256})
    icon.addFile(u":/icons/Project1-%1.png"_s.arg(size));
  setWindowIcon(icon);

  // Tahoma where it is installed; the Chinese texts fall back to the system's
  // Chinese UI font.
  QStringList families{QStringLiteral("Tahoma")};
  for (const std::u16string& family : ChineseUiFontFamilies())
    families.append(ToQString(family));
  QFont font(families.front());
  font.setFamilies(families);
  font.setPixelSize(kFontPixelSize);
  const QFont statusBarFont = StatusBar1->font();
  setFont(font);
  StatusBar1->setFont(statusBarFont);

  // The whole window is centred, title bar and borders too: made now, the
  // native window knows its frame where the system draws one (Windows).
  winId();
  QRect frame = frameGeometry();
  frame.moveCenter(screen()->geometry().center());
  move(frame.topLeft());
}

void TForm1::SetUpListView1() {
  model_ = std::make_unique<ResultListModel>(results_);
  ListView1->setModel(model_.get());
  ListView1->verticalHeader()->hide();
  ListView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ListView1->verticalHeader()->setDefaultSectionSize(kRowHeight);
  QHeaderView* header = ListView1->horizontalHeader();
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setSortIndicatorShown(false);
  // The automatic column takes what the others leave of the list's client
  // width, once: a vertical scroll bar appearing later does not change it.
  ListView1->ensurePolished();
  const int clientWidth = ListView1->contentsRect().width();
  for (int column = 0; column < ResultListModel::kColumnCount; ++column) {
    const int width = column == kAutomaticColumn
                          ? clientWidth - ResultListModel::FixedColumnsWidth()
                          : kResultColumns[column].Width;
    header->resizeSection(column, width);
  }
}

// The two radio buttons are one tab stop, entered at the checked one.
void TForm1::SetUpRadioGroup() {
  for (QRadioButton* button : {RadioButton1, RadioButton2}) {
    const auto takeTabWhenChecked = [button](bool checked) {
      button->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
    };
    takeTabWhenChecked(button->isChecked());
    connect(button, &QRadioButton::toggled, this, takeTabWhenChecked);
  }
}

void TForm1::WireHandlers() {
  WireClick(Button1, &TForm1::Button1Click);
  WireClick(Button2, &TForm1::Button2Click);
  WireClick(Button3, &TForm1::Button3Click);
  WireClick(Button4, &TForm1::Button4Click);
  WireClick(Button5, &TForm1::Button5Click);
  Edit3->installEventFilter(this);
  connect(ListView1->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { Guarded([&] { ListView1ColumnClick(column); }); });
  connect(ListView1, &QAbstractItemView::doubleClicked, this,
          [this] { Guarded([&] { ListView1DblClick(); }); });
  // The list's two actions from the keyboard, for those who cannot use a
  // mouse: Return opens the selected row (the event filter), and this sorts.
  ListView1->installEventFilter(this);
  auto* sortBySales = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this);
  connect(sortBySales, &QShortcut::activated, this,
          [this] { Guarded([&] { ListView1ColumnClick(kSalesColumn); }); });
}

void TForm1::WireClick(QAbstractButton* button, void (TForm1::*handler)()) {
  connect(button, &QAbstractButton::clicked, this,
          [this, handler] { Guarded([&] { (this->*handler)(); }); });
}

// The window's handling of uncaught failures. After a close request its box is
// not shown: the window is about to go.
template <typename Handler>
void TForm1::Guarded(Handler&& handler) noexcept {
  try {
    handler();
  } catch (const Failure& failure) {
    if (!closeRequested_)
      ShowFailureBox(*desktop_, this, ToQString(failure.Message()));
  } catch (const std::exception& failure) {
    if (!closeRequested_)
      ShowFailureBox(*desktop_, this, QString::fromUtf8(failure.what()));
  }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit3 && event->type() == QEvent::KeyPress) {
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    if (typed.size() == 1)
      Guarded([&] { Edit3KeyPress(typed.front()); });
  }
  if (watched == ListView1 && event->type() == QEvent::KeyPress &&
      IsOpenKey(*static_cast<QKeyEvent*>(event))) {
    Guarded([&] { ListView1DblClick(); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::FormCreate() {
  AppendEntries(ComboBox1, ShopTypeList());
  AppendEntries(ComboBox2, RegionList());
  AppendEntries(ComboBox3, RatingList());
}

// A failed results page ends the run with the failure box. A close request
// that came during the run is carried out once the run is over; the boxes the
// run opens after it close at once.
void TForm1::Button1Click() {
  if (run_.InProgress())
    return;
  Guarded([this] {
    // Checked before anything changes, so that a typing slip never wipes the rows.
    const std::optional<int> pageCount = ReadPageCount(ToU16String(Edit2->text()));
    if (!pageCount) {
      ShowInformation(kPageCountRefusal);
      return;
    }
    run_.Start(SettingsOfControls(*pageCount));
  });
  if (closeRequested_) {
    closeRequested_ = false;
    close();
  }
}

// The dialog keeps the last chosen path and offers it again.
void TForm1::Button2Click() {
  const std::optional<QString> chosen = desktop_->RunSaveDialog(*SaveDialog1);
  if (!chosen)
    return;
  const QFileInfo path(*chosen);
  SaveDialog1->setDirectory(path.absolutePath());
  SaveDialog1->selectFile(path.fileName());
  if (ExportToExcel(ResultListRows(results_), ToU16String(*chosen), SetBusyCursor))
    ShowInformationBox(*desktop_, this, u"导出成功。"_s);
}

void TForm1::Button3Click() {
  run_.Stop();
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!run_.InProgress()) {
    QWidget::closeEvent(event);
    return;
  }
  closeRequested_ = true;
  event->ignore();
}

SearchSettings TForm1::SettingsOfControls(int pageCount) const {
  return {.KeywordListText = ToU16String(Edit1->text()),
          .ShopType = ShopTypeText(),
          .Region = RegionText(),
          .RatingThreshold = RatingThresholdText(),
          .PageCount = pageCount,
          .ContactPriority = CurrentContactPriority(),
          .SearchEndpoint = searchEndpoint_,
          .Unique = false};
}

std::u16string TForm1::ShopTypeText() const {
  return ToU16String(ComboBox1->currentText());
}

std::u16string TForm1::RegionText() const {
  return ToU16String(ComboBox2->currentText());
}

std::u16string TForm1::RatingThresholdText() const {
  return ToU16String(ComboBox3->currentText());
}

ContactPriority TForm1::CurrentContactPriority() const {
  return RadioButton1->isChecked() ? ContactPriority::WangwangFirst : ContactPriority::PhoneFirst;
}

void TForm1::WriteStatusLine(const std::u16string& text) {
  StatusBar1->showMessage(ToQString(text));
}

void TForm1::ShowInformation(const std::u16string& text) {
  if (!closeRequested_)
    ShowInformationBox(*desktop_, this, ToQString(text));
}

// The fixed pause serves no messages: a click made meanwhile waits in the
// queue. What a busy server adds to it is a wait that serves them.
void TForm1::Pause(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
  const std::chrono::milliseconds slower = retrying_.PauseAfterEntry(duration) - duration;
  if (slower > std::chrono::milliseconds(0))
    ServedWaitForStop(slower);
}

bool TForm1::Wait(std::chrono::milliseconds duration, const std::u16string& reason) {
  if (!run_.SearchRunning())
    return false;
  WriteStatusLine(u"正在等待" + SecondsText(duration) + u"秒后重新请求 (" + reason + u")");
  return ServedWaitForStop(duration);
}

bool TForm1::ServedWaitForStop(std::chrono::milliseconds duration) {
  return ServedWait(
      duration, [] { QCoreApplication::processEvents(); },
      [this] { return !run_.SearchRunning(); });
}

void TForm1::Button4Click() {
  if (Edit1->text().isEmpty())
    Edit1->setText(Edit3->text());
  else
    Edit1->setText(Edit1->text() + u'|' + Edit3->text());
  Edit3->clear();
}

void TForm1::Edit3KeyPress(QChar key) {
  if (key == u'\r')
    Button4->click();
}

// No filter, no default extension, no title of its own, and no question when
// the file exists.
void TForm1::SetUpSaveDialog1() {
  SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog1->setFileMode(QFileDialog::AnyFile);
  SaveDialog1->setOptions(QFileDialog::DontConfirmOverwrite);
}

void TForm1::SetUpOpenDialog1() {
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->setFileMode(QFileDialog::AnyFile);
  OpenDialog1->setNameFilter(u"文本文件(*.txt)"_s);
  OpenDialog1->setDefaultSuffix(u"txt"_s);
  OpenDialog1->selectFile(QString());
  OpenDialog1->setOptions({});
}

// The list is emptied only once the chosen file is open: a cancel, a rejected
// name or a file that cannot be opened leave the list the user had.
void TForm1::Button5Click() {
  SetUpOpenDialog1();
  const std::optional<QString> chosen = desktop_->RunOpenDialog(*OpenDialog1);
  if (!chosen)
    return;
  if (!HasKeywordFileExtension(ToU16String(*chosen))) {
    ShowErrorBox(*desktop_, this, u"这不是文本文件"_s);
    return;
  }
  KeywordFile file(PathFromUtf16(ToU16String(*chosen)));
  Edit1->clear();
  std::u16string list;
  try {
    file.AppendLinesTo(list, codePage_ ? *codePage_ : AnsiCodePage::System());
  } catch (...) {
    Edit1->setText(ToQString(list));
    throw;
  }
  Edit1->setText(ToQString(list));
}

void TForm1::ListView1ColumnClick(int) {
  results_.SortBySales();
}

void TForm1::ListView1DblClick() {
  const int index = SelectedIndex();
  if (index == -1)
    return;
  desktop_->OpenAddress(*this, ToQString(results_.ShopAddress(index)));
}

void TForm1::MakeLastRowVisible() {
  const int last = results_.Count() - 1;
  if (last < 0)
    return;
  const QModelIndex lastRow = model_->index(last, 0);
  const QRect row = ListView1->visualRect(lastRow);
  const QRect shown = ListView1->viewport()->rect();
  if (row.bottom() >= shown.top() && row.top() <= shown.bottom())
    return;
  const int horizontal = ListView1->horizontalScrollBar()->value();
  ListView1->scrollTo(lastRow, QAbstractItemView::EnsureVisible);
  ListView1->horizontalScrollBar()->setValue(horizontal);
}

int TForm1::SelectedIndex() const {
  const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

}  // namespace velkor
