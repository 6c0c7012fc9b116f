// The frames of a tag: a collection of items, each with its four-character ID, status and
// format flags, group and encryption bytes, and its body; read from and written to a stream in
// the frame layout of the tag's version.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ID3Stream.h"
#include "Streams.h"

class TID3Engine;
class TID3Frames;

class TID3Frames_Item
{
  public:
    explicit TID3Frames_Item(TID3Frames* collection);
    TID3Frames_Item(const TID3Frames_Item&) = delete;
    TID3Frames_Item& operator=(const TID3Frames_Item&) = delete;

    // Plain flags.
    bool Encrypted = false;
    bool FileAlterDiscardable = false;
    bool Grouping = false;
    bool ReadOnly = false;
    bool TagAlterDiscardable = false;
    // The body was unsynchronised in the file; it is restored on reading and never
    // unsynchronised on writing, so the flag is not written.
    bool UnSynchronisation = false;
    bool DataLengthIndicator = false;

    bool Compress() const { return FCompress; }
    // Also sets DataLengthIndicator, whatever the value.
    void SetCompress(bool value);
    std::uint8_t EncryptionID() const { return FEncryptionID; }
    // Also sets Encrypted.
    void SetEncryptionID(std::uint8_t value);
    std::uint8_t GroupID() const { return FGroupID; }
    // Also sets Grouping.
    void SetGroupID(std::uint8_t value);

    // The ID's characters up to the first zero byte, at most four.
    std::string Name() const;
    // A text of four or more characters sets the ID to its first four; a shorter one is ignored.
    void SetName(const std::string& value);
    // The four ID bytes as they stand (four zero bytes for a new item).
    const std::array<char, 4>& ID() const { return FID; }

    std::int32_t DataSize() const { return static_cast<std::int32_t>(FData.GetSize()); }
    // The body as a text frame: decoded by its encoding byte, cut at its terminator and trimmed.
    std::string AsText();
    // Makes the body the encoding byte 0 and the text's bytes.
    void SetAsText(const std::string& value);

    // The body as the engine works with it: decrypted and decompressed.
    TMemoryStream& Data() { return FData; }

    // The description of the ID, else the ID, else the class name.
    std::string GetDisplayName() const;
    // Copies the source's ID, flags, bytes and body.
    void Assign(const TID3Frames_Item& source);

    TID3Frames* Collection() const { return FCollection; }
    // Position in the collection (0 = first).
    int Index() const;

  private:
    friend class TID3Frames;

    TID3Frames* FCollection;
    std::array<char, 4> FID{};
    bool FCompress = false;
    std::uint8_t FEncryptionID = 0;
    std::uint8_t FGroupID = 0;
    // Reading a body moves its position, also for a caller holding the item as const.
    mutable TMemoryStream FData;
};

class TID3Frames
{
  public:
    explicit TID3Frames(TID3Engine* engine) : FEngine(engine) {}
    TID3Frames(const TID3Frames&) = delete;
    TID3Frames& operator=(const TID3Frames&) = delete;

    // Appends a new, empty item.
    TID3Frames_Item* Add();
    // Raises EListError for a position outside the collection.
    TID3Frames_Item* GetItem(int index) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    void Delete(int index);
    void Clear();
    // The first item whose four ID bytes equal the given ID's (letter case counts); nullptr when
    // none does.
    TID3Frames_Item* FindFrame(const std::string& id) const;
    // Makes this collection a copy of the source: one copied item per source item.
    void Assign(const TID3Frames& source);
    TID3Engine* GetOwner() const { return FEngine; }

    // Replaces the content by the frames at the stream's position, as far as the engine header's
    // tag size and the stream reach, and hands what remains of the tag to the engine as padding.
    void ReadFrames(TStream& stream);
    // The same for a frame area of frameBytes bytes (a tag's restored bytes, for instance).
    void ReadFrames(TStream& stream, std::int64_t frameBytes);
    // Writes every frame at the stream's position and records the bytes written as the engine
    // header's tag size.
    void WriteFrames(TStream& stream);

  private:
    friend class TID3Frames_Item;

    enum class TFrameRead { Read, Skipped, Ended };
    struct TFrameWalk {
        // Bytes of the frame area from the current frame on.
        std::int64_t room;
        // Bytes that compressed frames may still inflate to.
        std::int64_t inflateLeft;
        TInflater inflater;
        // Whether the version 4 sizes of this tag have been found synchsafe or plain, and which.
        bool sizesChosen = false;
        bool plainSizes = false;
    };
    TFrameRead ReadFrame(TStream& stream, std::uint8_t version, TFrameWalk& walk);
    TID3Frames_Item* AddWithID(const char* id);
    void WriteFrame(TStream& stream, TID3Frames_Item& item, TMemoryStream& work, TCompressor& compressor,
                    std::uint8_t version);

    TID3Engine* FEngine;
    std::vector<std::unique_ptr<TID3Frames_Item>> FItems;
};

// All four bytes are digits or capital letters.
bool IsValidFrameID(const char* id);
// The encoding byte and the text of a text frame body; an empty body gives encoding 0 and no
// text and is not touched, else the body's position is 0 afterwards.
std::string StreamToText(TStream& stream, std::uint8_t& encoding);
// Makes the stream a text frame body: the encoding byte, then the text's bytes, no terminator.
void TextToStream(std::uint8_t encoding, const std::string& text, TStream& stream);
