#include "ID3Frames.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Convert.h"
#include "ID3Engine.h"
#include "ID3Stream.h"
#include "ID3Tables.h"
#include "ID3Text.h"

namespace
{

bool IsFrameIDChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

std::uint32_t BigEndian32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

bool AllZero(const std::uint8_t* bytes, std::int32_t count)
{
    return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

// A walk over the frame headers of a version 4 tag by their sizes alone, with the size fields
// read one way: synchsafe or plain. An invalid ID is passed by its size like any other header, so
// a walk ends only where it lands on zero bytes, exactly at the tag's end, or at a header whose
// frame would run past the tag's end.
struct TSizeWalk {
    enum class TEnd { Running, AtEnd, OnZeros, Past };
    bool plain;
    std::int64_t from;
    std::int64_t at = from;
    // The frames that the reader would keep: valid IDs, up to the first invalid one, whose frames
    // end inside the tag.
    int frames = 0;
    // Every ID passed is valid.
    bool whole = true;
    TEnd end = TEnd::Running;
    // Where the walk lands on zero bytes: how many zero bytes, up to four, stand right before them.
    int zerosBefore = 0;

    bool Running() const { return end == TEnd::Running; }
    // It lands at the tag's end, or on zero bytes that follow at most a text's terminator (three
    // zero bytes). A walk that lands deep inside a run of zero bytes has overshot its frames.
    bool EndsCleanly() const { return end == TEnd::AtEnd || (end == TEnd::OnZeros && zerosBefore < 4); }

    // One header further; only its ten bytes are looked at, together with the four before them for
    // where they are zero bytes. A walk that reaches the tag's end or passes it ends at once, so
    // the other one needs no bytes to know that it is behind. True when the bytes looked at hold
    // data (not only zero bytes).
    bool Step(TStream& stream, std::int64_t tagEnd)
    {
        const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(10, tagEnd - at));
        const auto behind = static_cast<std::int32_t>(std::min<std::int64_t>(4, at - from));
        std::uint8_t bytes[14];
        if (!LookAheadAt(stream, at - behind, bytes, behind + count)) {
            end = TEnd::Past;
            return false;
        }
        const std::uint8_t* head = bytes + behind;
        // A whole header of zero bytes, or zero bytes up to the tag's end; four zero bytes with
        // data after them are an invalid ID.
        if (AllZero(head, count)) {
            end = TEnd::OnZeros;
            while (zerosBefore < behind && head[-1 - zerosBefore] == 0)
                ++zerosBefore;
            return false;
        }
        // A header that the tag does not hold whole, or whose frame runs past the tag's end, is no
        // frame.
        if (count < 10) {
            end = TEnd::Past;
            return true;
        }
        const std::int64_t next =
            at + 10 + static_cast<std::int64_t>(plain ? BigEndian32(head + 4) : DecodeSyncSafe(head + 4, 4));
        if (next > tagEnd) {
            end = TEnd::Past;
            return true;
        }
        if (!IsValidFrameID(reinterpret_cast<const char*>(head)))
            whole = false;
        else if (whole)
            ++frames;
        at = next;
        if (at == tagEnd)
            end = TEnd::AtEnd;
        return true;
    }
};

// Whether every byte from `at` up to the tag's end is zero: only then do zero bytes begin the
// padding. Bytes the stream does not hold (a tag size that runs past the file's end) count as zero
// bytes, as the reader takes them for padding.
bool OnlyZerosUpTo(TStream& stream, std::int64_t at, std::int64_t tagEnd)
{
    std::uint8_t chunk[4096];
    while (at < tagEnd) {
        const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(sizeof chunk, tagEnd - at));
        if (!LookAheadAt(stream, at, chunk, count))
            return true;
        if (!AllZero(chunk, count))
            return false;
        at += count;
    }
    return true;
}

// Rule 0 below: the size field where the readings part is no synchsafe integer, and the plain walk
// is whole and stays inside the tag.
bool PartingSizeSettlesPlain(const TSizeWalk& plain, bool partingSizeIsNoSynchsafe)
{
    return partingSizeIsNoSynchsafe && plain.whole && plain.end != TSizeWalk::TEnd::Past;
}

