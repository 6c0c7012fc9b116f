#include "ID3Header.h"

#include <algorithm>
#include <cstring>

#include "ID3Frames.h"
#include "ID3Stream.h"

void TID3TagRestrictions::Clear()
{
    ImageEncodingRestrictions = false;
    ImageSize = irNone;
    TagSize = sr128Frames_1MB;
    TextEncodingRestrictions = false;
    TextSize = trNone;
}

void TID3TagRestrictions::SetFromByte(std::uint8_t b)
{
    Clear();
    ImageSize = static_cast<TID3ImageSizeRestrictions>(b & 0x03);
    ImageEncodingRestrictions = (b & 0x04) != 0;
    TextSize = static_cast<TID3TextSizeRestrictions>((b >> 3) & 0x03);
    TextEncodingRestrictions = (b & 0x20) != 0;
    TagSize = static_cast<TID3TagSizeRestrictions>((b >> 6) & 0x03);
}

std::uint8_t TID3TagRestrictions::GetAsByte() const
{
    std::uint8_t b = ImageSize;
    if (ImageEncodingRestrictions)
        b |= 0x04;
    b |= static_cast<std::uint8_t>(TextSize * 0x08);
    if (TextEncodingRestrictions)
        b |= 0x20;
    b |= static_cast<std::uint8_t>(TagSize * 0x40);
    return b;
}

void TID3ExtendedHeader::SetCRCData(TCRCData value)
{
    FCRCData = value;
    CRCDataPresent = true;
}

void TID3ExtendedHeader::Clear()
{
    FCRCData = 0;
    CRCDataPresent = false;
    TagIsAnUpdate = false;
    TagRestricted = false;
    FTagRestrictions.Clear();
}

std::int32_t TID3ExtendedHeader::StoredSize() const
{
    return 6 + (CRCDataPresent ? 5 : 0) + (TagRestricted ? 1 : 0);
}

void TID3Header::Assign(const TID3Header& source)
{
    Experimental = source.Experimental;
    ExtendedHeaderPresent = source.ExtendedHeaderPresent;
    FooterPresent = source.FooterPresent;
    Unsynchronisation = source.Unsynchronisation;
    VersionNumber = source.VersionNumber;
    VersionRevision = source.VersionRevision;
    FExtendedHeader = source.FExtendedHeader;
}

void TID3Header::Clear()
{
    Experimental = false;
    FExtendedHeader.Clear();
    ExtendedHeaderPresent = false;
    FooterPresent = false;
    VersionNumber = 4;
    VersionRevision = 0;
    FSize = 0;
    FExtendedHeaderBytesRead = 0;
    FVersion2Compressed = false;
}

namespace
{
// Whether "3DI" with the header's version and size stands at the given place: only then does the
// tag end with a footer.
bool FooterAt(TStream& stream, std::int64_t at, const std::uint8_t* header)
{
    std::uint8_t footer[10];
    return ReadExactAt(stream, at, footer, sizeof footer) && std::memcmp(footer, "3DI", 3) == 0 &&
           footer[3] == header[3] && std::memcmp(footer + 6, header + 6, 4) == 0;
}
} // namespace

