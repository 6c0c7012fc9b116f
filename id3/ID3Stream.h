// Stream helpers shared by the tag header, the frames and tag writing: the synchsafe size
// coding, a bounded copy, temporary files, and zlib compression of frame bodies.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Streams.h"
#include "SysUtils.h"

// zlib failures; the message is always "Error".
class EZCompressionError : public Exception
{
  public:
    using Exception::Exception;
};
class EZDecompressionError : public Exception
{
  public:
    using Exception::Exception;
};

enum class TCompressionLevel { clNone, clFastest, clDefault, clMax };

// The compressed frames of one tag never inflate beyond this in total; more is a decompression
// error.
constexpr std::int64_t MaxInflatedTagSize = 64 * 1024 * 1024;

// Reverses the order of the first count bytes.
void ReverseBytes(void* data, std::uint8_t count);
// Converts the count bytes of a little-endian integer between the synchsafe form (seven bits
// per byte) and the plain value: decode True reads the synchsafe form, False makes it.
void SyncSafeConvert(void* data, std::uint8_t count, bool decode);

// Copies up to count bytes from the source's position to the destination's; count 0 copies the
// whole source from its start. Stops early when the source delivers nothing; raises EWriteError
// when the destination takes fewer bytes than it was given.
void CopyStreamPart(TStream& source, TStream& dest, std::uint32_t count);

// Replaces the memory stream's contents by the next count bytes of the source, as far as the source
// holds them, taken in one read instead of in 4096-byte chunks (from a TReadAheadStream as its
// ReadPart takes them). The memory stream stands at its end.
void ReadStreamPart(TStream& source, TMemoryStream& dest, std::int64_t count);

// A file read through a window of memory while its tag is parsed: the many small reads of the
// fields, the position and the size cost no call of the system, and each read of the file takes
// what the parse is known to need next, with a seek only where it does not go on from the last one.
// Reading only; it leaves the file's own position undefined.
class TReadAheadStream : public TStream
{
  public:
    // filePosition: where the file stands, when that is known (-1 when not): reads that go on from
    // where the last one ended need no seek.
    explicit TReadAheadStream(TFileStream& file, std::int64_t filePosition = -1)
        : FFile(file), FFilePosition(filePosition)
    {
    }

    std::int32_t Read(void* buffer, std::int32_t count) override;
    // Takes nothing.
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    // The file's size, asked once.
    std::int64_t GetSize() override;
    // Raises EStreamError: the stream reads only.
    void SetSize(std::int64_t newSize) override;

    // ReadStreamPart from this stream: a piece of a window or more goes straight into the memory
    // stream's block, and the same read of the file brings in what follows it up to end (see
    // ReadAheadTo), at most a window, for the parse to go on from.
    void ReadPart(TMemoryStream& dest, std::int64_t count);

    // Bytes up to end (a tag's end, say) will be read: a read of the file for a small piece takes
    // everything up to there at once, up to MaxReadAhead bytes. A piece of a window or more is read
    // straight into the caller's memory.
    void ReadAheadTo(std::int64_t end) { FAheadEnd = std::max(FAheadEnd, end); }

    // Bytes up to end are looked at ahead of the parse: the window grows at its end to hold them,
    // in one read up to the read-ahead end, as far as MaxReadAhead from its start allows, so that
    // the parse finds them there instead of reading its own start again.
    void Reach(std::int64_t end);

    // What a read of the file for a small piece takes at least: as much as a plain look at a
    // file's start.
    static constexpr std::int32_t Window = 4096;
    static constexpr std::int32_t MaxReadAhead = 64 * 1024;

  private:
    std::int64_t WindowEnd() const { return FWindowStart + static_cast<std::int64_t>(FWindow.size()); }
    // Copies what the window holds from the position on; the number of bytes copied.
    std::int32_t FromWindow(std::uint8_t* buffer, std::int32_t count);
    // Makes the window hold the file's bytes from `at` up to `end`, as far as the file has them.
    void Fill(std::int64_t at, std::int64_t end);
    // One read of the file at `at`; the number of bytes it delivered.
    std::int32_t ReadFile(std::int64_t at, std::uint8_t* buffer, std::int32_t count);

    TFileStream& FFile;
    std::int64_t FFilePosition;
    std::int64_t FSize = -1;
    std::int64_t FPosition = 0;
    std::int64_t FAheadEnd = 0;
    // The file's bytes from FWindowStart on, as many as its reads delivered.
    std::vector<std::uint8_t> FWindow;
    std::int64_t FWindowStart = 0;
};