// Which reading holds once both walks have ended, by these rules in this order:
// 0. The size field where the readings part holds a byte of 0x80 or more, which no synchsafe
//    integer has, and the plain walk is whole and stays inside the tag: plain sizes. Only that
//    field counts: a header that only the synchsafe walk meets later may be leftover bytes of an
//    older plain-size tag.
// 1. The synchsafe walk is whole and ends at the tag's end or in the padding: synchsafe sizes.
// 2. The plain walk is whole, ends cleanly and keeps as many frames as the synchsafe one or more:
//    plain sizes.
// 3. The synchsafe walk ends at the tag's end or in the padding past an invalid ID (one damaged
//    frame of a synchsafe tag): synchsafe sizes.
// 4. The walk that keeps more frames; on a tie the plain one only where it ends cleanly.
bool PlainSizesHold(const TSizeWalk& synchsafe, const TSizeWalk& plain, bool partingSizeIsNoSynchsafe,
                    bool synchsafeEndsInPadding)
{
    using TEnd = TSizeWalk::TEnd;
    if (PartingSizeSettlesPlain(plain, partingSizeIsNoSynchsafe))
        return true;
    const bool synchsafeEndsAsATagMay = synchsafe.end == TEnd::AtEnd || synchsafeEndsInPadding;
    if (synchsafe.whole && synchsafeEndsAsATagMay)
        return false;
    if (plain.whole && plain.EndsCleanly() && plain.frames >= synchsafe.frames)
        return true;
    if (synchsafeEndsAsATagMay)
        return false;
    return plain.frames > synchsafe.frames || (plain.frames == synchsafe.frames && plain.EndsCleanly());
}

// Whether the synchsafe walk has ended in the padding: on zero bytes that the plain walk found no
// data after, and either landed on too (zero bytes on which both walks land end the frames
// whichever the reading, so they count as the padding even with bytes of an older tag after them,
// as in a podcast tag shrunk in place) or that run up to the tag's end.
bool SynchsafeEndsInPadding(TStream& stream, const TSizeWalk& synchsafe, const TSizeWalk& plain,
                            bool dataAfterSynchsafeZeros, std::int64_t tagEnd)
{
    using TEnd = TSizeWalk::TEnd;
    if (synchsafe.end != TEnd::OnZeros || dataAfterSynchsafeZeros)
        return false;
    return (plain.end == TEnd::OnZeros && plain.at == synchsafe.at) ||
           OnlyZerosUpTo(stream, synchsafe.at, tagEnd);
}

// Whether a size field holds a byte of 0x80 or more: it is no synchsafe integer.
bool IsNoSynchsafeInteger(const std::uint8_t* sizeField)
{
    return std::any_of(sizeField, sizeField + 4, [](std::uint8_t b) { return (b & 0x80) != 0; });
}

// Whether the frame sizes of a version 4 tag, from the frame at `from` on, are plain integers (as
// some taggers wrote them) rather than synchsafe ones, as the format has them (PlainSizesHold).
// `partingSize` is the size field of the frame at `from`, the first whose size reads otherwise as
// a plain integer. The walks go on together, the one behind first, so the bytes are looked at in
// ascending order, and stop once the outcome is certain: counts only grow.
bool HasPlainFrameSizes(TStream& stream, std::int64_t from, std::int64_t tagEnd,
                        const std::uint8_t* partingSize)
{
    using TEnd = TSizeWalk::TEnd;
    if (from >= tagEnd)
        return false;
    const bool partingSizeIsNoSynchsafe = IsNoSynchsafeInteger(partingSize);
    TSizeWalk synchsafe{false, from};
    TSizeWalk plain{true, from};
    // The plain walk found data after the zero bytes where the synchsafe one landed: those were no
    // padding.
    bool dataAfterSynchsafeZeros = false;
    while (synchsafe.Running() || plain.Running()) {
        if (!plain.Running()) {
            // Rule 0 holds as soon as the plain walk has ended whole inside the tag.
            if (PartingSizeSettlesPlain(plain, partingSizeIsNoSynchsafe))
                return true;
            // Otherwise synchsafe sizes: rules 2 and 4 cannot favour a plain walk that has ended
            // with fewer frames, or with as many and not cleanly, and rules 1 and 3 favour only
            // synchsafe sizes.
            if (synchsafe.frames > plain.frames || (synchsafe.frames == plain.frames && !plain.EndsCleanly()))
                return false;
        }
        // Plain sizes by rule 2 or 4: past the tag's end or short of its padding the synchsafe walk
        // meets neither rule 1 nor rule 3, and rule 4 favours more frames.
        if ((synchsafe.end == TEnd::Past || dataAfterSynchsafeZeros) && plain.frames > synchsafe.frames)
            return true;
        TSizeWalk& behind =
            !plain.Running() || (synchsafe.Running() && synchsafe.at <= plain.at) ? synchsafe : plain;
        const std::int64_t looked = behind.at;
        // The one behind goes first, so the plain walk looks past the synchsafe landing only once
        // the synchsafe walk has ended there.
        if (behind.Step(stream, tagEnd) && &behind == &plain && synchsafe.end == TEnd::OnZeros &&
            looked > synchsafe.at)
            dataAfterSynchsafeZeros = true;
    }
    // Whether the synchsafe walk ended in the padding may take reading the padding: it is asked
    // only where the answer changes the outcome.
    const bool plainIfPadding = PlainSizesHold(synchsafe, plain, partingSizeIsNoSynchsafe, true);
    if (plainIfPadding == PlainSizesHold(synchsafe, plain, partingSizeIsNoSynchsafe, false))
        return plainIfPadding;
    return SynchsafeEndsInPadding(stream, synchsafe, plain, dataAfterSynchsafeZeros, tagEnd)
               ? plainIfPadding
               : !plainIfPadding;
}

