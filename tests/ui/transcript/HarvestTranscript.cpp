// Built in older trees too (tools/window-harvest-golden), so it uses only
// what the window and the test support have offered for long.
#include "HarvestTranscript.h"

#include <time.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "WindowFixture.h"
#include "platform/Utf.h"
#include "support/CurrentDirectory.h"
#include "support/StandInMarketplace.h"
#include "support/TempDir.h"
#include "support/WorkbookReadBack.h"
#include "ui/QtText.h"
#include "ui/Unit1.h"

namespace {

// The window's pause is a sleep of its own thread, which only the thread
// itself sees: std::this_thread::sleep_for calls nanosleep, and this one tells
// the watcher of the calling thread before it sleeps.
thread_local std::function<void(const timespec&)>* sleepWatcher = nullptr;

}  // namespace

extern "C" int nanosleep(const timespec* duration, timespec* left) {
  if (sleepWatcher != nullptr)
    (*sleepWatcher)(*duration);
  const int failure = clock_nanosleep(CLOCK_REALTIME, 0, duration, left);
  if (failure == 0)
    return 0;
  errno = failure;
  return -1;
}

namespace velkor::test {
namespace {

constexpr char8_t kPageDump[] = u8"店铺.html";
constexpr char kWorkbook[] = "shops.xlsx";
// The longest a held request waits for the window's step.
constexpr std::chrono::seconds kLongestHold{30};

// Bytes as a line shows them: printable ASCII as it is, anything else as \xHH.
std::string EscapedBytes(std::string_view bytes) {
  std::string line;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      line += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      line += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      line += escaped;
    }
  }
  return line;
}

// A text as a line shows it: UTF-8, with the controls escaped.
std::string EscapedText(std::u16string_view text) {
  std::string line;
  for (const char c : ToUtf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || byte == '\\')
      line += EscapedBytes(std::string_view(&c, 1));
    else
      line += c;
  }
  return line;
}

std::string EscapedText(const QString& text) {
  return EscapedText(ToU16String(text));
}

std::string RowText(const ShopRecord& r) {
  std::string line;
  for (const auto* text : {&r.RowNumber, &r.ShopTitle, &r.WangwangId, &r.Address, &r.Sales,
                           &r.Contact, &r.MainBusiness, &r.ShopUrl}) {
    if (!line.empty())
      line += " | ";
    line += EscapedText(*text);
  }
  return line;
}

