/*
 * Checks TID3Engine from the outside: each tag is put together byte by byte in memory, written to
 * a temporary file, and read by activating an engine on it. The expected lengths and paddings
 * follow from the sizes of the pieces, so a change to a test's bytes usually changes its numbers
 * too. Activation opens the file and reads the tag, and deactivation closes the file and clears
 * what was read, so most checks sit between the two. Tests that rely on Windows file sharing, file
 * attributes or process memory figures are compiled there only.
 */
#include "ID3Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "ID3Stream.h"
#include "ID3TestUtil.h"
#include "TempDir.h"

#ifdef _WIN32
#include <windows.h>

#include <psapi.h>
#endif

using namespace id3test;

TEST(Engine, StartsInactiveAndEmpty)
{
    TID3Engine engine(nullptr);
    EXPECT_FALSE(engine.Active());
    EXPECT_EQ(engine.FileName(), "");
    EXPECT_EQ(engine.Padding(), 0);
    EXPECT_EQ(engine.TagStart(), 0u);
    EXPECT_EQ(engine.TagLength(), 0u);
    EXPECT_EQ(engine.Frames().Count(), 0);
    EXPECT_FALSE(engine.WriteID3V1);
    EXPECT_FALSE(engine.FullID3TagSeek);
    EXPECT_EQ(engine.Frames().GetOwner(), &engine);
    EXPECT_EQ(engine.Header().Engine(), &engine);
    // Any address serves as the owner here; the test asks only that the same pointer comes back.
    int owner = 0;
    TID3Engine owned(&owner);
    EXPECT_EQ(owned.Owner(), &owner);
}

TEST(Engine, OpensReadsAndClosesWithEventsInOrder)
{
    // Each frame is a 10-byte header and a 5-byte body, an encoding byte and four letters. Two of
    // them make 30, and with the 10-byte tag header and 20 bytes of padding the tag is 60 bytes
    // long.
    EngineOnFile f(Tag(Frame("TPE1", TextBody("Band")) + Frame("TIT2", TextBody("Song")), 20) + Audio(100));
    f.engine.SetActive(true);
    ASSERT_TRUE(f.engine.Active());
    // The read event comes before the open event, so a handler of OnFileOpen finds the frames
    // already there.
    EXPECT_EQ(f.Events(), "read,open");
    EXPECT_EQ(f.engine.Artist(), "Band");
    EXPECT_EQ(f.engine.Title(), "Song");
    EXPECT_EQ(f.engine.Padding(), 20);
    EXPECT_EQ(f.engine.TagLength(), 10u + 30 + 20);

    f.engine.SetActive(true);
    EXPECT_EQ(f.Events(), "read,open") << "a second activation opens nothing";

    // Reading again works on the file already open: one more read event, no second open.
    f.engine.ReadTag();
    EXPECT_EQ(f.Events(), "read,open,read");

    f.engine.SetActive(false);
    EXPECT_FALSE(f.engine.Active());
    EXPECT_EQ(f.Events(), "read,open,read,close");
    EXPECT_EQ(f.engine.Artist(), "");
    EXPECT_EQ(f.engine.Frames().Count(), 0);
    EXPECT_EQ(f.engine.TagLength(), 0u);

    f.engine.SetActive(false);
    EXPECT_EQ(f.Events(), "read,open,read,close") << "closing an inactive engine fires nothing";
}

TEST(Engine, MissingFileLeavesItInactive)
{
    // An empty name and a name that is not on the disk must end alike: no exception, no event, an
    // inactive engine.
    for (const std::string& name : {std::string(), std::string("no such file.mp3")}) {
        TempDir dir;
        TID3Engine engine(nullptr);
        bool fired = false;
        // One handler on both events, so that either of them firing is noticed.
        engine.OnReadTag = engine.OnFileOpen = [&](TID3Engine*) { fired = true; };
        engine.SetFileName(name.empty() ? name : dir / name);
        engine.SetActive(true);
        EXPECT_FALSE(engine.Active());
        EXPECT_FALSE(fired);
        EXPECT_EQ(engine.Artist(), "");
    }
}

