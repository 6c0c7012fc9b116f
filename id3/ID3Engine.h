// The tag engine: one MP3 file, its ID3v2 tag (header and frames) or else its ID3v1 record,
// and the common text frames as properties.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ID3Component.h"
#include "ID3Frames.h"
#include "ID3Header.h"
#include "Streams.h"

class TID3Engine;
class TReadAheadStream;

// Fired with the engine as sender.
using TID3NotifyEvent = std::function<void(TID3Engine* Sender)>;
// Fired with a frame and its body stream, which the handler decrypts or encrypts in place.
using TID3EngineFrameNotify = std::function<void(TID3Frames_Item* Frame, TStream& Stream)>;

class TID3Engine : public TID3Component
{
  public:
    explicit TID3Engine(void* owner);
    // Closes an open file silently: nothing is written and no event fires.
    ~TID3Engine() override;

    // When True, writing the tag also writes the ID3v1 record.
    bool WriteID3V1 = false;
    // When True and the tag is not at offset 0, the whole file is searched for it.
    bool FullID3TagSeek = false;

    TID3NotifyEvent OnReadTag;
    TID3NotifyEvent OnFileOpen;
    TID3NotifyEvent OnFileClose;
    TID3NotifyEvent OnWriteTag;
    TID3NotifyEvent OnEraseTag;
    TID3EngineFrameNotify OnFrameDecrypt;
    TID3EngineFrameNotify OnFrameEncrypt;

    const std::string& FileName() const { return FFileName; }
    // Stored only while inactive; opens nothing.
    void SetFileName(const std::string& value);

    bool Active() const { return FFileStream != nullptr; }
    // True opens an existing file for reading (sharing reading and writing) and reads its tag;
    // a missing file leaves the engine inactive without a report. False closes the file and
    // clears the tag.
    void SetActive(bool value);

    // Texts of the frames TALB, TPE1, TENC, TCON, TIT3, TIT2, TRCK and TYER; empty while inactive
    // or when the frame is missing. Setting them does nothing while inactive.
    std::string Album() const { return GetTextFrame("TALB"); }
    void SetAlbum(const std::string& value) { SetTextFrame("TALB", value); }
    std::string Artist() const { return GetTextFrame("TPE1"); }
    void SetArtist(const std::string& value) { SetTextFrame("TPE1", value); }
    std::string EncodedBy() const { return GetTextFrame("TENC"); }
    void SetEncodedBy(const std::string& value) { SetTextFrame("TENC", value); }
    std::string Genre() const { return GetTextFrame("TCON"); }
    void SetGenre(const std::string& value) { SetTextFrame("TCON", value); }
    std::string SubTitle() const { return GetTextFrame("TIT3"); }
    void SetSubTitle(const std::string& value) { SetTextFrame("TIT3", value); }
    std::string Title() const { return GetTextFrame("TIT2"); }
    void SetTitle(const std::string& value) { SetTextFrame("TIT2", value); }
    std::string Track() const { return GetTextFrame("TRCK"); }
    void SetTrack(const std::string& value) { SetTextFrame("TRCK", value); }
    std::string Year() const { return GetTextFrame("TYER"); }
    void SetYear(const std::string& value) { SetTextFrame("TYER", value); }

    // Bytes of zero padding after the frames; stored as 0 when negative or while the header
    // announces a footer.
    std::int32_t Padding() const { return FPadding; }
    void SetPadding(std::int32_t value);

    TID3Frames& Frames() { return *FFrames; }
    const TID3Frames& Frames() const { return *FFrames; }
    // Copies the given collection's frames.
    void SetFrames(const TID3Frames& value) { FFrames->Assign(value); }
    TID3Header& Header() { return *FHeader; }
    const TID3Header& Header() const { return *FHeader; }
    // Copies the given header's flags, version and extended header.
    void SetHeader(const TID3Header& value) { FHeader->Assign(value); }

    // Where the ID3v2 tag begins and how many bytes it occupies (0 and 0 without one).
    std::uint32_t TagStart() const { return FTagStart; }
    std::uint32_t TagLength() const { return FTagLength; }

    std::string GetTextFrame(const std::string& id) const;
    void SetTextFrame(const std::string& id, const std::string& text);
    // Appends a COMM frame (encoding 0, the language's three bytes, description, 0, text, 0) and
    // returns the number of COMM frames there were before; -1 while inactive.
    int AddComment(const std::string& description, const std::string& text, const std::string& language);
    int FrameCount(const std::string& id) const;
    // Empties the in-memory tag; the file is not touched.
    void ClearTag();

    // Finds the ID3v2 tag's start (at offset 0, or by the whole-file search).
    bool LocateTag();
    // Reads the open file's tag, or its ID3v1 record when it has no ID3v2 tag.
    void LoadTag();
    // Writes the in-memory tag into the file (and the ID3v1 record when WriteID3V1), then fires
    // OnWriteTag; nothing while inactive.
    virtual void WriteTag();
    // Cuts the ID3v2 tag out of the file, then fires OnEraseTag (also when there was none);
    // nothing while inactive.
    virtual void EraseTag();
    // Re-reads the tag while active, discarding unsaved changes.
    virtual void ReadTag();

    // Writes the tag over the old one when it fits in the old one's bytes (the rest becomes
    // padding), else puts it at the start of a new copy of the file without the old tag. The
    // file is opened for writing for the length of the call only. A file that no longer holds
    // the tag read (or last written) at its place, rewritten meanwhile by another program, is
    // left alone: EWriteError naming the file.
    void SaveTag();
    // Removes the ID3v2 tag from the file by way of a new copy; afterwards the engine holds that
    // the file has no tag. Nothing when it has none; EWriteError, as for SaveTag, when the file
    // no longer holds it.
    void RemoveTag();

    // Test hook: called before each block that writing or removal puts into a file, with its place
    // in what the operation writes and its length; an exception it raises ends the operation as a
    // failing device would. Putting an old tag back after a failure calls it too, with the same
    // places.
    std::function<void(std::int64_t at, std::int32_t count)> BeforeWriteBlock;

    // Imports the file's ID3v1 record as frames; nothing without one.
    void ReadID3v1();
    // Writes the ID3v1 record from the text properties, replacing the file's record or appending
    // one.
    void SaveID3v1();

  private:
    // The same on a reader of the open file.
    void LoadTag(TReadAheadStream& file);
    bool LocateTag(TStream& file);
    void ReadID3v1(TStream& file);
    void ReadUnsynchronisedTag(TStream& file);
    void WriteInPlace(TMemoryStream& tag);
    void RewriteWithout(TMemoryStream* tag);
    void CopyToFile(TStream& source, TStream& dest, std::int64_t count, std::int64_t& written);
    void CheckTagStillThere(TStream& file);

    std::uint32_t FTagStart = 0;
    std::uint32_t FTagLength = 0;
    // The first ten bytes of the tag read or last written, while FTagLength is not 0.
    std::array<std::uint8_t, 10> FTagHeader{};
    std::int32_t FPadding = 0;
    std::string FFileName;
    std::unique_ptr<TFileStream> FFileStream;
    std::unique_ptr<TID3Frames> FFrames;
    std::unique_ptr<TID3Header> FHeader;
};
