/*
 * Looks up a named style sheet in the program's resources and dresses the whole application in it.
 * The resources must be registered first, because the sheet is opened through a ":/" path. The
 * sheet is opened before anything is changed, so an unknown name leaves the look as it was; only
 * then are the base style, the palette and the sheet's text set on the application.
 */
#include "ui/VisualStyle.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QStyleFactory>

#include "ui/MessageBoxes.h"

// Q_INIT_RESOURCE declares a function of its own, so it has to be expanded outside every
// namespace; inside velkor it would refer to a function that does not exist there and fail to
// link.
static void InitUiResourceFile() {
  Q_INIT_RESOURCE(ui);
}

namespace velkor {

namespace {

// The style sheets draw every control; the palette gives the colours that the
// sheets leave to the style: calm greys with a steel-blue highlight.
QPalette SilverPalette() {
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(0xE4, 0xE6, 0xEA));
  palette.setColor(QPalette::WindowText, QColor(0x1E, 0x22, 0x28));
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::AlternateBase, QColor(0xF2, 0xF3, 0xF5));
  palette.setColor(QPalette::Text, QColor(0x1E, 0x22, 0x28));
  palette.setColor(QPalette::Button, QColor(0xE9, 0xEB, 0xEE));
  palette.setColor(QPalette::ButtonText, QColor(0x1E, 0x22, 0x28));
  palette.setColor(QPalette::Highlight, QColor(0x5B, 0x7C, 0xA6));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::ToolTipBase, QColor(0xFA, 0xFA, 0xF4));
  palette.setColor(QPalette::ToolTipText, QColor(0x1E, 0x22, 0x28));
  palette.setColor(QPalette::Light, Qt::white);
  palette.setColor(QPalette::Midlight, QColor(0xF0, 0xF1, 0xF3));
  palette.setColor(QPalette::Mid, QColor(0xB4, 0xB8, 0xBE));
  palette.setColor(QPalette::Dark, QColor(0x8C, 0x91, 0x98));
  palette.setColor(QPalette::Shadow, QColor(0x5A, 0x5E, 0x64));
  // The calls above name no colour group and so set all of them; these three must come later, or
  // the disabled colours would be overwritten.
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x90, 0x94, 0x9A));
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x90, 0x94, 0x9A));
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x90, 0x94, 0x9A));
  return palette;
}

}  // namespace

void InitUiResources() {
  InitUiResourceFile();
}

bool ApplyVisualStyle(const QString& name, Desktop& desktop) {
  QFile sheet(QStringLiteral(":/styles/%1.qss").arg(name));
  if (!sheet.open(QIODevice::ReadOnly)) {
    ShowStyleNotFoundBox(desktop, name);
    return false;
  }
  // The application takes ownership of the style object.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setPalette(SilverPalette());
  qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
  return true;
}

}  // namespace velkor
