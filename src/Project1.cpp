#include <QApplication>

#include "Desktop.h"
#include "Unit1.h"
#include "VisualStyle.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  velkor::InitUiResources();
  velkor::Desktop desktop;
  velkor::ApplyVisualStyle(QStringLiteral("Silver"), desktop);
  velkor::TForm1 Form1;
  Form1.show();
  application.exec();
  return 0;
}