std::int32_t ClampToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(
        std::max<std::int64_t>(std::numeric_limits<std::int32_t>::min(),
                               std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max())));
}

} // namespace

bool IsValidFrameID(const char* id)
{
    return std::all_of(id, id + 4, IsFrameIDChar);
}

std::string StreamToText(TStream& stream, std::uint8_t& encoding)
{
    encoding = 0;
    const std::int64_t size = stream.GetSize();
    if (size == 0)
        return std::string();
    stream.SetPosition(0);
    stream.Read(&encoding, 1);
    std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(size - 1, 0)), '\0');
    const std::int32_t got =
        bytes.empty() ? 0 : stream.Read(&bytes[0], static_cast<std::int32_t>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(std::max(got, 0)));
    const std::string text =
        DecodeFrameText(encoding, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    stream.SetPosition(0);
    return Trim(text);
}

void TextToStream(std::uint8_t encoding, const std::string& text, TStream& stream)
{
    stream.SetPosition(0);
    stream.SetSize(0);
    stream.WriteBuffer(&encoding, 1);
    stream.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    stream.SetPosition(0);
}

// ---------------------------------------------------------------- item

TID3Frames_Item::TID3Frames_Item(TID3Frames* collection) : FCollection(collection) {}

void TID3Frames_Item::SetCompress(bool value)
{
    FCompress = value;
    DataLengthIndicator = true;
}

void TID3Frames_Item::SetEncryptionID(std::uint8_t value)
{
    FEncryptionID = value;
    Encrypted = true;
}

void TID3Frames_Item::SetGroupID(std::uint8_t value)
{
    FGroupID = value;
    Grouping = true;
}

std::string TID3Frames_Item::Name() const
{
    const auto end = std::find(FID.begin(), FID.end(), '\0');
    return std::string(FID.begin(), end);
}

void TID3Frames_Item::SetName(const std::string& value)
{
    if (value.size() >= FID.size())
        std::copy_n(value.begin(), FID.size(), FID.begin());
}

std::string TID3Frames_Item::AsText()
{
    std::uint8_t encoding = 0;
    const std::string text = StreamToText(FData, encoding);
    FData.SetPosition(0);
    return text;
}

void TID3Frames_Item::SetAsText(const std::string& value)
{
    TextToStream(0, value, FData);
}

std::string TID3Frames_Item::GetDisplayName() const
{
    const std::string id = Name();
    if (id.empty())
        return "TID3Frames_Item";
    std::string description;
    return FindFrameDescription(id, description) ? description : id;
}

void TID3Frames_Item::Assign(const TID3Frames_Item& source)
{
    if (&source == this)
        return;
    Encrypted = source.Encrypted;
    FileAlterDiscardable = source.FileAlterDiscardable;
    Grouping = source.Grouping;
    ReadOnly = source.ReadOnly;
    TagAlterDiscardable = source.TagAlterDiscardable;
    UnSynchronisation = source.UnSynchronisation;
    DataLengthIndicator = source.DataLengthIndicator;
    FID = source.FID;
    FCompress = source.FCompress;
    FEncryptionID = source.FEncryptionID;
    FGroupID = source.FGroupID;
    FData.SetSize(0);
    FData.WriteBuffer(source.FData.Memory(), static_cast<std::int32_t>(source.FData.GetSize()));
    FData.SetPosition(0);
}

