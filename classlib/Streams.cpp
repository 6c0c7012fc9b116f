/*
 * Moves bytes to and from files and memory behind one stream interface. The base class builds
 * whole-buffer transfers, copying and sizing on the virtual Read, Write and Seek, which the file
 * stream maps to system calls and the memory stream to a growing heap block. Read and Write report
 * trouble as a short count, and ReadBuffer and WriteBuffer turn that into exceptions. File access
 * has a Windows and a POSIX branch that must be kept in step. In the memory stream, FSize is the
 * content, FCapacity the allocated room and FPosition may lie beyond the content until a write
 * fills the gap.
 */
#include "Streams.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
const char* const kReadError = "Stream read error";
const char* const kWriteError = "Stream write error";
const char* const kMemoryError = "Out of memory while expanding memory stream";
}  // namespace

// Finds the size by seeking to the end, then puts the old position back, so a caller in the middle
// of the stream is not disturbed.
std::int64_t TStream::GetSize()
{
    const std::int64_t position = Seek(0, TSeekOrigin::soCurrent);
    const std::int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(position, TSeekOrigin::soBeginning);
    return size;
}

// All or nothing for the caller: a short read throws, though the bytes that did arrive have been
// consumed. A count of 0 passes without calling Read.
void TStream::ReadBuffer(void* buffer, std::int32_t count)
{
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError(kReadError);
}

void TStream::WriteBuffer(const void* buffer, std::int32_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError(kWriteError);
}

// A count of 0 means the whole source from its start; any other count copies from the source's
// current position. Data lands at this stream's current position. If the source ends early,
// ReadBuffer throws and the parts already written stay.
std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count)
{
    if (count == 0) {
        source.SetPosition(0);
        count = source.GetSize();
    }
    const std::int32_t chunk = 61440;
    // No larger than the copy needs, and at least one byte even when the source is empty. A copy
    // of 150000 bytes runs in parts of 61440, 61440 and 27120.
    std::vector<std::uint8_t> buffer(static_cast<size_t>(std::min<std::int64_t>(std::max<std::int64_t>(count, 1), chunk)));
    std::int64_t copied = 0;
    while (copied < count) {
        const auto part = static_cast<std::int32_t>(std::min<std::int64_t>(count - copied, static_cast<std::int64_t>(buffer.size())));
        source.ReadBuffer(buffer.data(), part);
        WriteBuffer(buffer.data(), part);
        copied += part;
    }
    return copied;
}

// Makes a name absolute; when the system cannot do so, the name comes back unchanged.
std::string ExpandFileName(const std::string& fileName)
{
#ifdef _WIN32
    char stackBuffer[MAX_PATH];
    char* part = nullptr;
    DWORD length = GetFullPathNameA(fileName.c_str(), MAX_PATH, stackBuffer, &part);
    if (length == 0)
        return fileName;
    // On success the result is the length without the null. If the buffer is too small, it is the
    // size needed with the null, which is never below MAX_PATH, so this test tells the two apart.
    if (length < MAX_PATH)
        return std::string(stackBuffer, length);
    std::vector<char> big(length + 1);
    length = GetFullPathNameA(fileName.c_str(), static_cast<DWORD>(big.size()), big.data(), &part);
    return std::string(big.data(), length);
#else
    if (!fileName.empty() && fileName[0] == '/')
        return fileName;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr)
        return fileName;
    // A plain join: "." and ".." parts stay in the result.
    return std::string(cwd) + "/" + fileName;
#endif
}

// ---------------------------------------------------------------- file stream

