/*
 * Checks the stream routines under the tag code: sync-safe size fields, copies between streams,
 * the read-ahead window, temporary files, zlib packing and the removal of unsynchronisation. Many
 * tests load a TMemoryStream with Fill, run one routine on it, then compare Contents and the
 * position left behind. Where possible the result is judged by a second source, such as zlib's own
 * functions or a plain TFileStream on the same file. Tests that redirect the temp folder do so
 * through the process environment, so they must not run beside others in threads of one process.
 */
#include "ID3Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "ID3System.h"
#include "ID3TestUtil.h"
#include "TempDir.h"

using namespace id3test;

namespace
{

// Takes the four bytes as they stand in a file, highest first. They are reversed before
// SyncSafeConvert, which works lowest byte first: "00 00 01 00" becomes 00 01 00 00, and the 1
// then counts 128. The caller must pass at least four bytes, since the copy does not look at the
// length.
std::uint32_t DecodeField(const std::string& fileBytes)
{
    std::uint8_t value[4];
    std::memcpy(value, fileBytes.data(), 4);
    ReverseBytes(value, 4);
    SyncSafeConvert(value, 4, true);
    // The top byte is widened to unsigned before the shift, because shifting a set high bit into
    // the sign of an int is not a valid value.
    return static_cast<std::uint32_t>(value[0] | value[1] << 8 | value[2] << 16 |
                                      static_cast<std::uint32_t>(value[3]) << 24);
}

// Runs the steps of DecodeField backwards: convert while the lowest byte is first, then reverse
// into file order. 1000 is 7 * 128 + 104, so it comes out as 00 00 07 68.
std::string EncodeField(std::uint32_t plain)
{
    std::uint8_t value[4] = {static_cast<std::uint8_t>(plain), static_cast<std::uint8_t>(plain >> 8),
                             static_cast<std::uint8_t>(plain >> 16), static_cast<std::uint8_t>(plain >> 24)};
    SyncSafeConvert(value, 4, false);
    ReverseBytes(value, 4);
    return std::string(reinterpret_cast<char*>(value), 4);
}

// Gives the same bytes on each run, and a shorter pattern is the start of a longer one. About one
// byte in seven can take any value and the rest are letters a to e, so the data packs well but not
// to almost nothing. The unsigned arithmetic wraps by design.
std::string Pattern(size_t size)
{
    std::string data(size, '\0');
    std::uint32_t x = 12345;
    for (auto& c : data) {
        x = x * 1103515245 + 12345;
        c = static_cast<char>((x >> 16) % 7 == 0 ? x >> 8 : 'a' + (x >> 16) % 5);
    }
    return data;
}

// A source that claims a size but delivers nothing: the copy must end, not spin.
class EmptyHandedStream : public TMemoryStream
{
  public:
    // Size and position still come from TMemoryStream, so a reader sees bytes left to fetch and
    // learns from the zero count alone that none will come.
    std::int32_t Read(void*, std::int32_t) override { return 0; }
};

// A destination that takes nothing, as a full disk would.
class FullStream : public TMemoryStream
{
  public:
    // Reports the shortfall by its count and does not throw, so the EWriteError a test expects has
    // to arise from a check of that count.
    std::int32_t Write(const void*, std::int32_t) override { return 0; }
};

} // namespace

