// Draws the program's window as it first opens, in the Silver style, into a
// PNG file for a person to look at. Runs without a display.

#include <QApplication>
#include <cstdio>

#include "ui/Desktop.h"
#include "ui/Unit1.h"
#include "ui/VisualStyle.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PICTURE.png\n", argv[0]);
    return 2;
  }
  QApplication application(argc, argv);
  velkor::InitUiResources();
  velkor::Desktop desktop;
  velkor::ApplyVisualStyle(QStringLiteral("Silver"), desktop);
  velkor::TForm1 Form1;
  Form1.show();
  if (!Form1.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