std::string ReplacedAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty())
    return text;
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// ASCII as UTF-16LE bytes.
std::string Utf16Le(std::string_view ascii) {
  std::string bytes;
  for (const char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// A page dump's text: UTF-16LE after its byte-order mark, or else UTF-8.
std::u16string DumpText(std::string_view bytes) {
  if (!bytes.starts_with("\xFF\xFE"))
    return FromUtf8(bytes);
  std::u16string text;
  for (std::size_t at = 2; at + 1 < bytes.size(); at += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                  static_cast<unsigned char>(bytes[at + 1]) << 8);
  return text;
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The lines written so far, from the window's thread and the marketplace's.
class Transcript {
 public:
  explicit Transcript(std::filesystem::path folder) : folder_(std::move(folder)) {}

  void SetPort(int port) {
    const std::lock_guard lock(mutex_);
    hostAndPort_ = "127.0.0.1:" + std::to_string(port);
  }
  void Add(std::string_view kind, std::string_view text) {
    const std::lock_guard lock(mutex_);
    text_ += Normalised(std::string(kind) + ' ' + std::string(text)) + '\n';
  }
  void AddRequest(const std::string& head) {
    std::string line = "request";
    for (std::size_t start = 0; start < head.size();) {
      std::size_t end = head.find("\r\n", start);
      if (end == std::string::npos)
        end = head.size();
      if (end > start)
        line += (start == 0 ? " " : "\n  ") + EscapedBytes(head.substr(start, end - start));
      start = end + 2;
    }
    const std::lock_guard lock(mutex_);
    text_ += Normalised(line) + '\n';
  }
  std::string Text() const {
    const std::lock_guard lock(mutex_);
    return text_;
  }
  // In UTF-8 and in UTF-16LE, as the page dump may be written.
  std::string NormalisedPort(std::string bytes) const {
    const std::lock_guard lock(mutex_);
    return ReplacedAll(ReplacedAll(std::move(bytes), hostAndPort_, "127.0.0.1:PORT"),
                       Utf16Le(hostAndPort_), Utf16Le("127.0.0.1:PORT"));
  }

 private:
  // With the lock held.
  std::string Normalised(std::string text) const {
    return ReplacedAll(ReplacedAll(std::move(text), hostAndPort_, "127.0.0.1:PORT"),
                       folder_.string(), "FOLDER");
  }

  const std::filesystem::path folder_;
  mutable std::mutex mutex_;
  std::string hostAndPort_;
  std::string text_;
};

// Holds the marketplace's answer to chosen requests until the window, which
// serves its messages while it waits for that answer, has taken the user's
// step meant for that moment; so a step falls at the same point of the run
// in every build.
class StepsAtRequests {
 public:
  void At(std::size_t request, std::function<void()> step) { steps_[request] = std::move(step); }

  // On the marketplace's thread.
  void Arrived() {
    std::unique_lock lock(mutex_);
    ++requests_;
    if (!steps_.contains(requests_))
      return;
    due_ = requests_;
    // A step not taken shows as missing from the transcript.
    taken_.wait_for(lock, kLongestHold, [&] { return !due_; });
    due_.reset();
  }

  // On the window's thread, at every turn of its message pump.
  void TakeDueStep() {
    std::function<void()> step;
    {
      const std::lock_guard lock(mutex_);
      // A step's clicks may turn the pump again.
      if (!due_ || taking_)
        return;
      taking_ = true;
      step = steps_.at(*due_);
    }
    step();
    {
      const std::lock_guard lock(mutex_);
      taking_ = false;
      due_.reset();
    }
    taken_.notify_all();
  }

 private:
  std::map<std::size_t, std::function<void()>> steps_;
  std::mutex mutex_;
  std::condition_variable taken_;
  std::size_t requests_ = 0;
  std::optional<std::size_t> due_;
  bool taking_ = false;
};

class TranscriptDesktop : public FakeDesktop {
 public:
  explicit TranscriptDesktop(Transcript& transcript) : transcript_(transcript) {}

  void RunBox(QMessageBox& box) override {
    FakeDesktop::RunBox(box);
    // The title is the name of the program, which differs between the test
    // and the program that writes the golden files.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const std::string title =
        box.windowTitle() == program ? "PROGRAM" : EscapedText(box.windowTitle());
    transcript_.Add("box", "[" + title + "] icon " + std::to_string(static_cast<int>(box.icon())) +
                               " buttons " +
                               std::to_string(static_cast<int>(box.standardButtons())) + ": " +
                               EscapedText(box.text()));
  }
  // What the dialog offers first comes from Qt's memory of folders visited,
  // which differs from machine to machine: it is not written down.
  std::optional<QString> RunSaveDialog(QFileDialog& dialog) override {
    transcript_.Add("save-dialog", EscapedText(dialog.windowTitle()));
    return FakeDesktop::RunSaveDialog(dialog);
  }

 private:
  Transcript& transcript_;
};

std::unique_ptr<TForm1> MakeWindow(MarketSettings market, FetcherSettings fetcher) {
#if __has_include("app/RetrySettings.h")
  // Waits of no length before a request is asked again: a longer wait is
  // drawn at random, so neither its length nor its status line would repeat.
  RetrySettings retry;
  retry.Waits.clear();
  return std::make_unique<TForm1>(nullptr, std::move(market), std::move(fetcher), std::move(retry));
#else
  // A build from before the waits and repeats.
  return std::make_unique<TForm1>(nullptr, std::move(market), std::move(fetcher));
#endif
}

// The real window on the offscreen screen, searching the stand-in marketplace
// over 127.0.0.1 from a folder of its own, with everything it does written down.
class TranscribedWindow {
 public:
  TranscribedWindow(StandInMarketplace::Options options, FetcherSettings fetcher)
      : transcript_(folder_.Path()) {
    options.onRequest = [this](const std::string& head) {
      transcript_.AddRequest(head);
      steps_.Arrived();
    };
    marketplace_.emplace(options);
    transcript_.SetPort(marketplace_->Port());
    form_ = MakeWindow(MarketSettings{marketplace_->SearchEndpoint(), u"taobao.com"},
                       std::move(fetcher));
    auto desktop = std::make_unique<TranscriptDesktop>(transcript_);
    desktop_ = desktop.get();
    form_->SetDesktop(std::move(desktop));
    form_->show();
    if (!QTest::qWaitForWindowExposed(form_.get()))
      throw std::runtime_error("the window was not shown");

    QObject::connect(Find<QStatusBar>("StatusBar1"), &QStatusBar::messageChanged,
                     [this](const QString& text) { transcript_.Add("status", EscapedText(text)); });
    QAbstractItemModel* model = Find<QTableView>("ListView1")->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted,
                     [this](const QModelIndex&, int first, int last) {
                       for (int row = first; row <= last; ++row)
                         transcript_.Add("row", RowText(form_->Results().GetRow(row)));
                     });
    QObject::connect(&stepTimer_, &QTimer::timeout, [this] { steps_.TakeDueStep(); });
    stepTimer_.start(0);
  }

  ~TranscribedWindow() { sleepWatcher = nullptr; }
  TranscribedWindow(const TranscribedWindow&) = delete;
  TranscribedWindow& operator=(const TranscribedWindow&) = delete;

  // The step is taken while the window waits for the answer to that request,
  // counted from 1 over the marketplace's whole log.
  void AtRequest(std::size_t request, std::function<void()> step) {
    steps_.At(request, std::move(step));
  }

  // Chinese comes in through the input method, as a user types it.
  void TypeKeywords(const QString& keywords) {
    transcript_.Add("step", "type Edit1 " + EscapedText(keywords));
    auto* list = Find<QLineEdit>("Edit1");
    list->clear();
    list->setFocus();
    QInputMethodEvent typed;
    typed.setCommitString(keywords);
    QApplication::sendEvent(list, &typed);
  }
  void TypePageCount(const QString& pages) {
    transcript_.Add("step", "type Edit2 " + EscapedText(pages));
    auto* edit = Find<QLineEdit>("Edit2");
    edit->selectAll();
    QTest::keyClicks(edit, pages);
  }
  void Choose(const char* combo, const QString& entry) {
    transcript_.Add("step", std::string("choose ") + combo + ' ' + EscapedText(entry));
    auto* box = Find<QComboBox>(combo);
    const int index = box->findText(entry);
    if (index < 0)
      throw std::runtime_error(std::string(combo) + " has no such entry");
    box->setCurrentIndex(index);
  }
  void Click(const char* button) {
    transcript_.Add("step", std::string("click ") + button);
    QTest::mouseClick(Find<QAbstractButton>(button), Qt::LeftButton);
  }
  // The save-file dialog is answered with the workbook's path.
  void Export() {
    desktop_->saveDialogAnswers.push_back(
        QString::fromStdString((folder_.Path() / kWorkbook).string()));
    Click("Button2");
  }

  // Watches the window's thread from now on; the caller runs on it.
  void WatchPauses() {
    watcher_ = [this](const timespec& duration) {
      const long long nanoseconds = duration.tv_sec * 1000000000LL + duration.tv_nsec;
      transcript_.Add("pause", nanoseconds % 1000000 == 0
                                   ? std::to_string(nanoseconds / 1000000) + " ms"
                                   : std::to_string(nanoseconds) + " ns");
      NoteThePageDump();
    };
    sleepWatcher = &watcher_;
  }

  std::string Finish() {
    sleepWatcher = nullptr;
    NoteThePageDump();
    auto* list = Find<QTableView>("ListView1");
    const QAbstractItemModel& model = *list->model();
    std::string header;
    for (int column = 0; column < model.columnCount(); ++column)
      header += (column > 0 ? " | " : "") +
                EscapedText(model.headerData(column, Qt::Horizontal).toString());
    transcript_.Add("list-columns", header);
    for (int row = 0; row < model.rowCount(); ++row) {
      std::string cells;
      for (int column = 0; column < model.columnCount(); ++column)
        cells +=
            (column > 0 ? " | " : "") + EscapedText(model.index(row, column).data().toString());
      transcript_.Add("list-row", cells);
    }
    if (std::filesystem::exists(folder_.Path() / kWorkbook)) {
      for (const std::vector<std::string>& row :
           ReadFirstSheetWithOpenpyxl(folder_.Path() / kWorkbook)) {
        std::string cells;
        for (const std::string& cell : row)
          cells += (cells.empty() ? "" : " | ") + EscapedText(FromUtf8(cell));
        transcript_.Add("workbook-row", cells);
      }
    }
    const std::u16string dump = DumpText(pageDump_);
    for (std::size_t start = 0; start < dump.size();) {
      const std::size_t end = std::min(dump.find(u'\n', start), dump.size());
      transcript_.Add("page-dump-line", EscapedText(dump.substr(start, end - start)));
      start = end + 1;
    }
    return transcript_.Text();
  }

 private:
  template <typename Control>
  Control* Find(const char* name) {
    auto* control = form_->findChild<Control*>(QString::fromLatin1(name));
    if (control == nullptr)
      throw std::runtime_error(std::string("the window has no ") + name);
    return control;
  }

  void NoteThePageDump() {
    const std::filesystem::path dump = folder_.Path() / std::filesystem::path(kPageDump);
    if (!std::filesystem::exists(dump))
      return;
    std::string bytes = transcript_.NormalisedPort(FileBytes(dump));
    if (bytes == pageDump_)
      return;
    pageDump_ = std::move(bytes);
    transcript_.Add("page-dump", std::to_string(pageDump_.size()) + " bytes, FNV-1a " +
                                     Fnv1a(pageDump_) +
                                     (pageDump_.starts_with("\xFF\xFE") ? ", UTF-16LE" : ""));
  }

  TempDir folder_;
  CurrentDirectory here_{folder_.Path()};
  Transcript transcript_;
  StepsAtRequests steps_;
  std::optional<StandInMarketplace> marketplace_;
  std::unique_ptr<TForm1> form_;
  TranscriptDesktop* desktop_ = nullptr;
  QTimer stepTimer_;
  std::function<void(const timespec&)> watcher_;
  std::string pageDump_;
};

// More shops on a page than a harvest handles, and then some filters and the
// priority changed while the run goes on, a Stop, and a second run.
std::string WellBehaved() {
  StandInMarketplace::Options options;
  options.shopsPerPage = 22;
  TranscribedWindow window(options, FetcherSettings{});
  window.WatchPauses();
  window.Choose("ComboBox1", QStringLiteral("皇冠店"));
  window.Choose("ComboBox2", QStringLiteral("浙江"));
  window.Choose("ComboBox3", QStringLiteral("98%以上"));
  window.TypeKeywords(QStringLiteral("连衣裙|T恤"));
  window.TypePageCount(QStringLiteral("2"));
  window.AtRequest(8, [&] {
    window.Click("RadioButton1");
    window.Choose("ComboBox2", QStringLiteral("上海"));
  });
  window.AtRequest(30, [&] {
    window.Click("RadioButton2");
    window.Choose("ComboBox1", QStringLiteral("天猫(商城)"));
    window.Choose("ComboBox3", QStringLiteral("不限"));
  });
  window.AtRequest(60, [&] { window.Click("Button3"); });
  window.Click("Button1");

  window.TypeKeywords(QStringLiteral("女装"));
  window.TypePageCount(QStringLiteral("1"));
  window.Click("Button1");
  window.Export();
  return window.Finish();
}

// Every misbehaviour the hostile stand-in has, then its stalled second page.
std::string Hostile() {
  StandInMarketplace::Options options;
  options.hostile = true;
  FetcherSettings fetcher;
  // Short, so that the stalls end soon.
  fetcher.ReadTimeout = std::chrono::milliseconds(2000);
  TranscribedWindow window(options, fetcher);
  window.WatchPauses();
  window.TypeKeywords(QStringLiteral("女装"));
  window.TypePageCount(QStringLiteral("2"));
  window.Click("Button1");
  window.Export();
  return window.Finish();
}

}  // namespace

std::vector<std::string> TranscriptScenarios() {
  return {"normal", "hostile"};
}

std::string RecordHarvest(std::string_view scenario) {
  if (scenario == "normal")
    return WellBehaved();
  if (scenario == "hostile")
    return Hostile();
  throw std::invalid_argument("no such harvest: " + std::string(scenario));
}

}  // namespace velkor::test
