// The writer of little-endian fields: what the readers get back, and that a
// field which does not fit leaves every byte as it was.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"

namespace platform {
namespace {

TEST(ByteWriter, WritesWhatTheSpanReadsBack) {
    std::vector<std::uint8_t> b(12, 0xEE);
    ByteWriter w(b);
    EXPECT_TRUE(w.u16le(0, 0x1234));
    EXPECT_TRUE(w.u32le(2, 0x89ABCDEFu));
    EXPECT_TRUE(w.u8(6, 0x7F));
    EXPECT_TRUE(w.u32le(8, 0xFFFF0001u));  // the last four bytes: fits exactly
    EXPECT_TRUE(w.ok());
    EXPECT_EQ(b, (std::vector<std::uint8_t>{0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0x7F, 0xEE, 0x01, 0x00, 0xFF, 0xFF}));
    const ByteSpan s(b.data(), b.size());
    EXPECT_EQ(s.u16le(0), 0x1234);
    EXPECT_EQ(s.u32le(2), 0x89ABCDEFu);
    EXPECT_EQ(s.u32le(8), 0xFFFF0001u);
}

TEST(ByteWriter, AFieldThatDoesNotFitIsNotWrittenAndRemembered) {
    struct Case {
        const char* what;
        std::size_t offset;
        int width;
    };
    const Case cases[] = {
        {"one byte past a 16-bit field", 7, 2}, {"a 32-bit field over the end", 5, 4},
        {"at the end", 8, 1},                   {"far past the end", 1000, 2},
        {"an offset that would wrap", SIZE_MAX - 1, 4},
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 8> b{1, 2, 3, 4, 5, 6, 7, 8};
        const auto before = b;
        ByteWriter w(b);
        const bool written = c.width == 1   ? w.u8(c.offset, 0xAA)
                             : c.width == 2 ? w.u16le(c.offset, 0xAAAA)
                                            : w.u32le(c.offset, 0xAAAAAAAAu);
        EXPECT_FALSE(written) << c.what;
        EXPECT_EQ(b, before) << c.what << ": no byte of it";
        EXPECT_FALSE(w.ok()) << c.what;
        // A later field that fits is written, and the miss is still remembered.
        EXPECT_TRUE(w.u16le(0, 0x0102)) << c.what;
        EXPECT_EQ(b[0], 0x02) << c.what;
        EXPECT_FALSE(w.ok()) << c.what;
    }
}

TEST(ByteWriter, AnEmptyBufferTakesNothing) {
    ByteWriter none(nullptr, 16);
    EXPECT_FALSE(none.u8(0, 1));
    EXPECT_FALSE(none.ok());
    std::vector<std::uint8_t> empty;
    ByteWriter w(empty);
    EXPECT_FALSE(w.u16le(0, 1));
}

}  // namespace
}  // namespace platform
