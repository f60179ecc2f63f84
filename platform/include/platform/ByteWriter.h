// Little-endian fields written at named offsets of a buffer the caller owns:
// the counterpart of ByteSpan's reads, for the tables the libraries build. A
// field that does not fit is not written at all, and the writer remembers it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class ByteWriter {
public:
    constexpr ByteWriter(std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}
    template <std::size_t N>
    explicit constexpr ByteWriter(std::array<std::uint8_t, N>& bytes) : ByteWriter(bytes.data(), N) {}
    explicit ByteWriter(std::vector<std::uint8_t>& bytes) : ByteWriter(bytes.data(), bytes.size()) {}

    // Each is false, and leaves the buffer as it was, when the field does not fit.
    constexpr bool u8(std::size_t offset, std::uint8_t v) { return put(offset, v, 1); }
    constexpr bool u16le(std::size_t offset, std::uint16_t v) { return put(offset, v, 2); }
    constexpr bool u32le(std::size_t offset, std::uint32_t v) { return put(offset, v, 4); }

    // True while every field written so far fitted.
    [[nodiscard]] constexpr bool ok() const { return ok_; }

private:
    constexpr bool put(std::size_t offset, std::uint32_t v, std::size_t count) {
        if (offset > size_ || count > size_ - offset) {
            ok_ = false;
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) data_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return true;
    }

    std::uint8_t* data_;
    std::size_t size_;
    bool ok_ = true;
};

}  // namespace platform
