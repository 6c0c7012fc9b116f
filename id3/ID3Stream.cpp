#include "ID3Stream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <zlib.h>

#include "ID3System.h"

namespace
{

constexpr std::int32_t kChunk = 4096;
const char* const kZlibError = "Error";

std::uint64_t LittleEndianValue(const std::uint8_t* bytes, std::uint8_t count)
{
    std::uint64_t value = 0;
    for (int i = std::min<int>(count, 8) - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

void StoreLittleEndian(std::uint8_t* bytes, std::uint8_t count, std::uint64_t value)
{
    for (int i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i < 8 ? value >> (8 * i) : 0);
    }
}

int ZlibLevel(TCompressionLevel level)
{
    switch (level) {
    case TCompressionLevel::clNone:
        return 0;
    case TCompressionLevel::clFastest:
        return 1;
    case TCompressionLevel::clDefault:
        return Z_DEFAULT_COMPRESSION;
    case TCompressionLevel::clMax:
        return 9;
    }
    return Z_DEFAULT_COMPRESSION;
}

} // namespace

void ReverseBytes(void* data, std::uint8_t count)
{
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::reverse(bytes, bytes + count);
}

void SyncSafeConvert(void* data, std::uint8_t count, bool decode)
{
    auto* bytes = static_cast<std::uint8_t*>(data);
    const std::uint64_t value = LittleEndianValue(bytes, count);
    std::uint64_t result = 0;
    if (decode) {
        for (int i = 0; i < count && 7 * i < 64; ++i)
            result |= static_cast<std::uint64_t>(bytes[i] & 0x7F) << (7 * i);
        StoreLittleEndian(bytes, count, result);
    } else {
        for (int i = 0; i < count; ++i)
            bytes[i] = static_cast<std::uint8_t>(7 * i < 64 ? (value >> (7 * i)) & 0x7F : 0);
    }
}

void CopyStreamPart(TStream& source, TStream& dest, std::uint32_t count)
{
    std::int64_t wanted = count;
    if (wanted == 0) {
        source.SetPosition(0);
        wanted = source.GetSize();
    }
    const std::int64_t left = source.GetSize() - source.GetPosition();
    wanted = std::max<std::int64_t>(0, std::min(wanted, left));
    // On the stack: the frames of a tag are copied one by one, and a block from the heap for each
    // costs more than copying a small body.
    std::uint8_t buffer[kChunk];
    std::int64_t copied = 0;
    while (copied < wanted) {
        const auto part = static_cast<std::int32_t>(std::min<std::int64_t>(kChunk, wanted - copied));
        const std::int32_t got = source.Read(buffer, part);
        // A source that delivers less than its size promised ends the copy rather than looping.
        if (got <= 0)
            break;
        dest.WriteBuffer(buffer, got);
        copied += got;
    }
}

void ReadStreamPart(TStream& source, TMemoryStream& dest, std::int64_t count)
{
    if (auto* ahead = dynamic_cast<TReadAheadStream*>(&source)) {
        ahead->ReadPart(dest, count);
        return;
    }
    const std::int64_t left = source.GetSize() - source.GetPosition();
    count = std::max<std::int64_t>(0, std::min(count, left));
    dest.SetPosition(0);
    dest.SetSize(count);
    std::int64_t got = 0;
    while (got < count) {
        const auto part = static_cast<std::int32_t>(
            std::min<std::int64_t>(count - got, std::numeric_limits<std::int32_t>::max()));
        const std::int32_t delivered = source.Read(dest.Memory() + got, part);
        // A source that delivers less than its size promised ends the read rather than looping.
        if (delivered <= 0)
            break;
        got += delivered;
    }
    dest.SetSize(got);
    dest.SetPosition(got);
}

std::int32_t TReadAheadStream::Read(void* buffer, std::int32_t count)
{
    if (count <= 0 || FPosition < 0)
        return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int32_t done = FromWindow(out, count);
    if (done == count)
        return done;
    const std::int32_t rest = count - done;
    if (rest >= Window) {
        const std::int32_t got = ReadFile(FPosition, out + done, rest);
        FPosition += got;
        return done + got;
    }
    Fill(FPosition, FPosition + std::max<std::int64_t>(
                                    Window, std::min<std::int64_t>(FAheadEnd - FPosition, MaxReadAhead)));
    return done + FromWindow(out + done, rest);
}

void TReadAheadStream::ReadPart(TMemoryStream& dest, std::int64_t count)
{
    count = FPosition < 0 ? 0 : std::max<std::int64_t>(0, std::min(count, GetSize() - FPosition));
    // A body is bounded by its tag, so it never comes near the limit of one read.
    count = std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max() - Window);
    dest.SetPosition(0);
    dest.SetSize(count);
    std::int32_t done = FromWindow(dest.Memory(), static_cast<std::int32_t>(count));
    const std::int32_t rest = static_cast<std::int32_t>(count) - done;
    if (rest >= Window) {
        const auto tail = static_cast<std::int32_t>(
            std::min<std::int64_t>(std::max<std::int64_t>(FAheadEnd - (FPosition + rest), 0), Window));
        dest.SetSize(count + tail);
        std::uint8_t* into = dest.Memory() + done;
        const std::int32_t got = ReadFile(FPosition, into, rest + tail);
        const std::int32_t body = std::min(got, rest);
        FWindow.assign(into + body, into + got);
        FWindowStart = FPosition + body;
        FPosition += body;
        done += body;
    } else if (rest > 0) {
        done += Read(dest.Memory() + done, rest);
    }
    dest.SetSize(done);
    dest.SetPosition(done);
}

