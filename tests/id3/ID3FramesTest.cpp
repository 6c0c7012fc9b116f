/*
 * Checks how frames are read from and written to tags held in memory, and how single items and
 * their collection behave. For reading, a tag is put together from bytes, the header is read
 * first, and the frames then continue on the same stream under the version and size the header
 * found. The results are compared as a list of IDs, bodies, the count of bytes left as padding and
 * the stream position. For writing, items are filled by hand, and WriteFrames puts the byte count
 * of the frames into the header's FSize, which a complete tag needs written back into its size
 * field.
 */
#include "ID3Frames.h"

#include <gtest/gtest.h>

#include <vector>

#include "ID3Engine.h"
#include "ID3Stream.h"
#include "ID3TestUtil.h"
#include "TempDir.h"

using namespace id3test;

namespace
{

// Returns the body as the item holds it after reading: without the frame's extra bytes, and
// inflated if it was compressed.
std::string Body(TID3Frames_Item* item)
{
    return Contents(item->Data());
}

// An engine without a file, its header and frames read from bytes in memory.
struct FrameReader {
    TID3Engine engine{nullptr};
    TMemoryStream stream;

    // Returns false, without reading frames, when the header is not accepted. ReadFrames starts
    // where the header left the stream, so the two calls cannot be swapped. If it throws, the
    // engine keeps what was read, and a test can still look at it.
    bool Read(const std::string& tag)
    {
        Fill(stream, tag);
        if (!engine.Header().ReadFromStream(stream))
            return false;
        engine.Frames().ReadFrames(stream);
        return true;
    }
    TID3Frames& Frames() { return engine.Frames(); }
    std::string IDs()
    {
        std::string ids;
        for (int i = 0; i < Frames().Count(); ++i)
            ids += (i ? "," : "") + Frames().GetItem(i)->Name();
        return ids;
    }
};

// The size is a plain integer that counts everything behind the flags. Extra bytes such as the
// decompressed size or a group byte therefore belong in afterFlags, put there by the caller.
std::string Version3Frame(const std::string& id, const std::string& afterFlags, std::uint8_t status = 0,
                          std::uint8_t format = 0)
{
    return id + BigEndian(static_cast<std::uint32_t>(afterFlags.size()), 4) + static_cast<char>(status) +
           static_cast<char>(format) + afterFlags;
}

// A 3-character ID and a 3-byte plain size with no flags make a header of 6 bytes, so "TT2" with
// TextBody("Song") takes 6 + 5 = 11 bytes.
std::string Version2Frame(const std::string& id, const std::string& body)
{
    return id + BigEndian(static_cast<std::uint32_t>(body.size()), 3) + body;
}

} // namespace

// '@' and '[' are the characters right before 'A' and right after 'Z', so they catch a range check
// that is off by one. The ID ending in a zero byte is what a 3-character ID looks like in a 4-byte
// field.
TEST(FrameID, OnlyDigitsAndCapitals)
{
    EXPECT_TRUE(IsValidFrameID("TIT2"));
    EXPECT_TRUE(IsValidFrameID("0123"));
    EXPECT_FALSE(IsValidFrameID("TiT2"));
    EXPECT_FALSE(IsValidFrameID("TIT "));
    EXPECT_FALSE(IsValidFrameID(std::string("TT2\0", 4).c_str()));
    EXPECT_FALSE(IsValidFrameID("T@T2"));
    EXPECT_FALSE(IsValidFrameID("TIT["));
}