TEST(Engine, FolderIsNoFile)
{
    TempDir dir;
    TID3Engine engine(nullptr);
    engine.SetFileName(dir.Path());
    engine.SetActive(true);
    EXPECT_FALSE(engine.Active());
}

TEST(Engine, FileNameIsFrozenWhileActive)
{
    EngineOnFile f(Audio(300));
    f.engine.SetActive(true);
    // Without an error the new name is dropped while the file is open; it takes effect only when
    // set again after closing.
    f.engine.SetFileName(f.dir / "other.mp3");
    EXPECT_EQ(f.engine.FileName(), f.path);
    f.engine.SetActive(false);
    f.engine.SetFileName(f.dir / "other.mp3");
    EXPECT_EQ(f.engine.FileName(), f.dir / "other.mp3");
}

TEST(Engine, TextPropertiesReadAndWriteTheirFrames)
{
    EngineOnFile f(Audio(300));
    // Pairs a frame id with the getter and setter that should work on it, as member pointers, so
    // that one loop covers all eight properties.
    struct Property {
        const char* id;
        std::string (TID3Engine::*get)() const;
        void (TID3Engine::*set)(const std::string&);
    };
    const Property properties[] = {
        {"TALB", &TID3Engine::Album, &TID3Engine::SetAlbum},
        {"TPE1", &TID3Engine::Artist, &TID3Engine::SetArtist},
        {"TENC", &TID3Engine::EncodedBy, &TID3Engine::SetEncodedBy},
        {"TCON", &TID3Engine::Genre, &TID3Engine::SetGenre},
        {"TIT3", &TID3Engine::SubTitle, &TID3Engine::SetSubTitle},
        {"TIT2", &TID3Engine::Title, &TID3Engine::SetTitle},
        {"TRCK", &TID3Engine::Track, &TID3Engine::SetTrack},
        {"TYER", &TID3Engine::Year, &TID3Engine::SetYear},
    };
    for (const Property& p : properties) {
        // A setter called while inactive must leave no frame behind, neither now nor after the
        // activation that follows.
        SCOPED_TRACE(p.id);
        (f.engine.*p.set)("inactive");
        EXPECT_EQ(f.engine.Frames().Count(), 0);
        f.engine.SetActive(true);
        EXPECT_EQ((f.engine.*p.get)(), "");
        (f.engine.*p.set)(std::string("value of ") + p.id);
        // The frame did not exist in this file without a tag, so the setter has to create it.
        TID3Frames_Item* frame = f.engine.Frames().FindFrame(p.id);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(Contents(frame->Data()), TextBody(std::string("value of ") + p.id));
        EXPECT_EQ((f.engine.*p.get)(), std::string("value of ") + p.id);
        (f.engine.*p.set)("");
        // Setting an empty text keeps the frame and leaves just its encoding byte. The pointer
        // found earlier is still used here, so the setter must change the frame in place and not
        // replace it.
        EXPECT_EQ(ToHex(Contents(frame->Data())), "00");
        EXPECT_EQ(f.engine.Frames().Count(), 1);
        // Nothing is saved before closing, so the next property starts again from a file without
        // frames and the count of 1 holds in every pass.
        f.engine.SetActive(false);
        EXPECT_EQ((f.engine.*p.get)(), "");
    }
}

TEST(Engine, SetTextFrameChangesOnlyTheFirstOfTwo)
{
    EngineOnFile f(Tag(Frame("TPE1", TextBody("One")) + Frame("TPE1", TextBody("Two")), 0));
    f.engine.SetActive(true);
    f.engine.SetArtist("New");
    EXPECT_EQ(f.engine.Frames().GetItem(0)->AsText(), "New");
    EXPECT_EQ(f.engine.Frames().GetItem(1)->AsText(), "Two");
    EXPECT_EQ(f.engine.FrameCount("TPE1"), 2);
}

