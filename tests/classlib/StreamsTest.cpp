/*
 * Checks the memory and file streams and the operations they share. A stream has one position that
 * reads and writes move on, so the tests set it back before reading what they wrote. Read may
 * deliver less than asked and reports the count, while ReadBuffer and CopyFrom raise when bytes
 * are missing. The file tests close a stream by ending its scope before the file is reopened or
 * read by other means, since an open handle can block that.
 */
#include "Streams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TempDir.h"

namespace
{

// Takes the whole memory whatever the position is, and does not move it. The size is passed along
// so that zero bytes do not end the text early.
std::string Contents(TMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.GetSize()));
}

// A stream that hands out at most a few bytes per read, as a pipe or a slow device may.
class TrickleStream : public TMemoryStream
{
  public:
    // Caps the request at three bytes and leaves the copying and the moving of the position to the
    // base class, so reading ten bytes in turn yields 3, 3, 3 and 1. Smaller and negative counts
    // pass unchanged.
    std::int32_t Read(void* buffer, std::int32_t count) override
    {
        return TMemoryStream::Read(buffer, count < 3 ? count : 3);
    }
};

} // namespace

TEST(MemoryStream, ReadsDeliverOnlyWhatIsThere)
{
    TMemoryStream stream;
    stream.WriteBuffer("abcdef", 6);
    EXPECT_EQ(stream.GetPosition(), 6);
    // Two of the six bytes lie after position 4, so a request for 8 returns 2 and the next one 0;
    // reaching the end is no error.
    stream.SetPosition(4);
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(stream.Read(buffer, 8), 0);
    // A position past the end is allowed, and reading there gives nothing. A negative count gives
    // 0 as well.
    stream.SetPosition(100);
    EXPECT_EQ(stream.Read(buffer, 1), 0);
    EXPECT_EQ(stream.Read(buffer, -5), 0);
}

TEST(MemoryStream, WritingPastTheEndFillsTheGapWithZeros)
{
    TMemoryStream stream;
    stream.SetPosition(3);
    stream.WriteBuffer("x", 1);
    // The length 4 is needed because the literal starts with zeros and would otherwise give an
    // empty text.
    EXPECT_EQ(Contents(stream), std::string("\0\0\0x", 4));
}

TEST(MemoryStream, SetSizeTruncatesAndClampsThePosition)
{
    TMemoryStream stream;
    stream.WriteBuffer("0123456789", 10);
    // The position stood at 10 after the write and is pulled back to the new end, 4.
    stream.SetSize(4);
    EXPECT_EQ(stream.GetSize(), 4);
    EXPECT_EQ(stream.GetPosition(), 4);
    EXPECT_EQ(Contents(stream), "0123");
    stream.SetSize(0);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetPosition(), 0);
}

TEST(MemoryStream, GrowsAcrossManySmallWrites)
{
    TMemoryStream stream;
    std::string expected;
    // One byte at a time makes the memory grow again and again; the comparison at the end shows
    // whether a byte was lost or misplaced on the way.
    for (int i = 0; i < 200000; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        stream.WriteBuffer(&c, 1);
        expected.push_back(c);
    }
    EXPECT_EQ(Contents(stream), expected);
}

TEST(MemoryStream, ImpossibleGrowthRaisesTheOutOfMemoryError)
{
    TMemoryStream stream;
    try {
        // 2 to the power of 62 still fits the signed size but is more memory than can be had, so
        // the allocation fails. The stream must then be as it was, with size 0.
        stream.SetSize(static_cast<std::int64_t>(1) << 62);
        FAIL() << "no error";
    } catch (const EStreamError& e) {
        EXPECT_STREQ(e.what(), "Out of memory while expanding memory stream");
    }
    EXPECT_EQ(stream.GetSize(), 0);
}

TEST(Stream, ShortTransfersRaiseReadAndWriteErrors)
{
    TMemoryStream stream;
    stream.WriteBuffer("ab", 2);
    stream.SetPosition(0);
    char buffer[4];
    try {
        // Two bytes are there and three are asked for. Read would return 2, but ReadBuffer raises.
        stream.ReadBuffer(buffer, 3);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
}

TEST(Stream, CopyFromWholeSourceStartsAtItsBeginning)
{
    TMemoryStream source;
    source.WriteBuffer("hello world", 11);
    source.SetPosition(5);
    TMemoryStream dest;
    // A count of 0 means the whole source: it is rewound from 5 to 0 first, so all 11 bytes arrive
    // and not just the last six.
    EXPECT_EQ(dest.CopyFrom(source, 0), 11);
    EXPECT_EQ(Contents(dest), "hello world");
    EXPECT_EQ(source.GetPosition(), 11);
}

TEST(Stream, CopyFromAPartCopiesFromThePosition)
{
    TrickleStream source;
    source.WriteBuffer("abcdefghij", 10);
    source.SetPosition(2);
    TMemoryStream dest;
    // ReadBuffer insists on whole transfers, so a trickling source raises rather than copying short.
    EXPECT_THROW(dest.CopyFrom(source, 5), EReadError);

    TMemoryStream plain;
    plain.WriteBuffer("abcdefghij", 10);
    plain.SetPosition(2);
    TMemoryStream out;
    EXPECT_EQ(out.CopyFrom(plain, 5), 5);
    EXPECT_EQ(Contents(out), "cdefg");
    // The copy before left the position at 7, so only three bytes remain for the four wanted.
    EXPECT_THROW(out.CopyFrom(plain, 4), EReadError);
}

TEST(FileStream, CreateWriteReopenRead)
{
    TempDir dir;
    const std::string path = dir / "data.bin";
    {
        TFileStream file(path, fmCreate);
        file.WriteBuffer("0123456789", 10);
        EXPECT_EQ(file.GetSize(), 10);
        // Cuts the file to "012345", so after reopening only "45" is left from position 4.
        file.SetSize(6);
        EXPECT_EQ(file.GetSize(), 6);
    }
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(file.GetSize(), 6);
    file.SetPosition(4);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), "45");
    EXPECT_EQ(file.Read(buffer, 8), 0);
    // Seek returns the new position, so seeking to the end gives the size.
    EXPECT_EQ(file.Seek(0, TSeekOrigin::soEnd), 6);
}

