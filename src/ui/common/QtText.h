#pragma once
// The records hold 8-bit text with Windows-1252 meaning; the windows show QStrings. These two
// convert between them, everywhere in the Qt layer.
#include <string>
#include <string_view>

#include <QFile>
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

// Whether a text with characters beyond ASCII is well-formed UTF-8 throughout. File names come
// from the system in its own encoding (UTF-8), not in Windows-1252; a Windows-1252 text is
// hardly ever well-formed UTF-8 (a letter such as "\xC3" followed by a symbol of 0x80..0xBF).
inline bool IsUtf8Text(const std::string& text) {
    const QByteArray bytes = QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// A record's text as a QString. A file name of the system (or any text that is well-formed
// UTF-8 with characters beyond ASCII) is shown as the system names it.
inline QString Q(const std::string& text) {
    if (IsPlainAscii(text)) return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    if (IsUtf8Text(text)) return QString::fromStdString(text);
    return QString::fromStdString(Cp1252ToUtf8(text));
}
// A record's text given as a view (a command's name or caption), as Q shows it.
inline QString QS(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return Q(std::string(text));
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
// A QString as a record's text (characters outside Windows-1252 become "?").
inline std::string R(const QString& text) {
    if (IsPlainAscii(text)) return text.toStdString();
    return Utf8ToCp1252(text.toStdString());
}

// A file name a dialog, a drop or a shortcut gave, as the system opens it (its own encoding,
// every character kept): the records keep file names this way, so that every file can be
// opened and saved again whatever characters its path holds.
inline std::string FileNameOf(const QString& name) { return QFile::encodeName(name).toStdString(); }
// A file name of the records (or a folder) as a QString for a file dialog.
inline QString QFileName(const std::string& name) {
    return QFile::decodeName(QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size())));
}

}  // namespace qv