TEST(Engine, AddCommentAppendsNumberedCommFrames)
{
    EngineOnFile f(Tag(Frame("COMM", "a") + Frame("TIT2", "b") + Frame("COMM", "c"), 0));
    // An inactive engine answers -1 and adds nothing.
    EXPECT_EQ(f.engine.AddComment("MAIN", "abc", "ENG"), -1);
    EXPECT_EQ(f.engine.Frames().Count(), 0);
    f.engine.SetActive(true);
    // The result counts COMM frames alone, from zero: two exist already, so the new one is number
    // 2, although it stands at index 3 of the whole list behind TIT2.
    EXPECT_EQ(f.engine.AddComment("MAIN", "abc", "ENG"), 2);
    EXPECT_EQ(f.engine.FrameCount("COMM"), 3);
    TID3Frames_Item* added = f.engine.Frames().GetItem(3);
    EXPECT_EQ(added->Name(), "COMM");
    // An encoding byte, the language ENG, the description MAIN with its zero, then the text abc
    // with its zero.
    EXPECT_EQ(ToHex(Contents(added->Data())), "00 45 4E 47 4D 41 49 4E 00 61 62 63 00");
    EXPECT_EQ(f.engine.AddComment("", "", "EN"), 3);
    // The language field is always three bytes wide, so "EN" is filled up with a zero. The last
    // two zeros end the empty description and the empty text.
    EXPECT_EQ(ToHex(Contents(f.engine.Frames().GetItem(4)->Data())), "00 45 4E 00 00 00");
}

TEST(Engine, ArtistIsEmptyWithoutItsFrame)
{
    EngineOnFile f(Tag(Frame("TIT2", TextBody("Only a title")), 5));
    f.engine.SetActive(true);
    EXPECT_EQ(f.engine.Artist(), "");
    EXPECT_EQ(f.engine.Title(), "Only a title");
}

TEST(Engine, TagLengthCountsHeaderFramesPaddingAndFooter)
{
    struct Case {
        const char* name;
        std::string tag;
        std::uint32_t expectedLength;
        std::int32_t expectedPadding;
    };
    // The small frame takes 10 + 1 + 4 = 15 bytes, the filling one 10 + 1 + 989 = 1000, the whole
    // size the tag announces. The extended headers below take 11, 12 and 10 bytes, which come off
    // the padding as well: 1000 - 11 - 15 = 974 in the first.
    const std::string small = Frame("TIT2", TextBody("Song"));
    const std::string filling = Frame("TIT2", TextBody(std::string(989, 's')));
    const Case cases[] = {
        {"padding, no footer", Tag(small, 1000 - 15), 1010, 1000 - 15},
        {"frames filling the tag, footer announced",
         Tag(filling, 0, 4, 0x10) + "3DI" + Hex("04 00 10") + SyncSafe(1000), 1020, 0},
        {"extended header in the engine's layout, with a crc",
         Header(4, 0x40, 1000) + Hex("00 00 00 0B 01 20 01 02 03 04 05") + small +
             std::string(1000 - 11 - 15, '\0'),
         1010, 1000 - 11 - 15},
        {"standard extended header: the crc after its length byte",
         Header(4, 0x40, 1000) + Hex("00 00 00 0C 01 20 05 01 02 03 04 05") + small +
             std::string(1000 - 12 - 15, '\0'),
         1010, 1000 - 12 - 15},
        {"standard extended header with data the engine does not know",
         Header(4, 0x40, 1000) + Hex("00 00 00 0A 01 00 AA BB CC DD") + small +
             std::string(1000 - 10 - 15, '\0'),
         1010, 1000 - 10 - 15},
        {"zero bytes before a footer are not padding, and the tag still ends after the footer",
         Tag(small, 1000 - 15, 4, 0x10) + "3DI" + Hex("04 00 10") + SyncSafe(1000), 1020, 0},
    };
    // The audio after the tag makes a miscounted extended header show: padding claimed past the
    // tag's end would not be cut off by the end of the file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOnFile f(c.tag + Audio(50));
        f.engine.SetActive(true);
        // The size field covers neither the 10-byte header nor the footer: 1000 gives a tag of
        // 1010 bytes, or 1020 when the footer flag 0x10 is set.
        EXPECT_EQ(f.engine.Header().FSize, 1000);
        EXPECT_EQ(f.engine.TagLength(), c.expectedLength);
        EXPECT_EQ(f.engine.Padding(), c.expectedPadding);
        EXPECT_EQ(f.engine.TagStart(), 0u);
    }
}

