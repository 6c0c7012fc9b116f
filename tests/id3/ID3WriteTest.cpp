// Writing tags back into files and cutting them out, on real files in a fresh folder.
#include "ID3Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ID3Stream.h"
#include "ID3System.h"
#include "ID3TestUtil.h"
#include "TempDir.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace id3test;

namespace
{

std::string FixturePath(const std::string& name)
{
    return std::string(ID3_FIXTURE_DIR) + "/" + name;
}

// An engine on a file in a fresh folder, open; the events of the opening are forgotten.
struct OpenedFile : EngineOnFile {
    explicit OpenedFile(const std::string& bytes, bool fullSeek = false) : EngineOnFile(bytes, fullSeek)
    {
        engine.SetActive(true);
        events.clear();
    }
    // The entries of the folder: only the file, no new copy left behind. (Wine's replace call,
    // when it refuses, leaves an empty file of its own, "rf" + digits + ".tmp"; Windows' does not.)
    std::vector<std::string> Folder() const
    {
        std::vector<std::string> names;
        for (const std::string& name : FilesIn(dir.Path())) {
            if (name.compare(0, 2, "rf") != 0)
                names.push_back(name);
        }
        return names;
    }
};

// A fresh engine's reading of a file.
struct Reading {
    std::string artist, title;
    std::uint32_t tagStart, tagLength;
    std::int32_t size;
};
Reading ReadBack(const std::string& path, bool fullSeek = false)
{
    TID3Engine engine(nullptr);
    engine.FullID3TagSeek = fullSeek;
    engine.SetFileName(path);
    engine.SetActive(true);
    return {engine.Artist(), engine.Title(), engine.TagStart(), engine.TagLength(), engine.Header().FSize};
}

std::uint32_t SizeField(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 7 | (static_cast<std::uint8_t>(bytes[at + i]) & 0x7F);
    return value;
}

// Byte strings compared without printing them whole: the first difference is what tells.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure()
           << "sizes " << actual.size() << " and " << expected.size() << ", first difference at byte " << at;
}

// A tag of header size 1000: a title frame of 800 bytes and 200 bytes of padding.
const std::string kTitleFrame = Frame("TIT2", TextBody(std::string(789, 't')));
const std::string kTagOf1000 = Tag(kTitleFrame, 200);

// The three ways a file changes, on a file whose tag has room for a short artist but not a long
// one: a tag written over the old one, a tag that grows, a removal.
struct FileChange {
    const char* name;
    std::function<void(TID3Engine&)> apply;
};
const FileChange kFileChanges[] = {
    {"in place",
     [](TID3Engine& e) {
         e.SetArtist("Bend");
         e.WriteTag();
     }},
    {"growing",
     [](TID3Engine& e) {
         e.SetArtist(std::string(2000, 'B'));
         e.WriteTag();
     }},
    {"removal", [](TID3Engine& e) { e.EraseTag(); }},
};

} // namespace

TEST(WriteTag, InPlaceOrGrowingByWhatFits)
{
    struct Case {
        const char* name;
        std::int32_t padding;
        std::int32_t size;
        std::uint32_t tagLength;
        bool inPlace;
    };
    const Case cases[] = {
        {"a frame grew by 100 bytes and the padding shrank by as much: in place", 100, 1000, 1010, true},
        {"the padding stayed: the tag grows to 1100 and moves to the start", 200, 1100, 1110, false},
        {"the tag shrank: it keeps its length, the rest is padding", 0, 1000, 1010, true},
    };
    const std::string audio = Audio(3000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedFile f(kTagOf1000 + audio);
        f.engine.Frames().GetItem(0)->SetAsText(std::string(889, 'T'));
        f.engine.SetPadding(c.padding);
        if (c.padding == 0)
            f.engine.Frames().GetItem(0)->SetAsText("short");
        f.engine.WriteTag();
        EXPECT_EQ(f.engine.Header().FSize, c.size);
        EXPECT_EQ(f.engine.TagLength(), c.tagLength);
        EXPECT_EQ(f.engine.TagStart(), 0u);
        const std::string bytes = f.Bytes();
        EXPECT_EQ(bytes.size(), c.tagLength + audio.size());
        EXPECT_EQ(SizeField(bytes, 6), static_cast<std::uint32_t>(c.size));
        EXPECT_TRUE(SameBytes(bytes.substr(c.tagLength), audio)) << "the audio follows the tag untouched";
        EXPECT_EQ(f.events, std::vector<std::string>{"write"});
        EXPECT_EQ(f.Folder(), std::vector<std::string>{"song.mp3"});
        const Reading back = ReadBack(f.path);
        EXPECT_EQ(back.tagLength, c.tagLength);
        EXPECT_EQ(back.title, c.padding == 0 ? "short" : std::string(889, 'T'));

        // Written again unchanged, it fits where it is.
        f.engine.WriteTag();
        EXPECT_TRUE(SameBytes(f.Bytes(), bytes));
    }
}

