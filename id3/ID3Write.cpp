// Writing the tag back into its file and cutting it out. No step can leave the file cut short: a
// tag that fits is written over the old one's bytes (which are put back when the write fails
// part way), and every other change writes the complete new file beside the old one, which it
// then replaces in one step, so the file's name holds either the old or the new file throughout.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "FileUtils.h"
#include "ID3Engine.h"
#include "ID3Stream.h"
#include "ID3System.h"

namespace
{
constexpr std::int32_t kBlock = 64 * 1024;
// The largest tag size the header's four synchsafe bytes hold.
constexpr std::int64_t kMaxTagSize = 0x0FFFFFFF;
} // namespace

void TID3Engine::WriteTag()
{
    if (!Active())
        return;
    SaveTag();
    if (OnWriteTag)
        OnWriteTag(this);
}

void TID3Engine::EraseTag()
{
    if (!Active())
        return;
    RemoveTag();
    if (OnEraseTag)
        OnEraseTag(this);
}

void TID3Engine::SaveTag()
{
    if (!Active())
        return;
    // Header (and extended header) and frames, then padding or the footer.
    TMemoryStream tag;
    const std::int32_t sizeAt = FHeader->WriteToStream(tag, false);
    FFrames->WriteFrames(tag);
    const bool footer = FHeader->FooterPresent;
    const std::int64_t content = tag.GetSize();
    std::int64_t padding = footer ? 0 : FPadding;
    const std::int64_t length = content + padding + (footer ? 10 : 0);
    // A tag that fits keeps the old tag's length: the difference is padding the size counts, so no
    // stale bytes stay between the tag and the audio (before the footer, when there is one).
    const bool inPlace = FTagLength > 0 && length <= static_cast<std::int64_t>(FTagLength);
    if (inPlace)
        padding += FTagLength - length;
    if (content + padding - 10 > kMaxTagSize)
        throw EWriteError("Stream write error");
    tag.SetSize(content + padding);
    FHeader->FSize = static_cast<std::int32_t>(content + padding - 10);
    if (footer) {
        tag.SetPosition(content + padding);
        FHeader->WriteToStream(tag, true);
    }
    tag.SetPosition(sizeAt);
    WriteSyncSafe(tag, static_cast<std::uint32_t>(FHeader->FSize), 4);

    if (inPlace) {
        WriteInPlace(tag);
    } else {
        RewriteWithout(&tag);
        FTagStart = 0;
    }
    FTagLength = static_cast<std::uint32_t>(tag.GetSize());
    std::copy_n(tag.Memory(), FTagHeader.size(), FTagHeader.begin());
    if (WriteID3V1)
        SaveID3v1();
}

void TID3Engine::RemoveTag()
{
    if (!Active() || FTagLength == 0)
        return;
    RewriteWithout(nullptr);
    // As after reading a file without a tag, so that nothing acts on the removed tag's place.
    FTagStart = 0;
    FTagLength = 0;
    FHeader->FSize = -1;
}

void TID3Engine::CopyToFile(TStream& source, TStream& dest, std::int64_t count, std::int64_t& written)
{
    std::vector<std::uint8_t> buffer(
        static_cast<std::size_t>(std::min<std::int64_t>(std::max<std::int64_t>(count, 1), kBlock)));
    while (count > 0) {
        const auto part = static_cast<std::int32_t>(std::min<std::int64_t>(count, kBlock));
        const std::int32_t got = source.Read(buffer.data(), part);
        // The source ending early means the file is not what was read: nothing may be written
        // from it.
        if (got <= 0)
            throw EReadError("Stream read error");
        if (BeforeWriteBlock)
            BeforeWriteBlock(written, got);
        dest.WriteBuffer(buffer.data(), got);
        written += got;
        count -= got;
    }
}