TEST(Engine, PaddingIsNeverNegativeAndZeroWithAFooter)
{
    TID3Engine engine(nullptr);
    engine.SetPadding(-5);
    EXPECT_EQ(engine.Padding(), 0);
    engine.SetPadding(7);
    EXPECT_EQ(engine.Padding(), 7);
    // A tag with a footer may have no padding, so the same value that was accepted above now
    // becomes 0.
    engine.Header().FooterPresent = true;
    engine.SetPadding(7);
    EXPECT_EQ(engine.Padding(), 0);
}

TEST(Engine, FileWithoutAnyTag)
{
    EngineOnFile f(Audio(1000));
    f.engine.SetActive(true);
    EXPECT_TRUE(f.engine.Active());
    EXPECT_EQ(f.engine.Frames().Count(), 0);
    EXPECT_EQ(f.engine.TagStart(), 0u);
    EXPECT_EQ(f.engine.TagLength(), 0u);
    // The size -1 tells a file without a tag from one whose tag is empty; TagStart and TagLength
    // are 0 in this case.
    EXPECT_EQ(f.engine.Header().FSize, -1);
    EXPECT_EQ(f.Events(), "read,open");
}

TEST(Engine, ErrorWhileReadingPropagatesAndKeepsTheFileOpen)
{
    // The flag 0x08 marks the second frame as compressed, but its body is no zlib data, so the
    // error comes after the first frame has been read.
    EngineOnFile f(Tag(Frame("TIT2", TextBody("Song")) + Frame("TPE1", "not zlib", 0, 0x08), 0) + Audio(10));
    EXPECT_THROW(f.engine.SetActive(true), EZDecompressionError);
    // The exception leaves the engine active with the frames read so far, the faulty one included;
    // a caller that catches it still has to deactivate the engine to release the file.
    EXPECT_TRUE(f.engine.Active());
    EXPECT_EQ(f.Events(), "") << "neither read nor open fires";
    EXPECT_EQ(f.engine.Title(), "Song");
    EXPECT_EQ(f.engine.Frames().Count(), 2);
}

