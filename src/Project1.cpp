#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "Desktop.h"
#include "MarketSettings.h"
#include "SearchEndpoint.h"
#include "Unit1.h"
#include "Utf.h"
#include "VisualStyle.h"

namespace {

constexpr int kUsageError = 2;

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption searchEndpoint(
      QStringLiteral("search-endpoint"),
      QStringLiteral("The marketplace's shop search: scheme, host and optional port, no trailing "
                     "/ (default: the compiled-in one)."),
      QStringLiteral("URL"));
  parser.addOption(searchEndpoint);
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

  velkor::InitUiResources();
  velkor::Desktop desktop;
  velkor::ApplyVisualStyle(QStringLiteral("Silver"), desktop);
  velkor::TForm1 Form1(nullptr, market);
  Form1.show();
  application.exec();
  return 0;
}
