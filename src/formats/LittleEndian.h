#pragma once
// Field-by-field access to little-endian binary records. Every binary reader and writer of the
// formats library goes through these two cursors, so records are (de)serialised explicitly at
// their offsets, whatever the host byte order, and never by casting a buffer to a struct.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/Errors.h"

namespace qv {

// Reads consecutive fields from a byte span. Reading past the end of the span throws
// AssertionFailure (the callers check the lengths first; the throw is the last guard).
class LittleEndianReader {
public:
    explicit LittleEndianReader(std::span<const std::uint8_t> bytes, std::size_t offset = 0)
        : bytes_(bytes), pos_(offset) {}

    std::size_t Offset() const { return pos_; }

    std::uint8_t U8() { return Take(1)[0]; }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Unsigned(2)); }
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Unsigned(4)); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }
    double F64() { return std::bit_cast<double>(Unsigned(8)); }
    // Copies the next `out.size()` bytes unchanged (character fields, reserved bytes).
    template <typename T>
    void Bytes(std::span<T> out) {
        static_assert(sizeof(T) == 1);
        const auto src = Take(out.size());
        if (!out.empty()) std::memcpy(out.data(), src.data(), out.size());
    }

private:
    std::span<const std::uint8_t> Take(std::size_t n) {
        QV_ASSERT(pos_ <= bytes_.size() && n <= bytes_.size() - pos_, "Binary record read beyond its end");
        const auto part = bytes_.subspan(pos_, n);
        pos_ += n;
        return part;
    }
    std::uint64_t Unsigned(std::size_t n) {
        const auto b = Take(n);
        std::uint64_t v = 0;
        for (std::size_t i = n; i-- > 0;) v = (v << 8) | b[i];
        return v;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_;
};

// Writes consecutive fields into a byte span, with the same bounds guard as the reader.
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(std::span<std::uint8_t> bytes, std::size_t offset = 0)
        : bytes_(bytes), pos_(offset) {}

    std::size_t Offset() const { return pos_; }

    void U8(std::uint8_t v) { Put(v, 1); }
    void U16(std::uint16_t v) { Put(v, 2); }
    void I16(std::int16_t v) { Put(static_cast<std::uint16_t>(v), 2); }
    void U32(std::uint32_t v) { Put(v, 4); }
    void I32(std::int32_t v) { Put(static_cast<std::uint32_t>(v), 4); }
    void F32(float v) { Put(std::bit_cast<std::uint32_t>(v), 4); }
    void F64(double v) { Put(std::bit_cast<std::uint64_t>(v), 8); }
    template <typename T>
    void Bytes(std::span<const T> in) {
        static_assert(sizeof(T) == 1);
        Reserve(in.size());
        if (!in.empty()) std::memcpy(bytes_.data() + pos_, in.data(), in.size());
        pos_ += in.size();
    }

private:
    void Reserve(std::size_t n) {
        QV_ASSERT(pos_ <= bytes_.size() && n <= bytes_.size() - pos_, "Binary record written beyond its end");
    }
    void Put(std::uint64_t v, std::size_t n) {
        Reserve(n);
        for (std::size_t i = 0; i < n; ++i) bytes_[pos_ + i] = static_cast<std::uint8_t>(v >> (8 * i));
        pos_ += n;
    }

    std::span<std::uint8_t> bytes_;
    std::size_t pos_;
};

}  // namespace qv