TEST(Engine, LocatesTheTag)
{
    const std::string tag = Tag(Frame("TPE1", TextBody("Found")), 10);
    const std::string otherTag = Tag(Frame("TPE1", TextBody("Later")), 10);
    struct Case {
        const char* name;
        std::string file;
        bool fullSeek;
        std::uint32_t tagStart;
        std::string artist;
    };
    // Lays the parts over audio bytes at the given offsets. The file keeps its size as long as
    // each part ends within it, which lets the cases place tags exactly around block ends.
    auto at = [](std::initializer_list<std::pair<size_t, std::string>> parts, size_t size) {
        std::string file = Audio(size);
        for (const auto& part : parts)
            file.replace(part.first, part.second.size(), part.second);
        return file;
    };
    // The offsets are chosen around blocks of 4096 bytes: 4094 splits the four bytes a hit needs,
    // "ID3" and a version below 5, over two blocks, and 8191 is the last byte of the second block.
    // Within a block the first hit counts, but the search goes on through the later blocks, and a
    // hit there replaces it: 100 and 200 give 100, while 100 and 9000 give 9000. Where nothing is
    // found the start stays 0 and the artist empty.
    const Case cases[] = {
        {"at offset 0, version 4", tag + Audio(100), false, 0, "Found"},
        {"at offset 0, version 0", Tag(Frame("TPE1", TextBody("Zero")), 0, 0) + Audio(10), false, 0, "Zero"},
        {"at offset 0, version 2", Header(2, 0, 10) + "TP1" + BigEndian(4, 3) + TextBody("Two"), false, 0,
         "Two"},
        {"at offset 0, version 3",
         Header(3, 0, 14) + "TPE1" + BigEndian(4, 4) + Hex("00 00") + TextBody("Thr"), false, 0, "Thr"},
        {"version 5 is no tag", "ID3" + std::string(1, '\5') + tag + Audio(100), false, 0, ""},
        {"shorter than four bytes", "ID3", true, 0, ""},
        {"not at offset 0 without the search", at({{5000, tag}}, 20000), false, 0, ""},
        {"at 5000 with the search", at({{5000, tag}}, 20000), true, 5000, "Found"},
        {"two in one block: the first wins", at({{100, tag}, {200, otherTag}}, 20000), true, 100, "Found"},
        {"a later block wins", at({{100, otherTag}, {9000, tag}}, 20000), true, 9000, "Found"},
        {"across a block end", at({{4094, tag}}, 9000), true, 4094, "Found"},
        {"last offset of a block", at({{8191, tag}}, 12000), true, 8191, "Found"},
        {"candidate cut off by the end of the file", Audio(4096) + "ID3", true, 0, ""},
        {"file size a multiple of the block", at({{4096 + 10, tag}}, 8192), true, 4106, "Found"},
        {"ID3 followed by 5 is no hit", at({{300, "ID3\5"}, {600, tag}}, 5000), true, 600, "Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOnFile f(c.file, c.fullSeek);
        f.engine.SetActive(true);
        EXPECT_EQ(f.engine.TagStart(), c.tagStart);
        EXPECT_EQ(f.engine.Artist(), c.artist);
    }
}

TEST(Engine, FreeingAnActiveEngineClosesItsFile)
{
    TempDir dir;
    const std::string path = dir / "a.mp3";
    TempDir::WriteFile(path, Tag(Frame("TIT2", TextBody("x")), 0));
    {
        TID3Engine engine(nullptr);
        engine.SetFileName(path);
        engine.SetActive(true);
        ASSERT_TRUE(engine.Active());
    }
    // Opening for exclusive use fails on Windows while another handle is open, so this line throws
    // if the engine's destructor left the file open. The 22 bytes are 10 of tag header, 10 of
    // frame header and 2 of body.
    TFileStream exclusive(path, fmOpenReadWrite | fmShareExclusive);
    EXPECT_EQ(exclusive.GetSize(), 22);
}

#ifdef _WIN32
namespace
{
// zlib data of count zero bytes, made without holding them.
std::string ZlibOfZeros(std::size_t count)
{
    z_stream z{};
    deflateInit(&z, 9);
    const std::string zeros(64 * 1024, '\0');
    std::string out;
    char buffer[16384];
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        // The same 64 KB of zeros are fed again and again, the last piece cut to what is left. For
        // 60 MiB that makes 960 rounds.
        const std::size_t part = std::min(count, zeros.size());
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(part);
        count -= part;
        // A full output buffer means that deflate may hold more, so it is called again until some
        // room stays free. Z_FINISH comes with the piece that brings count to 0, and the stream
        // end it yields stops the outer loop.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            result = deflate(&z, count == 0 ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

struct MemoryFigures {
    std::size_t peakCommitted, peakWorkingSet;
};
// The figures are peaks over the life of the process and do not fall when memory is freed. A
// difference of two of them therefore shows only growth beyond everything used before.
MemoryFigures PeakMemory()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return {counters.PeakPagefileUsage, counters.PeakWorkingSetSize};
}
} // namespace

// Files of about 1 MB crafted to make a careless reader take gigabytes. Not a timed test: the
// figures are printed, and the bound is on memory alone.
TEST(EngineMemory, CraftedFilesOfAMegabyteStayWithinTheInflationBound)
{
    std::string manyFrames;
    // Each frame is 11 bytes, so 90,909 of them make 999,999 bytes and test the cost of
    // bookkeeping per frame, not of bodies.
    for (int i = 0; i < 90909; ++i)
        manyFrames += Frame("PRIV", "x");
    const std::string packed = ZlibOfZeros(60 * 1024 * 1024);
    std::string compressed;
    // The size field holds the packed length and the flag 0x08 marks compression. Inflated without
    // a bound, the 24 frames would need 24 * 60 = 1440 MiB.
    for (int i = 0; i < 24; ++i)
        compressed += "PRIV" + SyncSafe(static_cast<std::uint32_t>(packed.size())) + Hex("00 08") + packed;
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"a frame claiming 4 GB in a 1000-byte tag", Header(3, 0, 990) + "TPE1" + BigEndian(0xFFFFFFFF, 4) +
                                                         Hex("00 00") + TextBody("Band") +
                                                         std::string(975, '\0') + Audio(1024 * 1024)},
        {"90,909 one-byte frames", Tag(manyFrames, 0)},
        {"24 compressed frames of 60 MiB each", Tag(compressed, 0)},
    };
    // Taken after the test data have been built, so that their memory does not count as the
    // engine's.
    const MemoryFigures before = PeakMemory();
    std::printf("before reading: peak committed %u KB, peak working set %u KB\n",
                static_cast<unsigned>(before.peakCommitted / 1024),
                static_cast<unsigned>(before.peakWorkingSet / 1024));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOnFile f(c.file);
        try {
            f.engine.SetActive(true);
        } catch (const EZDecompressionError&) {
            // The tag's inflation bound was reached: the expected end for the compressed frames.
        }
        // Holds for the case that ends in an exception too: the file stays open after a failed
        // read.
        EXPECT_TRUE(f.engine.Active());
        const MemoryFigures after = PeakMemory();
        std::printf("%s (%u KB): peak committed %u KB, peak working set %u KB\n", c.name,
                    static_cast<unsigned>(c.file.size() / 1024),
                    static_cast<unsigned>(after.peakCommitted / 1024),
                    static_cast<unsigned>(after.peakWorkingSet / 1024));
    }
    // What the tag's inflation bound lets through, and little more: well under 100 MB.
    const std::size_t grown = PeakMemory().peakCommitted - before.peakCommitted;
    // The engine may use the whole inflation bound; the 8 MB on top leave room for file contents,
    // frame objects and the heap. The three cases share this one limit, as the peak runs across
    // all of them.
    EXPECT_LT(grown, static_cast<std::size_t>(MaxInflatedTagSize) + 8 * 1024 * 1024);
}

