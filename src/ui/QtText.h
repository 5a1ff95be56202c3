#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace velkor {

// The core's UTF-16 text and Qt's, both UTF-16: copied unit for unit.
inline QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16String(const QString& text) {
  return text.toStdU16String();
}

}  // namespace velkor
