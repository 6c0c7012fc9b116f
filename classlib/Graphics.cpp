/*
 * Turns the bytes of a JPEG, bitmap or icon file into a GDI bitmap and draws it, and manages icon
 * handles. The loaders for files and resources both end in LoadFromBytes, where Decode picks a
 * decoder by signature. The decoder fills a PixelImage with top-down 32-bit rows, and those are
 * copied into a DIB section. Bitmap and icon images share one header reader and one pixel decoder,
 * and differ in how they settle alpha. A picture gives up its old bitmap once the new one exists,
 * so a failed load changes nothing.
 */
#include "Graphics.h"

#include "SysUtils.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace
{

// Limits against headers that promise more than a skin ever needs (and a 32-bit process can hold).
constexpr int MaxSide = 32768;
// 2^25 pixels at four bytes each cap one decoded image at 128 MiB.
constexpr std::uint64_t MaxPixels = std::uint64_t(1) << 25;
constexpr std::uint64_t MaxFileSize = std::uint64_t(256) << 20;

// The sides are tested before the product, so the product stays within 2^30 and cannot overflow. A
// 32768 x 1024 image just passes with 2^25 pixels; 32768 x 1025 fails.
bool SizeAcceptable(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide &&
           std::uint64_t(width) * std::uint64_t(height) <= MaxPixels;
}

// Decoded pixels, top-down rows, one 0xAARRGGBB word per pixel (the DIB section's layout).
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    bool hasAlpha = false;

    // Width and height are set after the pixels exist, so a refused size or a lack of memory
    // leaves them as they were. Pixels start as opaque black.
    bool Allocate(std::int64_t w, std::int64_t h)
    {
        if (!SizeAcceptable(w, h))
            return false;
        try {
            pixels.assign(std::size_t(w) * std::size_t(h), 0xFF000000u);
        } catch (const std::bad_alloc&) {
            return false;
        }
        width = int(w);
        height = int(h);
        return true;
    }
    // No range check: y must lie in 0..height - 1. Rows have no padding, so consecutive rows
    // adjoin.
    std::uint32_t* Row(int y) { return pixels.data() + std::size_t(y) * std::size_t(width); }
};

// A read-only window on bytes; reads outside it yield 0, and Has tells whether a range is inside.
struct Bytes {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    bool Has(std::uint64_t offset, std::uint64_t count) const
    {
        // Comparing count with the bytes left avoids the sum offset + count, which could wrap
        // around. With size 10, offset 8 and count 3, 3 <= 2 fails. An empty range at the very end
        // passes.
        return offset <= size && count <= size - offset;
    }
    std::uint8_t U8(std::uint64_t offset) const { return Has(offset, 1) ? data[offset] : 0; }
    std::uint16_t U16(std::uint64_t offset) const
    {
        return Has(offset, 2) ? std::uint16_t(data[offset] | data[offset + 1] << 8) : 0;
    }
    std::uint32_t U32(std::uint64_t offset) const
    {
        if (!Has(offset, 4))
            return 0;
        return std::uint32_t(data[offset]) | std::uint32_t(data[offset + 1]) << 8 |
               std::uint32_t(data[offset + 2]) << 16 | std::uint32_t(data[offset + 3]) << 24;
    }
    std::int32_t I32(std::uint64_t offset) const { return std::int32_t(U32(offset)); }
    // The length is passed because a signature may contain zero bytes, as the icon one does, where
    // a string comparison would stop early.
    bool StartsWith(const char* signature, std::size_t length) const
    {
        return Has(0, length) && std::memcmp(data, signature, length) == 0;
    }
};

std::uint32_t Bgra(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a)
{
    return std::uint32_t(b) | std::uint32_t(g) << 8 | std::uint32_t(r) << 16 | std::uint32_t(a) << 24;
}