void TReadAheadStream::Reach(std::int64_t end)
{
    if (end > WindowEnd() && end - FWindowStart <= MaxReadAhead)
        Fill(FWindowStart, std::min(std::max(end, FAheadEnd), FWindowStart + MaxReadAhead));
}

std::int32_t TReadAheadStream::Write(const void*, std::int32_t)
{
    return 0;
}

std::int64_t TReadAheadStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    switch (origin) {
    case TSeekOrigin::soBeginning:
        FPosition = offset;
        break;
    case TSeekOrigin::soCurrent:
        FPosition += offset;
        break;
    case TSeekOrigin::soEnd:
        FPosition = GetSize() + offset;
        break;
    }
    return FPosition;
}

std::int64_t TReadAheadStream::GetSize()
{
    if (FSize < 0)
        FSize = std::max<std::int64_t>(FFile.GetSize(), 0);
    return FSize;
}

void TReadAheadStream::SetSize(std::int64_t)
{
    throw EStreamError("Stream write error");
}

std::int32_t TReadAheadStream::FromWindow(std::uint8_t* buffer, std::int32_t count)
{
    if (FPosition < FWindowStart || FPosition >= WindowEnd())
        return 0;
    const auto copied = static_cast<std::int32_t>(std::min<std::int64_t>(count, WindowEnd() - FPosition));
    std::memcpy(buffer, FWindow.data() + (FPosition - FWindowStart), static_cast<std::size_t>(copied));
    FPosition += copied;
    return copied;
}

void TReadAheadStream::Fill(std::int64_t at, std::int64_t end)
{
    end = std::min(end, GetSize());
    // Bytes the window holds from `at` on stay; only what follows them is read.
    std::int64_t have = at;
    if (at >= FWindowStart && at <= WindowEnd()) {
        have = WindowEnd();
        FWindow.erase(FWindow.begin(), FWindow.begin() + (at - FWindowStart));
    } else {
        FWindow.clear();
    }
    FWindowStart = at;
    if (end <= have)
        return;
    const std::size_t kept = FWindow.size();
    FWindow.resize(kept + static_cast<std::size_t>(end - have));
    const std::int32_t got = ReadFile(have, FWindow.data() + kept, static_cast<std::int32_t>(end - have));
    FWindow.resize(kept + static_cast<std::size_t>(got));
}

std::int32_t TReadAheadStream::ReadFile(std::int64_t at, std::uint8_t* buffer, std::int32_t count)
{
    if (FFilePosition == at) {
        const std::int32_t got = std::max(FFile.Read(buffer, count), 0);
        FFilePosition += got;
        return got;
    }
    FFilePosition = -1; // where ReadAt leaves the file differs between systems
    return std::max(FFile.ReadAt(at, buffer, count), 0);
}

bool ReadExact(TStream& stream, void* buffer, std::int32_t count)
{
    return stream.Read(buffer, count) == count;
}

bool ReadExactAt(TStream& stream, std::int64_t at, void* buffer, std::int32_t count)
{
    const std::int64_t resume = stream.GetPosition();
    stream.SetPosition(at);
    const bool read = ReadExact(stream, buffer, count);
    stream.SetPosition(resume);
    return read;
}

bool LookAheadAt(TStream& stream, std::int64_t at, void* buffer, std::int32_t count)
{
    if (auto* ahead = dynamic_cast<TReadAheadStream*>(&stream))
        ahead->Reach(at + count);
    return ReadExactAt(stream, at, buffer, count);
}

