#include <gtest/gtest.h>

#include <QApplication>

#include "ui/Desktop.h"
#include "ui/VisualStyle.h"

namespace velkor {
namespace {

// One application for all window tests, as the program has: on a screen
// wide enough for the window, in the Silver style.
class QtApplication : public ::testing::Environment {
 public:
  void SetUp() override {
#ifdef _WIN32
    // The Windows SDK's Qt has no offscreen plugin.
    qputenv("QT_QPA_PLATFORM", "minimal");
#else
    qputenv("QT_QPA_PLATFORM",
            "offscreen:configfile=" VELKOR_TEST_DATA "/ui/offscreen-1280x800.json");
#endif
    application_ = std::make_unique<QApplication>(argc_, argv_);
    InitUiResources();
    Desktop desktop;
    ASSERT_TRUE(ApplyVisualStyle(QStringLiteral("Silver"), desktop));
  }
  void TearDown() override {
    application_.reset();
  }

 private:
  int argc_ = 1;
  char program_[9] = "ui_tests";
  char* argv_[2] = {program_, nullptr};
  std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new QtApplication);

}  // namespace
}  // namespace velkor
