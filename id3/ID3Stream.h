// Stream helpers shared by the tag header, the frames and tag writing: the synchsafe size
// coding, a bounded copy, temporary files, and zlib compression of frame bodies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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

// Reads exactly count bytes; False (and the stream moved on by what was read) when fewer came.
bool ReadExact(TStream& stream, void* buffer, std::int32_t count);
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
// decodes to, by way of a temporary file. A zlib stream cut short decodes to the data before the
// cut; corrupt data, and data that would inflate beyond limit bytes, raise EZDecompressionError
// (the size is known before the stream grows, so an oversized body costs no memory).
void CompressStream(TMemoryStream& stream, TCompressionLevel level);
void DecompressStream(TMemoryStream& stream, std::int64_t limit = MaxInflatedTagSize);

// Undoes unsynchronisation in place: every zero byte that follows a byte FF is dropped. Returns
// the number of bytes left.
std::size_t RemoveUnsynchronisation(std::uint8_t* data, std::size_t size);
// The same for the whole contents of a memory stream, whose position is 0 afterwards.
void RemoveUnsynchronisation(TMemoryStream& stream);
