#include "core/TextLines.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

std::string_view WithoutByteOrderMark(std::string_view Text) {
    if (Text.starts_with(kUtf8ByteOrderMark)) Text.remove_prefix(kUtf8ByteOrderMark.size());
    return Text;
}

void UnifyLineEnds(std::string& Text) {
    for (std::size_t i = 0; i < Text.size(); ++i)
        if (Text[i] == '\r' && (i + 1 == Text.size() || Text[i + 1] != '\n')) Text[i] = '\n';
}

// Sixteen bytes at a time where SSE2 is there: the openers look for the first line ends of
// binary files too, whose first line can run over the whole file (std::string_view's
// find_first_of asks memchr about each byte in turn).
std::size_t LineEndOf(std::string_view Text, std::size_t From) {
    const std::size_t size = Text.size();
    if (From >= size) return size;
    const char* data = Text.data();
    std::size_t i = From;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr)));
        if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(hits)));
    }
#endif
    for (; i < size; ++i)
        if (data[i] == '\n' || data[i] == '\r') return i;
    return size;
}

std::size_t AfterLineEnd(std::string_view Text, std::size_t End) {
    if (End >= Text.size()) return Text.size();
    if (Text[End] == '\r' && End + 1 < Text.size() && Text[End + 1] == '\n') return End + 2;
    return End + 1;
}

// ---- TextLineEndBuffer ---------------------------------------------------------------------

TextLineEndBuffer::TextLineEndBuffer(std::streambuf& Source) : source_(Source) {
    const pos_type start = source_.pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    chunkStart_ = start == pos_type(off_type(-1)) ? 0 : off_type(start);
    origin_ = chunkStart_;
    if (Fill() && std::string_view(gptr(), static_cast<std::size_t>(egptr() - gptr())).starts_with(kUtf8ByteOrderMark)) {
        gbump(static_cast<int>(kUtf8ByteOrderMark.size()));
        origin_ += static_cast<off_type>(kUtf8ByteOrderMark.size());
    }
}

bool TextLineEndBuffer::Fill() {
    chunkStart_ += egptr() - eback();
    const std::streamsize n = source_.sgetn(chunk_, static_cast<std::streamsize>(kChunk));
    if (n <= 0) {
        setg(chunk_, chunk_, chunk_);
        return false;
    }
    // Most text holds a CR only before an LF, if at all: the CRs are looked for, not every byte.
    char* const end = chunk_ + n;
    for (char* cr = chunk_; (cr = static_cast<char*>(std::memchr(cr, '\r', static_cast<std::size_t>(end - cr)))) != nullptr;
         ++cr) {
        // The byte after a CR at the end of the chunk is the source's next one, left unread.
        const int_type next = cr + 1 < end ? traits_type::to_int_type(cr[1]) : source_.sgetc();
        if (next != traits_type::to_int_type('\n')) *cr = '\n';
    }
    setg(chunk_, chunk_, chunk_ + n);
    return true;
}

TextLineEndBuffer::int_type TextLineEndBuffer::underflow() {
    if (gptr() < egptr() || Fill()) return traits_type::to_int_type(*gptr());
    return traits_type::eof();
}

TextLineEndBuffer::pos_type TextLineEndBuffer::seekoff(off_type Offset, std::ios_base::seekdir Dir,
                                                       std::ios_base::openmode Which) {
    const pos_type failed(off_type(-1));
    if ((Which & std::ios_base::in) == 0) return failed;
    if (Dir == std::ios_base::beg) return seekpos(Offset, Which);
    if (Dir == std::ios_base::cur) {
        const off_type here = chunkStart_ + (gptr() - eback()) - origin_;
        return Offset == 0 ? pos_type(here) : seekpos(here + Offset, Which);
    }
    const pos_type end = source_.pubseekoff(Offset, std::ios_base::end, std::ios_base::in);
    if (end == failed) return failed;
    if (off_type(end) < origin_) return seekpos(0, Which);
    chunkStart_ = end;
    setg(chunk_, chunk_, chunk_);
    return pos_type(off_type(end) - origin_);
}

TextLineEndBuffer::pos_type TextLineEndBuffer::seekpos(pos_type Position, std::ios_base::openmode Which) {
    const pos_type failed(off_type(-1));
    if ((Which & std::ios_base::in) == 0 || off_type(Position) < 0) return failed;
    // Within the chunk held (a reader looking ahead and coming back): no read of the source.
    const off_type target = origin_ + off_type(Position);
    if (target >= chunkStart_ && target <= chunkStart_ + (egptr() - eback())) {
        setg(eback(), eback() + (target - chunkStart_), egptr());
        return Position;
    }
    const pos_type at = source_.pubseekpos(origin_ + off_type(Position), std::ios_base::in);
    if (at == failed) return failed;
    chunkStart_ = at;
    setg(chunk_, chunk_, chunk_);
    return Position;
}

// ---- TextInputStream -----------------------------------------------------------------------

TextInputStream::TextInputStream(std::streambuf& Source) : std::istream(nullptr), buffer_(Source) { rdbuf(&buffer_); }

}  // namespace qv
