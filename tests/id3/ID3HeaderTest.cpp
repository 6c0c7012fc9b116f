/*
 * Checks how a tag header is parsed from bytes and serialised back, down to the restriction byte
 * and the extended header nested inside it. Input bytes go into a memory stream, the header reads
 * them, and the checks compare its fields with the stream position, which marks where the frames
 * begin. Writing goes the other way, from a cleared header with a few fields set to an exact byte
 * string. The larger tests loop over tables of named rows, with a fresh header and stream for each
 * row so that no state passes from one to the next. Size fields and checksums hold seven bits per
 * byte.
 */
#include "ID3Header.h"

#include <gtest/gtest.h>

#include <functional>

#include "ID3TestUtil.h"

using namespace id3test;

namespace
{
// Pairs a header with the stream it reads or writes. A row that builds its own fixture starts from
// a newly constructed header, so a value left by an earlier row cannot make a check pass.
struct HeaderFixture {
    TID3Header header{nullptr};
    TMemoryStream stream;
};
} // namespace

TEST(TagRestrictions, EveryByteRoundTrips)
{
    TID3TagRestrictions r;
    // The counter is an int because an eight-bit one would wrap from 255 to 0 and the loop would
    // not end. One object takes all 256 values in turn, so SetFromByte must also replace whatever
    // the previous byte set.
    for (int b = 0; b < 256; ++b) {
        r.SetFromByte(static_cast<std::uint8_t>(b));
        EXPECT_EQ(r.GetAsByte(), b);
    }
}

TEST(TagRestrictions, FieldsComeFromTheirBits)
{
    TID3TagRestrictions r;
    // From the top, the byte holds two bits of tag size, one of text encoding, two of text size,
    // one of image encoding and two of image size. 0x80 is 10 0 00 0 00, so only the tag size
    // differs from its zero value.
    r.SetFromByte(0x80);
    EXPECT_EQ(r.TagSize, sr32Frames_40KB);
    EXPECT_FALSE(r.TextEncodingRestrictions);
    EXPECT_EQ(r.TextSize, trNone);
    r.SetFromByte(0xFF);
    EXPECT_EQ(r.TagSize, sr32Frames_4KB);
    EXPECT_EQ(r.TextSize, tr30max);
    EXPECT_EQ(r.ImageSize, ir64x64fixed);
    EXPECT_TRUE(r.TextEncodingRestrictions);
    EXPECT_TRUE(r.ImageEncodingRestrictions);
    // The sum is 0x16, or 00 0 10 1 10: text size 2, the image encoding bit, and image size 2.
    // Middle values show that the two-bit fields are not mixed up with their neighbours, which
    // 0xFF could not reveal.
    r.SetFromByte(0x04 | 0x02 | 0x10);
    EXPECT_TRUE(r.ImageEncodingRestrictions);
    EXPECT_EQ(r.ImageSize, ir64x64max);
    EXPECT_EQ(r.TextSize, tr128max);
    r.Clear();
    EXPECT_EQ(r.GetAsByte(), 0);
}

TEST(ExtendedHeader, SettingTheCrcMarksItPresent)
{
    TID3ExtendedHeader e;
    // Zero is a valid checksum, so presence has to be a flag of its own and cannot be inferred
    // from a value other than zero.
    e.SetCRCData(0);
    EXPECT_TRUE(e.CRCDataPresent);
    e.Clear();
    EXPECT_FALSE(e.CRCDataPresent);
    EXPECT_EQ(e.CRCData(), 0u);
}

