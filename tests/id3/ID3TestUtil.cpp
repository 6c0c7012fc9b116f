/*
 * Builds the bytes the tests feed in and turns results into readable text. Small builders stack
 * up: Frame puts a header before a body, and Tag puts Header before frames and padding. They
 * compute sizes themselves instead of calling the code under test. TempFolderOverride and
 * EngineOnFile hold state for a test's duration.
 */
#include "ID3TestUtil.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include <zlib.h>

#include "TempDir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace id3test
{

// Keeps the first digit of a pair in high, with -1 meaning none is waiting: in "7F" 7 waits, then
// 7 * 16 + 15 gives 127. Spaces are skipped anywhere, and a last digit without a partner adds no
// byte.
std::string Hex(const std::string& hex)
{
    std::string bytes;
    int high = -1;
    for (char c : hex) {
        int nibble;
        if (c >= '0' && c <= '9')
            nibble = c - '0';
        else if (c >= 'A' && c <= 'F')
            nibble = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            nibble = c - 'a' + 10;
        else if (c == ' ')
            continue;
        else
            throw std::invalid_argument("not hex: " + hex);
        if (high < 0) {
            high = nibble;
        } else {
            bytes += static_cast<char>(high * 16 + nibble);
            high = -1;
        }
    }
    return bytes;
}

std::string ToHex(const std::string& bytes)
{
    std::string hex;
    char pair[4];
    for (unsigned char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", c);
        if (!hex.empty())
            hex += ' ';
        hex += pair;
    }
    return hex;
}

// Reads the memory directly, so the stream's position stays as the tested routine left it.
std::string Contents(TMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.GetSize()));
}

void Fill(TMemoryStream& stream, const std::string& bytes)
{
    stream.SetSize(0);
    stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    stream.SetPosition(0);
}

// Bits above the lowest 28 are dropped.
std::string SyncSafe(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[3 - i] = static_cast<char>((value >> (7 * i)) & 0x7F);
    return bytes;
}

// The count may be 4 at most, as a 32-bit value cannot be shifted further.
std::string BigEndian(std::uint32_t value, int count)
{
    std::string bytes(static_cast<size_t>(count), '\0');
    for (int i = 0; i < count; ++i)
        bytes[count - 1 - i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

std::string ZlibOf(const std::string& data)
{
    // The worst case is reserved; compress2 then stores the real length, and the resize cuts off
    // the rest.
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    std::string out(length, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &length, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 9);
    out.resize(length);
    return out;
}

// The size field counts the body alone, without the ten bytes of frame header.
std::string Frame(const std::string& id, const std::string& body, std::uint8_t status, std::uint8_t format)
{
    return id + SyncSafe(static_cast<std::uint32_t>(body.size())) + static_cast<char>(status) +
           static_cast<char>(format) + body;
}

std::string Header(std::uint8_t version, std::uint8_t flags, std::uint32_t size)
{
    return std::string("ID3") + static_cast<char>(version) + '\0' + static_cast<char>(flags) + SyncSafe(size);
}

// Padding counts towards the size: 20 bytes of frames and 30 of padding give 50.
std::string Tag(const std::string& frames, std::uint32_t padding, std::uint8_t version, std::uint8_t flags)
{
    return Header(version, flags, static_cast<std::uint32_t>(frames.size() + padding)) + frames +
           std::string(padding, '\0');
}

std::string Audio(std::size_t size)
{
    std::string audio(size, '\0');
    // Yields F0 to FC, so the audio never contains FF or a zero.
    for (std::size_t i = 0; i < size; ++i)
        audio[i] = static_cast<char>(0xF0 | (i % 13));
    return audio;
}

std::string TextBody(const std::string& text)
{
    return std::string(1, '\0') + text;
}

std::string ID3v1Record(const std::string& title, const std::string& artist, const std::string& album,
                        const std::string& year, const std::string& comment, std::uint8_t track,
                        std::uint8_t genre)
{
    std::string record(128, '\0');
    record.replace(0, 3, "TAG");
    // Replaces exactly as many bytes as it inserts, so the record stays at 128 and short texts end
    // in zeros.
    auto put = [&](size_t offset, size_t length, const std::string& text) {
        record.replace(offset, std::min(length, text.size()), text.substr(0, length));
    };
    put(3, 30, title);
    put(33, 30, artist);
    put(63, 30, album);
    put(93, 4, year);
    put(97, 29, comment);
    record[126] = static_cast<char>(track);
    record[127] = static_cast<char>(genre);
    return record;
}

TempFolderOverride::TempFolderOverride(const std::string& folder)
{
#ifdef _WIN32
    char old[MAX_PATH] = {};
    FHad = GetEnvironmentVariableA("TMP", old, MAX_PATH) > 0;
    FOld = old;
    SetEnvironmentVariableA("TMP", folder.c_str());
#else
    const char* old = std::getenv("TMPDIR");
    FHad = old != nullptr;
    // Copied before setenv, which may invalidate the pointer from getenv. FHad tells an unset
    // variable from an empty one, so the destructor can restore either.
    FOld = FHad ? old : "";
    setenv("TMPDIR", folder.c_str(), 1);
#endif
}

TempFolderOverride::~TempFolderOverride()
{
#ifdef _WIN32
    SetEnvironmentVariableA("TMP", FHad ? FOld.c_str() : nullptr);
#else
    if (FHad)
        setenv("TMPDIR", FOld.c_str(), 1);
    else
        unsetenv("TMPDIR");
#endif
}

EngineOnFile::EngineOnFile(const std::string& bytes, bool fullSeek)
{
    TempDir::WriteFile(path, bytes);
    engine.FullID3TagSeek = fullSeek;
    engine.SetFileName(path);
    // Attached after the file name is set, so events raised by that call are not recorded. The
    // handlers hold this, so the object must stay where it is.
    engine.OnReadTag = [this](TID3Engine* sender) { Record("read", sender); };
    engine.OnFileOpen = [this](TID3Engine* sender) { Record("open", sender); };
    engine.OnFileClose = [this](TID3Engine* sender) { Record("close", sender); };
    engine.OnWriteTag = [this](TID3Engine* sender) { Record("write", sender); };
    engine.OnEraseTag = [this](TID3Engine* sender) { Record("erase", sender); };
}

std::string EngineOnFile::Events() const
{
    std::string all;
    for (const auto& e : events)
        all += (all.empty() ? "" : ",") + e;
    return all;
}

void EngineOnFile::Record(const char* what, TID3Engine* sender)
{
    // A wrong sender replaces the event's name, so a comparison of Events, such as
    // "open,read,close", fails visibly.
    events.push_back(sender == &engine ? what : "wrong sender");
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    return TempDir::Entries(folder);
}

} // namespace id3test