std::uint64_t DecodeSyncSafe(const std::uint8_t* bytes, std::uint8_t count)
{
    // Seven bits per byte, most significant first; bit 7 is ignored.
    std::uint64_t value = 0;
    for (int i = 0; i < count && i < 8; ++i)
        value = value << 7 | (bytes[i] & 0x7F);
    return value;
}

bool ReadSyncSafe(TStream& stream, std::uint8_t count, std::uint64_t& value)
{
    std::uint8_t bytes[8] = {};
    value = 0;
    if (count > 8 || !ReadExact(stream, bytes, count))
        return false;
    value = DecodeSyncSafe(bytes, count);
    return true;
}

void WriteSyncSafe(TStream& stream, std::uint64_t value, std::uint8_t count)
{
    std::uint8_t bytes[8] = {};
    count = std::min<std::uint8_t>(count, sizeof bytes);
    StoreLittleEndian(bytes, count, value);
    SyncSafeConvert(bytes, count, false);
    ReverseBytes(bytes, count);
    stream.WriteBuffer(bytes, count);
}

bool ReadBigEndian(TStream& stream, std::uint8_t count, std::uint32_t& value)
{
    std::uint8_t bytes[4] = {};
    value = 0;
    if (count > 4 || !ReadExact(stream, bytes, count))
        return false;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return true;
}

void WriteBigEndian(TStream& stream, std::uint32_t value, std::uint8_t count)
{
    std::uint8_t bytes[4] = {};
    for (int i = 0; i < count && i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * (count - 1 - i)));
    stream.WriteBuffer(bytes, count);
}

std::string MakeTempFileName()
{
    return MakeTempFileNameIn(id3sys::TempFolder());
}

std::string MakeTempFileNameIn(const std::string& folder)
{
    // One generator for the process, seeded from the clock; names are tested, and the file is
    // created exclusively, so a repeat only costs another try.
    static std::mt19937 generator(
        static_cast<std::uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<std::uint32_t> number(0, 2147483646);
    std::string name;
    do {
        name = folder + Format("ID3TMP%.2X.tmp", static_cast<unsigned>(number(generator)));
    } while (id3sys::PathExists(name));
    return name;
}

TTempFile::TTempFile(const std::function<std::string()>& makeName)
{
    // A name taken between the test and the creation gets replaced by a fresh one; any other
    // reason for failing is reported at once.
    constexpr int kAttempts = 100;
    for (int attempt = 1;; ++attempt) {
        FFileName = makeName();
        try {
            FStream = std::make_unique<TFileStream>(FFileName, fmCreateNew | fmShareExclusive);
            return;
        } catch (const EFCreateError&) {
            if (attempt == kAttempts || !id3sys::PathExists(FFileName))
                throw;
        }
    }
}

TTempFile::~TTempFile()
{
    FStream.reset();
    if (!FFileName.empty())
        id3sys::DeleteFileQuietly(FFileName);
}

namespace
{

// The stream's whole contents, set aside while the stream takes their new form.
std::vector<std::uint8_t> TakeContents(TMemoryStream& stream)
{
    std::vector<std::uint8_t> contents(stream.Memory(), stream.Memory() + stream.GetSize());
    stream.SetPosition(0);
    stream.SetSize(0);
    return contents;
}

// The next piece of at most one chunk of the data from `at` on, handed to zlib as its input.
std::size_t NextInput(z_stream& z, const std::vector<std::uint8_t>& data, std::size_t& at)
{
    const std::size_t piece = std::min<std::size_t>(kChunk, data.size() - at);
    z.next_in = const_cast<Bytef*>(data.data() + at);
    z.avail_in = static_cast<uInt>(piece);
    at += piece;
    return piece;
}

} // namespace

// zlib's state, ended with its owner however the (de)compression ends.
struct TCompressor::TState {
    z_stream z{};
    ~TState() { deflateEnd(&z); }
};

TCompressor::TCompressor(TCompressionLevel level) : FLevel(level) {}

TCompressor::~TCompressor() = default;

void TCompressor::Compress(TMemoryStream& stream)
{
    const std::vector<std::uint8_t> plain = TakeContents(stream);

    // A reset state compresses exactly as a new one, without taking its memory anew.
    if (!FState) {
        auto state = std::make_unique<TState>();
        if (deflateInit(&state->z, ZlibLevel(FLevel)) != Z_OK)
            throw EZCompressionError(kZlibError);
        FState = std::move(state);
    } else if (deflateReset(&FState->z) != Z_OK) {
        throw EZCompressionError(kZlibError);
    }
    z_stream& z = FState->z;

    // zlib takes the data in chunks, the last one shorter (empty when the size is a whole number
    // of chunks) and finishing the stream.
    std::size_t at = 0;
    std::uint8_t out[kChunk];
    bool finished = false;
    while (!finished) {
        const int flush = NextInput(z, plain, at) < static_cast<std::size_t>(kChunk) ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out;
            z.avail_out = kChunk;
            const int result = deflate(&z, flush);
            if (result == Z_STREAM_ERROR)
                throw EZCompressionError(kZlibError);
            stream.WriteBuffer(out, kChunk - static_cast<std::int32_t>(z.avail_out));
            finished = result == Z_STREAM_END;
        } while (z.avail_out == 0 && !finished);
    }
}