// ---- JPEG ----

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Warnings after which the picture would show made-up data: treated as failures.
bool JpegDataLost(int messageCode)
{
    switch (messageCode) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        return true;
    default:
        return false;
    }
}

// libjpeg requires that error_exit does not return. The jump lands in DecodeJpeg's setjmp branch,
// which frees the decoder and reports failure.
extern "C" void JpegErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

extern "C" void JpegEmitMessage(j_common_ptr cinfo, int level)
{
    // Negative levels are warnings, the others trace messages. Warnings not listed in JpegDataLost
    // are ignored and decoding goes on.
    if (level < 0 && JpegDataLost(cinfo->err->msg_code))
        std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// A GUI program has nowhere to print libjpeg's messages.
extern "C" void JpegOutputMessage(j_common_ptr) {}

// Converts in place: the four ink bytes of a pixel are read before its word is overwritten. The
// formula needs values that count light, not ink, so plain CMYK is inverted first. Full cyan
// without black, (255, 0, 0, 0), becomes (0, 255, 255, 255) and gives red 0, green 255, blue 255.
void CmykRowToBgra(std::uint32_t* row, int width, bool adobeInverted)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(row);
    for (int x = 0; x < width; ++x) {
        std::uint8_t* p = bytes + 4 * x;
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        if (!adobeInverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        row[x] = Bgra(std::uint8_t(y * k / 255), std::uint8_t(m * k / 255), std::uint8_t(c * k / 255), 255);
    }
}

// Only plain C objects live in this frame, so leaving it by longjmp skips no destructor.
bool DecodeJpeg(const Bytes& in, PixelImage& out)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager error;
    cinfo.err = jpeg_std_error(&error.pub);
    // The overrides must follow jpeg_std_error, which fills in the default handlers, among them an
    // error_exit that ends the process.
    error.pub.error_exit = JpegErrorExit;
    error.pub.emit_message = JpegEmitMessage;
    error.pub.output_message = JpegOutputMessage;
    // Set before the first decoder call, since each later call may report an error by jumping back
    // here. Rows decoded so far stay in out, so the caller must discard it on false.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, in.data, static_cast<unsigned long>(in.size));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // libjpeg converts YCCK to CMYK but not CMYK to RGB, so those pictures get their last step in
    // CmykRowToBgra. The others arrive directly in the byte order of the pixel words. Both formats
    // take four bytes per pixel, so rows decode straight into out.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 4 || !out.Allocate(cinfo.output_width, cinfo.output_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out.Row(y));
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            JpegErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));
        // An Adobe marker is taken to mean that the ink values are stored inverted.
        if (cmyk)
            CmykRowToBgra(out.Row(y), out.width, cinfo.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// ---- Device-independent bitmaps (bitmap files and icon images) ----

constexpr std::uint32_t biRgb = 0;
constexpr std::uint32_t biBitfields = 3;
constexpr std::uint32_t biAlphaBitfields = 6;

// One colour channel given by a bit mask, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t maximum = 0;

    explicit Channel(std::uint32_t m) : mask(m)
    {
        // A zero mask has no lowest set bit, so the loop below would not end. Extract tests for it
        // too, before dividing by maximum, which is then 0.
        if (mask == 0)
            return;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        maximum = mask >> shift;
    }
    std::uint8_t Extract(std::uint32_t value, std::uint8_t whenAbsent) const
    {
        if (mask == 0)
            return whenAbsent;
        return std::uint8_t(std::uint64_t((value & mask) >> shift) * 255 / maximum);
    }
};

// What ReadDibLayout learns from a header and DecodeDibPixels needs to find the pixels. Callers
// may adjust pixelOffset or the alpha mask between the two calls.
struct DibLayout {
    std::int64_t width = 0;
    std::int64_t height = 0; // rows of the colour image (for icons: half the stored height)
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = biRgb;
    std::uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    std::uint64_t paletteOffset = 0;
    std::uint32_t paletteEntries = 0;
    int paletteEntrySize = 4;
    std::uint64_t pixelOffset = 0; // 0: right after the palette
};