TEST(Engine, FileHeldExclusivelyRaisesTheOpenError)
{
    TempDir dir;
    const std::string path = dir / "held.mp3";
    TempDir::WriteFile(path, Audio(200));
    // Keeps the file to itself until the end of the test, so the engine's own attempt to open it
    // must fail.
    TFileStream holder(path, fmOpenReadWrite | fmShareExclusive);
    TID3Engine engine(nullptr);
    engine.SetFileName(path);
    try {
        engine.SetActive(true);
        // Reached only when the activation did not throw, which would otherwise pass unnoticed. An
        // exception of another type is not caught here and fails the test as well.
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot open file \""), std::string::npos) << e.what();
    }
    EXPECT_FALSE(engine.Active());
}

TEST(Engine, OpensAReadOnlyFileAndLetsOthersWriteIt)
{
    TempDir dir;
    const std::string path = dir / "ro.mp3";
    TempDir::WriteFile(path, Tag(Frame("TPE1", TextBody("Band")), 0));
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    TID3Engine engine(nullptr);
    engine.SetFileName(path);
    // Windows refuses write access to a file marked read-only, so this works only if the engine
    // asks for reading alone.
    engine.SetActive(true);
    EXPECT_EQ(engine.Artist(), "Band");
    engine.SetActive(false);
    // The mark has to go before the next step, where a writer opens the file.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);

    engine.SetActive(true);
    // The engine is still active, so this open succeeds only if the engine's handle lets others
    // write. The 25 bytes are the tag header and a 15-byte frame.
    TFileStream writer(path, fmOpenReadWrite | fmShareDenyNone);
    EXPECT_EQ(writer.GetSize(), 25);
}
#endif

