#include "refdb/CardFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/Errors.h"

namespace qv {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}  // namespace

CardFile::~CardFile() { Close(); }

void CardFile::Open(const std::string& FileName) {
    Close();
    errno = 0;
    file_ = std::fopen(FileName.c_str(), "rb");
    if (!file_) FailFileIO(errno ? errno : ENOENT, FileName);
    name_ = FileName;
    buffer_.resize(kBufferSize);
    at_ = size_ = 0;
}

void CardFile::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool CardFile::Fill() {
    if (!file_) return false;
    size_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    at_ = 0;
    if (size_ == 0 && std::ferror(file_)) FailFileIO(errno ? errno : EIO, name_);
    return size_ > 0;
}

int CardFile::Peek() {
    if (at_ >= size_ && !Fill()) return EOF;
    return static_cast<unsigned char>(buffer_[at_]);
}

int CardFile::Get() {
    const int c = Peek();
    if (c != EOF) ++at_;
    return c;
}

bool CardFile::Next(std::string& Card) {
    for (;;) {
        Card.clear();
        bool ended = false;
        while (Card.size() < kCardWidth) {
            if (at_ >= size_ && !Fill()) break;
            // Copy the run of ordinary characters up to a line end, the buffer's end or the
            // record's width at once.
            const std::size_t want = std::min(kCardWidth - Card.size(), size_ - at_);
            const char* from = buffer_.data() + at_;
            std::size_t n = 0;
            while (n < want && from[n] != '\r' && from[n] != '\n') ++n;
            Card.append(from, n);
            at_ += n;
            if (n < want) {
                const int c = Get();
                if (c == '\r' && Peek() == '\n') Get();
                ended = true;
                break;
            }
        }
        if (Card.size() == kCardWidth) {
            // A line end right after a full record belongs to it.
            const int next = Peek();
            if (next == '\r') {
                Get();
                if (Peek() == '\n') Get();
            } else if (next == '\n') {
                Get();
            }
        }
        if (Card.empty()) {
            if (ended) continue;  // an empty line
            length_ = 0;
            return false;
        }
        length_ = Card.size();
        Card.resize(kCardWidth, ' ');
        return true;
    }
}

}  // namespace qv
