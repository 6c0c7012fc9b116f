#include "ID3Header.h"

#include <cstring>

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
}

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

    std::uint8_t start[6];
    if (!ReadExact(stream, start, sizeof start) || std::memcmp(start, "ID3", 3) != 0 || start[3] > 4)
        return absent();
    VersionNumber = start[3];
    VersionRevision = start[4];
    const std::uint8_t flags = start[5];
    Unsynchronisation = (flags & 0x80) != 0;
    ExtendedHeaderPresent = (flags & 0x40) != 0;
    Experimental = (flags & 0x20) != 0;
    FooterPresent = (flags & 0x10) != 0;

    std::uint64_t size = 0;
    if (!ReadSyncSafe(stream, 4, size))
        return absent();
    FSize = static_cast<std::int32_t>(size);
    if (!ExtendedHeaderPresent)
        return true;

    if (VersionNumber == 3) {
        // ID3v2.3 lays its extended header out differently; it is passed over by its own size
        // field, which does not count its four size bytes.
        std::uint32_t skip = 0;
        if (!ReadBigEndian(stream, 4, skip))
            return absent();
        const std::int64_t after = stream.GetPosition() + skip;
        if (after > stream.GetSize())
            return absent();
        stream.SetPosition(after);
        FExtendedHeaderBytesRead = static_cast<std::int32_t>(4 + static_cast<std::int64_t>(skip));
        return true;
    }

    std::uint8_t fixed[6];
    if (!ReadExact(stream, fixed, sizeof fixed))
        return absent();
    const std::uint8_t extendedFlags = fixed[5];
    FExtendedHeader.TagIsAnUpdate = (extendedFlags & 0x40) != 0;
    FExtendedHeader.CRCDataPresent = (extendedFlags & 0x20) != 0;
    FExtendedHeader.TagRestricted = (extendedFlags & 0x10) != 0;
    if (FExtendedHeader.CRCDataPresent) {
        std::uint64_t crc = 0;
        if (!ReadSyncSafe(stream, 5, crc))
            return absent();
        FExtendedHeader.SetCRCData(crc);
    }
    if (FExtendedHeader.TagRestricted) {
        std::uint8_t restrictions = 0;
        if (!ReadExact(stream, &restrictions, 1))
            return absent();
        FExtendedHeader.TagRestrictions().SetFromByte(restrictions);
    }
    FExtendedHeaderBytesRead = FExtendedHeader.StoredSize();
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
    if (Unsynchronisation)
        flags |= 0x80;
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