TEST(Engine, HostileFilesEndInResults)
{
    // zlib of the text body "\0Band in full"
    const std::string packed = Hex("78 DA 63 70 4A CC 4B 51 C8 CC 53 48 2B CD C9 01 00 1A 6E 04 40 21");
    struct Case {
        const char* name;
        std::string file;
        std::string artist;
        std::uint32_t tagLength;
        std::int32_t padding;
    };
    // Sizes are cut to what is really there. The first case announces 0x0FFFFFFF bytes, the most
    // its 28-bit size field can hold, but the file ends after 10 + 15 = 25. Version 2 has 6-byte
    // frame headers, hence 10 + 6 + 5 = 21. In the two cases before audio the limit is the tag's
    // end, not the file's: 10 + 990 = 1000 and 10 + 100 = 110. The frame takes all that remains,
    // zeros included, so no padding is left, and the artist ends at the first zero.
    const Case cases[] = {
        {"tag size far beyond the file", Header(4, 0, 0x0FFFFFFF) + Frame("TPE1", TextBody("Band")), "Band",
         25, 0},
        {"version 3 frame claiming more than remains",
         Header(3, 0, 100) + "TPE1" + BigEndian(0xFFFFFFFF, 4) + Hex("00 00") + TextBody("Band"), "Band", 25,
         0},
        {"version 2 frame claiming more than remains",
         Header(2, 0, 100) + "TP1" + Hex("FF FF FF") + TextBody("Band"), "Band", 21, 0},
        {"zlib data cut short",
         Header(4, 0, 100) + "TPE1" + SyncSafe(12) + Hex("00 08") + packed.substr(0, 12), "Band in", 32, 0},
        {"whole zlib data", Header(4, 0, 32) + "TPE1" + SyncSafe(22) + Hex("00 08") + packed, "Band in full",
         42, 0},
        {"version 3 frame claiming 4 GB in a 1000-byte tag before 1 MB of audio",
         Header(3, 0, 990) + "TPE1" + BigEndian(0xFFFFFFFF, 4) + Hex("00 00") + TextBody("Band") +
             std::string(975, '\0') + Audio(1024 * 1024),
         "Band", 1000, 0},
        {"frame claiming more than the tag before audio",
         Header(4, 0, 100) + "TPE1" + SyncSafe(0x0FFFFFFF) + Hex("00 00") + TextBody("Band") +
             std::string(85, '\0') + Audio(50000),
         "Band", 110, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOnFile f(c.file);
        f.engine.SetActive(true);
        EXPECT_EQ(f.engine.Artist(), c.artist);
        EXPECT_EQ(f.engine.TagLength(), c.tagLength);
        EXPECT_EQ(f.engine.Padding(), c.padding);
        EXPECT_LE(f.engine.TagLength(), c.file.size());
        // A claimed size must not survive in the frame either, since callers may rely on DataSize
        // for the length of the body.
        for (int i = 0; i < f.engine.Frames().Count(); ++i)
            EXPECT_LE(f.engine.Frames().GetItem(i)->DataSize(),
                      static_cast<std::int32_t>(f.engine.TagLength()))
                << "a body is bounded by the tag";
    }
}

TEST(Engine, UndoesUnsynchronisation)
{
    // FF FE is a UTF-16 byte-order mark; unsynchronisation puts a zero byte after every FF that a
    // zero or a byte from E0 on follows.
    const std::string artist = Hex("01 FF FE 42 00 61 00 6E 00 64 00");
    const std::string artistSynced = Hex("01 FF 00 FE 42 00 61 00 6E 00 64 00");
    const std::string picture = Hex("00") + "image/jpeg" + Hex("00 03 00 FF D8 FF E0 00 10");
    // The FF before D8 carries a zero as well, though D8 lies below E0: the reader is expected to
    // drop a zero after FF whatever comes next.
    const std::string pictureSynced = Hex("00") + "image/jpeg" + Hex("00 03 00 FF 00 D8 FF 00 E0 00 10");
    // The size is that of the body passed in. Below, only the first 10 bytes are taken from the
    // result, a header with the restored size, and the longer stored body is put behind it.
    auto v3 = [](const std::string& id, const std::string& body) {
        return id + BigEndian(static_cast<std::uint32_t>(body.size()), 4) + Hex("00 00") + body;
    };
    struct Case {
        const char* name;
        std::string tag;
        std::int32_t padding;
    };
    // Version 3: the whole tag after the header, extended header included; sizes count the
    // restored bytes.
    const std::string v3Synced = Hex("00 00 00 06 00 00 00 00 00 0A") + v3("APIC", picture).substr(0, 10) +
                                 pictureSynced + v3("TPE1", artist).substr(0, 10) + artistSynced +
                                 std::string(10, '\0');
    // Version 4: frame by frame, the size counting the stored bytes.
    const std::string v4Frames =
        "APIC" + SyncSafe(static_cast<std::uint32_t>(pictureSynced.size())) + Hex("00 02") + pictureSynced +
        "TPE1" + SyncSafe(static_cast<std::uint32_t>(artistSynced.size())) + Hex("00 02") + artistSynced;
    // The frames do not carry the flag 0x02 here; the header flag 0x80 alone must be enough to
    // have their bodies restored.
    const std::string v4HeaderFlagOnly =
        "APIC" + SyncSafe(static_cast<std::uint32_t>(pictureSynced.size())) + Hex("00 00") + pictureSynced +
        "TPE1" + SyncSafe(static_cast<std::uint32_t>(artistSynced.size())) + Hex("00 00") + artistSynced;
    // The flags 0xC0 join unsynchronisation, 0x80, with the extended header, 0x40. In the version
    // 2 case the frame announces 11 bytes but occupies 12, so the padding is 40 - 6 - 12 = 22;
    // counting restored bytes would give 23.
    const Case cases[] = {
        {"version 3 with an extended header",
         Header(3, 0xC0, static_cast<std::uint32_t>(v3Synced.size())) + v3Synced, 10},
        {"version 2",
         Header(2, 0x80, 40) + "TP1" + BigEndian(static_cast<std::uint32_t>(artist.size()), 3) +
             artistSynced + std::string(40 - 6 - artistSynced.size(), '\0'),
         40 - 6 - static_cast<std::int32_t>(artistSynced.size())},
        {"version 4, frame flags",
         Header(4, 0, static_cast<std::uint32_t>(v4Frames.size() + 5)) + v4Frames + std::string(5, '\0'), 5},
        {"version 4, header flag only",
         Header(4, 0x80, static_cast<std::uint32_t>(v4HeaderFlagOnly.size())) + v4HeaderFlagOnly, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOnFile f(c.tag + Audio(100));
        f.engine.SetActive(true);
        EXPECT_EQ(f.engine.Artist(), "Band");
        EXPECT_EQ(f.engine.Padding(), c.padding);
        EXPECT_EQ(f.engine.TagLength(), c.tag.size()) << "the stored bytes, not the restored ones";
        // The version 2 case has no picture, so the comparison runs only where a frame was found.
        if (TID3Frames_Item* apic = f.engine.Frames().FindFrame("APIC")) {
            EXPECT_EQ(ToHex(Contents(apic->Data())), ToHex(picture));
        }
    }
}