// Bytes per stored row, rounded up to a multiple of four. Five pixels of 24 bits need 15 bytes:
// (120 + 31) / 32 * 4 = 16.
std::uint64_t RowStride(std::int64_t width, int bitCount)
{
    return (std::uint64_t(width) * std::uint64_t(bitCount) + 31) / 32 * 4;
}

// Reads the header at headerOffset. icon: the stored height covers the colour image and the mask.
bool ReadDibLayout(const Bytes& in, std::uint64_t headerOffset, bool icon, DibLayout& layout)
{
    // Past the end of the data this reads as 0, which the size tests below reject.
    const std::uint32_t headerSize = in.U32(headerOffset);
    if (!in.Has(headerOffset, headerSize))
        return false;
    // 64 bits wide, so that negating the lowest 32-bit height cannot overflow; the size check then
    // rejects it.
    std::int64_t storedHeight;
    // The old 12-byte header has unsigned 16-bit sides, three-byte palette entries and no
    // compression field, so the default biRgb stays in force.
    if (headerSize == 12) {
        layout.width = in.U16(headerOffset + 4);
        storedHeight = in.U16(headerOffset + 6);
        layout.bitCount = in.U16(headerOffset + 10);
        layout.paletteEntrySize = 3;
    } else if (headerSize >= 40) {
        layout.width = in.I32(headerOffset + 4);
        storedHeight = in.I32(headerOffset + 8);
        layout.bitCount = in.U16(headerOffset + 14);
        layout.compression = in.U32(headerOffset + 16);
        layout.paletteEntries = in.U32(headerOffset + 32);
    } else {
        return false;
    }
    layout.topDown = storedHeight < 0;
    layout.height = storedHeight < 0 ? -storedHeight : storedHeight;
    // A 32 x 32 icon stores height 64. A stored height of 1 becomes 0 and is rejected below.
    if (icon)
        layout.height /= 2;
    if (!SizeAcceptable(layout.width, layout.height))
        return false;

    std::uint64_t afterHeader = headerOffset + headerSize;
    if (layout.compression == biBitfields || layout.compression == biAlphaBitfields) {
        if (layout.bitCount != 16 && layout.bitCount != 32)
            return false;
        const int maskCount = layout.compression == biAlphaBitfields ? 4 : 3;
        // Version 2 and later headers carry the masks; a plain 40-byte header is followed by them.
        const std::uint64_t maskOffset = headerSize >= 52 ? headerOffset + 40 : afterHeader;
        if (!in.Has(maskOffset, 4 * maskCount))
            return false;
        for (int i = 0; i < maskCount; ++i)
            layout.masks[i] = in.U32(maskOffset + 4 * i);
        // From 56 bytes on the header has its own alpha mask field, which replaces whatever the
        // loop put there, even with zero.
        if (headerSize >= 56)
            layout.masks[3] = in.U32(headerOffset + 52);
        // Masks behind a short header push the palette and pixels back. With a 40-byte header at
        // offset 14, three masks fill 54 to 65 and the pixels start at 66.
        if (headerSize < 52)
            afterHeader = maskOffset + 4 * maskCount;
    } else if (layout.compression == biRgb) {
        switch (layout.bitCount) {
        case 1:
        case 4:
        case 8:
        case 24:
            break;
        case 16:
            // 16-bit pixels without masks hold five bits per channel, with the top bit unused.
            layout.masks[0] = 0x7C00;
            layout.masks[1] = 0x03E0;
            layout.masks[2] = 0x001F;
            break;
        case 32:
            layout.masks[0] = 0x00FF0000;
            layout.masks[1] = 0x0000FF00;
            layout.masks[2] = 0x000000FF;
            break;
        default:
            return false;
        }
    } else {
        return false; // run-length and embedded JPEG/PNG bitmaps are not supported
    }

    if (layout.bitCount <= 8) {
        const std::uint32_t fullPalette = 1u << layout.bitCount;
        // Zero stands for a full palette, and a larger count is cut to what the pixel bits can
        // address: 16 entries for 4 bits.
        if (layout.paletteEntries == 0 || layout.paletteEntries > fullPalette)
            layout.paletteEntries = fullPalette;
    } else {
        layout.paletteEntries = 0;
    }
    layout.paletteOffset = afterHeader;
    // For a 4-bit icon image whose 40-byte header starts at 22, the palette starts at 62 and its
    // 16 entries take 64 bytes, so the pixels start at 126.
    layout.pixelOffset = afterHeader + std::uint64_t(layout.paletteEntries) * layout.paletteEntrySize;
    return true;
}

