// The tag header: what the 10-byte ID3v2 header, the extended header and its restrictions byte
// say, held between reading a tag and writing it. The values are carried, not acted upon.
#pragma once

#include <cstdint>

#include "Streams.h"

class TID3Engine;

enum TID3TagSizeRestrictions : std::uint8_t {
    sr128Frames_1MB,
    sr64Frames_128KB,
    sr32Frames_40KB,
    sr32Frames_4KB
};
enum TID3TextSizeRestrictions : std::uint8_t { trNone, tr1024max, tr128max, tr30max };
enum TID3ImageSizeRestrictions : std::uint8_t { irNone, ir256x256max, ir64x64max, ir64x64fixed };

class TID3TagRestrictions
{
  public:
    bool ImageEncodingRestrictions = false;
    TID3ImageSizeRestrictions ImageSize = irNone;
    TID3TagSizeRestrictions TagSize = sr128Frames_1MB;
    bool TextEncodingRestrictions = false;
    TID3TextSizeRestrictions TextSize = trNone;

    void Clear();
    void SetFromByte(std::uint8_t b);
    std::uint8_t GetAsByte() const;
};

// The CRC as carried: bits 0 to 34 reach the file.
using TCRCData = std::uint64_t;

class TID3ExtendedHeader
{
  public:
    bool CRCDataPresent = false;
    bool TagIsAnUpdate = false;
    bool TagRestricted = false;

    TCRCData CRCData() const { return FCRCData; }
    // Also marks the CRC as present.
    void SetCRCData(TCRCData value);

    TID3TagRestrictions& TagRestrictions() { return FTagRestrictions; }
    const TID3TagRestrictions& TagRestrictions() const { return FTagRestrictions; }
    // Copies the given restrictions' values.
    void SetTagRestrictions(const TID3TagRestrictions& value) { FTagRestrictions = value; }

    void Clear();
    // Bytes the engine's own layout of this extended header takes: 6, 7, 11 or 12.
    std::int32_t StoredSize() const;

  private:
    TCRCData FCRCData = 0;
    TID3TagRestrictions FTagRestrictions;
};

class TID3Header
{
  public:
    explicit TID3Header(TID3Engine* engine) : FEngine(engine) {}
    TID3Header(const TID3Header&) = delete;
    TID3Header& operator=(const TID3Header&) = delete;

    bool Experimental = false;
    bool ExtendedHeaderPresent = false;
    bool FooterPresent = false;
    bool Unsynchronisation = false;
    std::uint8_t VersionNumber = 0;
    std::uint8_t VersionRevision = 0;

    // The tag size: the bytes after the 10-byte header (extended header, frames, padding; not
    // the footer). 0 after Clear, -1 after a read that found no header.
    std::int32_t FSize = 0;

    TID3ExtendedHeader& ExtendedHeader() { return FExtendedHeader; }
    const TID3ExtendedHeader& ExtendedHeader() const { return FExtendedHeader; }
    // Copies the given extended header's values (its restrictions included).
    void SetExtendedHeader(const TID3ExtendedHeader& value) { FExtendedHeader = value; }
    // Copies the given header's flags, version and extended header; the tag size stays, since
    // it describes this engine's file.
    void Assign(const TID3Header& source);

    TID3Engine* Engine() const { return FEngine; }

    // Resets for a new tag: version 4.0, no flags but Unsynchronisation (which keeps its
    // value), size 0, extended header cleared.
    void Clear();
    // Reads the header and the extended header at the stream's position. False, with FSize -1
    // and the values of Clear, when the bytes are no header ("ID3", version at most 4) or the
    // header is cut short. A footer is announced only by a version 4 header whose flag is set
    // and after whose tag "3DI" with its version and size stands. In a tag unsynchronised as a
    // whole the extended header is left for ReadExtendedHeader on the restored bytes.
    bool ReadFromStream(TStream& stream);
    // Reads the extended header at the stream's position and leaves the stream where the frames
    // begin. room: the bytes of the tag from there on. An extended header that would not fit in
    // them (or in the stream), or whose first bytes are a frame ID, is none: the flag was set
    // without one, so it is cleared and the frames begin right there.
    void ReadExtendedHeader(TStream& stream, std::int64_t room);
    // Writes the header with its extended header (footer False) or the 10-byte footer, and
    // returns the position of the 4-byte size field written. A header's size field is written
    // as zeros and FSize reset to 0; a footer carries FSize. The engine writes no unsynchronised
    // data, so the unsynchronisation flag is never written.
    std::int32_t WriteToStream(TStream& stream, bool footer);

    // Bytes of extended header the last read consumed after the 10-byte header.
    std::int32_t ExtendedHeaderBytesRead() const { return FExtendedHeaderBytesRead; }
    // Versions 2 and 3 unsynchronise the whole tag after the header (frame sizes count the
    // restored bytes); version 4 unsynchronises frame by frame.
    bool WholeTagUnsynchronised() const
    {
        return Unsynchronisation && (VersionNumber == 2 || VersionNumber == 3);
    }
    // A version 2 tag whose flag 0x40 marks it compressed: that layout defines no compression,
    // so its frames cannot be read.
    bool Version2Compressed() const { return FVersion2Compressed; }

  private:
    // False when no extended header fits there; the stream is then anywhere.
    bool ReadExtendedHeaderWithin(TStream& stream, std::int64_t room);

    TID3Engine* FEngine;
    TID3ExtendedHeader FExtendedHeader;
    std::int32_t FExtendedHeaderBytesRead = 0;
    bool FVersion2Compressed = false;
};