// The values sit on both sides of each 7-bit step, up to 268435455, the largest that 28 bits hold.
// For one in between, 100000 is 6 * 16384 + 13 * 128 + 32, hence 06 0D 20.
TEST(SizeCoding, WorkedExamplesRoundTrip)
{
    struct Case {
        std::uint32_t value;
        const char* field;
    };
    const Case cases[] = {
        {0, "00 00 00 00"},     {127, "00 00 00 7F"},   {128, "00 00 01 00"},    {1000, "00 00 07 68"},
        {16383, "00 00 7F 7F"}, {16384, "00 01 00 00"}, {100000, "00 06 0D 20"}, {268435455, "7F 7F 7F 7F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ToHex(EncodeField(c.value)), c.field);
        EXPECT_EQ(DecodeField(Hex(c.field)), c.value);
    }
}

TEST(SizeCoding, HighBitsAreIgnoredOrDropped)
{
    // The top bit of each byte carries no value, so 80 80 80 81 reads as 1. In the other direction
    // 268435456 needs a 29th bit, which four bytes of seven bits cannot hold, and the field
    // becomes zero.
    EXPECT_EQ(DecodeField(Hex("80 80 80 81")), 1u);
    EXPECT_EQ(ToHex(EncodeField(268435456)), "00 00 00 00");
}

TEST(SizeCoding, FiveByteFieldCarriesThirtyFiveBits)
{
    struct Case {
        std::uint64_t value;
        const char* field;
    };
    const Case cases[] = {{0xFFFFFFFFull, "0F 7F 7F 7F 7F"}, {0x12345678ull, "01 11 51 2C 78"}};
    for (const Case& c : cases) {
        std::uint8_t bytes[8] = {};
        // Puts the lowest byte first, as SyncSafeConvert expects; this holds on a little-endian
        // machine. Five groups of seven bits give 35, so 0xFFFFFFFF fills four groups and leaves
        // four bits, 0F, for the first byte.
        std::memcpy(bytes, &c.value, 8);
        bytes[5] = 0xAA; // beyond the five bytes: must stay untouched
        SyncSafeConvert(bytes, 5, false);
        ReverseBytes(bytes, 5);
        EXPECT_EQ(ToHex(std::string(reinterpret_cast<char*>(bytes), 5)), c.field);
        EXPECT_EQ(bytes[5], 0xAA);

        // The expected field goes back through ReadSyncSafe, so the reading side is checked
        // against the table and not against the bytes just encoded.
        TMemoryStream stream;
        Fill(stream, Hex(c.field));
        std::uint64_t back = 0;
        ASSERT_TRUE(ReadSyncSafe(stream, 5, back));
        EXPECT_EQ(back, c.value);
    }
}

TEST(SizeCoding, ReverseBytesTurnsTheFirstCountBytes)
{
    std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    // An odd count leaves the middle byte where it is, and 4 and 5 lie beyond the count and must
    // not move.
    ReverseBytes(bytes, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), std::string("\3\2\1\4\5", 5));
}

TEST(SizeCoding, ShortFieldIsReportedNotInvented)
{
    TMemoryStream stream;
    Fill(stream, Hex("00 01"));
    // Starts at 99 so that the zero expected below proves the failed read sets the value and does
    // not leave the old one.
    std::uint64_t value = 99;
    EXPECT_FALSE(ReadSyncSafe(stream, 4, value));
    EXPECT_EQ(value, 0u);
}