bool TID3Header::ReadFromStream(TStream& stream)
{
    const bool unsynchronisationBefore = Unsynchronisation;
    Clear();
    FSize = -1;
    auto absent = [&] {
        Clear();
        FSize = -1;
        Unsynchronisation = unsynchronisationBefore;
        return false;
    };

    const std::int64_t tagStart = stream.GetPosition();
    std::uint8_t header[10];
    if (!ReadExact(stream, header, 6) || std::memcmp(header, "ID3", 3) != 0 || header[3] > 4)
        return absent();
    VersionNumber = header[3];
    VersionRevision = header[4];
    const std::uint8_t flags = header[5];
    Unsynchronisation = (flags & 0x80) != 0;
    ExtendedHeaderPresent = (flags & 0x40) != 0;
    Experimental = (flags & 0x20) != 0;
    if (VersionNumber == 2) {
        // Version 2 has no extended header: its flag 0x40 means compression.
        FVersion2Compressed = ExtendedHeaderPresent;
        ExtendedHeaderPresent = false;
    }

    if (!ReadExact(stream, header + 6, 4))
        return absent();
    FSize = static_cast<std::int32_t>(DecodeSyncSafe(header + 6, 4));
    // Only version 4 knows a footer, and some taggers set the flag without writing one: a flag
    // believed there would count ten bytes of audio as the tag's.
    FooterPresent =
        (flags & 0x10) != 0 && VersionNumber == 4 && FooterAt(stream, tagStart + 10 + FSize, header);
    if (ExtendedHeaderPresent && !WholeTagUnsynchronised())
        ReadExtendedHeader(stream, FSize);
    return true;
}

void TID3Header::ReadExtendedHeader(TStream& stream, std::int64_t room)
{
    const std::int64_t start = stream.GetPosition();
    room = std::min(room, stream.GetSize() - start);
    if (!ReadExtendedHeaderWithin(stream, room)) {
        // No extended header can stand here: the flag was set without one.
        stream.SetPosition(start);
        ExtendedHeaderPresent = false;
        FExtendedHeader.Clear();
        FExtendedHeaderBytesRead = 0;
    }
}

bool TID3Header::ReadExtendedHeaderWithin(TStream& stream, std::int64_t room)
{
    const std::int64_t start = stream.GetPosition();
    // Its first bytes are a size: a frame ID there is the first frame.
    std::uint8_t sizeBytes[4];
    if (!ReadExactAt(stream, start, sizeBytes, sizeof sizeBytes) ||
        IsValidFrameID(reinterpret_cast<const char*>(sizeBytes)))
        return false;
    if (VersionNumber == 3) {
        // ID3v2.3 lays its extended header out differently; it is passed over by its own size
        // field, which does not count its four size bytes.
        std::uint32_t skip = 0;
        if (!ReadBigEndian(stream, 4, skip) || 4 + static_cast<std::int64_t>(skip) > room)
            return false;
        stream.SetPosition(start + 4 + static_cast<std::int64_t>(skip));
        FExtendedHeaderBytesRead = static_cast<std::int32_t>(4 + skip);
        return true;
    }
    // The size counts the whole extended header. The engine's own layout carries the CRC and the
    // restrictions byte bare; the standard one gives each flag's data a length byte and may
    // have more than one flag byte. The size tells them apart and where the frames begin.
    std::uint8_t fixed[6];
    if (!ReadExact(stream, fixed, sizeof fixed))
        return false;
    const std::uint64_t size = DecodeSyncSafe(fixed, 4);
    const std::uint8_t flagCount = fixed[4];
    std::uint8_t extendedFlags = fixed[5];
    const bool update = (extendedFlags & 0x40) != 0;
    const bool crc = (extendedFlags & 0x20) != 0;
    const bool restricted = (extendedFlags & 0x10) != 0;
    const std::uint64_t ownSize = 6 + (crc ? 5 : 0) + (restricted ? 1 : 0);
    const std::uint64_t standardSize =
        5 + static_cast<std::uint64_t>(flagCount) +
        (flagCount > 0 ? (update ? 1 : 0) + (crc ? 6 : 0) + (restricted ? 2 : 0) : 0);
    const bool standard = size == standardSize && size != ownSize;
    if (standard && flagCount == 0)
        extendedFlags = 0; // the byte read as flags already belongs to the frames
    FExtendedHeader.TagIsAnUpdate = (extendedFlags & 0x40) != 0;
    FExtendedHeader.CRCDataPresent = (extendedFlags & 0x20) != 0;
    FExtendedHeader.TagRestricted = (extendedFlags & 0x10) != 0;

    // One flag's data: bare in the engine's layout, after its length byte in the standard one.
    auto flagData = [&](std::int32_t bareLength, std::uint8_t* data) {
        std::uint8_t length = static_cast<std::uint8_t>(bareLength);
        if (standard && !ReadExact(stream, &length, 1))
            return false;
        std::uint8_t bytes[255];
        if (!ReadExact(stream, bytes, length))
            return false;
        if (length == bareLength && data != nullptr)
            std::memcpy(data, bytes, static_cast<std::size_t>(length));
        return true;
    };
    if (standard && flagCount > 1) {
        std::uint8_t ignored[255];
        if (!ReadExact(stream, ignored, flagCount - 1))
            return false;
    }
    if (standard && FExtendedHeader.TagIsAnUpdate && !flagData(0, nullptr))
        return false;
    if (FExtendedHeader.CRCDataPresent) {
        std::uint8_t crcBytes[5] = {};
        if (!flagData(5, crcBytes))
            return false;
        FExtendedHeader.SetCRCData(DecodeSyncSafe(crcBytes, 5));
    }
    if (FExtendedHeader.TagRestricted) {
        std::uint8_t restrictions = 0;
        if (!flagData(1, &restrictions))
            return false;
        FExtendedHeader.TagRestrictions().SetFromByte(restrictions);
    }

    FExtendedHeaderBytesRead = static_cast<std::int32_t>(stream.GetPosition() - start);
    if (FExtendedHeaderBytesRead > room)
        return false;
    // A plausible size field decides where the frames begin, also past data not understood.
    if (size >= 5 && size <= static_cast<std::uint64_t>(room) &&
        static_cast<std::int64_t>(size) != FExtendedHeaderBytesRead) {
        stream.SetPosition(start + static_cast<std::int64_t>(size));
        FExtendedHeaderBytesRead = static_cast<std::int32_t>(size);
    }
    return true;
}