TEST(Header, StartsZeroAndClearsToVersionFour)
{
    // A constructed header has version 0, while Clear sets version 4. Code that wants to write a
    // current header therefore has to call Clear first.
    TID3Header header(nullptr);
    EXPECT_EQ(header.VersionNumber, 0);
    EXPECT_EQ(header.FSize, 0);
    // The fields are moved away from their cleared values first, since otherwise the checks after
    // Clear would hold even if it did nothing.
    header.Unsynchronisation = true;
    header.FooterPresent = true;
    header.ExtendedHeaderPresent = true;
    header.Experimental = true;
    header.ExtendedHeader().TagRestricted = true;
    header.FSize = 77;
    header.Clear();
    EXPECT_EQ(header.VersionNumber, 4);
    EXPECT_EQ(header.VersionRevision, 0);
    EXPECT_EQ(header.FSize, 0);
    EXPECT_FALSE(header.FooterPresent);
    EXPECT_FALSE(header.ExtendedHeaderPresent);
    EXPECT_FALSE(header.Experimental);
    EXPECT_FALSE(header.ExtendedHeader().TagRestricted);
    EXPECT_TRUE(header.Unsynchronisation) << "clearing keeps the unsynchronisation flag";
}

TEST(Header, ReadsHeadersAndExtendedHeaders)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::uint8_t version, revision;
        bool unsync, extended, experimental, footer;
        std::int32_t size;
        // Counted from the start of the stream: the ten header bytes plus whatever the extended
        // header took up.
        std::int64_t positionAfter;
        bool update, crcPresent, restricted;
        // Wider than 32 bits because five bytes of seven bits carry up to 35.
        std::uint64_t crc;
        std::uint8_t restrictions;
    };
    // Sizes are read seven bits at a time: 02 01 is 2 * 128 + 1 = 257. Extended headers come in
    // two layouts. In the compact one the data follows the flag byte directly, so 6 + 5 + 1 bytes
    // end at 22. In the standard one a length byte precedes each item, so 4 + 1 + 1 + 1 + 5 = 12
    // bytes also end at 22. A version 4 size counts its own four bytes and a version 3 size does
    // not, which is why 06 there means ten bytes and position 20.
    const Case cases[] = {
        {"plain 4.0", Hex("49 44 33 04 00 00 00 00 02 01"), 4, 0, false, false, false, false, 257, 10, false,
         false, false, 0, 0},
        {"every flag bit; a version 3 tag has no footer", Hex("49 44 33 03 01 BF 00 00 00 00"), 3, 1, true,
         false, true, false, 0, 10, false, false, false, 0, 0},
        {"version 0", Hex("49 44 33 00 07 00 7F 7F 7F 7F"), 0, 7, false, false, false, false, 268435455, 10,
         false, false, false, 0, 0},
        {"extended, no data", Hex("49 44 33 04 00 40 00 00 00 20") + Hex("12 34 56 78 09 40"), 4, 0, false,
         true, false, false, 32, 16, true, false, false, 0, 0},
        {"extended with crc and restrictions; a size beyond the tag is not used",
         Hex("49 44 33 04 00 40 00 00 01 00") + Hex("7F 7F 7F 7F 01 30") + Hex("0F 7F 7F 7F 7F") + Hex("C5"),
         4, 0, false, true, false, false, 128, 22, false, true, true, 0xFFFFFFFFull, 0xC5},
        {"extended with restrictions only",
         Hex("49 44 33 04 00 40 00 00 00 10") + Hex("00 00 00 07 01 10 3A"), 4, 0, false, true, false, false,
         16, 17, false, false, true, 0, 0x3A},
        {"standard layout: the crc after its length byte",
         Hex("49 44 33 04 00 40 00 00 00 40") + Hex("00 00 00 0C 01 20 05 0F 7F 7F 7F 7F"), 4, 0, false, true,
         false, false, 64, 22, false, true, false, 0xFFFFFFFFull, 0},
        {"standard layout: update and restrictions, each with a length byte",
         Hex("49 44 33 04 00 40 00 00 00 40") + Hex("00 00 00 09 01 50 00 01 C5"), 4, 0, false, true, false,
         false, 64, 19, true, false, true, 0, 0xC5},
        {"standard layout: two flag bytes",
         Hex("49 44 33 04 00 40 00 00 00 40") + Hex("00 00 00 07 02 00 00"), 4, 0, false, true, false, false,
         64, 17, false, false, false, 0, 0},
        {"the size field tells where the frames begin",
         Hex("49 44 33 04 00 40 00 00 00 40") + Hex("00 00 00 0A 01 00 AA BB CC DD") + "TIT2", 4, 0, false,
         true, false, false, 64, 20, false, false, false, 0, 0},
        {"version 2 flag 0x40 means compression, not an extended header",
         Hex("49 44 33 02 00 40 00 00 00 10") + Hex("00 00 00 07 01 10 3A"), 2, 0, false, false, false, false,
         16, 10, false, false, false, 0, 0},
        {"unsynchronised version 3 tag leaves its extended header for the restored bytes",
         Hex("49 44 33 03 00 C0 00 00 00 40") + Hex("00 00 00 06 80 00"), 3, 0, true, true, false, false, 64,
         10, false, false, false, 0, 0},
        {"version 3 extended header is passed over by its size",
         Hex("49 44 33 03 00 40 00 00 00 40") + Hex("00 00 00 06 80 00 00 00 00 00") + "TIT2", 3, 0, false,
         true, false, false, 64, 20, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderFixture f;
        Fill(f.stream, c.bytes);
        ASSERT_TRUE(f.header.ReadFromStream(f.stream));
        EXPECT_EQ(f.header.VersionNumber, c.version);
        EXPECT_EQ(f.header.VersionRevision, c.revision);
        EXPECT_EQ(f.header.Unsynchronisation, c.unsync);
        EXPECT_EQ(f.header.ExtendedHeaderPresent, c.extended);
        EXPECT_EQ(f.header.Experimental, c.experimental);
        EXPECT_EQ(f.header.FooterPresent, c.footer);
        EXPECT_EQ(f.header.FSize, c.size);
        EXPECT_EQ(f.stream.GetPosition(), c.positionAfter);
        // The count can be zero although ExtendedHeaderPresent is true, as in the unsynchronised
        // version 3 row. Code that needs the start of the frames must use this count and not the
        // flag.
        EXPECT_EQ(f.header.ExtendedHeaderBytesRead(), c.positionAfter - 10);
        const TID3ExtendedHeader& e = f.header.ExtendedHeader();
        EXPECT_EQ(e.TagIsAnUpdate, c.update);
        EXPECT_EQ(e.CRCDataPresent, c.crcPresent);
        EXPECT_EQ(e.TagRestricted, c.restricted);
        EXPECT_EQ(e.CRCData(), c.crc);
        EXPECT_EQ(e.TagRestrictions().GetAsByte(), c.restrictions);
        // The one version 2 row has flag 0x40 set, so comparing the version is enough here. The
        // version 3 and 4 rows with the same bit must not report compression.
        EXPECT_EQ(f.header.Version2Compressed(), c.version == 2);
    }
}