namespace {
// Compares the whole high byte, so access and sharing bits in the low byte do not affect the
// answer.
bool IsCreateMode(unsigned mode)
{
    return (mode & 0xFF00) == fmCreate || (mode & 0xFF00) == fmCreateNew;
}

#ifdef _WIN32
// Splits the mode into three fields: the high byte picks creation, the lowest two bits the access,
// and the 0xF0 bits the sharing. A creating mode gets read and write access whatever the access
// bits say.
HANDLE OpenHandle(const std::string& fileName, unsigned mode, unsigned long& error)
{
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    if (IsCreateMode(mode)) {
        access = GENERIC_READ | GENERIC_WRITE;
        // CREATE_NEW fails when the file exists, while CREATE_ALWAYS empties it.
        disposition = (mode & 0xFF00) == fmCreateNew ? CREATE_NEW : CREATE_ALWAYS;
    } else if ((mode & 0x3) == fmOpenWrite) {
        access = GENERIC_WRITE;
    } else if ((mode & 0x3) == fmOpenReadWrite) {
        access = GENERIC_READ | GENERIC_WRITE;
    }
    DWORD share = 0;
    switch (mode & 0xF0) {
    case fmShareExclusive: share = 0; break;
    case fmShareDenyWrite: share = FILE_SHARE_READ; break;
    case fmShareDenyRead: share = FILE_SHARE_WRITE; break;
    case fmShareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    // Without a named sharing mode, a file being created is held exclusively and an existing one
    // is shared for reading and writing.
    default: share = IsCreateMode(mode) ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    }
    HANDLE handle = CreateFileA(fileName.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The error code is read at once, before another system call can replace it. Zero means
    // success, and the constructor relies on that.
    error = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    return handle;
}
#else
// Sharing modes have no equivalent here; the portable build only needs the open modes.
int OpenHandle(const std::string& fileName, unsigned mode, unsigned long& error)
{
    int flags = O_RDONLY;
    if (IsCreateMode(mode))
        flags = O_RDWR | O_CREAT | ((mode & 0xFF00) == fmCreateNew ? O_EXCL : O_TRUNC);
    else if ((mode & 0x3) == fmOpenWrite)
        flags = O_WRONLY;
    else if ((mode & 0x3) == fmOpenReadWrite)
        flags = O_RDWR;
    int handle = ::open(fileName.c_str(), flags | O_CLOEXEC, 0644);
    struct stat info {};
    // POSIX lets a directory be opened for reading, so it is turned into an error here, at open
    // time.
    if (handle >= 0 && fstat(handle, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(handle);
        handle = -1;
        // Set after the close, which may itself change errno.
        errno = EISDIR;
    }
    error = handle < 0 ? static_cast<unsigned long>(errno) : 0;
    return handle;
}
#endif
}  // namespace

// Either ends with an open handle or throws. A throwing constructor runs no destructor, so
// CloseHandle or close never sees a failed handle.
TFileStream::TFileStream(const std::string& fileName, unsigned mode) : FFileName(fileName)
{
    FHandle = OpenHandle(fileName, mode, FLastError);
    if (FLastError != 0) {
        // The message names the full path, which shows where a relative name was looked for. The
        // error code was saved earlier, so this call cannot disturb it.
        const std::string path = ExpandFileName(fileName);
        const std::string reason = SysErrorMessage(FLastError);
        if (IsCreateMode(mode))
            throw EFCreateError(Format("Cannot create file \"%s\". %s", path.c_str(), reason.c_str()));
        throw EFOpenError(Format("Cannot open file \"%s\". %s", path.c_str(), reason.c_str()));
    }
}

TFileStream::~TFileStream()
{
#ifdef _WIN32
    CloseHandle(FHandle);
#else
    ::close(FHandle);
#endif
}

// Returns 0 on an error as well as at the end of the file; the caller cannot tell them apart from
// the count.
std::int32_t TFileStream::Read(void* buffer, std::int32_t count)
{
    if (count <= 0)
        return 0;
#ifdef _WIN32
    DWORD done = 0;
    if (!ReadFile(FHandle, buffer, static_cast<DWORD>(count), &done, nullptr))
        return 0;
    return static_cast<std::int32_t>(done);
#else
    std::int32_t total = 0;
    // One read call may deliver less than asked, so it repeats until the count is met, the file
    // ends or an error occurs. A call interrupted by a signal is tried again.
    while (total < count) {
        const ssize_t got = ::read(FHandle, static_cast<char*>(buffer) + total, static_cast<size_t>(count - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += static_cast<std::int32_t>(got);
    }
    return total;
#endif
}

// The Windows branch moves the file position, while pread leaves it alone, so callers must seek
// before relying on the position afterwards.
std::int32_t TFileStream::ReadAt(std::int64_t offset, void* buffer, std::int32_t count)
{
    if (count <= 0 || offset < 0)
        return 0;
#ifdef _WIN32
    // A seek and a read: a read at an offset (an OVERLAPPED one) costs Wine a call of its server
    // for a completion port the handle does not have, which two calls of the system do not.
    if (Seek(offset, TSeekOrigin::soBeginning) != offset)
        return 0;
    return Read(buffer, count);
#else
    ssize_t got;
    do {
        got = ::pread(FHandle, buffer, static_cast<size_t>(count), static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return got < 0 ? 0 : static_cast<std::int32_t>(got);
#endif
}

// A failure shows only as a count smaller than asked; WriteBuffer is the variant that throws.
std::int32_t TFileStream::Write(const void* buffer, std::int32_t count)
{
    if (count <= 0)
        return 0;
#ifdef _WIN32
    DWORD done = 0;
    if (!WriteFile(FHandle, buffer, static_cast<DWORD>(count), &done, nullptr))
        return 0;
    return static_cast<std::int32_t>(done);
#else
    std::int32_t total = 0;
    while (total < count) {
        const ssize_t put = ::write(FHandle, static_cast<const char*>(buffer) + total, static_cast<size_t>(count - total));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        total += static_cast<std::int32_t>(put);
    }
    return total;
#endif
}

// Returns the new position from the start of the file, or -1 on failure.
std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
#ifdef _WIN32
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER result;
    const DWORD method = origin == TSeekOrigin::soBeginning ? FILE_BEGIN
                         : origin == TSeekOrigin::soCurrent ? FILE_CURRENT
                                                             : FILE_END;
    if (!SetFilePointerEx(FHandle, distance, &result, method))
        return -1;
    return result.QuadPart;
#else
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    return static_cast<std::int64_t>(::lseek(FHandle, static_cast<off_t>(offset), whence));
#endif
}

// Asks the system directly, so unlike the base version it never moves the position. A failed query
// gives 0.
std::int64_t TFileStream::GetSize()
{
#ifdef _WIN32
    LARGE_INTEGER size;
    if (!GetFileSizeEx(FHandle, &size))
        return 0;
    return size.QuadPart;
#else
    struct stat info {};
    if (fstat(FHandle, &info) != 0)
        return 0;
    return static_cast<std::int64_t>(info.st_size);
#endif
}

void TFileStream::SetSize(std::int64_t newSize)
{
    const std::int64_t position = GetPosition();
#ifdef _WIN32
    // SetEndOfFile cuts or extends the file at the current position, so the seek has to come
    // first.
    Seek(newSize, TSeekOrigin::soBeginning);
    if (!SetEndOfFile(FHandle))
        RaiseLastOSError();
#else
    if (ftruncate(FHandle, static_cast<off_t>(newSize)) != 0)
        RaiseLastOSError();
#endif
    // The old position is restored but kept within the file: at 500 in a file cut to 200, it
    // becomes 200.
    Seek(std::min(position, newSize), TSeekOrigin::soBeginning);
}

// Waits until the system has passed its buffered data on to the device, so frequent calls are
// slow.
void TFileStream::Flush()
{
#ifdef _WIN32
    if (!FlushFileBuffers(FHandle))
        throw EWriteError(kWriteError);
#else
    if (::fsync(FHandle) != 0)
        throw EWriteError(kWriteError);
#endif
}

// ---------------------------------------------------------------- memory stream

TMemoryStream::~TMemoryStream()
{
    std::free(FMemory);
}

// Makes room without changing FSize or FPosition. The block may move, so pointers taken into it
// earlier become invalid.
void TMemoryStream::Reserve(std::int64_t capacity)
{
    if (capacity <= FCapacity)
        return;
    // Grow geometrically so that appending in small pieces stays linear, in steps that suit the
    // size: many small streams must not each hold a large block.
    std::int64_t target = std::max<std::int64_t>(capacity, FCapacity + FCapacity / 2);
    const std::int64_t step = target < 0x10000 ? 16 : 0x1000;
    // Rounds up to a multiple of step, which must be a power of two for the mask to work. From
    // empty, a request for 100 gives 112; from 69632, a request for 69633 first grows to 104448
    // and then rounds to 106496.
    target = (target + step - 1) & ~(step - 1);
    // Keeps the cast to size_t below from cutting off high bits where size_t is 32 bits wide.
    if (target > static_cast<std::int64_t>(std::numeric_limits<size_t>::max() / 2))
        throw EStreamError(kMemoryError);
    // When realloc fails, the old block stays valid. Holding the result in a separate variable
    // keeps FMemory intact, so the stream is still usable after the exception.
    void* grown = std::realloc(FMemory, static_cast<size_t>(target));
    if (grown == nullptr)
        throw EStreamError(kMemoryError);
    FMemory = static_cast<std::uint8_t*>(grown);
    FCapacity = target;
}

// A negative size counts as 0, and 0 frees the block. Shrinking to any other size keeps the
// capacity for later growth; growing fills the new bytes with zeros.
void TMemoryStream::SetSize(std::int64_t newSize)
{
    if (newSize < 0)
        newSize = 0;
    if (newSize == 0) {
        std::free(FMemory);
        FMemory = nullptr;
        FCapacity = 0;
    } else {
        Reserve(newSize);
        if (newSize > FSize)
            std::memset(FMemory + FSize, 0, static_cast<size_t>(newSize - FSize));
    }
    FSize = newSize;
    if (FPosition > FSize)
        FPosition = FSize;
}

std::int32_t TMemoryStream::Read(void* buffer, std::int32_t count)
{
    if (count <= 0 || FPosition >= FSize)
        return 0;
    const auto delivered = static_cast<std::int32_t>(std::min<std::int64_t>(count, FSize - FPosition));
    std::memcpy(buffer, FMemory + FPosition, static_cast<size_t>(delivered));
    FPosition += delivered;
    return delivered;
}

std::int32_t TMemoryStream::Write(const void* buffer, std::int32_t count)
{
    if (count <= 0 || FPosition < 0)
        return 0;
    const std::int64_t end = FPosition + count;
    if (end > FSize) {
        Reserve(end);
        // After a seek past the end, the gap is zeroed so that no stale heap bytes become content.
        // With size 10 and position 15, writing 5 bytes clears bytes 10 to 14 and makes the size
        // 20.
        if (FPosition > FSize)
            std::memset(FMemory + FSize, 0, static_cast<size_t>(FPosition - FSize));
        FSize = end;
    }
    std::memcpy(FMemory + FPosition, buffer, static_cast<size_t>(count));
    FPosition = end;
    return count;
}

// A result below 0 becomes 0, but one past the end is kept. Nothing is allocated for it until a
// write, and a read there returns 0.
std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    switch (origin) {
    case TSeekOrigin::soBeginning: FPosition = offset; break;
    case TSeekOrigin::soCurrent: FPosition += offset; break;
    case TSeekOrigin::soEnd: FPosition = FSize + offset; break;
    }
    if (FPosition < 0)
        FPosition = 0;
    return FPosition;
}

// Replaces the content with the whole source, wherever the source stood, and leaves the position
// at the start. The old content is already gone if a read throws.
void TMemoryStream::LoadFromStream(TStream& source)
{
    source.SetPosition(0);
    const std::int64_t size = source.GetSize();
    SetSize(size);
    if (size > 0) {
        std::int64_t done = 0;
        while (done < size) {
            // ReadBuffer takes a 32-bit count, so large sources go in parts of at most 1 GiB: 2.5
            // GiB takes three reads.
            const auto part = static_cast<std::int32_t>(std::min<std::int64_t>(size - done, 1 << 30));
            source.ReadBuffer(FMemory + done, part);
            done += part;
        }
    }
    FPosition = 0;
}

// Writes the content from its first byte, whatever FPosition is, and leaves FPosition unchanged.
void TMemoryStream::SaveToStream(TStream& dest)
{
    std::int64_t done = 0;
    while (done < FSize) {
        const auto part = static_cast<std::int32_t>(std::min<std::int64_t>(FSize - done, 1 << 30));
        dest.WriteBuffer(FMemory + done, part);
        done += part;
    }
}

// If the file cannot be opened, the exception comes before the present content is touched.
void TMemoryStream::LoadFromFile(const std::string& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

// An existing file is emptied on opening, so a failed write leaves it incomplete.
void TMemoryStream::SaveToFile(const std::string& fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}
