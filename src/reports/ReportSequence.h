#pragma once
// A report as one neutral sequence of blocks, built once from a report definition and the
// document's inputs and taken by both writers: the rich-text writer (the results window's
// editor) and the word-processor writer (a document made from a template). The builder decides
// the form of each block for the writer it builds for: the rich-text report writes its lists as
// fixed-width lines, the word-processor report as tables with cell alignments.
//
// Texts are 8-bit with Windows-1252 meaning, like every record of the system; writers convert.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

enum class TReportAlign : std::uint8_t { Left = 0, Centre = 1, Right = 2 };

enum class TReportBlockKind : std::uint8_t {
    Heading,     // Text: a heading line (bold, underlined, two points larger)
    FixedTable,  // HeaderLine and Lines: monospaced lines, the header underlined
    Table,       // Header, Rows, Align, Borders: a table with one heading row
    LabelLine,   // Label and Value: a value under a label (a tab stop at 150 pt)
    Paragraph,   // Text: one paragraph of plain text (may be empty)
    Picture,     // Png, WidthPx, HeightPx: one picture in line with the text
};

struct TReportBlock {
    TReportBlockKind Kind = TReportBlockKind::Paragraph;
    std::string Text;                                 // Heading, Paragraph
    std::string HeaderLine;                           // FixedTable
    std::vector<std::string> Lines;                   // FixedTable rows
    std::vector<std::string> Header;                  // Table heading row
    std::vector<std::vector<std::string>> Rows;       // Table data rows
    std::vector<TReportAlign> HeaderAlign;            // Table: per column of the heading row
    std::vector<TReportAlign> Align;                  // Table: per column of the data rows
    bool Borders = false;                             // Table: ruled with borders
    std::string Label;                                // LabelLine
    std::string Value;                                // LabelLine
    std::vector<unsigned char> Png;                   // Picture: PNG file bytes
    std::int32_t WidthPx = 0;                         // Picture: shown size in pixels at 96 dpi
    std::int32_t HeightPx = 0;                        //   (the PNG itself may hold more pixels)
};

// One item of a report definition as written: the bookmark it goes to (word-processor reports;
// empty for the rich text) and its blocks in order. An item whose source is empty has no blocks.
// (Named apart from the definition's TReportItem of core/DocumentRecords.h, which the builder
// reads in the same translation unit.)
struct TReportSequenceItem {
    std::string Bookmark;
    std::vector<TReportBlock> Blocks;
};

struct TReportSequence {
    std::vector<TReportSequenceItem> Items;
};

}  // namespace qv