TEST(Header, NoHeaderOrCutShortReadsAsAbsent)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"version 5", Hex("49 44 33 05 00 00 00 00 00 10")},
        {"version FF", Hex("49 44 33 FF 00 00 00 00 00 10")},
        {"not ID3", Hex("49 44 34 04 00 00 00 00 00 10")},
        {"footer bytes", Hex("33 44 49 04 00 00 00 00 00 10")},
        {"empty", ""},
        {"cut in the size field", Hex("49 44 33 04 00 00 00 00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderFixture f;
        // Set beforehand so that the last check can tell a kept flag from one that was never set.
        f.header.Unsynchronisation = true;
        Fill(f.stream, c.bytes);
        EXPECT_FALSE(f.header.ReadFromStream(f.stream));
        // -1 sets a missing tag apart from one that is present but empty, whose size is 0. The
        // version goes from 0 to 4, so a failed read leaves the header in a cleared state and not
        // as it was constructed.
        EXPECT_EQ(f.header.FSize, -1);
        EXPECT_EQ(f.header.VersionNumber, 4);
        EXPECT_FALSE(f.header.ExtendedHeaderPresent);
        EXPECT_FALSE(f.header.ExtendedHeader().CRCDataPresent);
        EXPECT_TRUE(f.header.Unsynchronisation) << "a failed read keeps the flag";
    }
}

