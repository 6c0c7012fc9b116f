/*
 * Turns the text bytes of a frame into 8-bit text, choosing the decoder by the frame's encoding
 * byte. Each decoder stops at the first zero character or at the end of the data. The Unicode
 * decoders pass code points to a CodePageWriter, which settles what the system code page can hold,
 * while Latin text is copied byte for byte.
 */
#include "ID3Text.h"

#include "ID3System.h"

namespace
{

constexpr char32_t kReplacement = '?';
constexpr char32_t kByteOrderMark = 0xFEFF;

std::string DecodeLatin(const std::uint8_t* data, std::size_t size)
{
    std::size_t length = 0;
    while (length < size && data[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char*>(data), length);
}

// A byte order mark overrides bigEndian when readMark is set; without one the given order stands.
// An odd last byte is ignored.
std::string DecodeUTF16(const std::uint8_t* data, std::size_t size, bool bigEndian, bool readMark)
{
    std::size_t i = 0;
    auto unitAt = [&](std::size_t at) -> char16_t {
        return static_cast<char16_t>(bigEndian ? data[at] << 8 | data[at + 1] : data[at + 1] << 8 | data[at]);
    };
    if (readMark && size >= 2) {
        if (data[0] == 0xFF && data[1] == 0xFE) {
            bigEndian = false;
            i = 2;
        } else if (data[0] == 0xFE && data[1] == 0xFF) {
            bigEndian = true;
            i = 2;
        }
    }
    id3sys::CodePageWriter text;
    bool first = true;
    for (; i + 1 < size; i += 2) {
        const char16_t unit = unitAt(i);
        if (unit == 0)
            break;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < size) {
            const char16_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600, all in hexadecimal. Joined
                // like this, the pair reaches the writer as one character instead of two.
                text.Append(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                first = false;
                continue;
            }
        }
        // A surrogate without its partner uses up only its own unit, so the next one is decoded
        // normally. A mark is dropped only at the start of the text.
        if (unit >= 0xD800 && unit <= 0xDFFF)
            text.Append(kReplacement);
        else if (!(first && unit == kByteOrderMark))
            text.Append(unit);
        first = false;
    }
    return text.Take();
}

std::string DecodeUTF8(const std::uint8_t* data, std::size_t size)
{
    id3sys::CodePageWriter text;
    std::size_t i = 0;
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        i = 3;
    while (i < size && data[i] != 0) {
        const std::uint8_t lead = data[i];
        int extra;
        char32_t codePoint;
        if (lead < 0x80) {
            extra = 0;
            codePoint = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            codePoint = lead & 0x07;
        } else {
            text.Append(kReplacement);
            ++i;
            continue;
        }
        int taken = 0;
        // E2 82 AC grows from 2 to 82 to 20AC, in hexadecimal. A zero byte is no continuation
        // byte, so it still ends the text.
        while (taken < extra && i + 1 + taken < size && (data[i + 1 + taken] & 0xC0) == 0x80) {
            codePoint = codePoint << 6 | (data[i + 1 + taken] & 0x3F);
            ++taken;
        }
        const bool overlong = (extra == 2 && codePoint < 0x800) || (extra == 3 && codePoint < 0x10000);
        const bool invalid = codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF);
        if (taken < extra || overlong || invalid)
            text.Append(kReplacement);
        else
            text.Append(codePoint);
        // Only the bytes actually taken are skipped, so the byte that broke a sequence off is
        // decoded afresh.
        i += 1 + static_cast<std::size_t>(taken);
    }
    return text.Take();
}

} // namespace

std::string DecodeFrameText(std::uint8_t encoding, const std::uint8_t* data, std::size_t size)
{
    switch (encoding) {
    case teUTF16:
        return DecodeUTF16(data, size, false, true);
    case teUTF16BE:
        return DecodeUTF16(data, size, true, false);
    case teUTF8:
        return DecodeUTF8(data, size);
    // Unknown encoding values are read as Latin text too.
    default:
        return DecodeLatin(data, size);
    }
}