// Reads exactly count bytes; False (and the stream moved on by what was read) when fewer came.
bool ReadExact(TStream& stream, void* buffer, std::int32_t count);
// ReadExact at another place of the stream, for a look ahead or back: the position stays.
bool ReadExactAt(TStream& stream, std::int64_t at, void* buffer, std::int32_t count);
// ReadExactAt for a look ahead of a parse that will read the same bytes (TReadAheadStream::Reach).
bool LookAheadAt(TStream& stream, std::int64_t at, void* buffer, std::int32_t count);
// The plain value of a synchsafe field of count (at most 8) bytes in file order.
std::uint64_t DecodeSyncSafe(const std::uint8_t* bytes, std::uint8_t count);
// A synchsafe field of count (4 or 5) bytes in file order, as its plain value.
bool ReadSyncSafe(TStream& stream, std::uint8_t count, std::uint64_t& value);
void WriteSyncSafe(TStream& stream, std::uint64_t value, std::uint8_t count);
// Plain big-endian integers of count (1 to 4) bytes, as the older tag versions store sizes.
bool ReadBigEndian(TStream& stream, std::uint8_t count, std::uint32_t& value);
void WriteBigEndian(TStream& stream, std::uint32_t value, std::uint8_t count);

// A name "ID3TMP" + hexadecimal digits + ".tmp" in the user's temporary folder that no file had
// when it was tested; the file is not created.
std::string MakeTempFileName();
// The same in the given folder (ending in its separator).
std::string MakeTempFileNameIn(const std::string& folder);

// A temporary file created new and exclusively (a name taken meanwhile is replaced by a fresh
// one, so no other file is ever replaced), open for reading and writing; closed and deleted
// when the object goes.
class TTempFile
{
  public:
    // makeName gives the candidate names; the default is MakeTempFileName.
    explicit TTempFile(const std::function<std::string()>& makeName = MakeTempFileName);
    ~TTempFile();
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    TFileStream& Stream() { return *FStream; }
    const std::string& FileName() const { return FFileName; }
    // Closes the file; it is still deleted when the object goes.
    void Close() { FStream.reset(); }
    // The file has been put to use under another name: nothing is deleted.
    void Release() { FFileName.clear(); }

  private:
    std::string FFileName;
    std::unique_ptr<TFileStream> FStream;
};

// Replace the whole contents of the stream by their zlib form, or by what their zlib form
// decodes to; the old contents are set aside in memory meanwhile, so no file is made. A zlib
// stream cut short decodes to the data before the cut; corrupt data, and data that would inflate
// beyond limit bytes, raise EZDecompressionError (the size is known before the stream grows, so an
// oversized body costs no memory).
void CompressStream(TMemoryStream& stream, TCompressionLevel level);
void DecompressStream(TMemoryStream& stream, std::int64_t limit = MaxInflatedTagSize);

// CompressStream for many bodies in turn (the frames of one tag): the zlib state is made at the
// first and reset for each next one, which compresses exactly as a new state would.
class TCompressor
{
  public:
    explicit TCompressor(TCompressionLevel level);
    ~TCompressor();
    TCompressor(const TCompressor&) = delete;
    TCompressor& operator=(const TCompressor&) = delete;

    void Compress(TMemoryStream& stream);

  private:
    struct TState;
    TCompressionLevel FLevel;
    std::unique_ptr<TState> FState;
};

// DecompressStream for many bodies in turn, with one zlib state kept from body to body.
class TInflater
{
  public:
    TInflater();
    ~TInflater();
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;

    void Decompress(TMemoryStream& stream, std::int64_t limit = MaxInflatedTagSize);

  private:
    struct TState;
    // Inflates the zlib data, handing each decoded block to the sink; stops at the end of the
    // zlib stream or of the data (data cut short keeps what decoded so far).
    void Inflate(const std::vector<std::uint8_t>& packed,
                 const std::function<void(const std::uint8_t*, std::int32_t)>& sink);
    std::unique_ptr<TState> FState;
};

// Undoes unsynchronisation in place: every zero byte that follows a byte FF is dropped. Returns
// the number of bytes left.
std::size_t RemoveUnsynchronisation(std::uint8_t* data, std::size_t size);
// The same for the whole contents of a memory stream, whose position is 0 afterwards.
void RemoveUnsynchronisation(TMemoryStream& stream);
