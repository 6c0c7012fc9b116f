// Picture decoding (JPEG, bitmap, icon) and drawing into memory DCs.
#include "Graphics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestJpeg.h"

namespace
{

using Bytes = std::string;

// Low byte first, the order that bitmap and icon files use: 0x1234 becomes 34 12.
void Put16(Bytes& b, unsigned v)
{
    b.push_back(char(v & 0xFF));
    b.push_back(char(v >> 8 & 0xFF));
}

// Low half first, so a colour 0x00FF8000 is stored as 00 80 FF 00, which is blue, green, red and a
// spare byte.
void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// ---- JPEG fixtures ----

// Four 16 x 16 quadrants: red, green / blue, white.
COLORREF Quadrants(int x, int y)
{
    // Rows come first in the table: (24, 8) reads colours[0][1], green. Coordinates must stay
    // within 0 to 31, and pictures up to 16 pixels a side come out all red.
    static const COLORREF colours[2][2] = {{RGB(220, 30, 30), RGB(30, 200, 40)},
                                           {RGB(20, 40, 210), RGB(250, 250, 250)}};
    return colours[y / 16][x / 16];
}

::testing::AssertionResult Near(COLORREF actual, COLORREF expected, int tolerance)
{
    const int dr = std::abs(int(GetRValue(actual)) - int(GetRValue(expected)));
    const int dg = std::abs(int(GetGValue(actual)) - int(GetGValue(expected)));
    const int db = std::abs(int(GetBValue(actual)) - int(GetBValue(expected)));
    // CLR_INVALID has 255 in all three colour bytes, so without its own check a failed read would
    // pass as nearly white.
    if (actual != CLR_INVALID && dr <= tolerance && dg <= tolerance && db <= tolerance)
        return ::testing::AssertionSuccess();
    char text[96];
    std::snprintf(text, sizeof text, "colour %06lX, expected %06lX (BGR order)",
                  static_cast<unsigned long>(actual), static_cast<unsigned long>(expected));
    return ::testing::AssertionFailure() << text;
}

bool Load(TPicture& picture, const Bytes& bytes)
{
    // The length is passed along, so zero bytes inside the data do not cut it short.
    return picture.LoadFromBytes(bytes.data(), bytes.size());
}

TEST(PictureJpeg, DecodesColoursAndSize)
{
    TPicture picture;
    ASSERT_TRUE(Load(picture, MakeJpeg(32, 32, Quadrants)));
    EXPECT_FALSE(picture.Empty());
    EXPECT_EQ(picture.Width(), 32);
    EXPECT_EQ(picture.Height(), 32);
    EXPECT_FALSE(picture.HasAlpha());
    // Samples are taken in the middle of each quadrant, with a tolerance, since JPEG does not keep
    // colours exactly.
    EXPECT_TRUE(Near(picture.Pixel(8, 8), RGB(220, 30, 30), 12));
    EXPECT_TRUE(Near(picture.Pixel(24, 8), RGB(30, 200, 40), 12));
    EXPECT_TRUE(Near(picture.Pixel(8, 24), RGB(20, 40, 210), 12));
    EXPECT_TRUE(Near(picture.Pixel(24, 24), RGB(250, 250, 250), 12));
    // The width is 32, so x = 32 is the first column outside.
    EXPECT_EQ(picture.Pixel(32, 0), CLR_INVALID);
    EXPECT_EQ(picture.Pixel(-1, 0), CLR_INVALID);
}

TEST(PictureJpeg, DecodesGreyscale)
{
    TPicture picture;
    const auto halves = [](int x, int) { return x < 8 ? RGB(40, 40, 40) : RGB(200, 200, 200); };
    // 17 x 9 is no multiple of the 8 x 8 blocks JPEG works in, so the size read back must be the
    // real one and not that of the padded blocks.
    ASSERT_TRUE(Load(picture, MakeJpeg(17, 9, halves, JpegKind::Grey)));
    EXPECT_EQ(picture.Width(), 17);
    EXPECT_EQ(picture.Height(), 9);
    // Columns 2 and 14 lie in different blocks, each of a single shade.
    EXPECT_TRUE(Near(picture.Pixel(2, 4), RGB(40, 40, 40), 8));
    EXPECT_TRUE(Near(picture.Pixel(14, 4), RGB(200, 200, 200), 8));
}

TEST(PictureJpeg, DecodesAdobeCmyk)
{
    TPicture picture;
    ASSERT_TRUE(Load(picture, MakeJpeg(32, 32, Quadrants, JpegKind::AdobeCmyk)));
    // The same limits as for the ordinary JPEG: the four inks must come back as the RGB colours
    // that went in.
    EXPECT_TRUE(Near(picture.Pixel(8, 8), RGB(220, 30, 30), 12));
    EXPECT_TRUE(Near(picture.Pixel(24, 24), RGB(250, 250, 250), 12));
}

TEST(PictureJpeg, DamagedDataFailsAndKeepsThePicture)
{
    // The factors keep each channel within a byte: 63 * 4 = 252 and (63 + 63) * 2 = 252.
    const Bytes good = MakeJpeg(64, 64, [](int x, int y) { return RGB(x * 4, y * 4, (x + y) * 2); });
    // Offsets of the frame header (SOF0) and the first Huffman table (DHT) after their markers.
    const std::size_t frame = good.find("\xFF\xC0") + 2;
    const std::size_t huffman = good.find("\xFF\xC4") + 2;
    Bytes zeroWidth = good;
    // After the marker come two length bytes, one for the precision and two for the height, so the
    // width is in bytes 5 and 6.
    zeroWidth[frame + 5] = zeroWidth[frame + 6] = '\0';
    Bytes badTable = good;
    // Two length bytes and the table number precede the sixteen counts, hence + 3. Sixteen times
    // 255 claims 4080 codes.
    badTable.replace(huffman + 3, 16, Bytes(16, '\xFF')); // code counts far beyond 256 symbols
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"start-of-image only", good.substr(0, 3)},
        {"headers only", good.substr(0, good.size() / 5)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"last bytes missing", good.substr(0, good.size() - 8)},
        {"zero width", zeroWidth},
        {"bad Huffman table", badTable},
        {"garbage after the signature", Bytes("\xFF\xD8\xFF") + Bytes(200, '\x5A')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPicture picture;
        // The picture holds a valid image first, so the checks after the failed load show that it
        // was neither cleared nor partly replaced.
        ASSERT_TRUE(Load(picture, MakeJpeg(8, 8, Quadrants)));
        EXPECT_FALSE(Load(picture, c.bytes));
        EXPECT_EQ(picture.Width(), 8);
        EXPECT_TRUE(Near(picture.Pixel(2, 2), RGB(220, 30, 30), 12));
    }
}

