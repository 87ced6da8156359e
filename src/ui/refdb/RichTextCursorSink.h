#pragma once
// The rich-text sink of the pattern card on a QTextCursor: runs of text with their font, size,
// style and raised or lowered base line, and paragraphs with their indents and tab stops.
// "Courier new" and "Arial" keep their family names with a monospace or sans-serif hint, so
// that a system without them shows the nearest font of that kind.
#include <QTextCursor>

#include "refdb/PatternCard.h"

class QTextCharFormat;

namespace qv {

class QtRichTextSink : public TRichTextSink {
public:
    explicit QtRichTextSink(QTextCursor Cursor) : cursor_(std::move(Cursor)) {}

    TRichCharFormat GetCharFormat() const override;
    void InsertText(std::string_view Utf8Text, const TRichCharFormat& Format) override;
    void SetParagraphFormat(const TRichParagraphFormat& Format) override;

    QTextCursor& Cursor() { return cursor_; }

private:
    QTextCursor cursor_;
};

// The Qt character format of a rich-text run (offset in twips becomes a base-line offset in per
// cent of the font size).
QTextCharFormat ToQCharFormat(const TRichCharFormat& Format);

}  // namespace qv
