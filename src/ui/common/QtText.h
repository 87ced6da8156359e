#pragma once
// The records hold 8-bit text with Windows-1252 meaning; the windows show QStrings. These two
// convert between them, everywhere in the Qt layer.
#include <string>

#include <QString>

#include "core/Cp1252.h"

namespace qv {

// Plain ASCII, the same in both meanings (nearly every text): it needs no conversion.
inline bool IsPlainAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}
inline bool IsPlainAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

// A record's text as a QString.
inline QString Q(const std::string& text) {
    if (IsPlainAscii(text)) return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    return QString::fromStdString(Cp1252ToUtf8(text));
}
// A QString as a record's text (characters outside Windows-1252 become "?").
inline std::string R(const QString& text) {
    if (IsPlainAscii(text)) return text.toStdString();
    return Utf8ToCp1252(text.toStdString());
}

}  // namespace qv
