/*
 * Checks how TID3Engine turns the 128-byte ID3v1 record at the end of a file into frames, and how
 * SaveID3v1 writes such a record back. V1File puts the given bytes in a file, names it to the
 * engine and activates it, and the imported frames are there from then on. The read tests look at
 * frames and text properties. The write tests save and then compare the last 128 bytes, for which
 * Record first deactivates the engine. The inactive case builds its engine by hand, because V1File
 * activates its own.
 */
#include "ID3Engine.h"

#include <gtest/gtest.h>

#include "ID3TestUtil.h"
#include "TempDir.h"

using namespace id3test;

namespace
{

// The order of the members matters: path is built from dir, and the engine, declared last, is
// destroyed before both.
struct V1File {
    TempDir dir;
    std::string path = dir / "v1.mp3";
    TID3Engine engine{nullptr};

    explicit V1File(const std::string& bytes)
    {
        TempDir::WriteFile(path, bytes);
        engine.SetFileName(path);
        engine.SetActive(true);
    }
    std::string IDs()
    {
        std::string ids;
        for (int i = 0; i < engine.Frames().Count(); ++i)
            ids += (i ? "," : "") + engine.Frames().GetItem(i)->Name();
        return ids;
    }
    std::string Comment()
    {
        TID3Frames_Item* comm = engine.Frames().FindFrame("COMM");
        return comm ? Contents(comm->Data()) : "none";
    }
    std::string Record()
    {
        // Leaves the engine inactive, so it belongs after the last SaveID3v1 of a test. With fewer
        // than 128 bytes the subtraction below would wrap round, hence the size check.
        engine.SetActive(false);
        const std::string bytes = TempDir::ReadFile(path);
        return bytes.size() >= 128 ? bytes.substr(bytes.size() - 128) : "";
    }
};

std::string CommBody(const std::string& text)
{
    // The length is given because the literal starts with a zero byte: 1 for the encoding, 3 for
    // ENG, 4 for MAIN and 1 that ends the description make 9.
    return std::string("\0ENGMAIN\0", 9) + text + std::string(1, '\0');
}

} // namespace

TEST(ID3v1Read, ImportsTheRecordAsFrames)
{
    // No ID3v2 tag is present, so tag start and length are 0, yet the import sets a padding of 250
    // and an extended header marked as an update.
    V1File f(std::string(300, 'a') + ID3v1Record("Song", "Band", "Disc", "1999", "Nice", 7, 79));
    EXPECT_EQ(f.IDs(), "TIT2,TPE1,TALB,TYER,COMM,TRCK,TCON");
    EXPECT_EQ(f.engine.Title(), "Song");
    EXPECT_EQ(f.engine.Artist(), "Band");
    EXPECT_EQ(f.engine.Album(), "Disc");
    EXPECT_EQ(f.engine.Year(), "1999");
    EXPECT_EQ(f.engine.Track(), "7");
    EXPECT_EQ(f.engine.Genre(), "(79) Hard Rock");
    EXPECT_EQ(ToHex(f.Comment()), ToHex(CommBody("Nice")));
    EXPECT_EQ(f.engine.Padding(), 250);
    EXPECT_EQ(f.engine.TagStart(), 0u);
    EXPECT_EQ(f.engine.TagLength(), 0u);
    EXPECT_EQ(f.engine.Header().FSize, -1);
    EXPECT_TRUE(f.engine.Header().ExtendedHeaderPresent);
    EXPECT_TRUE(f.engine.Header().ExtendedHeader().TagIsAnUpdate);
}