// A count of 0 means the whole source from its start, wherever the position was; other counts
// start at the position and are cut to what is left. With the position at 7 and a count of 100,
// three bytes are copied. A source already past its end yields nothing and keeps its position.
TEST(CopyStreamPart, CopiesWhatTheCountAndTheSourceAllow)
{
    struct Case {
        const char* name;
        std::int64_t sourcePosition;
        std::uint32_t count;
        std::string expected;
        std::int64_t sourceAfter;
    };
    const Case cases[] = {
        {"count 0 copies all from the start", 4, 0, "0123456789", 10},
        {"count within the rest", 2, 3, "234", 5},
        {"count beyond the rest", 7, 100, "789", 10},
        {"source at its end", 10, 5, "", 10},
        {"source past its end", 20, 5, "", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream source, dest;
        Fill(source, "0123456789");
        // Has to come after Fill, which puts the position back to 0.
        source.SetPosition(c.sourcePosition);
        CopyStreamPart(source, dest, c.count);
        EXPECT_EQ(Contents(dest), c.expected);
        EXPECT_EQ(source.GetPosition(), c.sourceAfter);
        EXPECT_EQ(dest.GetPosition(), static_cast<std::int64_t>(c.expected.size()));
    }
}

TEST(CopyStreamPart, EmptySourceWithCountZeroCopiesNothing)
{
    TMemoryStream source, dest;
    CopyStreamPart(source, dest, 0);
    EXPECT_EQ(dest.GetSize(), 0);
}

// The copy starts at the destination's own position and overwrites without cutting off the end:
// "ab" written at 1 into "xyzw" leaves the w in place and the position at 3.
TEST(CopyStreamPart, KeepsTheDestinationBeyondTheWrittenStretch)
{
    TMemoryStream source, dest;
    Fill(source, "ab");
    Fill(dest, "xyzw");
    dest.SetPosition(1);
    CopyStreamPart(source, dest, 0);
    EXPECT_EQ(Contents(dest), "xabw");
    EXPECT_EQ(dest.GetPosition(), 3);
}

TEST(CopyStreamPart, CrossesChunkBoundaries)
{
    // 12305 bytes, of which 9000 are copied from offset 100. That is two pieces of 4096 and 808
    // more, with neither end on a multiple of 4096.
    const std::string data = Pattern(3 * 4096 + 17);
    TMemoryStream source, dest;
    Fill(source, data);
    source.SetPosition(100);
    CopyStreamPart(source, dest, 9000);
    EXPECT_EQ(Contents(dest), data.substr(100, 9000));
}

// Also the one-piece read of the frame bodies.
TEST(CopyStreamPart, SourceThatDeliversNothingEndsTheCopy)
{
    // Both routines get a source that reports 10000 bytes. The lambdas take it as a TStream
    // reference, and the overridden Read is still the one called.
    const std::function<void(TStream&, TMemoryStream&)> copies[] = {
        [](TStream& source, TMemoryStream& dest) { CopyStreamPart(source, dest, 0); },
        [](TStream& source, TMemoryStream& dest) { ReadStreamPart(source, dest, 5000); },
    };
    for (const auto& copy : copies) {
        EmptyHandedStream source;
        source.SetSize(10000);
        source.SetPosition(0);
        TMemoryStream dest;
        copy(source, dest);
        EXPECT_EQ(dest.GetSize(), 0);
    }
}

TEST(CopyStreamPart, DestinationThatTakesLessRaises)
{
    TMemoryStream source;
    Fill(source, "abc");
    FullStream dest;
    EXPECT_THROW(CopyStreamPart(source, dest, 0), EWriteError);
}

// CopyStreamPart serves as the measure: the same stretch is read by both routines from the same
// source, and bytes, destination position and source position must agree. Position 12305 is
// exactly the end of the data.
TEST(ReadStreamPart, TakesWhatTheCountAndTheSourceAllowAsCopyStreamPartDoes)
{
    const std::string data = Pattern(3 * 4096 + 17);
    const struct {
        const char* name;
        std::int64_t position;
        std::int64_t count;
    } cases[] = {
        {"within the rest", 100, 9000}, {"beyond the rest", 4000, 100000}, {"nothing", 5, 0},
        {"at the end", 12305, 10},      {"past the end", 20000, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream source, read, copied;
        Fill(source, data);
        // Old content that ReadStreamPart must replace; the copy goes into an empty stream, so
        // anything left over would show as a difference.
        Fill(read, "left over");
        source.SetPosition(c.position);
        ReadStreamPart(source, read, c.count);
        // Kept aside because the same source is set back and used again for the copy.
        const std::int64_t sourceAfter = source.GetPosition();
        source.SetPosition(c.position);
        // The two routines differ at 0: CopyStreamPart would take the whole source, ReadStreamPart
        // takes nothing. Leaving the copy out keeps the expected content empty.
        if (c.count > 0)
            CopyStreamPart(source, copied, static_cast<std::uint32_t>(c.count));
        EXPECT_EQ(Contents(read), Contents(copied));
        EXPECT_EQ(read.GetPosition(), copied.GetPosition());
        EXPECT_EQ(sourceAfter, source.GetPosition());
    }
}

// The window must deliver exactly what the file itself would: the same bytes, counts, positions
// and size, whatever the order of seeks, small and large reads, looks ahead and read-ahead ends,
// whether it was told where the file stood (its reads going on from there) or not (reads at
// offsets).
class ReadAheadStream : public ::testing::TestWithParam<bool>
{
};

// Takes 3000 random steps on two streams over one file and compares results after each. The plain
// stream and the one under the window are opened separately, so neither moves the other's file
// position. Checks on data and position use ASSERT, since once the streams have drifted apart each
// later step would fail as well.
TEST_P(ReadAheadStream, ReadsWhatTheFileReads)
{
    TempDir dir;
    const std::string path = dir / "data.bin";
    const std::string data = Pattern(150000);
    TempDir::WriteFile(path, data);
    TFileStream plain(path, fmOpenRead | fmShareDenyNone);
    TFileStream underlying(path, fmOpenRead | fmShareDenyNone);
    // With 0 the window is told that the file stands at its start; -1 says that the position is
    // not known.
    TReadAheadStream ahead(underlying, GetParam() ? 0 : -1);
    // The fixed seed repeats the same walk on each run with the same standard library, so a step
    // number from a failure can be found again.
    std::mt19937 random(16);
    // Yields 0 up to bound - 1, so the bound must be at least 1.
    const auto below = [&](std::int64_t bound) {
        return std::uniform_int_distribution<std::int64_t>(0, bound - 1)(random);
    };
    EXPECT_EQ(ahead.GetSize(), plain.GetSize());
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        // Cases 0 to 4 and 7 have their own branch; 5 and 6 fall to the default, which makes
        // direct reads a quarter of the steps.
        switch (below(8)) {
        case 0: {
            // The file holds 150000 bytes, so some seeks land beyond its end, and reads from there
            // are compared too.
            const std::int64_t to = below(160000);
            EXPECT_EQ(ahead.Seek(to, TSeekOrigin::soBeginning), plain.Seek(to, TSeekOrigin::soBeginning));
            break;
        }
        // The offset can go back at most as far as the position: standing at 300, it runs from
        // -300 to 19699.
        case 1: {
            // Never before the start, which the file refuses.
            const std::int64_t by = below(20000) - std::min<std::int64_t>(10000, plain.GetPosition());
            EXPECT_EQ(ahead.Seek(by, TSeekOrigin::soCurrent), plain.Seek(by, TSeekOrigin::soCurrent));
            break;
        }
        case 2: {
            const std::int64_t back = -below(300);
            EXPECT_EQ(ahead.Seek(back, TSeekOrigin::soEnd), plain.Seek(back, TSeekOrigin::soEnd));
            break;
        }
        case 3:
            // The end asked for may lie beyond the file. There is nothing to compare with here,
            // but the position check after the switch shows that the call moves nothing, and later
            // reads show whether the window still holds the right bytes.
            ahead.ReadAheadTo(ahead.GetPosition() + below(200000));
            break;
        case 7: {
            // A look ahead of the parse at a frame header, which may grow the window.
            const std::int64_t at = ahead.GetPosition() + below(70000);
            // A count of 0 is possible too; taking the address of element 0 of an empty string is
            // allowed and gives its terminator.
            const auto count = static_cast<std::int32_t>(below(16));
            std::string fromAhead(static_cast<std::size_t>(count), '\0');
            std::string fromPlain(static_cast<std::size_t>(count), '\0');
            // Looking ahead must not move the stream, which the check after the switch confirms.
            // Both buffers start as zeros, so their comparison also covers whatever a failed look
            // has written.
            const bool gotAhead = LookAheadAt(ahead, at, &fromAhead[0], count);
            ASSERT_EQ(gotAhead, ReadExactAt(plain, at, &fromPlain[0], count));
            ASSERT_EQ(fromAhead, fromPlain);
            break;
        }
        case 4: {
            // A frame body, of any size.
            const std::int64_t count = below(4) == 0 ? below(70000) : below(6000);
            TMemoryStream fromAhead, fromPlain;
            ReadStreamPart(ahead, fromAhead, count);
            ReadStreamPart(plain, fromPlain, count);
            ASSERT_EQ(Contents(fromAhead), Contents(fromPlain));
            ASSERT_EQ(fromAhead.GetPosition(), fromPlain.GetPosition());
            break;
        }
        default: {
            // Mostly the small pieces of a tag's fields, sometimes a body of any size.
            const auto count = static_cast<std::int32_t>(below(4) == 0 ? below(70000) : below(16));
            std::string fromAhead(static_cast<std::size_t>(count), '\0');
            std::string fromPlain(static_cast<std::size_t>(count), '\0');
            const std::int32_t gotAhead = ahead.Read(&fromAhead[0], count);
            const std::int32_t gotPlain = plain.Read(&fromPlain[0], count);
            ASSERT_EQ(gotAhead, gotPlain);
            ASSERT_EQ(fromAhead, fromPlain);
            break;
        }
        }
        // Checked after each step, whichever branch ran, because the next relative seek or read
        // builds on it.
        ASSERT_EQ(ahead.GetPosition(), plain.GetPosition());
    }
}

INSTANTIATE_TEST_SUITE_P(FilePosition, ReadAheadStream, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Known" : "Unknown"; });

TEST(ReadAheadStreamWrites, AreRefused)
{
    TempDir dir;
    TempDir::WriteFile(dir / "data.bin", "abc");
    TFileStream file(dir / "data.bin", fmOpenRead | fmShareDenyNone);
    TReadAheadStream ahead(file);
    // A write reports 0 bytes taken, while a change of size throws. The read that follows shows
    // that neither refusal disturbed the position.
    EXPECT_EQ(ahead.Write("x", 1), 0);
    EXPECT_THROW(ahead.SetSize(1), EStreamError);
    char byte = 0;
    EXPECT_EQ(ahead.Read(&byte, 1), 1);
    EXPECT_EQ(byte, 'a');
}

// A name is the folder, "ID3TMP", two to eight upper-case hex digits and ".tmp". Making the name
// does not create the file.
TEST(TempFiles, NameLiesInTheTempFolderAndIsFree)
{
    const std::string folder = id3sys::TempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), id3sys::PathSeparator());
    for (int i = 0; i < 20; ++i) {
        const std::string name = MakeTempFileName();
        ASSERT_EQ(name.compare(0, folder.size(), folder), 0) << name;
        const std::string rest = name.substr(folder.size());
        // Has to be an ASSERT: the lengths below are unsigned, and a name shorter than 10 would
        // make rest.size() - 10 wrap round.
        ASSERT_GE(rest.size(), 6u + 2 + 4);
        EXPECT_EQ(rest.substr(0, 6), "ID3TMP");
        EXPECT_EQ(rest.substr(rest.size() - 4), ".tmp");
        const std::string digits = rest.substr(6, rest.size() - 10);
        EXPECT_GE(digits.size(), 2u);
        EXPECT_LE(digits.size(), 8u);
        EXPECT_EQ(digits.find_first_not_of("0123456789ABCDEF"), std::string::npos) << digits;
        EXPECT_FALSE(id3sys::PathExists(name));
    }
}