TEST(PictureBytes, UnknownOrEmptyInputFails)
{
    TPicture picture;
    EXPECT_FALSE(picture.LoadFromBytes(nullptr, 0));
    EXPECT_FALSE(Load(picture, ""));
    // A signature of a format that the loader does not accept.
    EXPECT_FALSE(Load(picture, "GIF89a......"));
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(picture.Bitmap(), nullptr);
}

// ---- Bitmap and icon fixtures, written byte by byte ----

// A device-independent bitmap: the raw value of each pixel (palette index or packed colour).
struct Dib {
    int width;
    int height;
    int bitCount;
    // Changes only the order of the rows in the file; value is asked with y = 0 as the top row
    // either way.
    bool topDown = false;
    std::vector<std::uint32_t> palette; // 0x00RRGGBB
    std::vector<std::uint32_t> masks;   // empty: BI_RGB; three or four: BI_BITFIELDS in a V5 header
    std::function<std::uint32_t(int x, int y)> value;
};

// The stored height is passed separately because an icon states twice the height of its image. The
// palette follows the header directly, so the result's length is also the distance to the pixels.
Bytes InfoHeader(const Dib& dib, int storedHeight)
{
    Bytes b;
    const bool v5 = !dib.masks.empty();
    // The size field tells readers which header this is: 124 bytes for V5, 40 for the plain one.
    Put32(b, v5 ? 124 : 40);
    Put32(b, dib.width);
    // A negative height marks rows stored from the top down; 3 becomes 0xFFFFFFFD.
    Put32(b, std::uint32_t(dib.topDown ? -storedHeight : storedHeight));
    Put16(b, 1);
    Put16(b, dib.bitCount);
    Put32(b, v5 ? 3 : 0);
    Put32(b, 0); // image size: may be 0 for uncompressed bitmaps
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, std::uint32_t(dib.palette.size()));
    Put32(b, 0);
    if (v5) {
        // Red, green, blue and alpha in this order. With three masks the fourth is written as 0,
        // which means no alpha channel.
        for (int i = 0; i < 4; ++i)
            Put32(b, i < int(dib.masks.size()) ? dib.masks[i] : 0);
        // The fields so far take 40 + 16 = 56 bytes, so 68 zero bytes follow. This must come
        // before the palette, as it measures the whole string.
        b.append(124 - b.size(), '\0');
    }
    for (std::uint32_t colour : dib.palette)
        Put32(b, colour);
    return b;
}