void TID3Engine::CheckTagStillThere(TStream& file)
{
    // Another program may have rewritten the file since its tag was read: writing by the old
    // tag's place would then overwrite or cut that program's bytes.
    std::array<std::uint8_t, 10> now{};
    file.SetPosition(FTagStart);
    if (!ReadExact(file, now.data(), static_cast<std::int32_t>(now.size())) || now != FTagHeader)
        throw EWriteError(Format("Cannot write file \"%s\": it no longer holds the tag that was read",
                                 ExpandFileName(FFileName).c_str()));
}

void TID3Engine::WriteInPlace(TMemoryStream& tag)
{
    // Write access for this call only (a read-only or locked file raises the open error and is
    // not touched); nobody else writes meanwhile.
    std::unique_ptr<TFileStream> opened = id3sys::OpenForWriting(FFileName);
    TFileStream& file = *opened;
    CheckTagStillThere(file);
    const std::int64_t length = tag.GetSize();
    std::vector<std::uint8_t> old(static_cast<std::size_t>(length));
    file.SetPosition(FTagStart);
    file.ReadBuffer(old.data(), static_cast<std::int32_t>(length));
    std::int64_t written = 0;
    try {
        file.SetPosition(FTagStart);
        tag.SetPosition(0);
        CopyToFile(tag, file, length, written);
    } catch (...) {
        // Put back what may have been overwritten, the blocks written and the one that failed,
        // block by block: a stretch the system refuses (another program's lock, a bad sector) had
        // nothing written to it, and must not keep the blocks before it from coming back. When a
        // block cannot be put back, the first error is still the one to report.
        const std::int64_t reached = std::min<std::int64_t>(length, written + kBlock);
        for (std::int64_t at = 0; at < reached; at += kBlock) {
            const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(kBlock, reached - at));
            try {
                if (BeforeWriteBlock)
                    BeforeWriteBlock(at, count);
                file.SetPosition(FTagStart + at);
                file.WriteBuffer(old.data() + at, count);
            } catch (const Exception&) {
            }
        }
        throw;
    }
}

void TID3Engine::RewriteWithout(TMemoryStream* tag)
{
    const std::string path = ExpandFileName(FFileName);
    // Write access for this call only, checked before anything is made; nobody else writes while
    // the copy is made.
    std::unique_ptr<TFileStream> source = id3sys::OpenForWriting(FFileName);
    if (FTagLength > 0)
        CheckTagStillThere(*source);
    // Beside the file, so that it can take the file's place in one step.
    TTempFile replacement([&] { return MakeTempFileNameIn(ExtractFilePath(path)); });
    std::int64_t written = 0;
    if (tag != nullptr) {
        tag->SetPosition(0);
        CopyToFile(*tag, replacement.Stream(), tag->GetSize(), written);
    }
    const std::int64_t size = source->GetSize();
    const std::int64_t tagEnd =
        std::min<std::int64_t>(static_cast<std::int64_t>(FTagStart) + FTagLength, size);
    source->SetPosition(0);
    CopyToFile(*source, replacement.Stream(), std::min<std::int64_t>(FTagStart, size), written);
    source->SetPosition(tagEnd);
    CopyToFile(*source, replacement.Stream(), size - tagEnd, written);
    // On the disk before it takes the file's name, so that a power cut right after the swap cannot
    // leave the name on bytes that never got there.
    replacement.Stream().Flush();
    replacement.Close();

    // Open handles, the engine's own included, would keep the file from being replaced.
    source.reset();
    FFileStream.reset();
    auto reopenAfterFailure = [&] {
        try {
            FFileStream = std::make_unique<TFileStream>(FFileName, fmOpenRead | fmShareDenyNone);
        } catch (const Exception&) {
            // The file cannot be opened again: the engine is left inactive, and the replace
            // error is the one to report.
        }
    };
    try {
        id3sys::ReplaceFileWith(path, replacement.FileName());
    } catch (const id3sys::EReplacementKept&) {
        // The new copy is the only complete file left, named in the error: it stays.
        replacement.Release();
        reopenAfterFailure();
        throw;
    } catch (...) {
        reopenAfterFailure();
        throw;
    }
    replacement.Release();
    FFileStream = std::make_unique<TFileStream>(FFileName, fmOpenRead | fmShareDenyNone);
}