std::int32_t TID3Header::WriteToStream(TStream& stream, bool footer)
{
    stream.WriteBuffer(footer ? "3DI" : "ID3", 3);
    // A version-2 tag is written in the later layout, so its header says so.
    const bool raised = VersionNumber == 2;
    const std::uint8_t version[2] = {raised ? std::uint8_t{4} : VersionNumber,
                                     raised ? std::uint8_t{0} : VersionRevision};
    stream.WriteBuffer(version, 2);
    // ID3v2.3 has an extended header of another layout, whose values the engine does not carry:
    // a version-3 tag is written without one.
    const bool withExtendedHeader = ExtendedHeaderPresent && VersionNumber != 3;
    std::uint8_t flags = 0;
    if (withExtendedHeader)
        flags |= 0x40;
    if (Experimental)
        flags |= 0x20;
    if (FooterPresent)
        flags |= 0x10;
    stream.WriteBuffer(&flags, 1);

    const auto result = static_cast<std::int32_t>(stream.GetPosition());
    if (footer) {
        WriteSyncSafe(stream, static_cast<std::uint32_t>(FSize), 4);
        return result;
    }
    FSize = 0;
    WriteSyncSafe(stream, 0, 4);
    if (!withExtendedHeader)
        return result;

    WriteSyncSafe(stream, static_cast<std::uint64_t>(FExtendedHeader.StoredSize()), 4);
    std::uint8_t extended[2] = {1, 0};
    if (FExtendedHeader.TagIsAnUpdate)
        extended[1] |= 0x40;
    if (FExtendedHeader.CRCDataPresent)
        extended[1] |= 0x20;
    if (FExtendedHeader.TagRestricted)
        extended[1] |= 0x10;
    stream.WriteBuffer(extended, 2);
    if (FExtendedHeader.CRCDataPresent)
        WriteSyncSafe(stream, FExtendedHeader.CRCData(), 5);
    if (FExtendedHeader.TagRestricted) {
        const std::uint8_t restrictions = FExtendedHeader.TagRestrictions().GetAsByte();
        stream.WriteBuffer(&restrictions, 1);
    }
    return result;
}