// Decodes the colour image. Palette indices beyond the palette read as black.
bool DecodeDibPixels(const Bytes& in, const DibLayout& layout, bool alphaFromMask, PixelImage& out)
{
    const std::uint64_t stride = RowStride(layout.width, layout.bitCount);
    // Checked before the allocation, so a short file that claims a large image fails without
    // reserving memory for it.
    if (!in.Has(layout.pixelOffset, stride * std::uint64_t(layout.height)))
        return false;
    if (!in.Has(layout.paletteOffset, std::uint64_t(layout.paletteEntries) * layout.paletteEntrySize))
        return false;
    if (!out.Allocate(layout.width, layout.height))
        return false;

    // Sized by the bit count and not by the stored entries, so each index the pixel bits can form
    // is in range. Entries the file lacks keep the opaque black.
    std::vector<std::uint32_t> palette(std::size_t(1) << std::min(layout.bitCount, 8), 0xFF000000u);
    for (std::uint32_t i = 0; i < layout.paletteEntries && i < palette.size(); ++i) {
        const std::uint64_t at = layout.paletteOffset + std::uint64_t(i) * layout.paletteEntrySize;
        palette[i] = Bgra(in.U8(at), in.U8(at + 1), in.U8(at + 2), 255);
    }
    // A zero alpha mask makes Extract return 255 below, so pictures without alpha come out opaque.
    const Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]),
        alpha(alphaFromMask ? layout.masks[3] : 0);

    for (int y = 0; y < out.height; ++y) {
        // Bottom-up files store the last row first: at height 4, output row 0 comes from stored
        // row 3.
        const int sourceRow = layout.topDown ? y : out.height - 1 - y;
        const std::uint64_t row = layout.pixelOffset + stride * std::uint64_t(sourceRow);
        std::uint32_t* target = out.Row(y);
        for (int x = 0; x < out.width; ++x) {
            switch (layout.bitCount) {
            case 1:
            case 4:
            case 8: {
                // The leftmost pixel sits in the highest bits of a byte. With 4 bits and x = 3,
                // bit is 12, so byte 1 is read with shift 8 - 4 - 4 = 0, its low half.
                const std::uint64_t bit = std::uint64_t(x) * layout.bitCount;
                const unsigned byte = in.U8(row + bit / 8);
                const unsigned shift = 8 - layout.bitCount - unsigned(bit % 8);
                target[x] = palette[(byte >> shift) & ((1u << layout.bitCount) - 1)];
                break;
            }
            case 24: {
                const std::uint64_t at = row + std::uint64_t(x) * 3;
                target[x] = Bgra(in.U8(at), in.U8(at + 1), in.U8(at + 2), 255);
                break;
            }
            default: {
                const std::uint32_t value = layout.bitCount == 16 ? in.U16(row + std::uint64_t(x) * 2)
                                                                  : in.U32(row + std::uint64_t(x) * 4);
                target[x] = Bgra(blue.Extract(value, 0), green.Extract(value, 0), red.Extract(value, 0),
                                 alpha.Extract(value, 255));
                break;
            }
            }
        }
    }
    return true;
}

