#pragma once
// Reading text files whatever wrote them. Lines end with LF (Unix), CR LF (Windows) or CR alone
// (classic Mac OS software), sometimes mixed in one file, and some editors put a UTF-8 byte order
// mark before the first line. The readers of the text formats parse the text through these
// helpers, so that they see every line end as LF or CR LF (which they all read) and never the
// mark. Positions are kept: a lone CR becomes one LF, and positions count from after the mark.
// What the system writes is not touched by any of this.
#include <cstddef>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>

namespace qv {

// The UTF-8 byte order mark.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The text without a byte order mark at its start.
std::string_view WithoutByteOrderMark(std::string_view Text);

// Turns each CR that no LF follows into LF, in place (CR LF stays as it is).
void UnifyLineEnds(std::string& Text);

// The position of the line end (CR or LF) of the line that begins at From, or Text.size() when
// that line runs to the end of the text.
std::size_t LineEndOf(std::string_view Text, std::size_t From);
// The start of the line after the line end at End (LineEndOf): past CR LF, CR or LF.
std::size_t AfterLineEnd(std::string_view Text, std::size_t End);

// A read-only stream buffer over another (a file's or bytes'), whose current position must be
// the start of the text: it hides a byte order mark at the start and hands out each CR that no
// LF follows as LF. Seeking and telling work as on the source, in positions counted from after
// the mark. The source must outlive it and must not be read by anyone else meanwhile.
class TextLineEndBuffer : public std::streambuf {
public:
    explicit TextLineEndBuffer(std::streambuf& Source);

protected:
    int_type underflow() override;
    pos_type seekoff(off_type Offset, std::ios_base::seekdir Dir, std::ios_base::openmode Which) override;
    pos_type seekpos(pos_type Position, std::ios_base::openmode Which) override;

private:
    // Reads the next chunk of the source into chunk_; false at its end.
    bool Fill();

    static constexpr std::size_t kChunk = 16384;
    std::streambuf& source_;
    std::streamoff chunkStart_ = 0;  // source position of chunk_[0]
    std::streamoff origin_ = 0;      // source position of the text's start (after a mark)
    char chunk_[kChunk];
};

// An input stream over a TextLineEndBuffer; the text readers parse through it.
class TextInputStream : public std::istream {
public:
    explicit TextInputStream(std::streambuf& Source);

private:
    TextLineEndBuffer buffer_;
};

}  // namespace qv
