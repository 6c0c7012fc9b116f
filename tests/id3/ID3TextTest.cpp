/*
 * Checks the decoding of text frame bodies into single-byte text, where one byte E9 stands for an
 * accented e, and the writing of such a body. The first test passes the encoding apart from the
 * bytes. The stream tests work on whole bodies, whose first byte is the encoding, and so also
 * check the encoding handed back and where the stream is left.
 */
#include "ID3Frames.h"
#include "ID3Text.h"

#include <gtest/gtest.h>

#include "ID3TestUtil.h"

using namespace id3test;

namespace
{
std::string Decode(std::uint8_t encoding, const std::string& bytes)
{
    // The size goes along with the pointer, so zero bytes inside a case reach the decoder instead
    // of ending the input early.
    return DecodeFrameText(encoding, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
} // namespace

TEST(FrameText, DecodesEachEncodingToTheCodePage)
{
    struct Case {
        const char* name;
        std::uint8_t encoding;
        std::string bytes;
        std::string expected;
    };
    // Literals are split after some hex escapes because a following letter such as B or b would be
    // read as another hex digit. One "?" stands for a whole character or broken sequence: 3D D8 00
    // DE is the pair D83D DE00 and gives one, as do the three bytes E0 80 AF. After a lone C3 the
    // b is kept, since it is no continuation byte.
    const Case cases[] = {
        {"latin-1 kept as bytes", 0, "Caf\xE9", "Caf\xE9"},
        {"latin-1 ends at a zero byte", 0, std::string("abc\0def", 7), "abc"},
        {"encoding above 3 reads as bytes", 7, "xyz", "xyz"},
        {"UTF-16 little-endian with mark", 1, Hex("FF FE 41 00 E9 00 42 00"),
         "A\xE9"
         "B"},
        {"UTF-16 big-endian with mark", 1, Hex("FE FF 00 41 00 E9 00 42"),
         "A\xE9"
         "B"},
        {"UTF-16 without mark taken as little-endian", 1, Hex("41 00 42 00"), "AB"},
        {"UTF-16 ends at a 16-bit zero", 1, Hex("FF FE 41 00 00 00 42 00"), "A"},
        {"UTF-16 keeps a zero high byte inside a character", 1, Hex("FF FE 00 01 41 00"), "?A"},
        {"UTF-16 odd trailing byte dropped", 1, Hex("FF FE 41 00 42"), "A"},
        {"UTF-16 character outside the code page", 1, Hex("FF FE 41 00 3A 04 42 00"), "A?B"},
        {"UTF-16 surrogate pair is one character", 1, Hex("FF FE 3D D8 00 DE 41 00"), "?A"},
        {"UTF-16 lone surrogate", 1, Hex("FF FE 00 DC 41 00"), "?A"},
        {"UTF-16BE", 2, Hex("00 41 00 E9 00 00 00 42"), "A\xE9"},
        {"UTF-16BE with a stray mark", 2, Hex("FE FF 00 41"), "A"},
        {"UTF-8", 3, "Caf\xC3\xA9 Noir", "Caf\xE9 Noir"},
        {"UTF-8 with mark", 3,
         "\xEF\xBB\xBF"
         "abc",
         "abc"},
        {"UTF-8 ends at a zero byte", 3, std::string("ab\0cd", 5), "ab"},
        {"UTF-8 outside the code page", 3,
         "a\xE2\x98\xBA"
         "b",
         "a?b"},
        {"UTF-8 four-byte character", 3,
         "a\xF0\x9F\x98\x80"
         "b",
         "a?b"},
        {"UTF-8 malformed bytes", 3,
         "a\xC3"
         "b\xFF"
         "c",
         "a?b?c"},
        {"UTF-8 cut at the end", 3, "ab\xE2\x82", "ab?"},
        {"UTF-8 overlong form", 3,
         "\xE0\x80\xAF"
         "x",
         "?x"},
        {"empty", 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToHex(Decode(c.encoding, c.bytes)), ToHex(c.expected));
    }
}

TEST(FrameText, StreamToTextCutsAndTrimsAndRewinds)
{
    struct Case {
        const char* name;
        std::string body;
        std::uint8_t encoding;
        std::string expected;
    };
    // The explicit lengths keep the leading zero, which is the encoding byte, and any later zero
    // that cuts the text.
    const Case cases[] = {
        {"one byte", std::string(1, '\0'), 0, ""},
        {"zero byte in the middle", std::string("\0abc\0def", 8), 0, "abc"},
        {"blanks and controls at both ends", std::string("\0  \tRock\r\n ", 11), 0, "Rock"},
        {"UTF-16 decoded then trimmed", std::string("\x01", 1) + Hex("FF FE 20 00 41 00 20 00"), 1, "A"},
        {"UTF-8",
         "\x03"
         "Bj\xC3\xB6rk",
         3, "Bj\xF6rk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream body;
        Fill(body, c.body);
        // Starting at the end proves that the call finds the body's start by itself.
        body.SetPosition(body.GetSize());
        // No case expects 99, so a match shows that the call set it.
        std::uint8_t encoding = 99;
        EXPECT_EQ(StreamToText(body, encoding), c.expected);
        EXPECT_EQ(encoding, c.encoding);
        EXPECT_EQ(body.GetPosition(), 0);
    }
}

TEST(FrameText, EmptyBodyIsNotTouched)
{
    TMemoryStream body;
    std::uint8_t encoding = 99;
    EXPECT_EQ(StreamToText(body, encoding), "");
    // Even without an encoding byte to read, the 99 is replaced by 0.
    EXPECT_EQ(encoding, 0);
}

TEST(FrameText, TextToStreamWritesEncodingAndText)
{
    TMemoryStream body;
    // These 28 bytes outlast the 4 written next, so a stream that was not cut would show the old
    // tail.
    Fill(body, "old contents that are longer");
    TextToStream(0, "abc", body);
    EXPECT_EQ(ToHex(Contents(body)), "00 61 62 63");
    EXPECT_EQ(body.GetPosition(), 0);
}