TEST(TempFiles, TempFileIsCreatedAndDeletedAgain)
{
    std::string name;
    {
        TTempFile temp;
        name = temp.FileName();
        EXPECT_TRUE(id3sys::PathExists(name));
        temp.Stream().WriteBuffer("abc", 3);
    }
    EXPECT_FALSE(id3sys::PathExists(name));
}

TEST(Compression, RoundTripsGiveBackTheBytes)
{
    const std::string cases[] = {"", "a", "Hello, tag", Pattern(4096), Pattern(3 * 4096), Pattern(70000)};
    for (const std::string& data : cases) {
        for (auto level : {TCompressionLevel::clNone, TCompressionLevel::clFastest,
                           TCompressionLevel::clDefault, TCompressionLevel::clMax}) {
            SCOPED_TRACE(data.size());
            TMemoryStream stream;
            Fill(stream, data);
            // Starts in the middle to show that CompressStream packs the whole stream and not just
            // the rest from the position.
            stream.SetPosition(static_cast<std::int64_t>(data.size() / 2));
            CompressStream(stream, level);
            EXPECT_EQ(stream.GetPosition(), stream.GetSize());
            const std::string packed = Contents(stream);
            // A zlib stream has at least a two-byte header and a four-byte checksum, even for
            // empty data.
            ASSERT_GE(packed.size(), 6u);
            EXPECT_EQ(static_cast<unsigned char>(packed[0]) & 0x0F, 8) << "zlib header, deflate method";

            // One byte more than needed gives empty data a real buffer and lets an output one byte
            // too long show up as a difference. uncompress then sets length to the true size.
            uLongf length = static_cast<uLongf>(data.size() + 1);
            std::string check(length, '\0');
            ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&check[0]), &length,
                                 reinterpret_cast<const Bytef*>(packed.data()),
                                 static_cast<uLong>(packed.size())),
                      Z_OK);
            EXPECT_EQ(check.substr(0, length), data);

            // The position is still at the end from packing, so this also shows that unpacking
            // starts at the beginning.
            DecompressStream(stream);
            EXPECT_EQ(Contents(stream), data);
            EXPECT_EQ(stream.GetPosition(), stream.GetSize());
        }
    }
}