TEST(WriteTag, ID3v1OnlyFileGainsATagAndKeepsOneRecord)
{
    const std::string audio = Audio(2000);
    OpenedFile f(audio + ID3v1Record("Song", "Band", "Disc", "1999", "", 3, 17));
    ASSERT_EQ(f.engine.Padding(), 250);
    f.engine.WriteID3V1 = true;
    f.engine.SetArtist("Other Band");
    f.engine.WriteTag();
    const std::string bytes = f.Bytes();
    const std::uint32_t length = f.engine.TagLength();
    ASSERT_EQ(bytes.size(), length + audio.size() + 128);
    EXPECT_EQ(bytes.substr(0, 3), "ID3");
    EXPECT_TRUE(SameBytes(bytes.substr(length, audio.size()), audio));
    EXPECT_EQ(bytes.substr(bytes.size() - 128, 3), "TAG");
    EXPECT_EQ(bytes.substr(bytes.size() - 128 + 33, 10), "Other Band");
    EXPECT_EQ(bytes.find("TAG", length), bytes.size() - 128) << "one record, at the end";
    const Reading back = ReadBack(f.path);
    EXPECT_EQ(back.artist, "Other Band");
    EXPECT_EQ(back.title, "Song");
}

TEST(WriteTag, FooterCarriesTheHeadersSize)
{
    for (bool hadFooter : {false, true}) {
        SCOPED_TRACE(hadFooter ? "footer kept" : "footer switched on, no room for it");
        const std::string frames = Frame("TIT2", TextBody("Song"));
        const std::string tag =
            hadFooter ? Tag(frames, 0, 4, 0x10) + "3DI" + Hex("04 00 10") + SyncSafe(15) : Tag(frames, 5);
        OpenedFile f(tag + Audio(500));
        f.engine.Header().FooterPresent = true;
        f.engine.WriteTag();
        const std::string bytes = f.Bytes();
        const std::uint32_t length = f.engine.TagLength();
        EXPECT_EQ(length, 10u + 15 + 10);
        EXPECT_EQ(bytes.substr(length - 10, 3), "3DI");
        EXPECT_EQ(bytes.substr(length - 4, 4), bytes.substr(6, 4));
        EXPECT_EQ(SizeField(bytes, 6), 15u) << "neither header nor footer counted";
        EXPECT_TRUE(SameBytes(bytes.substr(length), Audio(500))) << "the footer never reaches into the audio";
    }
}

TEST(WriteTag, TagFoundFurtherIntoTheFile)
{
    const std::string before = Audio(5000);
    const std::string after = Audio(700);
    const std::string tag = Tag(Frame("TPE1", TextBody("Band")), 10);
    struct Case {
        const char* name;
        std::function<void(TID3Engine&)> change;
        std::string expected;
    };
    const std::string grown = Tag(Frame("TPE1", TextBody(std::string(40, 'B'))), 10);
    const Case cases[] = {
        {"erased: the bytes before and after stay", [](TID3Engine& e) { e.EraseTag(); }, before + after},
        {"grown: the tag moves to the start, the bytes before it right behind",
         [](TID3Engine& e) {
             e.SetArtist(std::string(40, 'B'));
             e.WriteTag();
         },
         grown + before + after},
        {"rewritten in place at its offset",
         [](TID3Engine& e) {
             e.SetArtist("Bend");
             e.WriteTag();
         },
         before + Tag(Frame("TPE1", TextBody("Bend")), 10) + after},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedFile f(before + tag + after, true);
        ASSERT_EQ(f.engine.TagStart(), 5000u);
        c.change(f.engine);
        EXPECT_TRUE(SameBytes(f.Bytes(), c.expected));
    }
}