int TID3Frames_Item::Index() const
{
    const auto& items = FCollection->FItems;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].get() == this)
            return static_cast<int>(i);
    }
    return -1;
}

// ---------------------------------------------------------------- collection

TID3Frames_Item* TID3Frames::Add()
{
    FItems.push_back(std::make_unique<TID3Frames_Item>(this));
    return FItems.back().get();
}

TID3Frames_Item* TID3Frames::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(Format("List index out of bounds (%d)", index));
    return FItems[static_cast<std::size_t>(index)].get();
}

void TID3Frames::Delete(int index)
{
    GetItem(index);
    FItems.erase(FItems.begin() + index);
}

void TID3Frames::Clear()
{
    FItems.clear();
}

TID3Frames_Item* TID3Frames::FindFrame(const std::string& id) const
{
    if (id.size() < 4)
        return nullptr;
    for (const auto& item : FItems) {
        if (std::memcmp(item->FID.data(), id.data(), 4) == 0)
            return item.get();
    }
    return nullptr;
}

void TID3Frames::Assign(const TID3Frames& source)
{
    if (&source == this)
        return;
    Clear();
    for (const auto& item : source.FItems)
        Add()->Assign(*item);
}

TID3Frames_Item* TID3Frames::AddWithID(const char* id)
{
    TID3Frames_Item* item = Add();
    std::memcpy(item->FID.data(), id, 4);
    return item;
}

