// Text of ID3v2 text frames: the four text encodings decoded to 8-bit text in the system code
// page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum TID3TextEncoding : std::uint8_t {
    teISO88591 = 0,
    teUTF16 = 1,   // with a byte-order mark (little-endian assumed without one)
    teUTF16BE = 2, // big-endian, no byte-order mark
    teUTF8 = 3,
};

// Decodes a text that ends at the first terminator of its encoding (a zero byte, or a 16-bit zero
// in UTF-16) or at the end of the data. Encoding 0, and any encoding byte above 3, keeps the bytes
// as they are; the Unicode encodings convert to the system code page, a character it lacks
// becoming "?" (as does a malformed sequence).
std::string DecodeFrameText(std::uint8_t encoding, const std::uint8_t* data, std::size_t size);