TEST(Compression, BytesAfterTheZlibStreamAreNotDecoded)
{
    TMemoryStream stream;
    Fill(stream, ZlibOf("payload") + "TRAILING");
    DecompressStream(stream);
    EXPECT_EQ(Contents(stream), "payload");
}

// Missing input is not an error, unlike corrupt input: what could be decoded is kept and must be
// an exact beginning of the original.
TEST(Compression, CutShortDataDecodesToWhatCameBeforeTheCut)
{
    const std::string data = Pattern(20000);
    const std::string packed = ZlibOf(data);
    TMemoryStream stream;
    Fill(stream, packed.substr(0, packed.size() / 2));
    DecompressStream(stream);
    const std::string got = Contents(stream);
    EXPECT_GT(got.size(), 0u);
    EXPECT_LT(got.size(), data.size());
    EXPECT_EQ(got, data.substr(0, got.size()));
}

TEST(Compression, CorruptDataRaisesAndLeavesNoTempFile)
{
    std::string wrongChecksum = ZlibOf("checksum");
    // Changes the last byte of the checksum, so the data decodes fully and the error appears at
    // the very end. The other case fails at once, on its header.
    wrongChecksum.back() = static_cast<char>(wrongChecksum.back() ^ 0x55);
    const std::string cases[] = {"not zlib at all", wrongChecksum};
    TempDir dir;
    TempFolderOverride override(dir.Path());
    for (const std::string& bytes : cases) {
        TMemoryStream stream;
        Fill(stream, bytes);
        // A try block instead of EXPECT_THROW, because the message is checked as well as the type.
        try {
            DecompressStream(stream);
            ADD_FAILURE() << "no error for " << ToHex(bytes);
        } catch (const EZDecompressionError& e) {
            EXPECT_STREQ(e.what(), "Error");
        }
    }
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

TEST(Compression, InflationIsBoundedBeforeTheStreamGrows)
{
    // About 80 MiB of zeros packs into some 80 KB: it must stop with the decompression error, and
    // without holding what it would have decoded.
    std::string zeros(80 * 1024 * 1024, '\0');
    const std::string bomb = ZlibOf(zeros);
    // clear keeps the memory, so shrink_to_fit is needed to ask for the 80 MiB back before
    // decoding starts.
    zeros.clear();
    zeros.shrink_to_fit();
    TMemoryStream stream;
    Fill(stream, bomb);
    EXPECT_THROW(DecompressStream(stream), EZDecompressionError);
    // Going over the limit leaves the stream empty, not holding a part of the output.
    EXPECT_EQ(stream.GetSize(), 0);

    // A given limit counts exactly.
    const std::string packed = ZlibOf(std::string(5000, 'x'));
    Fill(stream, packed);
    DecompressStream(stream, 5000);
    EXPECT_EQ(Contents(stream), std::string(5000, 'x'));
    // Packed data is loaded again because the first call replaced it. The limit is inclusive: 5000
    // bytes pass at 5000 and fail at 4999.
    Fill(stream, packed);
    EXPECT_THROW(DecompressStream(stream, 4999), EZDecompressionError);
}

// Each zero is judged by the input byte before it, not by what has been written. In FF 00 00 the
// first zero follows FF and goes, while the second follows a zero and stays.
TEST(Unsynchronisation, EveryZeroAfterFFIsDropped)
{
    const struct {
        const char* bytes;
        const char* restored;
    } cases[] = {
        {"", ""},
        {"FF 00", "FF"},
        {"FF 00 00", "FF 00"},
        {"FF 00 E0 FF 00 FF", "FF E0 FF FF"},
        {"FF FF 00 00 FF", "FF FF 00 FF"},
        {"00 FF 01 00", "00 FF 01 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        TMemoryStream stream;
        Fill(stream, Hex(c.bytes));
        // Work must begin at the start although the position is at the end. Afterwards the
        // position is 0, whereas the compression routines leave it at the end.
        stream.SetPosition(stream.GetSize());
        RemoveUnsynchronisation(stream);
        EXPECT_EQ(ToHex(Contents(stream)), ToHex(Hex(c.restored)));
        EXPECT_EQ(stream.GetPosition(), 0);
    }
}

TEST(TempFiles, FolderWithoutTrailingSeparatorGetsOne)
{
    TempDir dir;
    TempFolderOverride override(dir.Path());
    EXPECT_EQ(id3sys::TempFolder(), dir.Path() + id3sys::PathSeparator());
    const std::string name = MakeTempFileName();
    // Seven characters beyond the folder: the separator and the six of "ID3TMP".
    EXPECT_EQ(name.compare(0, dir.Path().size() + 7, dir.Path() + id3sys::PathSeparator() + "ID3TMP"), 0)
        << name;
}

// Looks at the folder afterwards, so files made and deleted again would pass here;
// NeedsNoTemporaryFile is the stricter check.
TEST(TempFiles, CompressionLeavesNoTempFileBehind)
{
    TempDir dir;
    TempFolderOverride override(dir.Path());
    TMemoryStream stream;
    Fill(stream, Pattern(10000));
    CompressStream(stream, TCompressionLevel::clMax);
    DecompressStream(stream);
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

TEST(TempFiles, NameTakenMeanwhileIsReplacedNotOverwritten)
{
    TempDir dir;
    const std::string taken = dir / "ID3TMP1A.tmp";
    TempDir::WriteFile(taken, "another program's file");
    std::vector<std::string> names = {taken, dir / "ID3TMP2B.tmp"};
    std::size_t next = 0;
    std::string used;
    {
        // Names come from the list instead of MakeTempFileName. The first is taken, so a second
        // must be asked for; a third request would make at() throw and fail the test.
        TTempFile temp([&] { return names.at(next++); });
        used = temp.FileName();
        temp.Stream().WriteBuffer("mine", 4);
    }
    EXPECT_EQ(used, dir / "ID3TMP2B.tmp");
    EXPECT_EQ(TempDir::ReadFile(taken), "another program's file");
    EXPECT_FALSE(id3sys::PathExists(used));
}

TEST(TempFiles, UncreatableTempFileRaises)
{
    TempDir dir;
    // No name can work in a missing folder, so the constructor has to give up with an error and
    // not go on trying new names.
    TempFolderOverride override(dir / "no such folder");
    try {
        TTempFile temp;
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot create file \""), std::string::npos) << e.what();
    }
}

TEST(Compression, NeedsNoTemporaryFile)
{
    // A temporary folder that cannot be used shows any file the routines would make.
    TempDir dir;
    TempFolderOverride override(dir / "no such folder");
    for (const std::string& data : {std::string(), std::string("body bytes"), Pattern(70000)}) {
        SCOPED_TRACE(data.size());
        TMemoryStream stream;
        Fill(stream, data);
        CompressStream(stream, TCompressionLevel::clMax);
        // Equal byte for byte to zlib at level 9, which is what ZlibOf uses.
        EXPECT_EQ(Contents(stream), ZlibOf(data));
        DecompressStream(stream);
        EXPECT_EQ(Contents(stream), data);
    }
}

TEST(Compression, StateKeptFromBodyToBodyWorksAsANewOne)
{
    // Bodies in turn through one compressor and one inflater, among them bodies that leave zlib's
    // state in the middle of a stream (cut short, corrupt) or unused (empty).
    enum class Kind { Whole, CutShort, Corrupt };
    const std::string cutData = Pattern(20000);
    const std::string cut = ZlibOf(cutData).substr(0, ZlibOf(cutData).size() / 2);
    const struct {
        const char* name;
        std::string plain;
        std::string packed; // empty: the compressor's form of plain
        Kind kind;
    } bodies[] = {
        {"long", Pattern(70000), "", Kind::Whole},
        {"empty", "", "", Kind::Whole},
        {"one chunk exactly", Pattern(4096), "", Kind::Whole},
        {"cut short", cutData, cut, Kind::CutShort},
        {"short", "Title", "", Kind::Whole},
        {"corrupt", "", "not zlib at all", Kind::Corrupt},
        {"a byte", "x", "", Kind::Whole},
        {"followed by other bytes", "Title", ZlibOf("Title") + "TRAILING", Kind::Whole},
        {"long again", Pattern(3 * 4096 + 5), "", Kind::Whole},
    };
    // Both objects live across all bodies, so the order of the list matters: a sound body follows
    // each cut or corrupt one and would show any state left behind.
    TCompressor compressor(TCompressionLevel::clMax);
    TInflater inflater;
    for (const auto& body : bodies) {
        SCOPED_TRACE(body.name);
        TMemoryStream stream;
        std::string packed = body.packed;
        // Only bodies without packed bytes of their own go through the shared compressor. Its
        // output must match that of a one-off CompressStream call.
        if (packed.empty()) {
            Fill(stream, body.plain);
            compressor.Compress(stream);
            packed = Contents(stream);
            TMemoryStream fresh;
            Fill(fresh, body.plain);
            CompressStream(fresh, TCompressionLevel::clMax);
            EXPECT_EQ(ToHex(packed), ToHex(Contents(fresh)));
        }
        // Loads the packed bytes and returns to position 0, for bodies just compressed as well as
        // for those given ready-made.
        Fill(stream, packed);
        switch (body.kind) {
        case Kind::Whole:
            inflater.Decompress(stream);
            EXPECT_EQ(Contents(stream), body.plain);
            break;
        case Kind::CutShort: {
            inflater.Decompress(stream);
            const std::string got = Contents(stream);
            EXPECT_GT(got.size(), 0u);
            EXPECT_LT(got.size(), body.plain.size());
            EXPECT_EQ(got, body.plain.substr(0, got.size()));
            break;
        }
        case Kind::Corrupt:
            EXPECT_THROW(inflater.Decompress(stream), EZDecompressionError);
            break;
        }
    }
}
