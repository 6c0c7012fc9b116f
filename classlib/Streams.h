// Streams of the class-library layer: a base with 64-bit position and size, a file stream
// with the Windows open and sharing modes, and a growing memory stream.
#pragma once

#include <cstdint>
#include <string>

#include "SysUtils.h"

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Reads up to count bytes at the position; returns the number delivered (0 at the end).
    virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
    // Writes count bytes at the position; returns the number taken.
    virtual std::int32_t Write(const void* buffer, std::int32_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
    virtual std::int64_t GetSize();
    virtual void SetSize(std::int64_t newSize) = 0;

    // Whole transfers: raise EReadError "Stream read error" / EWriteError "Stream write error"
    // when fewer bytes move than asked.
    void ReadBuffer(void* buffer, std::int32_t count);
    void WriteBuffer(const void* buffer, std::int32_t count);

    // Copies count bytes from source's position; count 0 copies the whole source from its start.
    // Returns the number of bytes copied.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

// Open modes (low nibble) and sharing modes; combine one of each with "|".
enum : unsigned {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    // Creates the file (an existing one is emptied), open for reading and writing.
    fmCreate = 0xFF00,
    // Creates the file only when no file of that name exists; fails otherwise.
    fmCreateNew = 0xFE00,
};

class TFileStream : public TStream {
public:
    // Raises EFCreateError "Cannot create file "%s". %s" or EFOpenError "Cannot open file "%s". %s"
    // with the full path and the system's message.
    TFileStream(const std::string& fileName, unsigned mode);
    ~TFileStream() override;

    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t GetSize() override;
    void SetSize(std::int64_t newSize) override;

    // Writes to the disk what the system still holds of the file's bytes, so that they outlast a
    // power cut from here on; raises EWriteError "Stream write error" when the system cannot.
    void Flush();

    // Reads up to count bytes at offset; fewer only at the file's end or on an error. One positioned
    // read where the system has one that costs no more than a plain read (pread), else a seek and a
    // read. Where the position stands afterwards differs between systems: seek before the next Read
    // or Write.
    std::int32_t ReadAt(std::int64_t offset, void* buffer, std::int32_t count);

    const std::string& FileName() const { return FFileName; }
#ifdef _WIN32
    // The system's handle of the open file, for what only a handle can ask (the file's identity).
    void* Handle() const { return FHandle; }
#endif

private:
    std::string FFileName;
    unsigned long FLastError = 0;
#ifdef _WIN32
    void* FHandle;
#else
    int FHandle;
#endif
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    ~TMemoryStream() override;

    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t GetSize() override { return FSize; }
    // Raises EStreamError "Out of memory while expanding memory stream" when it cannot grow.
    void SetSize(std::int64_t newSize) override;
    void Clear() { SetSize(0); }

    const std::uint8_t* Memory() const { return FMemory; }
    std::uint8_t* Memory() { return FMemory; }

    void LoadFromStream(TStream& source);
    void SaveToStream(TStream& dest);
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);

private:
    void Reserve(std::int64_t capacity);

    std::uint8_t* FMemory = nullptr;
    std::int64_t FSize = 0;
    std::int64_t FCapacity = 0;
    std::int64_t FPosition = 0;
};

// Full path of a file name as the system expands it (GetFullPathNameA on Windows).
std::string ExpandFileName(const std::string& fileName);
