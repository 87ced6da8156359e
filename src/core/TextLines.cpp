#include "core/TextLines.h"

namespace qv {

std::string_view WithoutByteOrderMark(std::string_view Text) {
    if (Text.starts_with(kUtf8ByteOrderMark)) Text.remove_prefix(kUtf8ByteOrderMark.size());
    return Text;
}

void UnifyLineEnds(std::string& Text) {
    for (std::size_t i = 0; i < Text.size(); ++i)
        if (Text[i] == '\r' && (i + 1 == Text.size() || Text[i + 1] != '\n')) Text[i] = '\n';
}

std::size_t LineEndOf(std::string_view Text, std::size_t From) {
    const std::size_t end = Text.find_first_of("\r\n", From);
    return end == std::string_view::npos ? Text.size() : end;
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
    for (std::streamsize i = 0; i < n; ++i) {
        if (chunk_[i] != '\r') continue;
        // The byte after a CR at the end of the chunk is the source's next one, left unread.
        const int_type next = i + 1 < n ? traits_type::to_int_type(chunk_[i + 1]) : source_.sgetc();
        if (next != traits_type::to_int_type('\n')) chunk_[i] = '\n';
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
