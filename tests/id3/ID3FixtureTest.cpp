// Files written by an independent tagger (see make_fixtures.py), read through the engine.
#include "ID3Engine.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The escapes F3 and ED are the accented letters as single Latin-1 bytes. The engine is expected
// to hand out text with one byte per character, so these two strings serve for the fixtures in
// UTF-16 and UTF-8 as well.
const std::string kArtist = "Sigur R\xF3s";
const std::string kTitle = "Hopp\xEDpolla";

// ID3_FIXTURE_DIR must come from the build as something a std::string can be made from, without a
// trailing slash.
std::string FixturePath(const std::string& name)
{
    return std::string(ID3_FIXTURE_DIR) + "/" + name;
}
} // namespace

TEST(Fixtures, ArtistAndTitleOfEveryVersionAndEncoding)
{
    struct Case {
        const char* file;
        std::string artist, title, album;
        int version; // -1: no ID3v2 header
        // The expected IDs joined by commas in tag order. A null pointer skips the check, while an
        // empty string demands that there be no frames at all.
        const char* frames;
    };
    const Case cases[] = {
        {"v22_latin1.mp3", kArtist, kTitle, "Takk...", 2, "TIT2,TPE1,APIC,TALB,TYER,TRCK,TCON"},
        {"v22_utf16.mp3", kArtist, kTitle, "", 2, "TIT2,TPE1"},
        {"v23_latin1.mp3", kArtist, kTitle, "Takk...", 3, nullptr},
        {"v23_utf16.mp3", kArtist, kTitle, "Takk...", 3, nullptr},
        {"v23_picture_before_artist.mp3", kArtist, kTitle, "Takk...", 3, nullptr},
        {"v23_compressed_artist.mp3", kArtist, kTitle, "Takk...", 3, "TIT2,TPE1,TALB"},
        {"v24_latin1.mp3", kArtist, kTitle, "Takk...", 4, nullptr},
        {"v24_utf16.mp3", kArtist, kTitle, "Takk...", 4, nullptr},
        {"v24_utf16be.mp3", kArtist, kTitle, "Takk...", 4, nullptr},
        {"v24_utf8.mp3", kArtist, kTitle, "Takk...", 4, nullptr},
        {"v24_utf8_cyrillic.mp3", "????", "Gruppa krovi", "", 4, nullptr},
        {"v24_padding.mp3", kArtist, kTitle, "Takk...", 4, nullptr},
        {"v24_and_id3v1.mp3", kArtist, kTitle, "Takk...", 4, nullptr},
        {"v22_unsynchronised.mp3", kArtist, kTitle, "", 2, "APIC,TPE1,TIT2"},
        {"v23_unsynchronised.mp3", kArtist, kTitle, "Takk...", 3, "APIC,TIT2,TPE1,TALB,TRCK,TCON"},
        {"v24_unsynchronised_frames.mp3", kArtist, kTitle, "Takk...", 4, "APIC,TIT2,TPE1,TALB,TRCK,TCON"},
        {"v24_extended_header_crc.mp3", kArtist, kTitle, "Takk...", 4, "TIT2,TPE1,TALB,TRCK,TCON"},
        {"v24_data_length_indicator.mp3", kArtist, kTitle, "Takk...", 4, "TPE1,TIT2,TALB"},
        {"v24_footer_after_padding.mp3", kArtist, kTitle, "Takk...", 4, nullptr},
        {"v22_large_frame.mp3", kArtist, kTitle, "", 2, "APIC,TPE1,TIT2"},
        {"v22_compressed_flag.mp3", "", "", "", 2, ""},
        // The first long frame's size, read as a plain integer, would point at a frame held inside a
        // later one: a chapter's sub-frame, the tag of a file held in a GEOB.
        {"v24_podcast_chapters.mp3", kArtist, kTitle, "Takk...", 4,
         "TIT2,TPE1,TALB,COMM,CHAP,CHAP,CHAP,CHAP,CTOC"},
        {"v24_picture_then_tagged_file.mp3", kArtist, kTitle, "", 4, "TIT2,TPE1,APIC,GEOB"},
        {"id3v1_only.mp3", kArtist, kTitle, "Takk...", -1, "TIT2,TPE1,TALB,TYER,COMM,TRCK,TCON"},
        {"no_tag.mp3", "", "", "", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new engine for each row, so nothing read from one file can satisfy the checks of the
        // next.
        TID3Engine engine(nullptr);
        engine.SetFileName(FixturePath(c.file));
        engine.SetActive(true);
        // Activation has to succeed even for the file without a tag. A failed ASSERT leaves the
        // whole test, so the rows after it are not run.
        ASSERT_TRUE(engine.Active());
        EXPECT_EQ(engine.Artist(), c.artist);
        EXPECT_EQ(engine.Title(), c.title);
        EXPECT_EQ(engine.Album(), c.album);
        if (c.version < 0) {
            // A size of -1 is how the header says that no ID3v2 tag was found; 0 would mean a tag
            // with an empty frame area.
            EXPECT_EQ(engine.Header().FSize, -1);
        } else {
            EXPECT_EQ(engine.Header().VersionNumber, c.version);
        }
        if (c.frames != nullptr) {
            std::string ids;
            for (int i = 0; i < engine.Frames().Count(); ++i)
                ids += (i ? "," : "") + engine.Frames().GetItem(i)->Name();
            EXPECT_EQ(ids, c.frames);
        }
    }
}

TEST(Fixtures, TagLengthIsWhatTheHeaderAnnounces)
{
    // Header, extended header, frames, padding and footer: the whole tag, never more or less.
    const struct {
        const char* file;
        // Bytes between the last frame and the end of the frame area, as the engine counts them.
        std::int32_t padding;
        int footer;
    } cases[] = {
        {"v24_padding.mp3", 700, 0},
        {"v24_extended_header_crc.mp3", 100, 0},
        {"v24_footer_after_padding.mp3", 0, 10},
        {"v23_unsynchronised.mp3", 40, 0},
        {"v24_unsynchronised_frames.mp3", 30, 0},
        {"v22_compressed_flag.mp3", 0, 0},
        {"v24_podcast_chapters.mp3", 100, 0},
        {"v24_picture_then_tagged_file.mp3", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TID3Engine engine(nullptr);
        engine.SetFileName(FixturePath(c.file));
        engine.SetActive(true);
        EXPECT_EQ(engine.Padding(), c.padding);
        // FSize leaves out the 10 bytes of the header and the 10 of a footer. With a footer the
        // tag is therefore FSize + 20 bytes long, without one FSize + 10.
        EXPECT_EQ(engine.TagLength(), static_cast<std::uint32_t>(engine.Header().FSize) + 10 + c.footer);
    }
}

// The picture data holds the pairs FF 00 and FF E1, into which unsynchronisation puts an extra
// zero byte (FF 00 00 and FF 00 E1). Reading has to take those bytes out again. The explicit
// lengths 19 and 6 keep the zero bytes inside the literals, which a plain C string would end at.
TEST(Fixtures, UnsynchronisedPictureComesBackWhole)
{
    // encoding, "image/jpeg", type, "cover", then the picture data as the tagger was given it.
    const std::string expectedStart = std::string("\0image/jpeg\0\3cover\0", 19) + "\xFF\xD8\xFF\xE0" +
                                      std::string("\0\x10\xFF\0\xFF\xE1", 6);
    for (const char* file : {"v23_unsynchronised.mp3", "v24_unsynchronised_frames.mp3"}) {
        SCOPED_TRACE(file);
        TID3Engine engine(nullptr);
        engine.SetFileName(FixturePath(file));
        engine.SetActive(true);
        TID3Frames_Item* picture = engine.Frames().FindFrame("APIC");
        ASSERT_NE(picture, nullptr);
        // 19 bytes stand before the picture data: 1 for the encoding, 11 for the type with its
        // terminator, 1 for the picture type and 6 for "cover" with its terminator. Inserted zero
        // bytes left in place would make the body longer than 2025. The check also ensures there
        // are enough bytes for the comparison below.
        ASSERT_EQ(picture->DataSize(), 19 + 2006);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(picture->Data().Memory()), expectedStart.size()),
                  expectedStart);
    }
}