struct TInflater::TState {
    z_stream z{};
    ~TState() { inflateEnd(&z); }
};

TInflater::TInflater() = default;

TInflater::~TInflater() = default;

void TInflater::Inflate(const std::vector<std::uint8_t>& packed,
                        const std::function<void(const std::uint8_t*, std::int32_t)>& sink)
{
    if (!FState) {
        auto state = std::make_unique<TState>();
        if (inflateInit(&state->z) != Z_OK)
            throw EZDecompressionError(kZlibError);
        FState = std::move(state);
    } else if (inflateReset(&FState->z) != Z_OK) {
        throw EZDecompressionError(kZlibError);
    }
    z_stream& z = FState->z;
    // A reset leaves the input fields as the last body left them (bytes after its zlib stream).
    z.avail_in = 0;

    std::size_t at = 0;
    std::uint8_t out[kChunk];
    bool outputFull = false;
    for (;;) {
        // With the output buffer filled last time, zlib may still hold decoded bytes: ask again
        // before giving it more input.
        if (z.avail_in == 0 && !outputFull && NextInput(z, packed, at) == 0)
            return;
        z.next_out = out;
        z.avail_out = kChunk;
        const int result = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR with input left means zlib cannot move on: treat it as corrupt data.
        if (result != Z_OK && result != Z_STREAM_END && !(result == Z_BUF_ERROR && z.avail_in == 0))
            throw EZDecompressionError(kZlibError);
        const std::int32_t decoded = kChunk - static_cast<std::int32_t>(z.avail_out);
        outputFull = z.avail_out == 0;
        sink(out, decoded);
        if (result == Z_STREAM_END)
            return; // bytes after the zlib stream are not part of the body
    }
}

void TInflater::Decompress(TMemoryStream& stream, std::int64_t limit)
{
    const std::vector<std::uint8_t> packed = TakeContents(stream);

    // A first pass only counts, so that a body beyond the limit is refused before the stream
    // grows, and one within it is held in a block of its exact size. It keeps the first decoded
    // block: a body that decodes to one block (most do) needs no second pass.
    std::int64_t decodedSize = 0;
    std::uint8_t firstBlock[kChunk];
    std::int32_t firstBlockSize = 0;
    Inflate(packed, [&](const std::uint8_t* data, std::int32_t count) {
        if (decodedSize == 0) {
            std::memcpy(firstBlock, data, static_cast<std::size_t>(count));
            firstBlockSize = count;
        }
        decodedSize += count;
        if (decodedSize > limit)
            throw EZDecompressionError(kZlibError);
    });
    if (decodedSize == 0)
        return;
    stream.SetSize(decodedSize);
    stream.SetPosition(0);
    if (decodedSize == firstBlockSize) {
        stream.WriteBuffer(firstBlock, firstBlockSize);
        return;
    }
    Inflate(packed, [&](const std::uint8_t* data, std::int32_t count) { stream.WriteBuffer(data, count); });
}

void CompressStream(TMemoryStream& stream, TCompressionLevel level)
{
    TCompressor(level).Compress(stream);
}

void DecompressStream(TMemoryStream& stream, std::int64_t limit)
{
    TInflater().Decompress(stream, limit);
}

std::size_t RemoveUnsynchronisation(std::uint8_t* data, std::size_t size)
{
    std::size_t kept = 0;
    std::uint8_t previous = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = data[i];
        if (!(byte == 0 && previous == 0xFF))
            data[kept++] = byte;
        previous = byte;
    }
    return kept;
}

void RemoveUnsynchronisation(TMemoryStream& stream)
{
    const std::size_t size = static_cast<std::size_t>(stream.GetSize());
    if (size > 0)
        stream.SetSize(static_cast<std::int64_t>(RemoveUnsynchronisation(stream.Memory(), size)));
    stream.SetPosition(0);
}
