#pragma once
// The "card" of a reference pattern written as rich text: names and formulas, cell, status,
// comments, references and optionally the line table.
//
// The card is written into a TRichTextSink: a small rich-text target that takes runs of text
// with a complete character format (font, size, style, vertical offset) and paragraph formats
// (indents and tab stops). The Qt layer implements it on a QTextCursor; tests record the runs.
//
// Texts stored in the database carry a small markup, turned into formatted runs here:
//   "$xy"  special character by a two-letter code ("$GA" alpha, "$VD" Delta, "$DE" degree, ...)
//   "\BF" "\IT" "\BI" "\RG"  bold, italic, both on, all off; "\formula\" a chemical formula
//   "@c" / "#c"  the single character c raised / lowered
// Chemical formulas have their stoichiometric numbers lowered (CuSO4!5H2O reads CuSO4.5H2O
// with subscripts and a middle dot).
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class TReferencePattern;

inline constexpr unsigned kRichBold = 1;
inline constexpr unsigned kRichItalic = 2;
inline constexpr unsigned kRichUnderline = 4;

struct TRichCharFormat {
    std::string FontName;
    int Size = 10;            // points
    unsigned Style = 0;       // kRichBold | kRichItalic | kRichUnderline
    int VerticalOffset = 0;   // twips (1/20 point) above the base line; negative = lowered
    bool operator==(const TRichCharFormat&) const = default;
};

struct TRichParagraphFormat {
    int FirstIndent = 0;       // points: indent of the paragraph's first line
    int LeftIndent = 0;        // points: indent of the following lines, relative to FirstIndent
    std::vector<int> TabStops; // points
    bool operator==(const TRichParagraphFormat&) const = default;
};

class TRichTextSink {
public:
    virtual ~TRichTextSink() = default;
    // The character format at the caret when writing starts.
    virtual TRichCharFormat GetCharFormat() const = 0;
    // Inserts UTF-8 text at the caret in the given format; "\n" ends a paragraph.
    virtual void InsertText(std::string_view Utf8Text, const TRichCharFormat& Format) = 0;
    // Sets the format of the paragraph at the caret (and of the paragraphs that follow it).
    virtual void SetParagraphFormat(const TRichParagraphFormat& Format) = 0;
};

// Writes formatted text into a sink, keeping the current character and paragraph format the
// way a rich edit keeps its selection attributes. Text is 8-bit (Windows-1252 meaning); text
// written in the font "Symbol" is turned into the Unicode characters of that font's code table.
class TRichTextWriter {
public:
    explicit TRichTextWriter(TRichTextSink& Sink);

    const TRichCharFormat& Format() const { return format_; }
    void SetFontName(std::string_view Name) { format_.FontName = Name; }
    void SetSize(int Size) { format_.Size = Size; }
    void SetStyle(unsigned Style) { format_.Style = Style; }
    void SetFormat(const TRichCharFormat& Format) { format_ = Format; }

    const TRichParagraphFormat& Paragraph() const { return paragraph_; }
    void SetIndents(int FirstIndent, int LeftIndent);
    void SetTabStops(std::vector<int> TabStops);

    // Plain text in the current format.
    void Write(std::string_view Text);
    // One line of marked-up text; raises "Illegal character code" for a "$" with fewer than two
    // characters after it (what was written before stays written).
    void WriteMarkup(std::string_view Line);
    // One chemical formula.
    void WriteFormula(std::string_view Formula);

private:
    void WriteSpecial(std::string_view Code);
    void WriteShifted(char c, int Offset);
    void BeginOffset(int Offset);
    void EndOffset();

    TRichTextSink& sink_;
    TRichCharFormat format_;
    TRichParagraphFormat paragraph_;
    int savedSize_ = 0;
};

// The Unicode character (UTF-8) of character Code of the font "Symbol"; codes outside its table
// give the Windows-1252 character.
std::string SymbolCharToUtf8(unsigned char Code);

// 2-theta (degrees) of spacing D at Wavelength (both in Angstrom): 2 arcsin(q) with q = Wavelength
// / 2 / D; a q of 1 or more folds its whole part m into 180 m. 0 when the arithmetic fails.
double LineTwoTheta(double Wavelength, double D);

// Appends the card of Pattern at the caret of Edit; with IncludePeakList the line table follows,
// its 2-theta column computed for Wavelength. Raises "Illegal character code" on a bad special
// character code in a stored text; the card written until then stays in Edit.
void WritePatternCard(const TReferencePattern& Pattern, TRichTextSink& Edit, bool IncludePeakList,
                      double Wavelength);

}  // namespace qv