TEST(Header, FlaggedExtendedHeaderThatCannotBeOneIsNone)
{
    // Where no extended header fits in the tag or the stream, or a frame follows the header
    // directly, the flag was set without one: the frames begin right after the header.
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Taken for an extended header, the four letters of the frame's name would be read as its size
    // and the first frame would be lost.
    const std::string frame = Frame("TIT2", TextBody("Song"));
    // The cut rows declare more than they hold: 0B promises 4 + 1 + 1 + 5 = 11 bytes where 8
    // follow. In the rows with long runs of zeros the stream is big enough but the tag is not, as
    // with 12 bytes declared in a tag of 8 or 0x07D0 = 2000 in a tag of 60. The tag's size is thus
    // a limit of its own beside the end of the stream.
    const Case cases[] = {
        {"cut in the extended header", Hex("49 44 33 04 00 40 00 00 00 10 00 00 00")},
        {"cut in the crc", Hex("49 44 33 04 00 40 00 00 00 10 00 00 00 0B 01 20 00 00")},
        {"cut before the restrictions", Hex("49 44 33 04 00 40 00 00 00 10 00 00 00 07 01 10")},
        {"version 4, larger than the tag",
         Header(4, 0x40, 8) + Hex("00 00 00 0C 01 30 00 00 00 00 01 00") + std::string(100, '\0')},
        {"version 3, its size beyond the end", Hex("49 44 33 03 00 40 00 00 00 10 00 00 01 00 00 00")},
        {"version 3, its size beyond the tag",
         Header(3, 0x40, 60) + Hex("00 00 07 D0 00 00 00 00 00 00") + std::string(3000, '\0')},
        {"version 4, a frame right after the header", Header(4, 0x40, 30) + frame + std::string(15, '\0')},
        {"version 3, a frame right after the header", Header(3, 0x40, 30) + frame + std::string(15, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderFixture f;
        Fill(f.stream, c.bytes);
        // A false extended header flag does not make the tag invalid. The read succeeds, drops
        // anything it had picked up from the supposed extended header, and returns to position 10
        // so that the frames are parsed from there.
        ASSERT_TRUE(f.header.ReadFromStream(f.stream));
        EXPECT_FALSE(f.header.ExtendedHeaderPresent);
        EXPECT_FALSE(f.header.ExtendedHeader().CRCDataPresent);
        EXPECT_FALSE(f.header.ExtendedHeader().TagRestricted);
        EXPECT_EQ(f.header.ExtendedHeaderBytesRead(), 0);
        EXPECT_EQ(f.stream.GetPosition(), 10);
    }
}

TEST(Header, FooterOnlyWhereAVersion4TagHasOne)
{
    // A tag of size 20 and what follows it.
    struct Case {
        const char* name;
        std::uint8_t version, flags;
        std::string after;
        bool footer;
    };
    // A footer counts only if the flag is set, the version is 4, and the bytes after the tag carry
    // the reversed marker with the same version and the same size as the header.
    const Case cases[] = {
        {"version 4 footer", 4, 0x10, "3DI" + Hex("04 00 10") + SyncSafe(20), true},
        {"version 4, flag without a footer", 4, 0x10, Audio(10), false},
        {"version 4, a footer of another size", 4, 0x10, "3DI" + Hex("04 00 10") + SyncSafe(30), false},
        {"version 4, a footer of another version", 4, 0x10, "3DI" + Hex("03 00 10") + SyncSafe(20), false},
        {"version 4, cut in the footer", 4, 0x10, "3DI" + Hex("04 00 10"), false},
        {"version 4, a footer without the flag", 4, 0x00, "3DI" + Hex("04 00 10") + SyncSafe(20), false},
        {"version 3 knows no footer", 3, 0x10, "3DI" + Hex("03 00 10") + SyncSafe(20), false},
        {"version 2 knows no footer", 2, 0x10, "3DI" + Hex("02 00 10") + SyncSafe(20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderFixture f;
        // The zeros stand in for the tag's contents and put the footer at offset 10 + 20 = 30,
        // where the header's size says it has to be.
        Fill(f.stream, Header(c.version, c.flags, 20) + std::string(20, '\0') + c.after);
        ASSERT_TRUE(f.header.ReadFromStream(f.stream));
        EXPECT_EQ(f.header.FooterPresent, c.footer);
        // Looking for the footer at offset 30 must not move the caller's place, because the frames
        // are read from 10.
        EXPECT_EQ(f.stream.GetPosition(), 10);
    }
}

TEST(Header, WritesHeadersAndFooters)
{
    struct Case {
        const char* name;
        std::function<void(TID3Header&)> setUp;
        bool footer;
        std::string expected;
        // The value WriteToStream returns: the position of the size field, which follows three
        // marker bytes, two version bytes and one flag byte.
        std::int32_t result;
    };
    const Case cases[] = {
        {"cleared header", [](TID3Header&) {}, false, Hex("49 44 33 04 00 00 00 00 00 00"), 6},
        {"extended header with crc and restrictions",
         [](TID3Header& h) {
             h.ExtendedHeaderPresent = true;
             // 0x12345678 split into groups of seven bits gives 01 11 51 2C 78. The extended
             // header comes out in the compact layout, so its size is 4 + 1 + 1 + 5 + 1 = 12, and
             // its flag byte 0x30 joins 0x20 for the checksum with 0x10 for the restrictions.
             h.ExtendedHeader().SetCRCData(0x12345678);
             h.ExtendedHeader().TagRestricted = true;
             h.ExtendedHeader().TagRestrictions().SetFromByte(0xA5);
         },
         false, Hex("49 44 33 04 00 40 00 00 00 00 00 00 00 0C 01 30 01 11 51 2C 78 A5"), 6},
        {"update flag only",
         [](TID3Header& h) {
             h.ExtendedHeaderPresent = true;
             h.ExtendedHeader().TagIsAnUpdate = true;
         },
         false, Hex("49 44 33 04 00 40 00 00 00 00 00 00 00 06 01 40"), 6},
        {"every flag and version 3.1; unsynchronisation is never applied, so never claimed",
         [](TID3Header& h) {
             // If bit 0x80 were written, a reader would undo a transformation that never took
             // place and drop zero bytes that belong to the data.
             h.Unsynchronisation = true;
             h.Experimental = true;
             h.FooterPresent = true;
             h.VersionNumber = 3;
             h.VersionRevision = 1;
         },
         false, Hex("49 44 33 03 01 30 00 00 00 00"), 6},
        {"version 3 never carries the engine's extended header",
         [](TID3Header& h) {
             h.VersionNumber = 3;
             h.ExtendedHeaderPresent = true;
             h.ExtendedHeader().TagIsAnUpdate = true;
         },
         false, Hex("49 44 33 03 00 00 00 00 00 00"), 6},
        {"version 2 is raised to 4",
         [](TID3Header& h) {
             h.VersionNumber = 2;
             // The revision goes back to 0 along with the raised version, so the result is 4.0 and
             // not 4.1.
             h.VersionRevision = 1;
         },
         false, Hex("49 44 33 04 00 00 00 00 00 00"), 6},
        {"footer carries the size and no extended header",
         [](TID3Header& h) {
             h.FooterPresent = true;
             h.ExtendedHeaderPresent = true;
             // 1000 is 7 * 128 + 104, which gives the last two bytes 07 68. Flag 0x40 stays set in
             // the footer although no extended header is written after it.
             h.FSize = 1000;
         },
         true, Hex("33 44 49 04 00 50 00 00 07 68"), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderFixture f;
        // Needed before setUp, because a constructed header still has version 0 and the rows
        // describe changes to a cleared one.
        f.header.Clear();
        c.setUp(f.header);
        EXPECT_EQ(f.header.WriteToStream(f.stream, c.footer), c.result);
        EXPECT_EQ(ToHex(Contents(f.stream)), ToHex(c.expected));
        // The footer row sets a size of 1000 and writes it out, so a size of zero is expected only
        // of headers.
        if (!c.footer) {
            EXPECT_EQ(f.header.FSize, 0);
        }
    }
}

TEST(Header, WriteReturnsThePositionOfTheSizeField)
{
    HeaderFixture f;
    f.header.Clear();
    Fill(f.stream, "0123456789");
    // Ten bytes already lie before the header, so the result must be 10 + 6 = 16: an absolute
    // stream position, not an offset within the header.
    f.stream.SetPosition(10);
    EXPECT_EQ(f.header.WriteToStream(f.stream, true), 16);
}

TEST(Header, WrittenHeaderReadsBack)
{
    HeaderFixture f;
    f.header.Clear();
    f.header.ExtendedHeaderPresent = true;
    // The largest value that five groups of seven bits can hold, 35 ones, so a checksum cut to 32
    // bits would fail here.
    f.header.ExtendedHeader().SetCRCData(0x7FFFFFFFFull);
    f.header.ExtendedHeader().TagRestricted = true;
    f.header.ExtendedHeader().TagRestrictions().SetFromByte(0x5A);
    const std::int32_t sizeAt = f.header.WriteToStream(f.stream, false);
    // The tag's size, as writing the tag fills it in: the extended header alone.
    f.stream.SetPosition(sizeAt);
    // 12 is 4 + 1 + 1 + 5 + 1, the extended header's full length. With the size left at zero the
    // extended header would not fit in the tag, and the read would treat it as absent.
    f.stream.WriteBuffer(SyncSafe(12).data(), 4);
    f.stream.SetPosition(0);

    // A separate object, so the values checked can only have come from the stream.
    TID3Header back(nullptr);
    ASSERT_TRUE(back.ReadFromStream(f.stream));
    EXPECT_EQ(back.ExtendedHeader().CRCData(), 0x7FFFFFFFFull);
    EXPECT_EQ(back.ExtendedHeader().TagRestrictions().GetAsByte(), 0x5A);
    EXPECT_EQ(f.stream.GetPosition(), 22);
}

TEST(Header, AssignCopiesValuesButNotTheTagSize)
{
    TID3Header source(nullptr), target(nullptr);
    source.Clear();
    source.VersionNumber = 3;
    source.FooterPresent = true;
    source.ExtendedHeaderPresent = true;
    source.ExtendedHeader().TagRestricted = true;
    source.ExtendedHeader().TagRestrictions().SetFromByte(0x81);
    source.FSize = 500;
    // Both sizes are set and differ, so the check for 12 shows that Assign left the target's own
    // size alone.
    target.FSize = 12;
    target.Assign(source);
    EXPECT_EQ(target.VersionNumber, 3);
    EXPECT_TRUE(target.FooterPresent);
    EXPECT_TRUE(target.ExtendedHeaderPresent);
    EXPECT_EQ(target.ExtendedHeader().TagRestrictions().GetAsByte(), 0x81);
    EXPECT_EQ(target.FSize, 12);

    TID3ExtendedHeader e;
    e.SetCRCData(5);
    // Replaces the extended header as a whole. The restriction flag that Assign had just copied is
    // gone afterwards, because e does not have it set.
    target.SetExtendedHeader(e);
    EXPECT_EQ(target.ExtendedHeader().CRCData(), 5u);
    EXPECT_FALSE(target.ExtendedHeader().TagRestricted);
}
