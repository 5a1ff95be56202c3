/*
 * Turns the command line into market settings and a list of cookies, builds the main window from
 * them and runs the event loop. Both option values are checked before the first widget is made, so
 * a bad one ends in a line on stderr and a usage error, with no window shown. The desktop, the
 * form and the settings are locals of main declared ahead of the loop, so they outlast it.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "app/SearchEndpoint.h"
#include "harvest/MarketSettings.h"
#include "net/CookieFile.h"
#include "platform/PathText.h"
#include "platform/Utf.h"
#include "platform/Wine.h"
#include "ui/Desktop.h"
#include "ui/MessageBoxes.h"
#include "ui/Unit1.h"
#include "ui/VisualStyle.h"

namespace {

// Returned for an endpoint or a cookie file that cannot be used. Options the parser itself rejects
// end the program inside process() with Qt's own status, 1.
constexpr int kUsageError = 2;

void PrintLine(const QString& text) {
  std::fputs(text.toUtf8().append('\n').constData(), stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  // Under Wine, Qt's default font engine for Windows draws no typed text in an
  // edit box; DirectWrite does. A platform chosen by the caller stays.
  if (velkor::RunsUnderWine() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "windows:fontengine=directwrite");
  // The constructor loads the platform plugin, so the variable above has to be set before this
  // line; later it would have no effect.
  QApplication application(argc, argv);
  QApplication::setApplicationVersion(QStringLiteral(VELKOR_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Collects shops and their contacts from the Taobao shop search."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption searchEndpoint(
      QStringLiteral("search-endpoint"),
      QStringLiteral("The marketplace's shop search: scheme, host and optional port, no trailing "
                     "/ (default: the compiled-in one)."),
      QStringLiteral("URL"));
  parser.addOption(searchEndpoint);
  const QCommandLineOption cookieFile(
      QStringLiteral("cookies"),
      QStringLiteral("Put the cookies of FILE, a cookie file in the Netscape format (as curl -b "
                     "reads it), into the cookie store before the first request. The file is "
                     "never written and its values are never printed."),
      QStringLiteral("FILE"));
  parser.addOption(cookieFile);
  // Lets an installation be checked without a person at the screen.
  const QCommandLineOption quitAfterStart(
      QStringLiteral("quit-after-start"),
      QStringLiteral("Show the window, print its caption and the title of its boxes, then quit."));
  parser.addOption(quitAfterStart);
  // Ends the program itself for --help, --version and unknown options, so each option must be
  // added before this call.
  parser.process(application);

  velkor::MarketSettings market = velkor::CompiledMarketSettings();
  if (parser.isSet(searchEndpoint)) {
    const std::string url = parser.value(searchEndpoint).toStdString();
    if (const auto problem = velkor::SearchEndpointProblem(url)) {
      std::fprintf(stderr, "Project1: %s\n", problem->c_str());
      return kUsageError;
    }
    market.SearchEndpoint = velkor::FromUtf8(url);
  }
  std::vector<velkor::Cookie> cookies;
  if (parser.isSet(cookieFile)) {
    try {
      cookies =
          velkor::ReadCookieFile(velkor::PathFromUtf16(parser.value(cookieFile).toStdU16String()));
    } catch (const velkor::Failure& failure) {
      std::fprintf(stderr, "Project1: %s\n", failure.what());
      return kUsageError;
    }
  }

  velkor::InitUiResources();
  velkor::Desktop desktop;
  velkor::ApplyVisualStyle(QStringLiteral("Silver"), desktop);
  velkor::TForm1 Form1(nullptr, market);
  Form1.KeepCookies(cookies);
  Form1.show();
  if (parser.isSet(quitAfterStart)) {
    // A timer of 0 ms fires only once exec() runs the event loop. Calling quit() directly here
    // would come before the loop and do nothing, and the program would stay open.
    QTimer::singleShot(0, &Form1, [&Form1] {
      if (Form1.isVisible()) {
        PrintLine(Form1.windowTitle());
        PrintLine(velkor::ApplicationTitle());
      }
      QApplication::quit();
    });
  }
  application.exec();
  return 0;
}