// Produces the pixel rows as they stand in the file; it serves the icon mask as well as the colour
// image.
Bytes PixelRows(const Dib& dib)
{
    Bytes b;
    // Rows are rounded up to whole groups of four bytes: five 24-bit pixels need 120 bits, (120 +
    // 31) / 32 * 4 = 16 bytes, one of them padding.
    const int stride = (dib.width * dib.bitCount + 31) / 32 * 4;
    for (int row = 0; row < dib.height; ++row) {
        // In a bottom-up bitmap of height 3 the first stored row is y = 2.
        const int y = dib.topDown ? row : dib.height - 1 - row;
        Bytes line(stride, '\0');
        for (int x = 0; x < dib.width; ++x) {
            const std::uint32_t v = dib.value(x, y);
            if (dib.bitCount < 8) {
                const int bit = x * dib.bitCount;
                // Small pixels fill each byte from the high bits down. At 4 bits, x = 0 is shifted
                // by 4 and x = 1 by 0; at 1 bit, x = 0 is shifted by 7. A value must fit its bit
                // count or it would spill into its neighbour.
                line[bit / 8] = char(line[bit / 8] | v << (8 - dib.bitCount - bit % 8));
            } else {
                // Low byte first, so 0x102030 is stored as 30 20 10: blue, green, red.
                for (int i = 0; i < dib.bitCount / 8; ++i)
                    line[x * dib.bitCount / 8 + i] = char(v >> (8 * i));
            }
        }
        b += line;
    }
    return b;
}

// The file header takes 14 bytes. The pixel offset counts the palette too, because header already
// contains it: 14 + 40 = 54 for a 24-bit file without one.
Bytes BmpFile(const Dib& dib)
{
    const Bytes header = InfoHeader(dib, dib.height);
    Bytes b = "BM";
    Put32(b, std::uint32_t(14 + header.size() + PixelRows(dib).size()));
    Put32(b, 0);
    Put32(b, std::uint32_t(14 + header.size()));
    return b + header + PixelRows(dib);
}

// An icon image: the colour bitmap, then the mask (set bits are transparent).
Bytes IconImage(const Dib& dib, const std::function<bool(int x, int y)>& clear)
{
    // The mask is one bit deep and bottom-up. It gets no header of its own; the colour bitmap's
    // header covers both.
    Dib mask{dib.width, dib.height, 1, false, {}, {}, nullptr};
    mask.value = [&](int x, int y) { return clear(x, y) ? 1u : 0u; };
    // The doubled height counts colour rows and mask rows together: a 16-pixel icon states 32.
    return InfoHeader(dib, dib.height * 2) + PixelRows(dib) + PixelRows(mask);
}

// Writes the directory with one entry per image, then the images in the same order, on which the
// running offsets depend.
Bytes IcoFile(const std::vector<std::pair<int, Bytes>>& images)
{
    Bytes b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, unsigned(images.size()));
    // The images start after 6 bytes of header and 16 for each entry: at 22 for one image, at 38
    // for two.
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (const auto& [side, image] : images) {
        b.push_back(char(side));
        b.push_back(char(side));
        b.push_back(0);
        b.push_back(0);
        Put16(b, 1);
        // Every entry says 32 bits, even for the 4-bit and 24-bit icons below; their real depth is
        // in the image's own header.
        Put16(b, 32);
        Put32(b, std::uint32_t(image.size()));
        Put32(b, offset);
        offset += std::uint32_t(image.size());
    }
    for (const auto& entry : images)
        b += entry.second;
    return b;
}