bool HasPartialAlpha(const PixelImage& image)
{
    return std::any_of(image.pixels.begin(), image.pixels.end(),
                       [](std::uint32_t p) { return p >> 24 != 255; });
}

// Scales each colour by its alpha, rounded to nearest: colour 200 at alpha 128 gives (25600 + 127)
// / 255 = 100. Alpha 255 keeps the colour and alpha 0 clears it. It must run once per image, as a
// second pass would darken it again.
void Premultiply(PixelImage& image)
{
    for (std::uint32_t& p : image.pixels) {
        const unsigned a = p >> 24;
        auto scale = [a](unsigned c) { return std::uint8_t((c * a + 127) / 255); };
        p = Bgra(scale(p & 0xFF), scale(p >> 8 & 0xFF), scale(p >> 16 & 0xFF), std::uint8_t(a));
    }
}

bool DecodeBmp(const Bytes& in, PixelImage& out)
{
    constexpr std::uint64_t fileHeaderSize = 14;
    DibLayout layout;
    if (!ReadDibLayout(in, fileHeaderSize, false, layout))
        return false;
    // The file header names the start of the pixels, which may lie beyond a gap after the palette.
    // Zero keeps the computed offset. DecodeDibPixels checks the range in either case.
    const std::uint32_t bitsOffset = in.U32(10);
    if (bitsOffset != 0)
        layout.pixelOffset = bitsOffset;
    // 32-bit BI_RGB files leave the fourth byte undefined; only an explicit alpha mask means alpha.
    if (!DecodeDibPixels(in, layout, true, out))
        return false;
    if (layout.masks[3] != 0) {
        // An alpha channel that is zero throughout would make the whole picture invisible, so it
        // is taken as unused and the picture as opaque. This must come before Premultiply, which
        // would turn the colours black.
        const bool allClear =
            std::all_of(out.pixels.begin(), out.pixels.end(), [](std::uint32_t p) { return p >> 24 == 0; });
        if (allClear) {
            for (std::uint32_t& p : out.pixels)
                p |= 0xFF000000u;
        }
    }
    out.hasAlpha = HasPartialAlpha(out);
    if (out.hasAlpha)
        Premultiply(out);
    return true;
}

// One image of an icon file: its colour bitmap, then a 1-bit mask (set = transparent).
bool DecodeIconImage(const Bytes& in, std::uint64_t offset, PixelImage& out)
{
    DibLayout layout;
    if (!ReadDibLayout(in, offset, true, layout))
        return false;
    // Unlike in bitmap files, the fourth byte of a 32-bit icon pixel is read as alpha, so the
    // missing mask is supplied before decoding.
    if (layout.bitCount == 32 && layout.compression == biRgb)
        layout.masks[3] = 0xFF000000;
    if (!DecodeDibPixels(in, layout, true, out))
        return false;

    // Without an alpha mask, or with alpha zero throughout, transparency comes from the 1-bit
    // mask. Otherwise that mask is ignored.
    const bool alphaUsable =
        layout.masks[3] != 0 &&
        std::any_of(out.pixels.begin(), out.pixels.end(), [](std::uint32_t p) { return p >> 24 != 0; });
    if (!alphaUsable) {
        const std::uint64_t maskStride = RowStride(layout.width, 1);
        // The mask follows the colour rows directly. Its rows are padded to four bytes as well and
        // run in the same vertical order.
        const std::uint64_t maskOffset =
            layout.pixelOffset + RowStride(layout.width, layout.bitCount) * layout.height;
        const bool maskPresent = in.Has(maskOffset, maskStride * std::uint64_t(layout.height));
        for (int y = 0; y < out.height; ++y) {
            const int sourceRow = layout.topDown ? y : out.height - 1 - y;
            std::uint32_t* row = out.Row(y);
            for (int x = 0; x < out.width; ++x) {
                const std::uint64_t maskByte =
                    maskOffset + maskStride * std::uint64_t(sourceRow) + std::uint64_t(x) / 8;
                // The leftmost pixel is the highest bit: x = 10 tests bit 7 - 2 = 5 of the row's
                // byte 1. If the data ends before the mask does, the whole image counts as opaque.
                const bool clear = maskPresent && ((in.U8(maskByte) >> (7 - x % 8)) & 1) != 0;
                row[x] = (row[x] & 0x00FFFFFFu) | (clear ? 0u : 0xFF000000u);
            }
        }
    }
    out.hasAlpha = HasPartialAlpha(out);
    if (out.hasAlpha)
        Premultiply(out);
    return true;
}