TEST(FramesRead, WhereTheFrameListEnds)
{
    // Two frames of 10 + 5 bytes each, 30 in all; the sizes in the short rows below are built on
    // this number.
    const std::string two = Frame("TIT2", TextBody("Song")) + Frame("TPE1", TextBody("Band"));
    // Sizes of 128 bytes or more read otherwise as plain integers; one reading holds for the whole
    // tag, whatever a single frame's plain end would meet.
    auto tagOf = [](const std::string& frames) {
        return Header(4, 0, static_cast<std::uint32_t>(frames.size())) + frames;
    };
    // The size 205 is stored as 00 00 01 4D, which is 333 when read as a plain integer. That is
    // 128 bytes past the true end, and the same gap arises for the other sizes from 128 to 255.
    const std::string comment = Frame("COMM", std::string(205, 'c'));
    const std::string longTitle = Frame("TIT2", TextBody(std::string(150, 't')));
    const std::string leftover(60, 'x');
    const std::string padding(300, '\0');
    std::string numbers;
    // Digits in a scattered order deflate badly. That keeps the packed body above 127 bytes, as
    // checked below; a smaller size would read the same both ways and the row would prove nothing.
    for (int i = 0; numbers.size() < 400; ++i)
        numbers += std::to_string(i * 7919 % 10007);
    const std::string packed = ZlibOf(numbers);
    ASSERT_GE(packed.size(), 128u);
    // The format byte 09 joins compression (08) and data length (01). The 4 length bytes stand
    // before the packed data and count towards the frame's size.
    const std::string compressed =
        Frame("TXXX", SyncSafe(static_cast<std::uint32_t>(numbers.size())) + packed, 0, 0x09);
    std::string privateData = "owner" + std::string(1, '\0') + std::string(294, '\xA5');
    // The size 300 is stored as 00 00 01 2C, which reads as 172 if taken for synchsafe. The four
    // zero bytes are put exactly there, so the wrong reading seems to have reached the padding.
    privateData.replace(172, 4, std::string(4, '\0'));
    const std::string plainFrames = "PRIV" + BigEndian(300, 4) + Hex("00 00") + privateData + "TIT2" +
                                    BigEndian(151, 4) + Hex("00 00") + TextBody(std::string(150, 't')) +
                                    Frame("TPE1", TextBody("Band"));
    // Plain sizes, a body of 400 bytes (size field 00 00 01 90, no synchsafe integer) whose size read
    // as synchsafe ends 144 bytes into it.
    auto plainFrame = [](const std::string& id, const std::string& body) {
        return id + BigEndian(static_cast<std::uint32_t>(body.size()), 4) + Hex("00 00") + body;
    };
    // Keeps the body at 400 bytes whatever is put in at offset 144: 144 + n + (256 - n). The
    // argument must not be longer than 256 bytes, or the unsigned subtraction wraps around.
    auto bodyWith = [](const std::string& atSynchsafeEnd) {
        return std::string(144, '\xA5') + atSynchsafeEnd + std::string(256 - atSynchsafeEnd.size(), '\xA5');
    };
    // The body's last bytes are replaced, not added to, so it stays 400 bytes long. Offset 144
    // holds A5 like its surroundings, which leaves the tail as the only thing that could mislead
    // the reader.
    auto endingIn = [&](const std::string& tail) {
        std::string body = bodyWith("\xA5");
        return body.replace(body.size() - tail.size(), tail.size(), tail);
    };
    const std::string song = Frame("TIT2", TextBody("Song"));
    const std::string band = Frame("TPE1", TextBody("Band"));
    const std::string lastTenZeros = song + plainFrame("PRIV", bodyWith(std::string(10, '\0')));
    const std::string lastTerminated = song + plainFrame("COMM", endingIn(std::string("x\0\0\0", 4)));
    const std::string lastFourZerosAtItsEnd = song + plainFrame("COMM", endingIn(std::string(4, '\0')));
    // The same with a body of 320 bytes: its size field, 00 00 01 40, reads as synchsafe too (192).
    const std::string lastFourZerosNoTopBit =
        song + plainFrame("COMM", std::string(316, '\xA5') + std::string(4, '\0'));
    // Plain sizes, a private frame of 128 bytes (00 00 00 80) whose data reads as two empty frames.
    const std::string holdingFrames = plainFrame("PRIV", "ABCD" + std::string(6, '\0') + "ABCD" +
                                                             std::string(6, '\0') + std::string(108, 'x'));
    // A damaged synchsafe tag: a lower-case ID after a comment of 200 bytes, whose plain reading
    // (328) lands on a header inside the damaged frame's data and walks on into the padding.
    const std::string damaged = Frame("COMM", std::string(200, 'c')) + "tit2" + SyncSafe(132) + Hex("00 00") +
                                TextBody(std::string(117, 'x')) + "TALB" + BigEndian(39, 4) + Hex("00 00") +
                                "abcd" + Frame("TPE1", TextBody("Band")) + std::string(40, '\0');
    // Plain sizes, a private frame of 300 bytes (00 00 01 2C) whose synchsafe reading (172) runs past
    // the tag's end, then a lower-case ID: each reading keeps one frame.
    const std::string tie = song + plainFrame("PRIV", std::string(300, '\xA5')) + "tpe1" + BigEndian(5, 4) +
                            Hex("00 00") + TextBody("Band") + std::string(40, '\0');
    // Only three zero bytes stand before the old text, one short of a zero ID. The plain end of
    // the comment lies 128 bytes behind it, past the 42 bytes of song, band and old text, and so
    // 86 bytes into the padding.
    const std::string shrunk = comment + song + band + std::string("\0\0\0old title", 12);
    // "NIGH" passes as a frame ID, but the bytes after it, read as a size, run far beyond the tag.
    const std::string lastCapitals = song + plainFrame("COMM", bodyWith("NIGHT RIDE"));
    // This row has no padding behind it, so the zero bytes at offset 144 are the only ones that
    // could be taken for the start of padding.
    const std::string lastFourZeros = song + plainFrame("PRIV", bodyWith(std::string(4, '\0')));
    const std::string firstTenZeros =
        plainFrame("PRIV", bodyWith(std::string(10, '\0'))) + song + Frame("TPE1", TextBody("Band"));
    // Synchsafe sizes, a comment of 200 bytes whose size read as a plain integer ends 128 bytes after
    // it: at the second sub-frame of a chapter, or in what follows zero bytes of the padding.
    const std::string description = Frame("COMM", std::string(200, 'c'));
    // The lengths are chosen to fit: 10 bytes of header, 5 of "chp0" with its terminator, 16 of FF
    // and 97 of the first sub-frame make 128. The plain end of the comment before it therefore
    // falls on the sub-frame TIT3.
    const std::string chapter =
        Frame("CHAP", std::string("chp0", 5) + std::string(16, '\xFF') +
                          Frame("TIT2", TextBody(std::string(86, 'i'))) + Frame("TIT3", TextBody("Welcome")) +
                          Frame("WXXX", Hex("00 00")));
    // From TIT3 the wrong walk passes WXXX and the second chapter and ends at the same place as
    // the right one. It counts COMM, TIT3, WXXX and CHAP, four frames against the correct three,
    // so neither a clean end nor a higher count proves a reading right.
    const std::string chapters =
        description + chapter + Frame("CHAP", std::string("chp1", 5) + std::string(16, '\xFF'));
    const std::string shrunkChapters = chapters + std::string(20, '\0') + "old chapter title";
    const std::string texts =
        Frame("TIT2", TextBody("a")) + Frame("TPE1", TextBody("b")) + Frame("TALB", TextBody("c"));
    const std::string oldTexts = Frame("TIT2", TextBody("Old")) + Frame("TPE1", TextBody("Old"));
    struct Case {
        const char* name;
        std::string tag;
        std::string ids;
        // Counts everything behind the last frame kept, leftover bytes and refused frames as well
        // as zeros.
        std::int32_t padding;
        // The stream has to stand right behind the last frame kept, 10 bytes of tag header and any
        // extended header included.
        std::int64_t positionAfter;
    };
    // In each row, position and padding add up to the end of the tag, or to the end of the stream
    // if that comes first: for the tag announcing 5000 bytes, 40 + 7 = 47. In the row with the
    // size bytes 00 00 00 85, dropping the top bit gives 5, while the plain value 133 would lead
    // to "junk".
    const Case cases[] = {
        {"frames fill the tag exactly", Header(4, 0, 30) + two, "TIT2,TPE1", 0, 40},
        {"zero padding after the frames", Header(4, 0, 50) + two + std::string(20, '\0'), "TIT2,TPE1", 20,
         40},
        {"extended header and padding",
         Header(4, 0x40, 6 + 30 + 9) + Hex("00 00 00 06 01 00") + two + std::string(9, '\0'), "TIT2,TPE1", 9,
         46},
        {"extended header with crc and restrictions",
         Header(4, 0x40, 12 + 30 + 3) + Hex("00 00 00 0C 01 30 00 00 00 00 01 00") + two +
             std::string(3, '\0'),
         "TIT2,TPE1", 3, 52},
        {"lower-case ID ends the list",
         Header(4, 0, 24) + Frame("TIT2", TextBody("a")) + Frame("tpe1", TextBody("b")), "TIT2", 12, 22},
        {"blank in the ID ends the list", Header(4, 0, 22) + Frame("TIT ", "x") + Frame("TPE1", "y"), "", 22,
         10},
        {"zero ID ends the list", Header(4, 0, 22) + Frame(std::string(4, '\0'), "x") + Frame("TPE1", "y"),
         "", 22, 10},
        {"version 2 layout in a version 4 tag",
         Header(4, 0, 30) + Version2Frame("TT2", TextBody("Song")) + std::string(20, '\0'), "", 30, 10},
        {"a frame running past the tag size is cut at the tag's end", Header(4, 0, 12) + two, "TIT2", 0, 22},
        {"tag size runs past the end of the stream", Header(4, 0, 5000) + two + std::string(7, '\0'),
         "TIT2,TPE1", 7, 40},
        {"ID cut short at the end of the stream", Header(4, 0, 100) + Frame("TIT2", "ab") + "TP", "TIT2", 2,
         22},
        {"frame header cut short in its size",
         Header(4, 0, 100) + Frame("TIT2", "ab") + "TPE1" + Hex("00 00"), "TIT2", 6, 22},
        {"frame header cut short in its extra bytes",
         Header(4, 0, 100) + Frame("TIT2", "ab") + "TPE1" + Hex("00 00 00 05 00 01 00 00"), "TIT2", 12, 22},
        {"leftover bytes after a long title, whose plain end lies in the padding",
         tagOf(Frame("TPE1", TextBody("Band")) + comment + longTitle + leftover + padding), "TPE1,COMM,TIT2",
         360, 401},
        {"a lower-case ID after a long title", tagOf(longTitle + Frame("tpe1", TextBody("Band")) + padding),
         "TIT2", 315, 171},
        {"a compressed body before leftover bytes", tagOf(comment + compressed + leftover + padding),
         "COMM,TXXX", 360, static_cast<std::int64_t>(10 + comment.size() + compressed.size())},
        {"plain sizes where the synchsafe end of the first meets zero bytes",
         tagOf(plainFrames + std::string(100, '\0')), "PRIV,TIT2,TPE1", 100,
         static_cast<std::int64_t>(10 + plainFrames.size())},
        {"plain sizes: capitals where the synchsafe reading of the last frame ends are no frame",
         tagOf(lastCapitals + padding), "TIT2,COMM", 300,
         static_cast<std::int64_t>(10 + lastCapitals.size())},
        {"plain sizes: four zero bytes where the synchsafe reading of the last frame ends are no padding",
         tagOf(lastFourZeros), "TIT2,PRIV", 0, static_cast<std::int64_t>(10 + lastFourZeros.size())},
        {"plain sizes: ten zero bytes where the synchsafe reading of the first frame ends, frames after them",
         tagOf(firstTenZeros), "PRIV,TIT2,TPE1", 0, static_cast<std::int64_t>(10 + firstTenZeros.size())},
        {"plain sizes: ten zero bytes where the synchsafe reading of the last frame ends, data after them",
         tagOf(lastTenZeros + padding), "TIT2,PRIV", 300,
         static_cast<std::int64_t>(10 + lastTenZeros.size())},
        {"plain sizes: a text's terminator, three zero bytes, right before the padding",
         tagOf(lastTerminated + padding), "TIT2,COMM", 300,
         static_cast<std::int64_t>(10 + lastTerminated.size())},
        {"plain sizes: four zero bytes right before the padding, a size field that is no synchsafe integer",
         tagOf(lastFourZerosAtItsEnd + padding), "TIT2,COMM", 300,
         static_cast<std::int64_t>(10 + lastFourZerosAtItsEnd.size())},
        {"plain sizes: frame headers where the synchsafe reading of a size that is no synchsafe integer ends",
         tagOf(holdingFrames), "PRIV", 0, static_cast<std::int64_t>(10 + holdingFrames.size())},
        {"the trade: four zero bytes right before the padding, every size a synchsafe integer, read as "
         "leftover bytes after the frames",
         tagOf(lastFourZerosNoTopBit + padding), "TIT2,COMM", 128 + 300,
         static_cast<std::int64_t>(10 + song.size() + 10 + 192)},
        {"synchsafe sizes: a damaged frame, then the padding, against a plain walk keeping more frames",
         tagOf(damaged), "COMM", 197, 10 + 210},
        {"plain sizes: one frame each way, the plain walk ending cleanly on the padding", tagOf(tie),
         "TIT2,PRIV", 55, static_cast<std::int64_t>(10 + song.size() + 310)},
        {"synchsafe sizes: leftover bytes after the last frame, the plain reading of the first ends in the "
         "padding",
         tagOf(shrunk + padding), "COMM,TIT2,TPE1", 12 + 300,
         static_cast<std::int64_t>(10 + shrunk.size() - 12)},
        {"synchsafe sizes: the plain reading lands on a chapter's sub-frame", tagOf(chapters + padding),
         "COMM,CHAP,CHAP", 300, static_cast<std::int64_t>(10 + chapters.size())},
        {"synchsafe sizes: both readings land on the zero bytes after the chapters, leftover bytes after "
         "them",
         tagOf(shrunkChapters + padding), "COMM,CHAP,CHAP", 20 + 17 + 300,
         static_cast<std::int64_t>(10 + chapters.size())},
        {"synchsafe sizes: the plain reading lands on old frames after zero bytes of the padding",
         tagOf(description + texts + std::string(83, '\0') + oldTexts + std::string(50, '\0')),
         "COMM,TIT2,TPE1,TALB", static_cast<std::int32_t>(83 + oldTexts.size() + 50),
         static_cast<std::int64_t>(10 + description.size() + texts.size())},
        {"size 0 gives an empty body and reading goes on",
         Header(4, 0, 30) + Frame("TIT2", "") + Frame("TPE1", TextBody("Band")) + std::string(5, '\0'),
         "TIT2,TPE1", 5, 35},
        {"the top bit of each size byte is ignored",
         Header(4, 0, 30) + "TIT2" + Hex("80 80 80 85 00 00") + TextBody("Song") +
             Frame("TPE1", TextBody("Band")),
         "TIT2,TPE1", 0, 40},
        {"a size byte with its top bit set whose plain reading lands on an invalid ID: the top bit is "
         "ignored",
         tagOf("TIT2" + Hex("00 00 00 85 00 00") + TextBody("Song") + Frame("TPE1", TextBody("Band")) +
               Frame("COMM", std::string(103, 'c')) + "junk" + SyncSafe(7) + Hex("00 00") + "leftovr" +
               std::string(50, '\0')),
         "TIT2,TPE1,COMM", 67, 10 + 143},
        {"empty frame area: the frame after it is not the tag's", Header(4, 0, 0) + Frame("TIT2", "a"), "", 0,
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Padding and position belong to the engine and stream of one reader, so a new one is made
        // for each tag.
        FrameReader reader;
        ASSERT_TRUE(reader.Read(c.tag));
        EXPECT_EQ(reader.IDs(), c.ids);
        EXPECT_EQ(reader.engine.Padding(), c.padding);
        EXPECT_EQ(reader.stream.GetPosition(), c.positionAfter);
    }
}

// The frame claims 100000 bytes, the tag 200, and the stream holds 6 more. The body is cut to
// those 6 bytes instead of the frame being refused, and nothing remains to count as padding.
TEST(FramesRead, BodyTakesWhatIsLeftWhenTheSizeRunsPastTheEnd)
{
    FrameReader reader;
    ASSERT_TRUE(
        reader.Read(Header(4, 0, 200) + "TIT2" + SyncSafe(100000) + Hex("00 00") + TextBody("short")));
    ASSERT_EQ(reader.Frames().Count(), 1);
    EXPECT_EQ(Body(reader.Frames().GetItem(0)), TextBody("short"));
    EXPECT_EQ(reader.engine.Padding(), 0);
}

TEST(FramesRead, SizesAsOtherTaggersWroteThem)
{
    // Version 4 sizes written as plain integers, and flags that announce more bytes than the size
    // holds: the walk still finds the frames after them. The picture's bytes are never zero and
    // never a frame ID.
    auto picture = [](std::uint32_t bodyBytes, const std::string& sizeField) {
        return "APIC" + sizeField + Hex("00 00") + std::string(bodyBytes, '\xA5');
    };
    const std::string artist = Frame("TPE1", TextBody("Band"));
    struct Case {
        const char* name;
        std::string frames;
        std::string ids;
        std::int32_t firstBodySize;
    };
    // 4660 is 00 00 12 34 as a plain integer, which read as synchsafe gives 18 * 128 + 52 = 2356.
    // With a true body of 3000 bytes neither reading meets a frame, and the synchsafe 2356 is
    // kept. In the last two rows the size cannot hold the announced extra bytes: TDRC is dropped,
    // and the 5 belongs to TPE1, now the first item.
    const Case cases[] = {
        {"plain size before a frame", picture(4660, BigEndian(4660, 4)) + artist, "APIC,TPE1", 4660},
        {"plain size with a byte whose top bit is set", picture(5000, BigEndian(5000, 4)) + artist,
         "APIC,TPE1", 5000},
        {"plain size before the padding", picture(4660, BigEndian(4660, 4)) + std::string(30, '\0'), "APIC",
         4660},
        {"plain size up to the tag's end", picture(4660, BigEndian(4660, 4)), "APIC", 4660},
        {"synchsafe size before a frame", picture(4660, SyncSafe(4660)) + artist, "APIC,TPE1", 4660},
        {"synchsafe size kept where the plain one leads nowhere either",
         picture(3000, BigEndian(4660, 4)) + artist, "APIC", 2356},
        {"version 4 frame of size 1 announcing a data length",
         "TDRC" + SyncSafe(1) + Hex("00 01") + Hex("00") + artist, "TPE1", 5},
        {"version 4 frame of size 2 announcing a group and an encryption byte and a data length",
         "TDRC" + SyncSafe(2) + Hex("00 45 00 00") + artist, "TPE1", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameReader reader;
        ASSERT_TRUE(reader.Read(Header(4, 0, static_cast<std::uint32_t>(c.frames.size())) + c.frames));
        EXPECT_EQ(reader.IDs(), c.ids);
        // GetItem throws for an index outside the list, so an empty result has to end the test
        // here.
        ASSERT_GT(reader.Frames().Count(), 0);
        EXPECT_EQ(reader.Frames().GetItem(0)->DataSize(), c.firstBodySize);
    }
    // The same in the version 3 layout, whose plain size counts the decompressed size too.
    FrameReader reader;
    // Format 80 announces 4 bytes of decompressed size, but the frame holds a single byte. It is
    // dropped, and the frame after it must still be found.
    const std::string frames =
        Version3Frame("TCMP", Hex("00"), 0, 0x80) + Version3Frame("TPE1", TextBody("Band"));
    ASSERT_TRUE(reader.Read(Header(3, 0, static_cast<std::uint32_t>(frames.size())) + frames));
    EXPECT_EQ(reader.IDs(), "TPE1");
}

TEST(FramesRead, FlagsAndExtraBytesOfTheVersion4Layout)
{
    struct Case {
        const char* name;
        std::uint8_t status, format;
        std::string extras;
        bool tagAlter, fileAlter, readOnly, grouping, encrypted, unsync, lengthIndicator;
        std::uint8_t groupID, encryptionID;
    };
    // The status byte uses the bits 70 and the format byte 4F, so the rows for ignored bits set
    // exactly the rest, 8F and B0. No row sets 08, because "hello" is not zlib data and could not
    // be inflated.
    const Case cases[] = {
        {"no flags", 0, 0, "", false, false, false, false, false, false, false, 0, 0},
        {"status bits", 0x70, 0, "", true, true, true, false, false, false, false, 0, 0},
        {"ignored status bits", 0x8F, 0, "", false, false, false, false, false, false, false, 0, 0},
        {"grouping", 0, 0x40, Hex("07"), false, false, false, true, false, false, false, 7, 0},
        {"encryption", 0, 0x04, Hex("09"), false, false, false, false, true, false, false, 0, 9},
        {"unsynchronisation", 0, 0x02, "", false, false, false, false, false, true, false, 0, 0},
        {"data length indicator", 0, 0x01, Hex("00 00 00 05"), false, false, false, false, false, false, true,
         0, 0},
        {"group, encryption and length in that order", 0, 0x45, Hex("03 04 00 00 00 05"), false, false, false,
         true, true, false, true, 3, 4},
        {"ignored format bits", 0, 0xB0, "", false, false, false, false, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size counts the extra bytes as well as the body.
        const std::string frame =
            std::string("TXXX") + SyncSafe(static_cast<std::uint32_t>(5 + c.extras.size())) +
            static_cast<char>(c.status) + static_cast<char>(c.format) + c.extras + "hello";
        FrameReader reader;
        ASSERT_TRUE(reader.Read(Header(4, 0, static_cast<std::uint32_t>(frame.size())) + frame));
        ASSERT_EQ(reader.Frames().Count(), 1);
        TID3Frames_Item* item = reader.Frames().GetItem(0);
        EXPECT_EQ(item->TagAlterDiscardable, c.tagAlter);
        EXPECT_EQ(item->FileAlterDiscardable, c.fileAlter);
        EXPECT_EQ(item->ReadOnly, c.readOnly);
        EXPECT_EQ(item->Grouping, c.grouping);
        EXPECT_EQ(item->Encrypted, c.encrypted);
        EXPECT_EQ(item->UnSynchronisation, c.unsync);
        EXPECT_EQ(item->DataLengthIndicator, c.lengthIndicator);
        EXPECT_FALSE(item->Compress());
        EXPECT_EQ(item->GroupID(), c.groupID);
        EXPECT_EQ(item->EncryptionID(), c.encryptionID);
        // The extra bytes must be gone from the body. The row with unsynchronisation gives the
        // same text because "hello" contains no FF byte.
        EXPECT_EQ(Body(item), "hello");
        EXPECT_EQ(reader.engine.Padding(), 0);
    }
}

TEST(FramesRead, CompressedBodyIsInflated)
{
    const std::string packed = ZlibOf("Compressed Title");
    FrameReader reader;
    // The size counts the 4 length bytes and the packed data. The length itself, 16, is that of
    // the inflated text.
    const std::string frame = std::string("TIT2") + SyncSafe(static_cast<std::uint32_t>(4 + packed.size())) +
                              Hex("00 09") + SyncSafe(16) + packed;
    ASSERT_TRUE(reader.Read(Header(4, 0, static_cast<std::uint32_t>(frame.size())) + frame));
    TID3Frames_Item* item = reader.Frames().GetItem(0);
    EXPECT_TRUE(item->Compress());
    EXPECT_TRUE(item->DataLengthIndicator);
    EXPECT_EQ(Body(item), "Compressed Title");
}

TEST(FramesRead, CompressedFramesAreReadAndWrittenBackWithoutAFile)
{
    // A temporary folder that cannot be used: a file made per frame would fail the read.
    TempDir dir;
    TempFolderOverride override(dir / "no such folder");
    // An empty body and one of 10003 bytes stand between two short ones, so that buffers carried
    // over from one frame to the next would show up in the comparison.
    const std::string bodies[] = {TextBody("Band"), "", std::string(10000, 'z') + "end", TextBody("Song")};
    const char* ids[] = {"TPE1", "PRIV", "APIC", "TIT2"};
    for (std::uint8_t version : {3, 4}) {
        SCOPED_TRACE(static_cast<int>(version));
        std::string frames;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string packed = ZlibOf(bodies[i]);
            // Version 3 stores the decompressed size as a plain integer, version 4 as a synchsafe
            // one: 10003 is 00 00 27 13 in the first and 00 00 4E 13 in the second.
            const std::string length = version == 3
                                           ? BigEndian(static_cast<std::uint32_t>(bodies[i].size()), 4)
                                           : SyncSafe(static_cast<std::uint32_t>(bodies[i].size()));
            frames += version == 3 ? Version3Frame(ids[i], length + packed, 0, 0x80)
                                   : Frame(ids[i], length + packed, 0, 0x09);
        }
        FrameReader reader;
        ASSERT_TRUE(reader.Read(Header(version, 0, static_cast<std::uint32_t>(frames.size())) + frames));
        ASSERT_EQ(reader.IDs(), "TPE1,PRIV,APIC,TIT2");
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Body(reader.Frames().GetItem(i)), bodies[i]) << ids[i];

        TMemoryStream out;
        reader.Frames().WriteFrames(out);
        // This holds only while ZlibOf packs with the same settings as the engine, since other
        // settings may give different bytes for the same body.
        EXPECT_EQ(ToHex(Contents(out)), ToHex(frames)) << "written back byte for byte";
    }
}

// The item joins the collection before its body is inflated, so the frame that fails is in the
// list too. The exception passes out of ReadFrames, and the frames read up to then stay usable.
TEST(FramesRead, BadCompressedBodyRaisesAndKeepsTheFramesSoFar)
{
    FrameReader reader;
    const std::string tag =
        Header(4, 0, 40) + Frame("TIT2", TextBody("ok")) + Frame("TPE1", "not zlib", 0, 0x08);
    EXPECT_THROW(reader.Read(tag), EZDecompressionError);
    EXPECT_EQ(reader.IDs(), "TIT2,TPE1");
}

TEST(FramesRead, InflationIsBoundedForTheWholeTag)
{
    // Each body inflates to 8 MiB, well within what one frame may; together they are bounded.
    const std::string packed = ZlibOf(std::string(8 * 1024 * 1024, '\0'));
    // The format byte 08 stands without 01, so no inflated length is announced, and the amount
    // only shows while inflating.
    auto tagOf = [&](int frames) {
        std::string all;
        for (int i = 0; i < frames; ++i)
            all += "PRIV" + SyncSafe(static_cast<std::uint32_t>(packed.size())) + Hex("00 08") + packed;
        return Header(4, 0, static_cast<std::uint32_t>(all.size())) + all;
    };
    FrameReader within;
    // Eight bodies come to 64 MiB and must pass. The ninth brings the sum to 72 MiB and must be
    // refused, so the limit for a tag has to lie between the two.
    ASSERT_TRUE(within.Read(tagOf(8)));
    EXPECT_EQ(within.Frames().Count(), 8);

    FrameReader beyond;
    EXPECT_THROW(beyond.Read(tagOf(9)), EZDecompressionError);
    EXPECT_EQ(beyond.Frames().Count(), 9) << "the frames read so far stay";
    // The ninth item was added before its body was refused, so it stays in the list, with an empty
    // body.
    EXPECT_EQ(beyond.Frames().GetItem(8)->DataSize(), 0) << "the refused body took no memory";
}

TEST(FramesRead, DecryptHandlerGetsEncryptedBodies)
{
    FrameReader reader;
    std::vector<std::string> seen;
    // The cast relies on the engine passing a memory stream. What the handler leaves in the stream
    // becomes the frame's body.
    reader.engine.OnFrameDecrypt = [&](TID3Frames_Item* frame, TStream& stream) {
        seen.push_back(frame->Name());
        auto& body = static_cast<TMemoryStream&>(stream);
        std::string bytes = Contents(body);
        // XOR with 20 is its own inverse, so the same step that made the secret undoes it: 'a'
        // (61) becomes 41 and then 61 again.
        for (char& c : bytes)
            c = static_cast<char>(c ^ 0x20);
        Fill(body, bytes);
        // Leaves the position away from the start on purpose; the text must come out whole
        // wherever a handler stops.
        body.SetPosition(1);
    };
    std::string secret = TextBody("abc");
    for (char& c : secret)
        c = static_cast<char>(c ^ 0x20);
    // The encryption ID 01 follows the flags and is counted in the size, 1 + 4 = 5. It is not part
    // of what the handler gets.
    const std::string encrypted =
        "TIT2" + SyncSafe(static_cast<std::uint32_t>(1 + secret.size())) + Hex("00 04 01") + secret;
    const std::string tag = Header(4, 0, 60) + encrypted + Frame("TPE1", "plain");
    ASSERT_TRUE(reader.Read(tag));
    // TPE1 carries no encryption flag and so must not reach the handler.
    EXPECT_EQ(seen, std::vector<std::string>{"TIT2"});
    EXPECT_EQ(reader.Frames().GetItem(0)->AsText(), "abc");
    EXPECT_EQ(Body(reader.Frames().GetItem(1)), "plain");

    FrameReader withoutHandler;
    ASSERT_TRUE(withoutHandler.Read(tag));
    // Without a handler the encrypted bytes are kept as stored, and the read still succeeds.
    EXPECT_EQ(Body(withoutHandler.Frames().GetItem(0)), secret);
}

TEST(FramesRead, Version3Layout)
{
    const std::string packed = ZlibOf("Packed Artist");
    // The flag bits differ from version 4: E0 in the status byte, and in the format byte 80 for
    // compression, 40 for encryption and 20 for grouping. With both of the last two, the
    // encryption byte comes before the group byte, the reverse of version 4. The last frame sets
    // just the unused bits, 1F, in both bytes.
    const std::string frames = Version3Frame("TIT2", TextBody("Song"), 0xE0, 0) +
                               Version3Frame("TPE1", BigEndian(13, 4) + packed, 0, 0x80) +
                               Version3Frame("TALB", Hex("05 06") + TextBody("Disc"), 0, 0x60) +
                               Version3Frame("TYER", TextBody("1999"), 0x1F, 0x1F);
    const std::string tag =
        Header(3, 0, static_cast<std::uint32_t>(frames.size() + 20)) + frames + std::string(20, '\0');
    FrameReader reader;
    ASSERT_TRUE(reader.Read(tag));
    EXPECT_EQ(reader.IDs(), "TIT2,TPE1,TALB,TYER");
    TID3Frames_Item* title = reader.Frames().GetItem(0);
    EXPECT_TRUE(title->TagAlterDiscardable);
    EXPECT_TRUE(title->FileAlterDiscardable);
    EXPECT_TRUE(title->ReadOnly);
    EXPECT_EQ(title->AsText(), "Song");
    TID3Frames_Item* artist = reader.Frames().GetItem(1);
    EXPECT_TRUE(artist->Compress());
    // The flag is set along with compression here, although version 3 has no bit of its own for
    // it.
    EXPECT_TRUE(artist->DataLengthIndicator);
    EXPECT_EQ(Body(artist), "Packed Artist");
    TID3Frames_Item* album = reader.Frames().GetItem(2);
    EXPECT_TRUE(album->Encrypted);
    EXPECT_TRUE(album->Grouping);
    EXPECT_EQ(album->EncryptionID(), 5);
    EXPECT_EQ(album->GroupID(), 6);
    EXPECT_EQ(album->AsText(), "Disc");
    TID3Frames_Item* year = reader.Frames().GetItem(3);
    EXPECT_FALSE(year->TagAlterDiscardable);
    EXPECT_FALSE(year->Grouping);
    EXPECT_FALSE(year->UnSynchronisation);
    EXPECT_EQ(year->AsText(), "1999");
    EXPECT_EQ(reader.engine.Padding(), 20);
}

// Format 60 asks for an encryption and a group byte, which use up the whole size of 2. The body
// length must come out as 0, not wrap around or reach into the next frame.
TEST(FramesRead, Version3SizeSmallerThanItsExtraBytesGivesAnEmptyBody)
{
    const std::string tag =
        Header(3, 0, 40) + "TIT2" + BigEndian(2, 4) + Hex("00 60 01 02") + Frame("TPE1", "");
    FrameReader reader;
    ASSERT_TRUE(reader.Read(tag));
    ASSERT_GE(reader.Frames().Count(), 1);
    EXPECT_EQ(reader.Frames().GetItem(0)->DataSize(), 0);
}

// The size field of this extended header does not count itself: 4 + 6 = 10 bytes are passed over.
// In version 4 the field does count itself, so there the value 6 means 6 bytes in all.
TEST(FramesRead, Version3ExtendedHeaderIsPassedOver)
{
    const std::string tag = Header(3, 0x40, 10 + 15 + 6) + Hex("00 00 00 06 00 00 00 00 00 06") +
                            Version3Frame("TIT2", TextBody("Song")) + std::string(6, '\0');
    FrameReader reader;
    ASSERT_TRUE(reader.Read(tag));
    EXPECT_EQ(reader.IDs(), "TIT2");
    EXPECT_EQ(reader.engine.Padding(), 6);
}

// Eleven frames go in and ten come out: "XYZ" has no 4-character equivalent and is dropped, while
// the walk goes on behind it. The comment's body is carried over unchanged.
TEST(FramesRead, Version2LayoutMapsIDs)
{
    const std::string frames =
        Version2Frame("TT2", TextBody("Song")) + Version2Frame("PIC", std::string(30, 'p')) +
        Version2Frame("TP1", TextBody("Band")) + Version2Frame("XYZ", "zz") +
        Version2Frame("TAL", TextBody("Disc")) + Version2Frame("TYE", TextBody("1999")) +
        Version2Frame("TRK", TextBody("3")) + Version2Frame("TCO", TextBody("(17)")) +
        Version2Frame("COM", std::string("\0engx\0yy", 8)) + Version2Frame("TEN", TextBody("enc")) +
        Version2Frame("TT3", TextBody("sub"));
    FrameReader reader;
    ASSERT_TRUE(reader.Read(Header(2, 0, static_cast<std::uint32_t>(frames.size() + 10)) + frames +
                            std::string(10, '\0')));
    EXPECT_EQ(reader.IDs(), "TIT2,APIC,TPE1,TALB,TYER,TRCK,TCON,COMM,TENC,TIT3");
    EXPECT_EQ(ToHex(Body(reader.Frames().FindFrame("COMM"))), ToHex(std::string("\0engx\0yy", 8)));
    EXPECT_EQ(reader.Frames().FindFrame("TPE1")->AsText(), "Band");
    EXPECT_EQ(reader.engine.Padding(), 10);
}

TEST(FramesRead, Version2FramesWhoseBodiesChangedAreConverted)
{
    const std::string jpeg = Hex("FF D8 FF E0 00 10");
    struct Case {
        const char* name;
        std::string frame;
        const char* id; // nullptr: dropped
        // Not looked at when id is null.
        std::string body;
    };
    // A picture's 3-letter format turns into a type with a terminator, so JPG grows from 3 to 11
    // bytes, and the lower or mixed case of other formats is evened out. A link names another
    // frame inside its body, and that ID is converted as well; if it has no equivalent, the whole
    // link is dropped.
    const Case cases[] = {
        {"JPG picture", Version2Frame("PIC", Hex("00") + "JPG" + Hex("03") + "cover" + Hex("00") + jpeg),
         "APIC", Hex("00") + "image/jpeg" + Hex("00 03") + "cover" + Hex("00") + jpeg},
        {"PNG picture, UTF-16 description",
         Version2Frame("PIC", Hex("01") + "PNG" + Hex("04 FF FE 63 00 00 00") + jpeg), "APIC",
         Hex("01") + "image/png" + Hex("00 04 FF FE 63 00 00 00") + jpeg},
        {"other format in lower case", Version2Frame("PIC", Hex("00") + "Gif" + Hex("00 00") + "GIF89a"),
         "APIC", Hex("00") + "image/gif" + Hex("00 00 00") + "GIF89a"},
        {"picture too short to carry", Version2Frame("PIC", Hex("00") + "JP"), nullptr, ""},
        {"link to a text frame", Version2Frame("LNK", "TT2http://x" + Hex("00") + "id"), "LINK",
         "TIT2http://x" + Hex("00") + "id"},
        {"link to a frame without an equivalent", Version2Frame("LNK", "CRMhttp://x" + Hex("00")), nullptr,
         ""},
        {"encrypted meta frame has no equivalent", Version2Frame("CRM", "owner" + Hex("00") + "x"), nullptr,
         ""},
        {"sort order common in files", Version2Frame("TSP", TextBody("Beatles, The")), "TSOP",
         TextBody("Beatles, The")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame behind the tested one shows that the walk goes on by the old size, whether the
        // first frame was dropped or changed its length.
        const std::string frames = c.frame + Version2Frame("TP1", TextBody("Band"));
        FrameReader reader;
        ASSERT_TRUE(reader.Read(Header(2, 0, static_cast<std::uint32_t>(frames.size())) + frames));
        EXPECT_EQ(reader.IDs(), c.id != nullptr ? std::string(c.id) + ",TPE1" : std::string("TPE1"));
        if (c.id != nullptr) {
            EXPECT_EQ(ToHex(Body(reader.Frames().GetItem(0))), ToHex(c.body));
        }
    }
}

TEST(FramesRead, Version2ListEndsAtAnInvalidID)
{
    FrameReader reader;
    ASSERT_TRUE(
        reader.Read(Header(2, 0, 40) + Version2Frame("TT2", TextBody("a")) + "t" + std::string(20, '\0')));
    EXPECT_EQ(reader.IDs(), "TIT2");
    // The header takes 10 bytes and the first frame 6 + 2. The stream goes back to the start of
    // the refused ID instead of staying behind it.
    EXPECT_EQ(reader.stream.GetPosition(), 18);
}

TEST(FramesWrite, FlagsAndExtraBytesOfTheVersion4Layout)
{
    struct Case {
        const char* name;
        std::function<void(TID3Frames_Item&)> setUp;
        // Size, flags, extra bytes and body, as they follow the 4 characters of the ID.
        std::string expectedAfterID;
    };
    // The size counts the extra bytes: 3 for the body, 1 each for group and encryption and 4 for
    // the length make 9. Setting a group ID of 0 or compression to false still adds bytes, because
    // the setters turn on a flag whatever the value.
    const Case cases[] = {
        {"no flags", [](TID3Frames_Item&) {}, Hex("00 00 00 03 00 00") + "abc"},
        {"status bits",
         [](TID3Frames_Item& i) {
             i.TagAlterDiscardable = true;
             i.FileAlterDiscardable = true;
             i.ReadOnly = true;
         },
         Hex("00 00 00 03 70 00") + "abc"},
        {"group byte 0 through the property", [](TID3Frames_Item& i) { i.SetGroupID(0); },
         Hex("00 00 00 04 00 40 00") + "abc"},
        {"encryption without a handler is written plain with its flag",
         [](TID3Frames_Item& i) { i.SetEncryptionID(9); }, Hex("00 00 00 04 00 04 09") + "abc"},
        {"compress false still sets the length indicator", [](TID3Frames_Item& i) { i.SetCompress(false); },
         Hex("00 00 00 07 00 01 00 00 00 03") + "abc"},
        {"unsynchronisation is never applied, so never claimed",
         [](TID3Frames_Item& i) { i.UnSynchronisation = true; }, Hex("00 00 00 03 00 00") + "abc"},
        {"group, encryption and length in that order",
         [](TID3Frames_Item& i) {
             i.SetGroupID(1);
             i.SetEncryptionID(2);
             i.DataLengthIndicator = true;
         },
         Hex("00 00 00 09 00 45 01 02 00 00 00 03") + "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TID3Engine engine(nullptr);
        engine.Header().Clear();
        TID3Frames_Item* item = engine.Frames().Add();
        item->SetName("PRIV");
        Fill(item->Data(), "abc");
        c.setUp(*item);
        TMemoryStream out;
        // Two bytes are already in the stream. Writing has to begin at the current position and
        // leave them alone, and FSize must count the frames only, hence the - 2 below.
        Fill(out, "xx");
        out.SetPosition(2);
        engine.Frames().WriteFrames(out);
        EXPECT_EQ(ToHex(Contents(out)), ToHex("xxPRIV" + c.expectedAfterID));
        EXPECT_EQ(engine.Header().FSize, static_cast<std::int32_t>(out.GetSize() - 2));
    }
}

TEST(FramesWrite, EmptyCollectionWritesNothing)
{
    TID3Engine engine(nullptr);
    // A leftover size that has to be replaced by 0 even though there is nothing to write.
    engine.Header().FSize = 99;
    TMemoryStream out;
    engine.Frames().WriteFrames(out);
    EXPECT_EQ(out.GetSize(), 0);
    EXPECT_EQ(engine.Header().FSize, 0);
}

// An item without a name is written with four zero bytes as its ID, which a reader takes for the
// start of the padding. Everything from there on is lost to it, including the properly named
// second frame, so an item needs its name before it is written.
TEST(FramesWrite, NewItemIsWrittenWithZeroIDAndEndsTheListOnReading)
{
    TID3Engine engine(nullptr);
    engine.Header().Clear();
    engine.Frames().Add()->SetAsText("first");
    TID3Frames_Item* second = engine.Frames().Add();
    second->SetName("TIT2");
    second->SetAsText("second");
    TMemoryStream out;
    engine.Frames().WriteFrames(out);
    EXPECT_EQ(Contents(out).substr(0, 4), std::string(4, '\0'));

    FrameReader reader;
    ASSERT_TRUE(reader.Read(Header(4, 0, static_cast<std::uint32_t>(out.GetSize())) + Contents(out)));
    EXPECT_EQ(reader.Frames().Count(), 0);
    EXPECT_EQ(reader.engine.Padding(), out.GetSize());
}

TEST(FramesWrite, RoundTripsEveryVersionLayout)
{
    for (std::uint8_t version : {3, 4}) {
        SCOPED_TRACE(static_cast<int>(version));
        TID3Engine engine(nullptr);
        engine.Header().Clear();
        engine.Header().VersionNumber = version;
        // Returns the new item so that flags can be set in the same statement. The item belongs to
        // the collection.
        auto add = [&](const char* id, const std::string& body) {
            TID3Frames_Item* item = engine.Frames().Add();
            item->SetName(id);
            Fill(item->Data(), body);
            return item;
        };
        add("TIT2", TextBody("Song"))->TagAlterDiscardable = true;
        const std::string big(10000, 'z');
        // The body is 10005 bytes of mostly one letter. Compression must bring all four frames
        // together below 10000 bytes, which the check on the size relies on.
        add("TPE1", TextBody("Band") + big)->SetCompress(true);
        TID3Frames_Item* grouped = add("TALB", TextBody("Disc"));
        grouped->SetGroupID(7);
        grouped->ReadOnly = true;
        add("TYER", "")->FileAlterDiscardable = true;

        TMemoryStream out;
        const std::int32_t sizeAt = engine.Header().WriteToStream(out, false);
        engine.Frames().WriteFrames(out);
        const std::int32_t size = engine.Header().FSize;
        EXPECT_LT(size, 10000) << "the long body went in compressed";
        // The frames are complete only now, so the size field in the header is filled in last.
        // Without this step the reader would go by whatever size the header was first written
        // with.
        out.SetPosition(sizeAt);
        WriteSyncSafe(out, static_cast<std::uint32_t>(size), 4);

        FrameReader reader;
        ASSERT_TRUE(reader.Read(Contents(out)));
        EXPECT_EQ(reader.engine.Header().VersionNumber, version);
        EXPECT_EQ(reader.IDs(), "TIT2,TPE1,TALB,TYER");
        EXPECT_EQ(reader.engine.Padding(), 0);
        EXPECT_TRUE(reader.Frames().GetItem(0)->TagAlterDiscardable);
        TID3Frames_Item* artist = reader.Frames().GetItem(1);
        EXPECT_TRUE(artist->Compress());
        EXPECT_TRUE(artist->DataLengthIndicator);
        EXPECT_EQ(Body(artist), TextBody("Band") + big);
        EXPECT_EQ(reader.Frames().GetItem(2)->GroupID(), 7);
        EXPECT_TRUE(reader.Frames().GetItem(2)->ReadOnly);
        EXPECT_TRUE(reader.Frames().GetItem(3)->FileAlterDiscardable);
        // An empty body must survive as a frame of size 0 and not be taken for the end of the
        // list.
        EXPECT_EQ(reader.Frames().GetItem(3)->DataSize(), 0);
    }
}

TEST(FramesWrite, CompressedFrameStoresTheUncompressedLength)
{
    TID3Engine engine(nullptr);
    engine.Header().Clear();
    TID3Frames_Item* item = engine.Frames().Add();
    item->SetName("TIT2");
    item->SetAsText("some title text");
    item->SetCompress(true);
    TMemoryStream out;
    engine.Frames().WriteFrames(out);
    const std::string bytes = Contents(out);
    // Offset 8 holds the two flag bytes, followed by the data length. The text has 15 characters,
    // and the encoding byte makes it 16, or 10 in hex.
    EXPECT_EQ(ToHex(bytes.substr(8, 6)), "00 09 00 00 00 10");
    // Puts the synchsafe size together from 7 bits per byte. Their top bits are clear, so the
    // characters cannot turn negative when shifted.
    const std::uint32_t stored = (bytes[4] << 21) | (bytes[5] << 14) | (bytes[6] << 7) | bytes[7];
    EXPECT_EQ(stored, bytes.size() - 10) << "the size counts the data length and the compressed body";
}

TEST(FramesWrite, Version3LayoutCountsTheExtraBytes)
{
    TID3Engine engine(nullptr);
    engine.Header().Clear();
    engine.Header().VersionNumber = 3;
    TID3Frames_Item* item = engine.Frames().Add();
    item->SetName("TALB");
    Fill(item->Data(), "abc");
    item->SetEncryptionID(2);
    item->SetGroupID(3);
    item->TagAlterDiscardable = true;
    item->UnSynchronisation = true;
    TMemoryStream out;
    engine.Frames().WriteFrames(out);
    // The size 5 is the encryption byte, the group byte and 3 bytes of body, in that order in the
    // stream. Although UnSynchronisation is set on the item, no flag for it appears, because the
    // body is written as it is.
    EXPECT_EQ(ToHex(Contents(out)), ToHex("TALB" + Hex("00 00 00 05 80 60 02 03") + "abc"));
}

TEST(FramesWrite, EncryptHandlerGetsTheWorkStream)
{
    TID3Engine engine(nullptr);
    engine.Header().Clear();
    engine.OnFrameEncrypt = [](TID3Frames_Item*, TStream& stream) {
        auto& work = static_cast<TMemoryStream&>(stream);
        // The old contents are read before Fill replaces them. The stream grows from 3 to 5 bytes,
        // and the size in the frame must follow the handler's result: 1 for the encryption ID and
        // 5 for the body make 6.
        Fill(work, "XY" + Contents(work));
    };
    TID3Frames_Item* item = engine.Frames().Add();
    item->SetName("PRIV");
    Fill(item->Data(), "abc");
    item->SetEncryptionID(4);
    TMemoryStream out;
    engine.Frames().WriteFrames(out);
    EXPECT_EQ(ToHex(Contents(out)), ToHex("PRIV" + Hex("00 00 00 06 00 04 04") + "XYabc"));
    EXPECT_EQ(Body(item), "abc") << "the item keeps its plain body";
}

TEST(FrameItem, NameDisplayNameAndText)
{
    TID3Frames frames(nullptr);
    TID3Frames_Item* item = frames.Add();
    EXPECT_EQ(item->Name(), "");
    EXPECT_EQ(item->GetDisplayName(), "TID3Frames_Item");
    // Fewer than four characters do not make a name, while of a longer string the first four are
    // used.
    item->SetName("TIT");
    EXPECT_EQ(item->Name(), "");
    item->SetName("TIT2");
    EXPECT_EQ(item->Name(), "TIT2");
    EXPECT_EQ(item->GetDisplayName(), "Title");
    item->SetName("TPE1XYZ");
    EXPECT_EQ(item->Name(), "TPE1");
    item->SetName("APIC");
    // The display name falls back to the ID when a frame has no title of its own, and to the class
    // name when it has no ID either.
    EXPECT_EQ(item->GetDisplayName(), "APIC");

    EXPECT_EQ(item->AsText(), "");
    item->SetAsText("abc");
    // Setting text puts the encoding byte 00 before it, so 3 characters make a body of 4 bytes.
    // Reading the text takes that byte off again.
    EXPECT_EQ(ToHex(Body(item)), "00 61 62 63");
    EXPECT_EQ(item->Data().GetPosition(), 0);
    EXPECT_EQ(item->DataSize(), 4);
    EXPECT_EQ(item->AsText(), "abc");
}

// The setters switch on their flags even when given false or 0, because 0 is a valid group or
// encryption byte. Merely calling them therefore changes what is written.
TEST(FrameItem, PropertiesWithSideEffects)
{
    TID3Frames frames(nullptr);
    TID3Frames_Item* item = frames.Add();
    item->SetCompress(false);
    EXPECT_TRUE(item->DataLengthIndicator);
    item->SetEncryptionID(0);
    EXPECT_TRUE(item->Encrypted);
    item->SetGroupID(0);
    EXPECT_TRUE(item->Grouping);
}

TEST(FrameCollection, FindGetDeleteAndAssign)
{
    TID3Frames frames(nullptr);
    EXPECT_EQ(frames.FindFrame("TIT2"), nullptr);
    TID3Frames_Item* first = frames.Add();
    first->SetName("TIT2");
    TID3Frames_Item* second = frames.Add();
    second->SetName("TIT2");
    second->SetCompress(true);
    Fill(second->Data(), "body");
    frames.Add()->SetName("TPE1");
    // With two frames of the same ID the first one is found. The search is case-sensitive.
    EXPECT_EQ(frames.FindFrame("TIT2"), first);
    EXPECT_EQ(frames.FindFrame("tit2"), nullptr);
    EXPECT_EQ(second->Index(), 1);
    EXPECT_EQ(frames.GetItem(2)->Name(), "TPE1");
    EXPECT_THROW(frames.GetItem(3), EListError);
    EXPECT_THROW(frames.GetItem(-1), EListError);

    TID3Frames copy(nullptr);
    // The target already has an item, so a count of 3 afterwards shows that Assign replaces the
    // list instead of adding to it.
    copy.Add();
    copy.Assign(frames);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.GetItem(1)->Name(), "TIT2");
    EXPECT_TRUE(copy.GetItem(1)->Compress());
    EXPECT_EQ(Body(copy.GetItem(1)), "body");
    // The copied items are objects of their own, not shared with the source.
    EXPECT_NE(copy.GetItem(1), second);

    // The pointer named first must not be used after this. The later items move up by one, while
    // pointers to them stay valid.
    frames.Delete(0);
    EXPECT_EQ(frames.FindFrame("TIT2"), second);
    EXPECT_EQ(second->Index(), 0);
}