TEST(ID3v1Read, FieldCases)
{
    struct Case {
        const char* name;
        std::string record;
        std::string title, artist, track, genre, comment, ids;
    };
    // The new text fills bytes 97 to 126 and leaves no zero before the track byte. The engine
    // still takes 29 bytes as comment and the last, 'e' (101), as track "101".
    std::string oldLayout = ID3v1Record("T", "A", "", "", "", 0, 0);
    oldLayout.replace(97, 30, "This comment fills thirty byte");
    std::string full = ID3v1Record("", "", "", "", "", 0, 0);
    full.replace(3, 30, std::string(30, 'x'));
    // Empty fields still give their frames, and a track byte of 0 reads as "0". TCON is the one
    // frame left out, for genres 80 and 255.
    const Case cases[] = {
        {"blanks and zeros trimmed", ID3v1Record("  Song \t", "Band   ", "", "", "   ", 0, 17), "Song",
         "Band", "0", "(17) Rock", CommBody(""), "TIT2,TPE1,TALB,TYER,COMM,TRCK,TCON"},
        {"genre 255 sets no genre", ID3v1Record("a", "b", "c", "d", "e", 12, 255), "a", "b", "12", "",
         CommBody("e"), "TIT2,TPE1,TALB,TYER,COMM,TRCK"},
        {"genre 80 sets no genre", ID3v1Record("a", "b", "c", "d", "e", 1, 80), "a", "b", "1", "",
         CommBody("e"), "TIT2,TPE1,TALB,TYER,COMM,TRCK"},
        {"genre 0", ID3v1Record("a", "b", "c", "d", "e", 1, 0), "a", "b", "1", "(0) Blues", CommBody("e"),
         "TIT2,TPE1,TALB,TYER,COMM,TRCK,TCON"},
        {"older layout: 29 comment bytes and the last as track", oldLayout, "T", "A", "101", "(0) Blues",
         CommBody("This comment fills thirty byt"), "TIT2,TPE1,TALB,TYER,COMM,TRCK,TCON"},
        {"a full field has no terminator", full, std::string(30, 'x'), "", "0", "(0) Blues", CommBody(""),
         "TIT2,TPE1,TALB,TYER,COMM,TRCK,TCON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        V1File f(c.record);
        EXPECT_EQ(f.engine.Title(), c.title);
        EXPECT_EQ(f.engine.Artist(), c.artist);
        EXPECT_EQ(f.engine.Track(), c.track);
        EXPECT_EQ(f.engine.Genre(), c.genre);
        EXPECT_EQ(ToHex(f.Comment()), ToHex(c.comment));
        EXPECT_EQ(f.IDs(), c.ids);
    }
}

TEST(ID3v1Read, NoRecordImportsNothing)
{
    // In turn: no marker 128 bytes from the end, a marker in a file of just 103 bytes, 128 bytes
    // with a wrong marker, and an empty file.
    const std::string cases[] = {std::string(500, 'x'), "TAG" + std::string(100, '\0'),
                                 "TAX" + std::string(125, '\0'), std::string()};
    for (const std::string& bytes : cases) {
        V1File f(bytes);
        EXPECT_TRUE(f.engine.Active());
        EXPECT_EQ(f.engine.Frames().Count(), 0);
        EXPECT_EQ(f.engine.Padding(), 0);
        EXPECT_FALSE(f.engine.Header().ExtendedHeaderPresent);
    }
}

TEST(ID3v1Read, AnID3v2TagWinsOverTheRecord)
{
    const std::string tag = Header(4, 0, 15) + Frame("TPE1", TextBody("Tag"));
    V1File f(tag + std::string(100, 'a') + ID3v1Record("", "Record", "", "", "", 0, 0));
    EXPECT_EQ(f.engine.Artist(), "Tag");
    EXPECT_EQ(f.engine.Frames().Count(), 1);
}

TEST(ID3v1Write, BuildsTheRecordFromTheTextProperties)
{
    struct Case {
        const char* name;
        std::string title, track, genre;
        std::string expectedTitleField;
        std::uint8_t expectedTrack, expectedGenre;
    };
    const std::string forty = "0123456789012345678901234567890123456789";
    // Numbers keep their low 8 bits: track 300 becomes 300 - 256 = 44 and -1 becomes 255. Text
    // that is not wholly a number, or a genre without a number between parentheses, gives 0.
    const Case cases[] = {
        {"plain", "Song", "7", "(17) Rock", "Song", 7, 17},
        {"long title cut at 30 without terminator", forty, "300", "(79) Hard Rock", forty.substr(0, 30), 44,
         79},
        {"negative track", "x", "-1", "Rock", "x", 255, 0},
        {"track that is no number", "x", "7/12", "", "x", 0, 0},
        {"genre with text inside", "x", "", "(abc)", "x", 0, 0},
        {"genre with the parentheses reversed", "x", "", ")12(", "x", 0, 0},
        {"genre number only", "x", "", "(300)", "x", 0, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        V1File f(std::string(200, 'a'));
        f.engine.SetTitle(c.title);
        f.engine.SetArtist("Band");
        f.engine.SetAlbum("Disc");
        f.engine.SetYear("19999");
        if (!c.track.empty())
            f.engine.SetTrack(c.track);
        if (!c.genre.empty())
            f.engine.SetGenre(c.genre);
        f.engine.AddComment("MAIN", "not written", "ENG");
        f.engine.SaveID3v1();
        const std::string record = f.Record();
        EXPECT_EQ(TempDir::ReadFile(f.path).size(), 328u);
        std::string title = c.expectedTitleField;
        title.resize(30, '\0');
        std::string expected = "TAG" + title;
        expected += std::string("Band") + std::string(26, '\0');
        expected += std::string("Disc") + std::string(26, '\0');
        // The year is cut to 4 characters. The 29 zeros are the 28 comment bytes, empty despite
        // the comment added above, and the zero before the track: 3 + 90 + 4 + 29 + 2 = 128.
        expected += "1999" + std::string(29, '\0');
        expected += static_cast<char>(c.expectedTrack);
        expected += static_cast<char>(c.expectedGenre);
        EXPECT_EQ(ToHex(record), ToHex(expected));
    }
}

TEST(ID3v1Write, ReplacesAnExistingRecordAndRoundTrips)
{
    V1File f(std::string(200, 'a') + ID3v1Record("Song", "Band", "Disc", "2001", "c", 3, 13));
    f.engine.SaveID3v1();
    // Still 200 + 128 bytes, so the old record is overwritten and not followed by a second one.
    // Its comment "c" is lost in the process.
    EXPECT_EQ(TempDir::ReadFile(f.path).size(), 328u);
    EXPECT_EQ(ToHex(f.Record()), ToHex(ID3v1Record("Song", "Band", "Disc", "2001", "", 3, 13)));
}

TEST(ID3v1Write, InactiveEngineWritesNothing)
{
    TempDir dir;
    const std::string path = dir / "x.mp3";
    TempDir::WriteFile(path, "abc");
    TID3Engine engine(nullptr);
    engine.SetFileName(path);
    engine.SaveID3v1();
    EXPECT_EQ(TempDir::ReadFile(path), "abc");
}