// Tries the icon's images from the one nearest the system's icon size (larger colour depth first).
bool DecodeIco(const Bytes& in, PixelImage& out)
{
    const unsigned count = in.U16(4);
    // The directory of 16-byte entries follows a 6-byte header and must be complete, though single
    // entries may point outside the data and are then skipped.
    if (count == 0 || !in.Has(6, std::uint64_t(count) * 16))
        return false;
    struct Entry {
        int distance;
        int bitCount;
        std::uint32_t offset;
    };
    const int wanted = GetSystemMetrics(SM_CXICON) > 0 ? GetSystemMetrics(SM_CXICON) : 32;
    std::vector<Entry> entries;
    for (unsigned i = 0; i < count; ++i) {
        const std::uint64_t at = 6 + std::uint64_t(i) * 16;
        // The width is stored in one byte, where 0 stands for 256.
        const int side = in.U8(at) == 0 ? 256 : in.U8(at);
        const std::uint32_t length = in.U32(at + 8);
        const std::uint32_t offset = in.U32(at + 12);
        if (!in.Has(offset, length))
            continue;
        entries.push_back({std::abs(side - wanted), in.U16(at + 6), offset});
    }
    // With 32 wanted, sides 16, 48 and 32 have distances 16, 16 and 0: 32 goes first, and the
    // directory's bit count decides between the other two. Full ties keep file order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.bitCount > b.bitCount;
    });
    for (const Entry& entry : entries) {
        // A new image for each try keeps the remains of a failed decode out of the result. A PNG
        // image fails here because its signature, read as a header size, exceeds a billion bytes.
        PixelImage image;
        if (DecodeIconImage(in, entry.offset, image)) {
            out = std::move(image);
            return true;
        }
    }
    return false;
}

bool Decode(const Bytes& in, PixelImage& out)
{
    if (in.StartsWith("\xFF\xD8\xFF", 3))
        return DecodeJpeg(in, out);
    if (in.StartsWith("BM", 2))
        return DecodeBmp(in, out);
    if (in.StartsWith("\x00\x00\x01\x00", 4))
        return DecodeIco(in, out);
    return false;
}

// A memory DC with the picture selected, restored and freed at scope end.
class SourceDC
{
  public:
    SourceDC(HDC reference, HBITMAP bitmap) : FDC(CreateCompatibleDC(reference))
    {
        if (FDC)
            FOld = SelectObject(FDC, bitmap);
    }
    ~SourceDC()
    {
        // The old bitmap goes back before the DC is deleted, which leaves the picture's bitmap
        // free to be selected again or deleted.
        if (FDC) {
            if (FOld)
                SelectObject(FDC, FOld);
            DeleteDC(FDC);
        }
    }
    SourceDC(const SourceDC&) = delete;
    SourceDC& operator=(const SourceDC&) = delete;
    // Null when the bitmap could not be selected (a bitmap is selected into one DC at a time).
    HDC Get() const { return FOld ? FDC : nullptr; }

  private:
    HDC FDC;
    HGDIOBJ FOld = nullptr;
};

