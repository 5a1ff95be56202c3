#pragma once

#include <QString>

#include "ui/Desktop.h"

class QWidget;

namespace velkor {

// The title of the program's boxes, from the program's file name.
QString ApplicationTitle();

// The box for a failure that no handler caught: error icon, OK, the
// application title, the message with its full stop.
void ShowFailureBox(Desktop& desktop, QWidget* parent, const QString& message);
// A fixed message: no icon, OK, the application title.
void ShowInformationBox(Desktop& desktop, QWidget* parent, const QString& text);
// An error box that a handler names: error icon, OK, titled "Error".
void ShowErrorBox(Desktop& desktop, QWidget* parent, const QString& text);
// Start-up without the named visual style: error icon and a Close button.
void ShowStyleNotFoundBox(Desktop& desktop, const QString& styleName);

}  // namespace velkor
