#pragma once
// The records hold 8-bit text with Windows-1252 meaning; the windows show QStrings. These two
// convert between them, everywhere in the Qt layer.
#include <string>

#include <QString>

#include "core/Cp1252.h"

namespace qv {

// A record's text as a QString.
inline QString Q(const std::string& text) { return QString::fromStdString(Cp1252ToUtf8(text)); }
// A QString as a record's text (characters outside Windows-1252 become "?").
inline std::string R(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

}  // namespace qv