class FileHandle
{
  public:
    explicit FileHandle(HANDLE handle) : FHandle(handle) {}
    ~FileHandle()
    {
        // CreateFile reports failure as INVALID_HANDLE_VALUE, not null, so that is the value
        // meaning nothing to close.
        if (FHandle != INVALID_HANDLE_VALUE)
            CloseHandle(FHandle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return FHandle; }

  private:
    HANDLE FHandle;
};

} // namespace

TPicture::~TPicture()
{
    Clear();
}

TPicture::TPicture(TPicture&& other) noexcept
    : FBitmap(other.FBitmap), FBits(other.FBits), FWidth(other.FWidth), FHeight(other.FHeight),
      FHasAlpha(other.FHasAlpha)
{
    // The source must forget the bitmap, or both destructors would delete it.
    other.FBitmap = nullptr;
    other.FBits = nullptr;
    other.FWidth = other.FHeight = 0;
    other.FHasAlpha = false;
}

TPicture& TPicture::operator=(TPicture&& other) noexcept
{
    // Without this test, moving a picture onto itself would delete its own bitmap. Otherwise Clear
    // empties this object, and the swaps hand that empty state to other.
    if (this != &other) {
        Clear();
        std::swap(FBitmap, other.FBitmap);
        std::swap(FBits, other.FBits);
        std::swap(FWidth, other.FWidth);
        std::swap(FHeight, other.FHeight);
        std::swap(FHasAlpha, other.FHasAlpha);
    }
    return *this;
}

// FBits points into memory that belongs to the DIB section and goes with it, so both members are
// reset together. Clearing an empty picture is harmless.
void TPicture::Clear()
{
    if (FBitmap)
        DeleteObject(FBitmap);
    FBitmap = nullptr;
    FBits = nullptr;
    FWidth = FHeight = 0;
    FHasAlpha = false;
}

bool TPicture::LoadFromBytes(const void* data, std::size_t size)
{
    if (data == nullptr)
        return false;
    PixelImage image;
    if (!Decode(Bytes{static_cast<const std::uint8_t*>(data), size}, image))
        return false;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height; // top-down, like the decoders' rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        return false;
    }
    // GDI leaves the fourth byte of opaque 32-bit pixels zero, and colour-keyed blits compare it too.
    if (!image.hasAlpha) {
        for (std::uint32_t& p : image.pixels)
            p &= 0x00FFFFFFu;
    }
    // One copy is enough: 32-bit rows need no padding, so the section and the pixel vector have
    // the same layout.
    std::memcpy(bits, image.pixels.data(), image.pixels.size() * sizeof(std::uint32_t));
    GdiFlush();

    // The old picture is dropped here, after the last step that can fail.
    Clear();
    FBitmap = bitmap;
    FBits = static_cast<const std::uint32_t*>(bits);
    FWidth = image.width;
    FHeight = image.height;
    FHasAlpha = image.hasAlpha;
    return true;
}

bool TPicture::LoadFromResource(const char* name)
{
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC resource = FindResourceA(module, name, reinterpret_cast<LPCSTR>(RT_RCDATA));
    if (!resource)
        return false;
    // Resource memory stays with the module and needs no release. Decoding copies the pixels out
    // of it.
    HGLOBAL loaded = LoadResource(module, resource);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return false;
    return LoadFromBytes(data, SizeofResource(module, resource));
}

bool TPicture::LoadFromFile(const std::string& path)
{
    FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (file.Get() == INVALID_HANDLE_VALUE || !GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
        std::uint64_t(size.QuadPart) > MaxFileSize)
        return false;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(std::size_t(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        DWORD got = 0;
        // Reads at most 1 MiB at a time, so the count fits a DWORD; a 2.5 MiB file takes three
        // reads if each is filled.
        const DWORD want = DWORD(std::min<std::size_t>(bytes.size() - filled, 1u << 20));
        if (!ReadFile(file.Get(), bytes.data() + filled, want, &got, nullptr))
            return false;
        if (got == 0)
            break; // the file shrank meanwhile: decode what is there
        filled += got;
    }
    return LoadFromBytes(bytes.data(), filled);
}

// Swaps red and blue, since a COLORREF keeps red in the lowest byte: the word 0x00FF8000 returns
// as 0x000080FF. For pictures with alpha the result is the premultiplied colour.
COLORREF TPicture::Pixel(int x, int y) const
{
    if (Empty() || x < 0 || y < 0 || x >= FWidth || y >= FHeight)
        return CLR_INVALID;
    const std::uint32_t p = FBits[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)];
    return RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
}