// A pixel position and the exact colour expected there.
struct PixelCheck {
    int x, y;
    COLORREF colour;
};

TEST(PictureBitmap, DecodesEveryPixelFormat)
{
    // 5 x 3 pixels: rows need padding for every depth.
    const auto rgb = [](int x, int y) { return std::uint32_t(0x102030 + x * 0x200000 + y * 0x002000); };
    // Turns 0x00RRGGBB into a COLORREF, which has red in the low byte. At (4, 2) rgb gives
    // 0x906030, so the result is RGB(0x90, 0x60, 0x30).
    const auto expected = [&](int x, int y) {
        const std::uint32_t v = rgb(x, y);
        return RGB(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF);
    };
    // Some palettes are shorter than their depth allows, such as three colours at 8 bits, so the
    // colour count in the header matters.
    const struct {
        const char* name;
        Dib dib;
        std::vector<PixelCheck> checks;
    } cases[] = {
        {"24-bit bottom-up",
         {5, 3, 24, false, {}, {}, rgb},
         {{0, 0, expected(0, 0)}, {4, 2, expected(4, 2)}}},
        {"24-bit top-down", {5, 3, 24, true, {}, {}, rgb}, {{0, 0, expected(0, 0)}, {4, 2, expected(4, 2)}}},
        {"32-bit, fourth byte unused",
         {5, 3, 32, false, {}, {}, rgb},
         {{1, 1, expected(1, 1)}, {4, 0, expected(4, 0)}}},
        {"8-bit palette",
         {5,
          3,
          8,
          false,
          {0x000000, 0xFF8000, 0x00FF00},
          {},
          [](int x, int y) { return std::uint32_t((x + y) % 3); }},
         {{0, 0, RGB(0, 0, 0)}, {1, 0, RGB(255, 128, 0)}, {1, 1, RGB(0, 255, 0)}, {4, 2, RGB(0, 0, 0)}}},
        {"4-bit palette",
         {5,
          3,
          4,
          false,
          {0x111111, 0x2222FF, 0xEEEEEE},
          {},
          [](int x, int) { return std::uint32_t(x % 3); }},
         {{0, 2, RGB(0x11, 0x11, 0x11)}, {1, 2, RGB(0x22, 0x22, 0xFF)}, {4, 0, RGB(0x22, 0x22, 0xFF)}}},
        {"1-bit palette",
         {5, 3, 1, true, {0x000000, 0xFFFFFF}, {}, [](int x, int y) { return std::uint32_t((x + y) & 1); }},
         {{0, 0, RGB(0, 0, 0)}, {1, 0, RGB(255, 255, 255)}, {4, 1, RGB(255, 255, 255)}}},
        {"16-bit 5-5-5",
         {5, 3, 16, false, {}, {}, [](int x, int) { return std::uint32_t(x == 0 ? 0x7C00 : 0x001F); }},
         {{0, 1, RGB(255, 0, 0)}, {3, 1, RGB(0, 0, 255)}}},
        {"16-bit 5-6-5 bit fields",
         {5,
          3,
          16,
          false,
          {},
          {0xF800, 0x07E0, 0x001F},
          [](int x, int) { return std::uint32_t(x == 0 ? 0x07E0 : 0xF800); }},
         {{0, 1, RGB(0, 255, 0)}, {2, 1, RGB(255, 0, 0)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPicture picture;
        ASSERT_TRUE(Load(picture, BmpFile(c.dib)));
        EXPECT_EQ(picture.Width(), 5);
        EXPECT_EQ(picture.Height(), 3);
        // Holds for the 32-bit case and for the one with three masks too: a spare byte is not
        // taken for alpha.
        EXPECT_FALSE(picture.HasAlpha());
        for (const PixelCheck& check : c.checks)
            EXPECT_EQ(picture.Pixel(check.x, check.y), check.colour) << check.x << "," << check.y;
    }
}

TEST(PictureBitmap, AlphaChannelIsPremultiplied)
{
    // The fourth mask makes the top byte an alpha channel.
    Dib dib{2, 1, 32, true, {}, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, [](int x, int) {
                return x == 0 ? 0xFF0000FFu : 0x80FF0000u; // opaque blue, half-transparent red
            }};
    TPicture picture;
    ASSERT_TRUE(Load(picture, BmpFile(dib)));
    EXPECT_TRUE(picture.HasAlpha());
    EXPECT_EQ(picture.Pixel(0, 0), RGB(0, 0, 255));
    // Red 255 at alpha 0x80 becomes 255 * 128 / 255 = 128; the tolerance of 1 allows for rounding.
    EXPECT_TRUE(Near(picture.Pixel(1, 0), RGB(128, 0, 0), 1));
}

TEST(PictureBitmap, DamagedOrUnsupportedFilesFail)
{
    Dib dib{4, 4, 24, false, {}, {}, [](int, int) { return 0x336699u; }};
    const Bytes good = BmpFile(dib);
    // Overwrites one 32-bit field in a copy of the good file. With the 14-byte file header in
    // front, 10 is the pixel offset, 14 the header size, 18 the width, 22 the height and 30 the
    // compression.
    auto patched = [&](std::size_t offset, std::uint32_t value) {
        Bytes b = good;
        Bytes v;
        Put32(v, value);
        b.replace(offset, 4, v);
        return b;
    };
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"signature only", "BM"},
        {"pixel rows cut short", good.substr(0, good.size() - 5)},
        {"header size beyond the file", patched(14, 5000)},
        {"unknown header size", patched(14, 20)},
        {"huge width", patched(18, 1000000)},
        {"zero height", patched(22, 0)},
        {"run-length compression", patched(30, 1)},
        {"pixel offset beyond the file", patched(10, 0x7FFFFFF0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new picture for each case, so that Empty() shows nothing of the damaged file was kept.
        TPicture picture;
        EXPECT_FALSE(Load(picture, c.bytes));
        EXPECT_TRUE(picture.Empty());
    }
    TPicture picture;
    // The undamaged file loads, so the failures above come from the damage and not from the
    // fixture.
    EXPECT_TRUE(Load(picture, good));
    EXPECT_EQ(picture.Pixel(3, 3), RGB(0x33, 0x66, 0x99));
}

TEST(PictureIcon, MaskMakesPixelsTransparent)
{
    Dib colour{16, 16, 4, false, {0x000000, 0xCC2222}, {}, [](int, int) { return 1u; }};
    // The right half, from x = 8, is masked out, though its colour pixels have the same palette
    // colour as the left.
    const Bytes ico = IcoFile({{16, IconImage(colour, [](int x, int) { return x >= 8; })}});
    TPicture picture;
    ASSERT_TRUE(Load(picture, ico));
    EXPECT_EQ(picture.Width(), 16);
    EXPECT_EQ(picture.Height(), 16);
    EXPECT_TRUE(picture.HasAlpha());
    EXPECT_EQ(picture.Pixel(2, 5), RGB(0xCC, 0x22, 0x22));
    EXPECT_EQ(picture.Pixel(12, 5), RGB(0, 0, 0)); // premultiplied: fully transparent reads black
}

TEST(PictureIcon, PicksTheSystemSizeAndUsesItsAlpha)
{
    // The two images differ in colour, so the pixel at (4, 4) tells which was used: green for the
    // small one, blue for the large.
    Dib small{16, 16, 32, false, {}, {}, [](int, int) { return 0xFF00FF00u; }};
    Dib large{32, 32, 32, false, {}, {}, [](int x, int) { return x < 16 ? 0xFF0000FFu : 0x00000000u; }};
    // Masks nothing out, so any transparency found comes from the alpha channel of the large
    // image's right half.
    const auto none = [](int, int) { return false; };
    const Bytes ico = IcoFile({{16, IconImage(small, none)}, {32, IconImage(large, none)}});
    TPicture picture;
    ASSERT_TRUE(Load(picture, ico));
    EXPECT_EQ(picture.Width(), GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(picture.Pixel(4, 4), RGB(0, 0, 255));
    EXPECT_TRUE(picture.HasAlpha());
}

TEST(PictureIcon, DamagedFilesFail)
{
    Dib colour{16, 16, 24, false, {}, {}, [](int, int) { return 0x123456u; }};
    const Bytes good = IcoFile({{16, IconImage(colour, [](int, int) { return false; })}});
    Bytes badOffset = good;
    // The entry starts at byte 6 and its offset field at 18. The change turns 22 into 127, and 127
    // + 872 bytes of image run beyond the 894 bytes of the file.
    badOffset[18] = '\x7F'; // the entry's offset points past the end
    // The cases are a directory whose entry is missing, an image cut off within its header, the
    // moved offset and an icon file with no images. The last has its length spelled out because it
    // contains zero bytes.
    const Bytes cases[] = {good.substr(0, 6), good.substr(0, 60), badOffset, Bytes("\0\0\1\0\0\0", 6)};
    for (const Bytes& bytes : cases) {
        TPicture picture;
        EXPECT_FALSE(Load(picture, bytes));
    }
}

// ---- Ownership and loading from files and resources ----

TEST(PictureOwnership, MovesTheBitmapAndFreesItOnce)
{
    TPicture first;
    ASSERT_TRUE(Load(first, MakeJpeg(8, 8, Quadrants)));
    // Kept as a bare handle to follow the same bitmap through the moves; it owns nothing.
    const HBITMAP bitmap = first.Bitmap();
    DIBSECTION section = {};
    // GetObject fills in the whole DIBSECTION only for a bitmap made as a DIB section, which is
    // what gives direct access to the pixels.
    ASSERT_EQ(GetObject(bitmap, sizeof section, &section), int(sizeof section));
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    ASSERT_NE(section.dsBm.bmBits, nullptr);
    const std::uint32_t firstWord = *static_cast<const std::uint32_t*>(section.dsBm.bmBits);
    EXPECT_TRUE(
        Near(RGB(firstWord >> 16 & 0xFF, firstWord >> 8 & 0xFF, firstWord & 0xFF), RGB(220, 30, 30), 12))
        << "rows are stored top-down";

    TPicture second(std::move(first));
    EXPECT_TRUE(first.Empty());
    // The same handle shows that the bitmap was handed over and not copied.
    EXPECT_EQ(second.Bitmap(), bitmap);
    {
        TPicture third;
        // Move assignment is tested in an inner block, so that leaving the block destroys the last
        // owner.
        third = std::move(second);
        EXPECT_EQ(third.Bitmap(), bitmap);
    }
    EXPECT_EQ(GetObjectType(bitmap), 0u); // freed with the last owner
}

TEST(PictureFile, LoadsFromDiskAndFailsForMissingFiles)
{
    TempDir dir;
    TempDir::WriteFile(dir / "quadrants.jpg", MakeJpeg(32, 32, Quadrants));
    TempDir::WriteFile(dir / "empty.bmp", "");
    TPicture picture;
    EXPECT_TRUE(picture.LoadFromFile(dir / "quadrants.jpg"));
    EXPECT_TRUE(Near(picture.Pixel(24, 24), RGB(250, 250, 250), 12));
    EXPECT_FALSE(picture.LoadFromFile(dir / "missing.jpg"));
    EXPECT_FALSE(picture.LoadFromFile(dir / "empty.bmp"));
    // The two failed loads left the earlier picture in place.
    EXPECT_EQ(picture.Width(), 32);
}

TEST(PictureResource, LoadsRcdataAndIcons)
{
    TPicture picture;
    EXPECT_TRUE(picture.LoadFromResource("TESTICON"));
    EXPECT_TRUE(picture.LoadFromResource("testicon")); // names are case-blind
    EXPECT_GT(picture.Width(), 0);
    EXPECT_FALSE(picture.LoadFromResource("NOSUCHPICTURE"));

    for (int size : {16, 32}) {
        HICON icon = LoadIconResource("MAINICON", size);
        ASSERT_NE(icon, nullptr);
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour = {};
        // An icon without colours has only a mask bitmap. That one is twice as high, but just the
        // width is checked.
        GetObject(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, size);
        // GetIconInfo hands out copies of both bitmaps, which the caller must delete apart from
        // the icon itself.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    EXPECT_EQ(LoadIconResource("NOSUCHICON", 16), nullptr);
}

// The committed skins decode at their designed sizes, and each skin's close glyph lies under the
// close hot spot of its window or panel (a red pixel of the button beside its white cross).
TEST(PictureResource, SkinsDecodeWithCloseGlyphsUnderTheirHotSpots)
{
    const COLORREF closeRed = RGB(0xC8, 0x46, 0x3A);
    const struct {
        const char* name;
        int width, height;
        bool alpha;
        int closeX; // left edge of the close glyph; 0 for pictures without one
    } cases[] = {
        {"MAINSKIN", 729, 471, false, 702},      {"BROWSEFILESKIN", 266, 295, false, 244},
        {"BROWSEDIRSKIN", 266, 295, false, 244}, {"NIEUWESKIN", 268, 297, false, 246},
        {"OPTIESSKIN", 418, 259, false, 397},    {"OPTIESBROWSESKIN", 257, 222, false, 235},
        {"SETUPSKIN", 441, 309, false, 419},     {"LOCATIESKIN", 257, 222, false, 235},
        {"ABORTGLYPH", 32, 33, true, 0},         {"SETTINGSGLYPH", 32, 32, true, 0},
        {"FOLDERGLYPH", 16, 16, true, 0},        {"PROGRAMICON", 16, 16, true, 0},
        {"VOORBEELD", 206, 337, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPicture picture;
        ASSERT_TRUE(picture.LoadFromResource(c.name));
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
        EXPECT_EQ(picture.HasAlpha(), c.alpha);
        if (c.closeX > 0) {
            // Three pixels in from the glyph's left edge, in row 12: (705, 12) for MAINSKIN.
            EXPECT_TRUE(Near(picture.Pixel(c.closeX + 3, 12), closeRed, 24));
        }
    }
}

// ---- Drawing ----

// A 32-bit memory surface whose pixels the test reads directly.
class Surface
{
  public:
    // Creates a DC with its own bitmap and fills it with the background, so that pixels a test
    // leaves untouched can be recognised.
    Surface(int width, int height, COLORREF background) : FWidth(width), FDC(CreateCompatibleDC(nullptr))
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // The negative height stores the top row first, so At can count rows from the start of the
        // bits.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        FBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        FBits = static_cast<std::uint32_t*>(bits);
        // The DC's original bitmap is kept, as it has to be put back before the DC is deleted.
        FOld = SelectObject(FDC, FBitmap);
        HBRUSH brush = CreateSolidBrush(background);
        RECT all = {0, 0, width, height};
        FillRect(FDC, &all, brush);
        DeleteObject(brush);
    }
    ~Surface()
    {
        // The order matters: a bitmap cannot be deleted while it is selected into a DC, so it is
        // taken out first.
        SelectObject(FDC, FOld);
        DeleteObject(FBitmap);
        DeleteDC(FDC);
    }
    // A copy would free the same DC and bitmap a second time.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    HDC DC() const { return FDC; }
    COLORREF At(int x, int y) const
    {
        // GDI may hold back drawing calls; they must be carried out before the memory is read
        // directly.
        GdiFlush();
        // Rows of 32-bit pixels need no padding, so the width is also the step from one row to the
        // next. Coordinates are not checked.
        const std::uint32_t p = FBits[y * FWidth + x];
        return RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
    }

  private:
    int FWidth;
    HDC FDC;
    HBITMAP FBitmap = nullptr;
    // Belongs to FBitmap and becomes invalid when that is deleted.
    std::uint32_t* FBits = nullptr;
    HGDIOBJ FOld = nullptr;
};

// Differs from all four block colours, so a pixel with this value was not drawn on.
const COLORREF Background = RGB(10, 90, 10);
const COLORREF Key = RGB(255, 0, 255);

// 4 x 4 pixels in 2 x 2 blocks: red, blue / magenta (the bottom-left key colour), yellow.
TPicture BlockPicture()
{
    Dib dib{4, 4, 24, true, {}, {}, [](int x, int y) {
                static const std::uint32_t blocks[2][2] = {{0xFF0000, 0x0000FF}, {0xFF00FF, 0xFFFF00}};
                // Halving the coordinates gives 2 x 2 blocks: (3, 0) reads blocks[0][1], blue.
                return blocks[y / 2][x / 2];
            }};
    TPicture picture;
    const Bytes bytes = BmpFile(dib);
    // An ASSERT would need a function returning void, so a failure is noted and the picture is
    // returned anyway.
    EXPECT_TRUE(Load(picture, bytes));
    return picture;
}

TEST(PictureDraw, UnstretchedDrawsAtOwnSizeClippedToTheRectangle)
{
    const TPicture picture = BlockPicture();
    EXPECT_EQ(picture.TransparentColor(), Key);
    Surface surface(64, 64, Background);
    // The rectangle is 50 pixels wide but the picture just 4, so columns 10 to 13 are drawn and 14
    // is the first left alone.
    picture.Draw(surface.DC(), RECT{10, 10, 60, 60}, false, false);
    EXPECT_EQ(surface.At(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(surface.At(13, 10), RGB(0, 0, 255));
    EXPECT_EQ(surface.At(10, 13), Key);
    EXPECT_EQ(surface.At(13, 13), RGB(255, 255, 0));
    EXPECT_EQ(surface.At(14, 14), Background);
    EXPECT_EQ(surface.At(9, 9), Background);

    // This rectangle of 3 x 2 is smaller than the picture. (32, 30) shows picture pixel (2, 0),
    // while column 33 and row 32 are already outside.
    picture.Draw(surface.DC(), RECT{30, 30, 33, 32}, false, false);
    EXPECT_EQ(surface.At(32, 30), RGB(0, 0, 255));
    EXPECT_EQ(surface.At(33, 30), Background);
    EXPECT_EQ(surface.At(30, 32), Background);
}

TEST(PictureDraw, StretchedFillsTheRectangle)
{
    const TPicture picture = BlockPicture();
    Surface surface(64, 64, Background);
    // Forty pixels for four make each block 20 wide, so 14 and 34 are the block centres, away from
    // edges where stretching may mix colours.
    picture.Draw(surface.DC(), RECT{4, 4, 44, 44}, true, false);
    EXPECT_TRUE(Near(surface.At(14, 14), RGB(255, 0, 0), 8));
    EXPECT_TRUE(Near(surface.At(34, 14), RGB(0, 0, 255), 8));
    EXPECT_TRUE(Near(surface.At(14, 34), Key, 8));
    EXPECT_TRUE(Near(surface.At(34, 34), RGB(255, 255, 0), 8));
    EXPECT_EQ(surface.At(44, 44), Background);
    EXPECT_EQ(surface.At(3, 3), Background);
}

TEST(PictureDraw, TransparentLeavesTheKeyColourOut)
{
    const TPicture picture = BlockPicture();
    for (bool stretch : {false, true}) {
        SCOPED_TRACE(stretch ? "stretched" : "unstretched");
        Surface surface(64, 64, Background);
        // Scaling the sample points keeps them on the same blocks: (1, 3) and (10, 30) are both in
        // the key colour.
        const int scale = stretch ? 10 : 1;
        picture.Draw(surface.DC(), RECT{0, 0, 4 * scale, 4 * scale}, stretch, true);
        EXPECT_EQ(surface.At(1 * scale, 1 * scale), RGB(255, 0, 0));
        EXPECT_EQ(surface.At(1 * scale, 3 * scale), Background);
        EXPECT_EQ(surface.At(3 * scale, 3 * scale), RGB(255, 255, 0));
    }
}

TEST(PictureDraw, AlphaPictureBlendsOverTheBackground)
{
    Dib dib{2, 1, 32, true, {}, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, [](int x, int) {
                return x == 0 ? 0xFFFFFFFFu : 0x00FFFFFFu; // opaque white, fully transparent white
            }};
    TPicture picture;
    ASSERT_TRUE(Load(picture, BmpFile(dib)));
    Surface surface(8, 8, Background);
    // Transparency is not asked for, yet the picture's own alpha still applies.
    picture.Draw(surface.DC(), RECT{0, 0, 8, 8}, false, false);
    EXPECT_EQ(surface.At(0, 0), RGB(255, 255, 255));
    // The hidden pixel is white in the file, so white here would mean that its alpha was ignored.
    EXPECT_EQ(surface.At(1, 0), Background);
}

TEST(PictureDraw, EmptyPictureOrRectangleDrawsNothing)
{
    Surface surface(8, 8, Background);
    TPicture().Draw(surface.DC(), RECT{0, 0, 8, 8}, true, true);
    // A rectangle of no width; the next one has its right and bottom edges before its left and
    // top.
    BlockPicture().Draw(surface.DC(), RECT{4, 4, 4, 8}, false, false);
    BlockPicture().Draw(surface.DC(), RECT{4, 4, 2, 2}, true, false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(surface.At(x, y), Background);
}

} // namespace