TID3Frames::TFrameRead TID3Frames::ReadFrame(TStream& stream, std::uint8_t version, TFrameWalk& walk)
{
    TID3Frames_Item* item = nullptr;
    std::uint32_t bodySize = 0;
    std::int64_t headBytes = 0;
    bool unsynchronised = false;
    char version2ID[3] = {};
    const std::int64_t frameStart = stream.GetPosition();
    const std::int64_t tagEnd = frameStart + walk.room;
    // A frame is passed over by the bytes its header gives it, as far as the tag holds them.
    auto passOver = [&](std::int64_t frameBytes) {
        stream.SetPosition(std::min({frameStart + frameBytes, tagEnd, stream.GetSize()}));
        return TFrameRead::Skipped;
    };

    if (version == 2) {
        // ID3v2.2: three-character IDs, three-byte plain sizes, no flags.
        std::uint8_t head[6];
        if (walk.room < static_cast<std::int64_t>(sizeof head) || !ReadExact(stream, head, sizeof head) ||
            !std::all_of(head, head + 3, IsFrameIDChar))
            return TFrameRead::Ended;
        headBytes = sizeof head;
        bodySize =
            static_cast<std::uint32_t>(head[3]) << 16 | static_cast<std::uint32_t>(head[4]) << 8 | head[5];
        std::memcpy(version2ID, head, 3);
        const char* id = FrameIDFromVersion2(version2ID);
        if (id == nullptr)
            return passOver(headBytes + bodySize);
        item = AddWithID(id);
    } else {
        // A frame header that the tag does not hold whole is none: the tag ends there.
        std::uint8_t head[10];
        if (walk.room < static_cast<std::int64_t>(sizeof head) || !ReadExact(stream, head, sizeof head) ||
            !IsValidFrameID(reinterpret_cast<const char*>(head)))
            return TFrameRead::Ended;
        const std::uint8_t status = head[8];
        const std::uint8_t format = head[9];
        std::uint8_t extra[6];
        // The bytes between the frame header and the body, once the frame's size (which counts
        // them) is known; then the frame's item. Flags that announce more bytes than the size
        // holds are wrong, but the size still tells where the next frame begins.
        auto readExtraBytes = [&](std::uint32_t size, std::uint32_t extraSize) {
            if (extraSize > size)
                return passOver(sizeof head + size);
            headBytes = sizeof head + extraSize;
            if (headBytes > walk.room || !ReadExact(stream, extra, static_cast<std::int32_t>(extraSize)))
                return TFrameRead::Ended;
            bodySize = size - extraSize;
            item = AddWithID(reinterpret_cast<const char*>(head));
            return TFrameRead::Read;
        };
        if (version == 3) {
            // ID3v2.3: plain size counting everything after the frame header; the decompressed
            // size, the encryption method and the group byte come first, in that order.
            const bool compressed = (format & 0x80) != 0;
            const bool encrypted = (format & 0x40) != 0;
            const bool grouped = (format & 0x20) != 0;
            const std::uint32_t extraSize = (compressed ? 4 : 0) + (encrypted ? 1 : 0) + (grouped ? 1 : 0);
            const TFrameRead head3 = readExtraBytes(BigEndian32(head + 4), extraSize);
            if (head3 != TFrameRead::Read)
                return head3;
            item->TagAlterDiscardable = (status & 0x80) != 0;
            item->FileAlterDiscardable = (status & 0x40) != 0;
            item->ReadOnly = (status & 0x20) != 0;
            item->FCompress = compressed;
            item->DataLengthIndicator = compressed;
            item->Encrypted = encrypted;
            item->Grouping = grouped;
            std::size_t at = compressed ? 4 : 0;
            if (encrypted)
                item->FEncryptionID = extra[at++];
            if (grouped)
                item->FGroupID = extra[at];
        } else {
            // The ID3v2.4 layout: a synchsafe size that counts the group byte, the encryption
            // byte and the data length as well as the body.
            const bool grouped = (format & 0x40) != 0;
            const bool encrypted = (format & 0x04) != 0;
            const bool lengthIndicated = (format & 0x01) != 0;
            const std::uint32_t extraSize =
                (grouped ? 1 : 0) + (encrypted ? 1 : 0) + (lengthIndicated ? 4 : 0);
            // Some taggers wrote plain integers here. Which reading holds is chosen once per tag,
            // at its first frame whose size reads otherwise as a plain integer (the frames before
            // it read alike either way); a tag without one never needs the choice.
            const auto synchsafeSize = static_cast<std::uint32_t>(DecodeSyncSafe(head + 4, 4));
            const std::uint32_t plainSize = BigEndian32(head + 4);
            if (!walk.sizesChosen && plainSize != synchsafeSize) {
                walk.plainSizes =
                    HasPlainFrameSizes(stream, frameStart, std::min(tagEnd, stream.GetSize()), head + 4);
                walk.sizesChosen = true;
            }
            const std::uint32_t size = walk.plainSizes ? plainSize : synchsafeSize;
            const TFrameRead head4 = readExtraBytes(size, extraSize);
            if (head4 != TFrameRead::Read)
                return head4;
            item->TagAlterDiscardable = (status & 0x40) != 0;
            item->FileAlterDiscardable = (status & 0x20) != 0;
            item->ReadOnly = (status & 0x10) != 0;
            item->Grouping = grouped;
            item->FCompress = (format & 0x08) != 0;
            item->Encrypted = encrypted;
            item->UnSynchronisation = (format & 0x02) != 0;
            item->DataLengthIndicator = lengthIndicated;
            std::size_t at = 0;
            if (grouped)
                item->FGroupID = extra[at++];
            if (encrypted)
                item->FEncryptionID = extra[at];
            // The header's flag says that every frame is unsynchronised.
            unsynchronised = item->UnSynchronisation || FEngine->Header().Unsynchronisation;
        }
    }

    // A body never reaches past the tag, whatever its size field claims.
    const std::int64_t body =
        std::min<std::int64_t>(bodySize, std::max<std::int64_t>(walk.room - headBytes, 0));
    if (body > 0)
        ReadStreamPart(stream, item->FData, body);
    if (unsynchronised)
        RemoveUnsynchronisation(item->FData);
    if (version == 2 && !ConvertVersion2Body(version2ID, item->FData)) {
        FItems.pop_back();
        return TFrameRead::Skipped;
    }
    if (item->Encrypted && FEngine->OnFrameDecrypt)
        FEngine->OnFrameDecrypt(item, item->FData);
    if (item->FCompress) {
        walk.inflater.Decompress(item->FData, walk.inflateLeft);
        walk.inflateLeft -= item->FData.GetSize();
    }
    return TFrameRead::Read;
}

void TID3Frames::ReadFrames(TStream& stream)
{
    const TID3Header& header = FEngine->Header();
    ReadFrames(stream, static_cast<std::int64_t>(header.FSize) - header.ExtendedHeaderBytesRead());
}