TEST(EraseTag, CutsTheTagOutAndForgetsIt)
{
    const std::string audio = Audio(1000);
    struct Case {
        const char* name;
        std::string file;
        std::string expected;
    };
    const Case cases[] = {
        {"tag and audio", kTagOf1000 + audio, audio},
        {"a file that is only a tag", kTagOf1000, ""},
        {"a tag with a footer",
         Tag(kTitleFrame, 0, 4, 0x10) + "3DI" + Hex("04 00 10") + SyncSafe(800) + audio, audio},
        {"no ID3v2 tag: nothing removed, the ID3v1 record stays",
         audio + ID3v1Record("S", "B", "", "", "", 0, 0), audio + ID3v1Record("S", "B", "", "", "", 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedFile f(c.file);
        f.engine.EraseTag();
        EXPECT_TRUE(SameBytes(f.Bytes(), c.expected));
        EXPECT_EQ(f.events, std::vector<std::string>{"erase"}) << "fired also when nothing was removed";
        EXPECT_EQ(f.engine.TagStart(), 0u);
        EXPECT_EQ(f.engine.TagLength(), 0u);
        EXPECT_EQ(f.engine.Header().FSize, -1);
        EXPECT_EQ(f.Folder(), std::vector<std::string>{"song.mp3"});

        // The removed tag's place is never acted on again: a second removal changes nothing, and
        // a later write puts the tag in front of what is there.
        f.engine.EraseTag();
        EXPECT_TRUE(SameBytes(f.Bytes(), c.expected));
        f.engine.SetTitle("Again");
        f.engine.WriteTag();
        const std::string bytes = f.Bytes();
        EXPECT_TRUE(SameBytes(bytes.substr(f.engine.TagLength()), c.expected));
        EXPECT_EQ(ReadBack(f.path).title, "Again");
    }
}

TEST(WriteTag, InactiveEngineChangesNothingAndFiresNothing)
{
    TempDir dir;
    const std::string path = dir / "song.mp3";
    TempDir::WriteFile(path, kTagOf1000);
    TID3Engine engine(nullptr);
    engine.SetFileName(path);
    bool fired = false;
    engine.OnWriteTag = engine.OnEraseTag = [&](TID3Engine*) { fired = true; };
    engine.WriteTag();
    engine.EraseTag();
    engine.SaveTag();
    engine.RemoveTag();
    EXPECT_FALSE(fired);
    EXPECT_TRUE(SameBytes(TempDir::ReadFile(path), kTagOf1000));
}

TEST(WriteTag, EventsComeAfterTheRecordIsWritten)
{
    OpenedFile f(kTagOf1000 + Audio(300));
    f.engine.WriteID3V1 = true;
    f.engine.SetTitle("Song");
    std::string seen;
    f.engine.OnWriteTag = [&](TID3Engine*) { seen = f.Bytes(); };
    f.engine.WriteTag();
    ASSERT_GE(seen.size(), 128u);
    EXPECT_EQ(seen.substr(seen.size() - 128, 3), "TAG");
    EXPECT_TRUE(f.engine.Active());
    f.engine.ReadTag();
    EXPECT_EQ(f.engine.Title(), "Song") << "the engine reads its file again afterwards";
}

TEST(WriteTag, RoundTripsKeepEveryFrameThatWasNotChanged)
{
    struct Case {
        const char* file;
        int versionWritten;
    };
    const Case cases[] = {
        {"v22_latin1.mp3", 4},
        {"v22_unsynchronised.mp3", 4},
        {"v23_latin1.mp3", 3},
        {"v23_utf16.mp3", 3},
        {"v23_compressed_artist.mp3", 3},
        {"v23_unsynchronised.mp3", 3},
        {"v24_utf16.mp3", 4},
        {"v24_data_length_indicator.mp3", 4},
        {"v24_footer_after_padding.mp3", 4},
        {"v24_unsynchronised_frames.mp3", 4},
        {"v24_extended_header_crc.mp3", 4},
        {"v24_podcast_chapters.mp3", 4},
        {"v24_picture_then_tagged_file.mp3", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OpenedFile f(TempDir::ReadFile(FixturePath(c.file)));
        const std::uint32_t oldLength = f.engine.TagLength();
        const std::string audio = f.Bytes().substr(oldLength);
        std::vector<std::pair<std::string, std::string>> before;
        for (int i = 0; i < f.engine.Frames().Count(); ++i) {
            TID3Frames_Item* frame = f.engine.Frames().GetItem(i);
            before.emplace_back(frame->Name(), Contents(frame->Data()));
        }
        f.engine.SetArtist("New Artist");
        f.engine.SetTitle("New Title");
        f.engine.WriteTag();

        const std::string bytes = f.Bytes();
        EXPECT_EQ(static_cast<int>(bytes[3]), c.versionWritten);
        EXPECT_EQ(bytes[5] & 0x80, 0) << "written without unsynchronisation, so without its flag";
        EXPECT_TRUE(SameBytes(bytes.substr(f.engine.TagLength()), audio));
        TID3Engine back(nullptr);
        back.SetFileName(f.path);
        back.SetActive(true);
        EXPECT_EQ(back.Artist(), "New Artist");
        EXPECT_EQ(back.Title(), "New Title");
        ASSERT_EQ(back.Frames().Count(), static_cast<int>(before.size()));
        for (int i = 0; i < back.Frames().Count(); ++i) {
            TID3Frames_Item* frame = back.Frames().GetItem(i);
            EXPECT_EQ(frame->Name(), before[i].first);
            if (frame->Name() != "TPE1" && frame->Name() != "TIT2") {
                EXPECT_EQ(ToHex(Contents(frame->Data())), ToHex(before[i].second)) << frame->Name();
            }
        }
    }
}

// Tags as damaged files and older taggers leave them (make_fixtures.py), read, written in place,
// grown and erased: each ends where its header's size says, and not one byte after that changes.
// mutagen reads what was written too (CheckWithMutagen.cmake).
TEST(MalformedTag, NoReadingWritingOrRemovalTouchesTheAudio)
{
    const std::string artist = "Sigur R\xF3s";
    const std::string title = "Hopp\xEDpolla";
    // The text of a title frame of the given body size, as make_fixtures.py writes it.
    auto longTitle = [](std::size_t bodyBytes) {
        std::string text = "Long Title";
        while (text.size() < bodyBytes - 1)
            text += " x";
        return text.substr(0, bodyBytes - 1);
    };
    // Letters that hardly compress, as make_fixtures.py draws them.
    auto drawnLetters = [](std::size_t count) {
        std::uint32_t state = 12345;
        std::string text;
        while (text.size() < count) {
            state = (state * 1103515245u + 12345u) & 0x7FFFFFFFu;
            text += static_cast<char>('a' + state % 26);
        }
        return text;
    };
    std::string festivalTitle;
    while (festivalTitle.size() < 200)
        festivalTitle += "An Extremely Long Title, Recorded Live at the Summer Festival ";
    festivalTitle.resize(200);
    struct Case {
        const char* file;
        const char* frames;
        std::string artist;
        std::string title;
        std::int32_t padding;
        std::size_t pictureBytes; // of the tag's picture, whose frame holds them whole
    };
    const Case cases[] = {
        {"malformed_v23_extended_header_beyond_tag.mp3", "", "", "", 60, 0},
        {"malformed_v23_extended_header_beyond_file.mp3", "", "", "", 60, 0},
        {"malformed_v24_extended_flag_without_header.mp3", "TIT2,TPE1", artist, title, 30, 0},
        {"malformed_v23_extended_flag_without_header.mp3", "TIT2,TPE1", artist, title, 30, 0},
        {"malformed_v22_footer_flag.mp3", "TIT2,TPE1", artist, title, 20, 0},
        {"malformed_v23_footer_flag.mp3", "TIT2,TPE1", artist, title, 20, 0},
        {"malformed_v24_footer_flag.mp3", "TIT2,TPE1", artist, title, 20, 0},
        {"malformed_v24_footer_of_another_size.mp3", "TIT2,TPE1", artist, title, 0, 0},
        {"malformed_v24_plain_frame_sizes.mp3", "APIC,TIT2,TPE1", artist, title, 40, 4660},
        {"malformed_v24_plain_frame_sizes_top_bit.mp3", "APIC,TIT2,TPE1", artist, title, 40, 5000},
        {"malformed_v24_length_indicator_beyond_size.mp3", "TIT2,TPE1", artist, title, 20, 0},
        {"malformed_v23_compression_beyond_size.mp3", "TIT2,TPE1", artist, title, 20, 0},
        {"malformed_v24_size_ends_in_frame_header.mp3", "TIT2", "", title, 4, 0},
        // Version 4 sizes, one reading for the whole tag: the synchsafe one, though the plain
        // reading of the title's size would end in the padding after the leftover bytes or after
        // a frame with a lower-case ID; the plain one, which alone finds the frames after a
        // private frame whose synchsafe end meets zero bytes.
        {"malformed_v24_leftover_10_bytes.mp3", "TPE1,COMM,TIT2", "Some Artist", longTitle(151), 310, 0},
        {"malformed_v24_leftover_60_bytes.mp3", "TPE1,COMM,TIT2", "Some Artist", longTitle(151), 360, 0},
        {"malformed_v24_leftover_120_bytes.mp3", "TPE1,COMM,TIT2", "Some Artist", longTitle(151), 420, 0},
        {"malformed_v24_lowercase_id_after_long_frame.mp3", "TIT2", "", longTitle(155), 322, 0},
        {"malformed_v24_plain_sizes_after_zeros.mp3", "PRIV,TIT2,TPE1", "Some Artist", longTitle(261), 100,
         0},
        // Synchsafe sizes, and a compressed title that reads only by them: its plain size would run
        // it into leftover text, which zlib refuses.
        {"malformed_truncated_compressed_v24_title.mp3", "TPE1,COMM,TIT2", "Some Artist", drawnLetters(600),
         560, 0},
        // Plain sizes, the long frame last: where its synchsafe reading ends, capitals or digits are
        // no frame (whose compression flag once lost the whole read) and four zero bytes no padding.
        {"malformed_v24_plain_sizes_last_hex_comment.mp3", "TIT2,TPE1,COMM", artist, title, 0, 0},
        {"malformed_v24_plain_sizes_last_hex_comment_padded.mp3", "TIT2,TPE1,COMM", artist, title, 200, 0},
        {"malformed_v24_plain_sizes_last_capitals_comment.mp3", "TIT2,TPE1,COMM", artist, title, 0, 0},
        {"malformed_v24_plain_sizes_last_capitals_comment_padded.mp3", "TIT2,TPE1,COMM", artist, title, 200,
         0},
        {"malformed_v24_plain_sizes_last_picture.mp3", "TIT2,TPE1,APIC", artist, title, 0, 768},
        {"malformed_v24_plain_sizes_last_picture_padded.mp3", "TIT2,TPE1,APIC", artist, title, 200, 768},
        {"malformed_v24_plain_sizes_last_private_zeros.mp3", "TIT2,TPE1,PRIV", artist, title, 0, 0},
        {"malformed_v24_plain_sizes_last_private_zeros_padded.mp3", "TIT2,TPE1,PRIV", artist, title, 200, 0},
        // Plain sizes, the long frame last: ten zero bytes or more where its synchsafe reading ends,
        // with data after them, are no padding; neither is a header of zero ID bytes there whose
        // size leads into the padding. A text's terminator right before the padding ends the frame.
        {"malformed_v24_plain_sizes_last_flat_picture.mp3", "TIT2,TPE1,APIC", artist, title, 0, 2400},
        {"malformed_v24_plain_sizes_last_flat_picture_padded.mp3", "TIT2,TPE1,APIC", artist, title, 200,
         2400},
        {"malformed_v24_plain_sizes_last_private_ten_zeros.mp3", "TIT2,TPE1,PRIV", artist, title, 0, 0},
        {"malformed_v24_plain_sizes_last_private_ten_zeros_padded.mp3", "TIT2,TPE1,PRIV", artist, title, 200,
         0},
        {"malformed_v24_plain_sizes_last_utf16_comment.mp3", "TIT2,TPE1,COMM", artist, title, 0, 0},
        {"malformed_v24_plain_sizes_last_utf16_comment_padded.mp3", "TIT2,TPE1,COMM", artist, title, 200, 0},
        {"malformed_v24_plain_sizes_last_picture_zero_id.mp3", "TIT2,TPE1,APIC", artist, title, 300, 1800},
        // Synchsafe sizes: a long frame first, short frames after it, then leftover bytes of an older
        // tag before the padding, in which the long frame's plain reading ends. The padding counts
        // from the end of the last frame: the leftover bytes, then the zero bytes.
        {"malformed_v24_picture_first_leftover_title_tail.mp3", "APIC,TIT2,TPE1", artist, title, 46 + 4096,
         2463},
        {"malformed_v24_comment_first_leftover_zeros_text.mp3", "COMM,TIT2,TPE1", artist, title, 37 + 1024,
         0},
        {"malformed_v24_title_first_leftover_zeros_binary.mp3", "TIT2,TPE1", artist, festivalTitle, 35 + 512,
         0},
        {"malformed_v24_picture_first_leftover_jpeg.mp3", "APIC,TIT2,TPE1", artist, title, 126 + 4096, 2463},
        {"malformed_v24_comment_first_leftover_torn_header.mp3", "COMM,TIT2,TPE1", artist, title, 23 + 1024,
         0},
        // Plain sizes, parting from the synchsafe reading at a size field that holds a byte of 0x80 or
        // more, which no synchsafe integer has: a long frame last whose data ends in four zero bytes or
        // more right before the padding; frames whose data holds frame headers where their synchsafe
        // reading ends (a chapter's own sub-frame among them).
        {"malformed_v24_plain_sizes_last_comment_four_zeros.mp3", "TIT2,COMM", "", "Song", 300, 0},
        {"malformed_v24_plain_sizes_last_private_zero_end.mp3", "TIT2,TPE1,PRIV", artist, title, 200, 0},
        {"malformed_v24_plain_sizes_last_object_zero_end_1000.mp3", "TIT2,TPE1,GEOB", artist, title, 300, 0},
        {"malformed_v24_plain_sizes_last_object_zero_end_33000.mp3", "TIT2,TPE1,GEOB", artist, title, 1024,
         0},
        {"malformed_v24_plain_sizes_last_utf16_comment_ended_twice.mp3", "TIT2,TPE1,COMM", artist, title, 200,
         0},
        {"malformed_v24_plain_sizes_private_holding_frames.mp3", "PRIV", "", "", 0, 0},
        {"malformed_v24_plain_sizes_chapters.mp3", "TIT2,TPE1,TALB,CHAP,CHAP,CHAP,CTOC,COMM", artist, title,
         100, 0},
        // Synchsafe sizes, which such a size met later does not change: leftover text after a private
        // frame that ends in zero bytes; leftover bytes that begin with an old frame header of plain
        // size 200, which reads as a frame by its synchsafe size (72).
        {"malformed_v24_private_zero_end_leftover_text.mp3", "TIT2,TPE1,PRIV", artist, title, 31 + 400, 0},
        {"malformed_v24_leftover_old_header_plain_size.mp3", "COMM,TIT2,TPE1,TALB", artist, title, 28 + 1024,
         0},
    };
    for (const Case& c : cases) {
        const std::string original = TempDir::ReadFile(FixturePath(c.file));
        const std::size_t tagEnd = 10 + SizeField(original, 6);
        const std::string audio = original.substr(tagEnd);
        const std::string picture =
            c.pictureBytes > 0 ? original.substr(original.find("APIC") + 10, c.pictureBytes) : "";
        auto pictureOf = [](TID3Engine& engine) {
            TID3Frames_Item* frame = engine.Frames().FindFrame("APIC");
            return frame != nullptr ? Contents(frame->Data()) : "";
        };
        {
            SCOPED_TRACE(std::string(c.file) + ", read");
            OpenedFile f(original);
            std::string ids;
            for (int i = 0; i < f.engine.Frames().Count(); ++i)
                ids += (i ? "," : "") + f.engine.Frames().GetItem(i)->Name();
            EXPECT_EQ(ids, c.frames);
            EXPECT_EQ(f.engine.Artist(), c.artist);
            EXPECT_EQ(f.engine.Title(), c.title);
            EXPECT_EQ(f.engine.Padding(), c.padding);
            EXPECT_EQ(f.engine.TagLength(), tagEnd);
            EXPECT_FALSE(f.engine.Header().FooterPresent);
            EXPECT_TRUE(SameBytes(pictureOf(f.engine), picture));
        }
        for (const FileChange& change : kFileChanges) {
            SCOPED_TRACE(std::string(c.file) + ", " + change.name);
            OpenedFile f(original);
            change.apply(f.engine);
            const std::string bytes = f.Bytes();
            const Reading back = ReadBack(f.path);
            EXPECT_EQ(back.tagLength, f.engine.TagLength());
            EXPECT_TRUE(SameBytes(bytes.substr(back.tagLength), audio));
            if (std::string(change.name) == "removal")
                continue;
            TID3Engine written(nullptr);
            written.SetFileName(f.path);
            written.SetActive(true);
            EXPECT_EQ(written.Artist(), f.engine.Artist());
            EXPECT_EQ(written.Title(), c.title) << "the title is written as it was read";
            EXPECT_TRUE(SameBytes(pictureOf(written), picture)) << "the picture is written whole";
            // Every frame, as the engine held it, is written whole.
            ASSERT_EQ(written.Frames().Count(), f.engine.Frames().Count());
            for (int i = 0; i < written.Frames().Count(); ++i) {
                EXPECT_EQ(written.Frames().GetItem(i)->Name(), f.engine.Frames().GetItem(i)->Name());
                EXPECT_TRUE(SameBytes(Contents(written.Frames().GetItem(i)->Data()),
                                      Contents(f.engine.Frames().GetItem(i)->Data())))
                    << written.Frames().GetItem(i)->Name();
            }
        }
    }
}

TEST(WriteFault, FileRewrittenByAnotherProgramIsLeftAlone)
{
    // Another program rewrites the file through a handle of its own while the engine holds it
    // open: the tag that was read is no longer where it was, so nothing may be written or cut by
    // its place.
    const std::string original = kTagOf1000 + Audio(3000);
    const std::string others[] = {
        Audio(5000),
        Tag(Frame("TPE1", TextBody("Other")), 50) + Audio(5000),
    };
    for (const std::string& other : others) {
        for (const FileChange& c : kFileChanges) {
            SCOPED_TRACE(std::string(c.name) +
                         (other == others[0] ? ", the file without a tag" : ", another tag"));
            OpenedFile f(original);
            {
                TFileStream second(f.path, fmOpenReadWrite | fmShareDenyNone);
                second.SetSize(0);
                second.WriteBuffer(other.data(), static_cast<std::int32_t>(other.size()));
            }
            try {
                c.apply(f.engine);
                ADD_FAILURE() << "no error";
            } catch (const EWriteError& e) {
                EXPECT_NE(std::string(e.what()).find(ExpandFileName(f.path)), std::string::npos) << e.what();
            }
            EXPECT_TRUE(SameBytes(f.Bytes(), other));
            EXPECT_TRUE(f.events.empty());
            EXPECT_EQ(f.Folder(), std::vector<std::string>{"song.mp3"});
            EXPECT_TRUE(f.engine.Active());
        }
    }
    // A file changed behind its tag only still holds the tag: writing in place goes on.
    OpenedFile f(original);
    {
        TFileStream second(f.path, fmOpenReadWrite | fmShareDenyNone);
        second.SetPosition(static_cast<std::int64_t>(kTagOf1000.size()));
        second.WriteBuffer("0123456789", 10);
    }
    f.engine.SetArtist("Bend");
    f.engine.SetPadding(100);
    f.engine.WriteTag();
    EXPECT_EQ(f.engine.TagLength(), kTagOf1000.size());
    EXPECT_EQ(ReadBack(f.path).artist, "Bend");
    EXPECT_TRUE(SameBytes(f.Bytes().substr(kTagOf1000.size()), "0123456789" + Audio(3000).substr(10)));
}

// A write that fails part way leaves the file as it was: in place the old tag's bytes are put
// back, otherwise the new file never takes the old one's place. The failing device refuses every
// write that reaches the failing byte, also when the old bytes are put back, as Windows does for a
// stretch that another program holds locked.
TEST(WriteFault, FailureAtAnyBlockLeavesTheFileAsItWas)
{
    // A large picture makes the tag several blocks long, the audio many more.
    const std::string picture = Frame("APIC", std::string(150000, 'p'));
    const std::string original = Tag(Frame("TPE1", TextBody("Band")) + picture, 100) + Audio(400000);
    for (const FileChange& c : kFileChanges) {
        for (std::int64_t failAt : {0, 1, 64 * 1024, 200000, 500000}) {
            SCOPED_TRACE(std::string(c.name) + ", failing at byte " + std::to_string(failAt));
            OpenedFile f(original);
            std::int64_t reached = 0;
            f.engine.BeforeWriteBlock = [&](std::int64_t at, std::int32_t count) {
                reached = std::max(reached, at + count);
                if (at + count > failAt)
                    throw EWriteError("Stream write error");
            };
            try {
                c.apply(f.engine);
            } catch (const EWriteError&) {
            }
            if (reached <= failAt)
                continue; // this operation writes fewer bytes
            EXPECT_TRUE(SameBytes(f.Bytes(), original)) << "the file is as it was";
            EXPECT_EQ(f.events.size(), 0u) << "no event after a failure";
            EXPECT_EQ(f.Folder(), std::vector<std::string>{"song.mp3"}) << "no new file left behind";
            EXPECT_TRUE(f.engine.Active());
            f.engine.ReadTag();
            EXPECT_EQ(f.engine.Artist(), "Band");

            // The same change goes through once the device works again.
            f.engine.BeforeWriteBlock = nullptr;
            c.apply(f.engine);
            EXPECT_FALSE(f.Bytes() == original);
        }
    }
}

#ifdef _WIN32
TEST(WriteFault, ReadOnlyFileRaisesTheOpenErrorAndStaysUnchanged)
{
    OpenedFile f(kTagOf1000 + Audio(100));
    f.engine.SetActive(false);
    SetFileAttributesA(f.path.c_str(), FILE_ATTRIBUTE_READONLY);
    f.engine.SetActive(true);
    f.events.clear();
    std::vector<FileChange> changes(std::begin(kFileChanges), std::end(kFileChanges));
    changes.push_back({"the ID3v1 record alone", [](TID3Engine& e) { e.SaveID3v1(); }});
    for (const FileChange& c : changes) {
        SCOPED_TRACE(c.name);
        try {
            c.apply(f.engine);
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& e) {
            EXPECT_NE(std::string(e.what()).find("song.mp3"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(SameBytes(f.Bytes(), kTagOf1000 + Audio(100)));
        EXPECT_TRUE(f.events.empty());
    }
    SetFileAttributesA(f.path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WriteFault, FileOpenedByAnotherProgramMeanwhileIsNotReplaced)
{
    // Another program opens the file while the new copy is being written: the swap is refused,
    // the file stays whole and the new copy goes.
    const std::string original = kTagOf1000 + Audio(300000);
    for (bool removal : {false, true}) {
        SCOPED_TRACE(removal ? "removal" : "growing");
        OpenedFile f(original);
        std::unique_ptr<TFileStream> other;
        f.engine.BeforeWriteBlock = [&](std::int64_t at, std::int32_t) {
            if (at > 0 && !other)
                other = std::make_unique<TFileStream>(f.path, fmOpenRead | fmShareDenyNone);
        };
        try {
            if (removal) {
                f.engine.EraseTag();
            } else {
                f.engine.SetTitle(std::string(2000, 'x'));
                f.engine.WriteTag();
            }
            ADD_FAILURE() << "no error";
        } catch (const EFCreateError& e) {
            EXPECT_NE(std::string(e.what()).find("Cannot replace file \""), std::string::npos) << e.what();
        }
        ASSERT_TRUE(other);
        other.reset();
        EXPECT_TRUE(SameBytes(f.Bytes(), original));
        EXPECT_EQ(f.Folder(), std::vector<std::string>{"song.mp3"});
        EXPECT_TRUE(f.engine.Active());
        EXPECT_TRUE(f.events.empty());
    }
}

TEST(WriteFault, ReplaceThatTakesTheOriginalAwayKeepsTheNewFile)
{
    // Windows' replace call may fail after it has taken the original away from its name (deleted,
    // or put under a name of its own). The new copy then takes the name by a plain move; when even
    // that is refused, the new copy stays where it is and the error names it.
    const std::string audio = Audio(300000);
    const std::string title(2000, 'x');
    struct Case {
        const char* name;
        DWORD error;
        bool originalRenamed;
        bool newCopyHeldOpen;
    };
    const Case cases[] = {
        {"original deleted", ERROR_UNABLE_TO_MOVE_REPLACEMENT, false, false},
        {"original put under another name", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, true, false},
        {"original deleted, the new copy held open by another program", ERROR_UNABLE_TO_MOVE_REPLACEMENT,
         false, true},
    };
    struct HookGuard {
        ~HookGuard() { id3sys::ReplaceCallForTests = nullptr; }
    } guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedFile f(kTagOf1000 + audio);
        HANDLE holder = INVALID_HANDLE_VALUE;
        std::string newCopy;
        id3sys::ReplaceCallForTests = [&](const std::string& original, const std::string& replacement) {
            if (c.originalRenamed)
                MoveFileA(original.c_str(), (original + ".old").c_str());
            else
                DeleteFileA(original.c_str());
            if (c.newCopyHeldOpen)
                holder = CreateFileA(replacement.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
            newCopy = replacement;
            return static_cast<unsigned long>(c.error);
        };
        f.engine.SetTitle(title);
        bool raised = false;
        try {
            f.engine.WriteTag();
        } catch (const EFCreateError& e) {
            raised = true;
            EXPECT_NE(std::string(e.what()).find(newCopy), std::string::npos) << e.what();
        }
        id3sys::ReplaceCallForTests = nullptr;
        if (holder != INVALID_HANDLE_VALUE)
            CloseHandle(holder);
        EXPECT_EQ(raised, c.newCopyHeldOpen);
        EXPECT_EQ(f.events, raised ? std::vector<std::string>{} : std::vector<std::string>{"write"});
        EXPECT_EQ(f.engine.Active(), !raised);
        // The complete new file, under the name or, when it could not get there, beside it.
        const std::string file = raised ? newCopy : f.path;
        const Reading back = ReadBack(file);
        EXPECT_EQ(back.title, title);
        EXPECT_TRUE(SameBytes(TempDir::ReadFile(file).substr(back.tagLength), audio));
    }
}

TEST(WriteTag, ReplacedFileKeepsItsAttributes)
{
    OpenedFile f(kTagOf1000 + Audio(100));
    SetFileAttributesA(f.path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    f.engine.SetTitle(std::string(2000, 'x'));
    f.engine.WriteTag();
    EXPECT_EQ(GetFileAttributesA(f.path.c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    SetFileAttributesA(f.path.c_str(), FILE_ATTRIBUTE_NORMAL);
}
#endif
