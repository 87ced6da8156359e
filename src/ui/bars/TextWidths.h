#pragma once
// The widths of the bars' texts. Laying out a bar measures its captions again on every change of
// its site's length, and measuring shapes the text each time; the widths of the texts measured
// in a font are kept here and given back at once. GUI thread only.
#include <string_view>

class QFont;

namespace qv {

// The advance of Text (Latin-1) in Font, as QFontMetrics gives it.
int MeasuredTextWidth(const QFont& Font, std::string_view Text);

}  // namespace qv
