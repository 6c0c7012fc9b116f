#include "ID3Engine.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "FileUtils.h"
#include "ID3Stream.h"

namespace
{
constexpr std::int32_t kSearchBlock = 4096;

bool IsTagStart(const std::uint8_t* bytes)
{
    return std::memcmp(bytes, "ID3", 3) == 0 && bytes[3] <= 4;
}
} // namespace

TID3Engine::TID3Engine(void* owner)
    : TID3Component(owner), FFrames(std::make_unique<TID3Frames>(this)),
      FHeader(std::make_unique<TID3Header>(this))
{
}

TID3Engine::~TID3Engine()
{
    FFileStream.reset();
}

void TID3Engine::SetFileName(const std::string& value)
{
    if (!Active())
        FFileName = value;
}

void TID3Engine::SetActive(bool value)
{
    if (value == Active())
        return;
    if (value) {
        // The file is opened first; whether one exists is asked only when that fails, since the
        // question costs more than the opening (a folder search under Windows).
        try {
            FFileStream = std::make_unique<TFileStream>(FFileName, fmOpenRead | fmShareDenyNone);
        } catch (const EFOpenError&) {
            // No file: the engine stays inactive without a report. A file that is there but cannot
            // be opened reports why.
            if (!FileExists(FFileName))
                return;
            throw;
        }
        TReadAheadStream file(*FFileStream, 0); // a file just opened stands at its start
        LoadTag(file);
        if (Active() && OnFileOpen)
            OnFileOpen(this);
    } else {
        FFileStream.reset();
        ClearTag();
        if (OnFileClose)
            OnFileClose(this);
    }
}

void TID3Engine::SetPadding(std::int32_t value)
{
    FPadding = value < 0 || FHeader->FooterPresent ? 0 : value;
}

std::string TID3Engine::GetTextFrame(const std::string& id) const
{
    if (!Active())
        return std::string();
    TID3Frames_Item* frame = FFrames->FindFrame(id);
    return frame != nullptr ? frame->AsText() : std::string();
}

void TID3Engine::SetTextFrame(const std::string& id, const std::string& text)
{
    if (!Active())
        return;
    TID3Frames_Item* frame = FFrames->FindFrame(id);
    if (frame == nullptr) {
        frame = FFrames->Add();
        frame->SetName(id);
    }
    TextToStream(0, text, frame->Data());
}

int TID3Engine::AddComment(const std::string& description, const std::string& text,
                           const std::string& language)
{
    if (!Active())
        return -1;
    const int before = FrameCount("COMM");
    TID3Frames_Item* frame = FFrames->Add();
    frame->SetName("COMM");
    std::string body(1, '\0');
    body += language.substr(0, 3);
    body.resize(4, '\0');
    body += description;
    body += '\0';
    body += text;
    body += '\0';
    TMemoryStream& data = frame->Data();
    data.WriteBuffer(body.data(), static_cast<std::int32_t>(body.size()));
    data.SetPosition(0);
    return before;
}

int TID3Engine::FrameCount(const std::string& id) const
{
    int count = 0;
    if (id.size() < 4)
        return 0;
    for (int i = 0; i < FFrames->Count(); ++i) {
        if (std::memcmp(FFrames->GetItem(i)->ID().data(), id.data(), 4) == 0)
            ++count;
    }
    return count;
}

void TID3Engine::ClearTag()
{
    FHeader->Clear();
    FFrames->Clear();
    FPadding = 0;
    FTagLength = 0;
    FTagStart = 0;
}

bool TID3Engine::LocateTag()
{
    TReadAheadStream file(*FFileStream);
    return LocateTag(file);
}

bool TID3Engine::LocateTag(TStream& file)
{
    std::uint8_t first[4];
    file.SetPosition(0);
    if (ReadExact(file, first, sizeof first) && IsTagStart(first))
        return true;
    if (!FullID3TagSeek)
        return false;

    // Every offset of a block is a candidate; the three bytes after the block's last offset
    // come along so that a tag start across the block's end is seen. The last block with a hit
    // decides, and within a block the first hit.
    bool found = false;
    std::vector<std::uint8_t> block(kSearchBlock + 3);
    for (std::int64_t base = 0;; base += kSearchBlock) {
        file.SetPosition(base);
        const std::int32_t got = file.Read(block.data(), static_cast<std::int32_t>(block.size()));
        const std::int32_t blockLength = std::min(got, kSearchBlock);
        for (std::int32_t i = 0; i + 3 < got && i < blockLength; ++i) {
            if (IsTagStart(&block[static_cast<std::size_t>(i)])) {
                FTagStart = static_cast<std::uint32_t>(base + i);
                found = true;
                break;
            }
        }
        if (blockLength < kSearchBlock)
            break;
    }
    return found;
}

void TID3Engine::LoadTag()
{
    if (!Active())
        return;
    TReadAheadStream file(*FFileStream);
    LoadTag(file);
}

void TID3Engine::LoadTag(TReadAheadStream& file)
{
    // Parsed through a window of memory: a few reads of the file instead of some per frame.
    ClearTag();
    if (!LocateTag(file))
        FTagStart = 0;
    file.SetPosition(FTagStart);
    if (FHeader->ReadFromStream(file)) {
        // The rest of the tag in one read of the file, rather than a read per field.
        const std::int64_t declaredEnd =
            static_cast<std::int64_t>(FTagStart) + 10 + FHeader->FSize + (FHeader->FooterPresent ? 10 : 0);
        file.ReadAheadTo(declaredEnd);
        // Kept to tell, before writing, that the file still holds this tag.
        ReadExactAt(file, FTagStart, FTagHeader.data(), static_cast<std::int32_t>(FTagHeader.size()));
        if (FHeader->Version2Compressed()) {
            // Nothing of it can be read; it still occupies its bytes.
        } else if (FHeader->WholeTagUnsynchronised()) {
            ReadUnsynchronisedTag(file);
        } else {
            FFrames->ReadFrames(file);
        }
        if (FHeader->FooterPresent)
            FPadding = 0;
        // The tag ends where its header says (a footer after it included), or where the file
        // ends first: whatever its extended header or frames claim, what lies beyond is not the
        // tag's, and writing or removing the tag must not touch it.
        FTagLength = static_cast<std::uint32_t>(std::min(declaredEnd, file.GetSize()) - FTagStart);
    } else {
        ReadID3v1(file);
        FTagStart = 0;
        FTagLength = 0;
    }
    if (OnReadTag)
        OnReadTag(this);
}

void TID3Engine::ReadUnsynchronisedTag(TStream& file)
{
    // The whole tag after its header is read, as far as the file holds it, and restored before
    // the extended header and the frames are parsed: their sizes count the restored bytes.
    TMemoryStream plain;
    if (FHeader->FSize > 0)
        ReadStreamPart(file, plain, FHeader->FSize);
    RemoveUnsynchronisation(plain);
    if (FHeader->ExtendedHeaderPresent)
        FHeader->ReadExtendedHeader(plain, plain.GetSize());
    FFrames->ReadFrames(plain, plain.GetSize() - plain.GetPosition());
}

void TID3Engine::ReadTag()
{
    if (Active())
        LoadTag();
}
