// Small helpers shared by the tag engine's tests: byte strings from hex, stream contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ID3Engine.h"
#include "Streams.h"
#include "TempDir.h"

namespace id3test
{

// "49 44 33" -> the three bytes; blanks are ignored.
std::string Hex(const std::string& hex);
// The bytes as upper-case hex pairs separated by blanks.
std::string ToHex(const std::string& bytes);
std::string Contents(TMemoryStream& stream);
void Fill(TMemoryStream& stream, const std::string& bytes);
// A synchsafe 4-byte size field, and a plain big-endian one of count bytes.
std::string SyncSafe(std::uint32_t value);
std::string BigEndian(std::uint32_t value, int count);
// The data compressed by zlib at its best level, as a compressed frame body holds it.
std::string ZlibOf(const std::string& data);
// A frame in the engine's own layout (ID3v2.4 sizes, no flags) and a tag header.
std::string Frame(const std::string& id, const std::string& body, std::uint8_t status = 0,
                  std::uint8_t format = 0);
std::string Header(std::uint8_t version, std::uint8_t flags, std::uint32_t size);
// A tag: header with the given size (frames plus padding), frames, zero padding.
std::string Tag(const std::string& frames, std::uint32_t padding, std::uint8_t version = 4,
                std::uint8_t flags = 0);
// Bytes that stand for audio: never zero, never a tag's start.
std::string Audio(std::size_t size);
// A text frame body with encoding byte 0.
std::string TextBody(const std::string& text);
// A 128-byte ID3v1 record.
std::string ID3v1Record(const std::string& title, const std::string& artist, const std::string& album,
                        const std::string& year, const std::string& comment, std::uint8_t track,
                        std::uint8_t genre);

// Points the temporary folder (TMP on Windows, TMPDIR elsewhere) at another place for its lifetime.
class TempFolderOverride
{
  public:
    explicit TempFolderOverride(const std::string& folder);
    ~TempFolderOverride();
    TempFolderOverride(const TempFolderOverride&) = delete;
    TempFolderOverride& operator=(const TempFolderOverride&) = delete;

  private:
    bool FHad;
    std::string FOld;
};

// A file in a fresh folder and an inactive engine on it, recording the engine's events in order
// ("read", "open", "close", "write", "erase").
struct EngineOnFile {
    TempDir dir;
    std::string path = dir / "song.mp3";
    TID3Engine engine{nullptr};
    std::vector<std::string> events;

    explicit EngineOnFile(const std::string& bytes, bool fullSeek = false);
    // The events so far, separated by commas.
    std::string Events() const;
    std::string Bytes() const { return TempDir::ReadFile(path); }

  private:
    void Record(const char* what, TID3Engine* sender);
};

// Names of the entries in a folder ("." and ".." left out).
std::vector<std::string> FilesIn(const std::string& folder);

} // namespace id3test
