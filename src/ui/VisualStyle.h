#pragma once

#include <QString>

#include "ui/Desktop.h"

namespace velkor {

// Makes the program's resources (styles, icon) reachable; a resource file in a
// static library is not registered by itself.
void InitUiResources();

// Gives the whole program the visual style of that name from its resources,
// before any window exists. Without such a style it shows the start-up box,
// leaves the default look and returns false.
bool ApplyVisualStyle(const QString& name, Desktop& desktop);

}  // namespace velkor