void TID3Frames::ReadFrames(TStream& stream, std::int64_t frameBytes)
{
    Clear();
    const std::uint8_t version = FEngine->Header().VersionNumber;
    TFrameWalk walk{frameBytes, MaxInflatedTagSize, {}};
    do {
        const std::int64_t start = stream.GetPosition();
        if (ReadFrame(stream, version, walk) == TFrameRead::Ended) {
            // Not a frame (or not a whole frame header): the frames end here, padding begins.
            stream.SetPosition(start);
            break;
        }
        walk.room -= stream.GetPosition() - start;
    } while (walk.room > 0);
    // A tag size that runs past the end of the stream claims padding the stream does not hold.
    const std::int64_t left = stream.GetSize() - stream.GetPosition();
    FEngine->SetPadding(ClampToInt32(std::min(walk.room, left)));
}

void TID3Frames::WriteFrame(TStream& stream, TID3Frames_Item& item, TMemoryStream& work,
                            TCompressor& compressor, std::uint8_t version)
{
    work.SetPosition(0);
    work.SetSize(0);
    CopyStreamPart(item.FData, work, 0);
    const auto bodySize = static_cast<std::uint32_t>(item.FData.GetSize());
    if (item.FCompress)
        compressor.Compress(work);
    if (item.Encrypted && FEngine->OnFrameEncrypt)
        FEngine->OnFrameEncrypt(&item, work);
    const auto size = static_cast<std::uint32_t>(work.GetSize());

    stream.WriteBuffer(item.FID.data(), 4);
    std::uint8_t flags[2] = {0, 0};
    if (version == 3) {
        // ID3v2.3 layout, so that other tools read a version-3 tag we write back.
        const std::uint32_t extraSize =
            (item.FCompress ? 4 : 0) + (item.Encrypted ? 1 : 0) + (item.Grouping ? 1 : 0);
        WriteBigEndian(stream, size + extraSize, 4);
        flags[0] =
            static_cast<std::uint8_t>((item.TagAlterDiscardable ? 0x80 : 0) |
                                      (item.FileAlterDiscardable ? 0x40 : 0) | (item.ReadOnly ? 0x20 : 0));
        flags[1] = static_cast<std::uint8_t>((item.FCompress ? 0x80 : 0) | (item.Encrypted ? 0x40 : 0) |
                                             (item.Grouping ? 0x20 : 0));
        stream.WriteBuffer(flags, 2);
        if (item.FCompress)
            WriteBigEndian(stream, bodySize, 4);
        if (item.Encrypted)
            stream.WriteBuffer(&item.FEncryptionID, 1);
        if (item.Grouping)
            stream.WriteBuffer(&item.FGroupID, 1);
    } else {
        // The body is never unsynchronised here, so its flag is not written.
        const std::uint32_t extraSize =
            (item.Grouping ? 1 : 0) + (item.Encrypted ? 1 : 0) + (item.DataLengthIndicator ? 4 : 0);
        WriteSyncSafe(stream, size + extraSize, 4);
        flags[0] =
            static_cast<std::uint8_t>((item.TagAlterDiscardable ? 0x40 : 0) |
                                      (item.FileAlterDiscardable ? 0x20 : 0) | (item.ReadOnly ? 0x10 : 0));
        flags[1] =
            static_cast<std::uint8_t>((item.Grouping ? 0x40 : 0) | (item.FCompress ? 0x08 : 0) |
                                      (item.Encrypted ? 0x04 : 0) | (item.DataLengthIndicator ? 0x01 : 0));
        stream.WriteBuffer(flags, 2);
        if (item.Grouping)
            stream.WriteBuffer(&item.FGroupID, 1);
        if (item.Encrypted)
            stream.WriteBuffer(&item.FEncryptionID, 1);
        if (item.DataLengthIndicator)
            WriteSyncSafe(stream, bodySize, 4);
    }
    work.SetPosition(0);
    CopyStreamPart(work, stream, 0);
}

void TID3Frames::WriteFrames(TStream& stream)
{
    const std::int64_t start = stream.GetPosition();
    TMemoryStream work;
    TCompressor compressor(TCompressionLevel::clMax);
    const std::uint8_t version = FEngine->Header().VersionNumber;
    for (const auto& item : FItems)
        WriteFrame(stream, *item, work, compressor, version);
    FEngine->Header().FSize = ClampToInt32(stream.GetPosition() - start);
}