TEST(Fixtures, TextFramesOfThePaddedTag)
{
    TID3Engine engine(nullptr);
    engine.SetFileName(FixturePath("v24_padding.mp3"));
    engine.SetActive(true);
    EXPECT_EQ(engine.Track(), "2/11");
    // The genre comes back as the text in the frame, number and name together, not resolved to a
    // name.
    EXPECT_EQ(engine.Genre(), "(17)Rock");
    EXPECT_EQ(engine.EncodedBy(), "mutagen");
    EXPECT_EQ(engine.SubTitle(), "Live");
}

TEST(Fixtures, Version3TagWrittenBackStaysInTheVersion3Layout)
{
    TID3Engine engine(nullptr);
    engine.SetFileName(FixturePath("v23_picture_before_artist.mp3"));
    engine.SetActive(true);
    TMemoryStream out;
    // The return value is the stream position of the header's size field. The size is known only
    // once WriteFrames has run and stored it in FSize, so the field is filled in afterwards.
    const std::int32_t sizeAt = engine.Header().WriteToStream(out, false);
    engine.Frames().WriteFrames(out);
    const std::int32_t size = engine.Header().FSize;
    out.SetPosition(sizeAt);
    // Seven bits go into each byte, the highest first, so that no top bit is set: 300 becomes 00
    // 00 02 2C.
    const std::uint8_t sizeBytes[4] = {
        static_cast<std::uint8_t>((size >> 21) & 0x7F), static_cast<std::uint8_t>((size >> 14) & 0x7F),
        static_cast<std::uint8_t>((size >> 7) & 0x7F), static_cast<std::uint8_t>(size & 0x7F)};
    out.WriteBuffer(sizeBytes, 4);

    // The original file's frames, byte for byte, follow the header.
    TFileStream original(FixturePath("v23_picture_before_artist.mp3"), fmOpenRead | fmShareDenyNone);
    std::string expected(static_cast<std::size_t>(size), '\0');
    // Skips the original's 10-byte header. Only as many bytes as were written are compared, so
    // padding behind the original frames does not matter.
    original.SetPosition(10);
    original.ReadBuffer(&expected[0], size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Memory()) + 10, static_cast<std::size_t>(size)),
              expected);
    // The byte after "ID3" is the major version; writing must not raise it to 4.
    EXPECT_EQ(out.Memory()[3], 3);
}