void TPicture::Draw(HDC dc, const RECT& dest, bool stretch, bool transparent) const
{
    const int destWidth = dest.right - dest.left;
    const int destHeight = dest.bottom - dest.top;
    if (Empty() || !dc || destWidth <= 0 || destHeight <= 0)
        return;
    // Unstretched drawing crops the source to dest and leaves the rest of dest untouched: a 100 x
    // 50 picture in a 60 x 80 rectangle copies its left 60 x 50 part.
    const int sourceWidth = stretch ? FWidth : std::min(FWidth, destWidth);
    const int sourceHeight = stretch ? FHeight : std::min(FHeight, destHeight);
    const int targetWidth = stretch ? destWidth : sourceWidth;
    const int targetHeight = stretch ? destHeight : sourceHeight;

    SourceDC source(dc, FBitmap);
    // The bitmap may still be selected into another DC; nothing is drawn then.
    if (!source.Get())
        return;
    if (FHasAlpha) {
        // The constant alpha of 255 leaves the blend to the per-pixel alpha alone, which expects
        // premultiplied colours.
        const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        GdiAlphaBlend(dc, dest.left, dest.top, targetWidth, targetHeight, source.Get(), 0, 0, sourceWidth,
                      sourceHeight, blend);
    } else if (transparent) {
        GdiTransparentBlt(dc, dest.left, dest.top, targetWidth, targetHeight, source.Get(), 0, 0, sourceWidth,
                          sourceHeight, TransparentColor());
    } else if (targetWidth == sourceWidth && targetHeight == sourceHeight) {
        BitBlt(dc, dest.left, dest.top, targetWidth, targetHeight, source.Get(), 0, 0, SRCCOPY);
    } else {
        const int oldMode = SetStretchBltMode(dc, HALFTONE);
        POINT oldOrigin;
        // HALFTONE calls for the brush origin to be set after the mode. The caller's origin and
        // mode are both put back afterwards.
        SetBrushOrgEx(dc, 0, 0, &oldOrigin);
        StretchBlt(dc, dest.left, dest.top, targetWidth, targetHeight, source.Get(), 0, 0, sourceWidth,
                   sourceHeight, SRCCOPY);
        SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
        SetStretchBltMode(dc, oldMode);
    }
}

HICON LoadIconResource(const char* name, int size)
{
    // Loaded without LR_SHARED, so the icon belongs to the caller and has to be destroyed.
    return static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

// ---- TIcon

TIcon::~TIcon()
{
    SetHandle(nullptr);
}

void TIcon::SetHandle(HICON icon)
{
    // Setting the handle already held must do nothing, or the icon would be destroyed and then
    // kept.
    if (icon == FHandle)
        return;
    if (FHandle)
        DestroyIcon(FHandle);
    FHandle = icon;
}

void TIcon::Assign(const TIcon& source)
{
    if (&source == this)
        return;
    // The copy is made before the old icon is released, so an exception leaves this object
    // unchanged.
    HICON copy = nullptr;
    if (source.FHandle) {
        copy = CopyIcon(source.FHandle);
        if (!copy)
            RaiseLastOSError();
    }
    SetHandle(copy);
}

bool TIcon::LoadFromResource(const char* name, int size)
{
    HICON icon = LoadIconResource(name, size);
    if (!icon)
        return false;
    // Ownership passes to this object, which destroys the icon it held before.
    SetHandle(icon);
    return true;
}