TEST(FileStream, ReadAtReadsWhereAsked)
{
    TempDir dir;
    const std::string path = dir / "data.bin";
    TempDir::WriteFile(path, "0123456789");
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    char buffer[8] = {};
    EXPECT_EQ(file.ReadAt(3, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    // Earlier in the file than the last read, then across its end and past it.
    EXPECT_EQ(file.ReadAt(0, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "01");
    // Three of the ten bytes lie from offset 7 on, so the read is short. At or past the end, and
    // at a negative offset, the result is 0 and not an error.
    EXPECT_EQ(file.ReadAt(7, buffer, 8), 3);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file.ReadAt(10, buffer, 8), 0);
    EXPECT_EQ(file.ReadAt(-1, buffer, 8), 0);
    // A seek puts the position back wherever ReadAt left it.
    file.SetPosition(5);
    EXPECT_EQ(file.Read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "56");
}

TEST(FileStream, PositionsBeyondFourGigabytesAreKept)
{
    TempDir dir;
    TFileStream file(dir / "sparse.bin", fmCreate);
    // This is 5368709127. Cut to 32 bits it would become 1073741831, so a lost upper half shows at
    // once. Nothing is written, so the file takes up no such room.
    const std::int64_t far = (static_cast<std::int64_t>(5) << 30) + 7;
    file.SetPosition(far);
    EXPECT_EQ(file.GetPosition(), far);
}

TEST(FileStream, OpenErrorsNameTheFullPathAndTheReason)
{
    TempDir dir;
    const std::string missing = dir / "missing.mp3";
    try {
        TFileStream file(missing, fmOpenRead);
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        const std::string message = e.what();
        // The reason after the prefix depends on the system and its language, so the test asks
        // only that some text follows.
        const std::string prefix = "Cannot open file \"" + missing + "\". ";
        EXPECT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;
        EXPECT_GT(message.size(), prefix.size()) << "the system's reason is missing";
    }
    try {
        TFileStream file(dir.Path() + "/no-such-folder/new.bin", fmCreate);
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        // Searching backwards from position 0 can match at the start only, so this tests for a
        // prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"", 0), 0u) << e.what();
    }
}

TEST(FileStream, CreateNewRefusesAnExistingFileAndKeepsIt)
{
    TempDir dir;
    const std::string path = dir / "taken.tmp";
    TempDir::WriteFile(path, "keep me");
    // The refusal has to come before anything is truncated, as the old contents must survive.
    EXPECT_THROW(TFileStream(path, fmCreateNew), EFCreateError);
    EXPECT_EQ(TempDir::ReadFile(path), "keep me");
    const std::string fresh = dir / "fresh.tmp";
    TFileStream file(fresh, fmCreateNew);
    EXPECT_EQ(file.GetSize(), 0);
}

#ifdef _WIN32
// A flush the system refuses (here: of a handle open for reading only) raises and is never taken
// for done: the sorter deletes a moved file's source only after its copy was flushed.
TEST(FileStream, FlushWritesThroughOrRaises)
{
    TempDir dir;
    const std::string path = dir / "data.bin";
    {
        TFileStream file(path, fmCreate);
        file.WriteBuffer("0123456789", 10);
        file.Flush();
    }
    EXPECT_EQ(TempDir::ReadFile(path), "0123456789");
    TFileStream reader(path, fmOpenRead);
    EXPECT_THROW(reader.Flush(), EWriteError);
}

TEST(FileStream, SharingModesAreEnforcedBetweenHandles)
{
    TempDir dir;
    const std::string path = dir / "shared.bin";
    TempDir::WriteFile(path, "x");
    {
        TFileStream exclusive(path, fmOpenReadWrite | fmShareExclusive);
        // Windows checks sharing both ways: the access asked for must be allowed by the handles
        // already open, and their access by the new sharing mode. The unnamed stream closes at the
        // end of its statement and does not disturb the next check.
        EXPECT_THROW(TFileStream(path, fmOpenRead | fmShareDenyNone), EFOpenError);
    }
    {
        TFileStream reader(path, fmOpenRead | fmShareDenyWrite);
        EXPECT_NO_THROW(TFileStream(path, fmOpenRead | fmShareDenyNone));
        // The open reader denies writing, so asking for write access fails although the new handle
        // itself denies nothing.
        EXPECT_THROW(TFileStream(path, fmOpenReadWrite | fmShareDenyNone), EFOpenError);
    }
    {
        TFileStream open(path, fmOpenRead | fmShareDenyNone);
        EXPECT_NO_THROW(TFileStream(path, fmOpenReadWrite | fmShareDenyNone));
    }
}
#endif
