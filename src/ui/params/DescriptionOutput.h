#pragma once
// A description of parameter sets (params/ParameterDialogRules.h) as a rich text, copied to the
// clipboard or printed on the list printer with the user's header and footer.
#include <functional>
#include <memory>

#include "params/ParameterDialogRules.h"

class QPrinter;
class QTextDocument;

namespace qv {

// One paragraph per line; a title line bold, underlined and two points larger; one tab stop.
std::unique_ptr<QTextDocument> DescriptionDocument(const Description& description);
// The text without its leading empty line, as rich and plain text.
void CopyDescription(const Description& description);
// Prints on the list printer (switched to and back); the printer comes from the printer source.
void PrintDescription(const Description& description);

// Where print jobs go: the system printer (without one, a PDF file the user names, and the
// program says where it went) unless replaced.
using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;
void SetPrinterSource(PrinterSource source);

}  // namespace qv
