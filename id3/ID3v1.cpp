// The 128-byte ID3v1 record at the end of a file (ID3v1.1 layout: the comment's last byte holds
// the track number): imported as frames when the file has no ID3v2 tag, and written from the
// text properties.
#include <algorithm>
#include <cstring>
#include <memory>

#include "Convert.h"
#include "ID3Engine.h"
#include "ID3Stream.h"
#include "ID3System.h"
#include "ID3Tables.h"

namespace
{
constexpr std::int32_t kRecordSize = 128;

// A field's text up to its first zero byte, trimmed.
std::string FieldText(const std::uint8_t* record, std::size_t offset, std::size_t length)
{
    const char* start = reinterpret_cast<const char*>(record + offset);
    const std::size_t used = std::find(start, start + length, '\0') - start;
    return Trim(std::string(start, used));
}

void PutField(std::uint8_t* record, std::size_t offset, std::size_t length, const std::string& text)
{
    std::memcpy(record + offset, text.data(), std::min(length, text.size()));
}

// The low eight bits of the text as an integer; 0 when it is none.
std::uint8_t ByteOf(const std::string& text)
{
    int value = 0;
    return TryStrToInt(text, value) ? static_cast<std::uint8_t>(value) : 0;
}
} // namespace

void TID3Engine::ReadID3v1()
{
    if (!Active())
        return;
    TReadAheadStream file(*FFileStream);
    ReadID3v1(file);
}

void TID3Engine::ReadID3v1(TStream& file)
{
    const std::int64_t size = file.GetSize();
    if (size < kRecordSize)
        return;
    std::uint8_t record[kRecordSize];
    file.SetPosition(size - kRecordSize);
    if (!ReadExact(file, record, kRecordSize) || std::memcmp(record, "TAG", 3) != 0)
        return;

    SetTitle(FieldText(record, 3, 30));
    SetArtist(FieldText(record, 33, 30));
    SetAlbum(FieldText(record, 63, 30));
    SetYear(FieldText(record, 93, 4));
    AddComment("MAIN", FieldText(record, 97, 29), "ENG");
    SetTrack(IntToStr(record[126]));
    if (record[127] < GenreCount)
        SetGenre(GenreList[record[127]]);

    FHeader->ExtendedHeaderPresent = true;
    FHeader->ExtendedHeader().TagIsAnUpdate = true;
    SetPadding(250);
}

void TID3Engine::SaveID3v1()
{
    if (!Active())
        return;
    std::uint8_t record[kRecordSize] = {};
    PutField(record, 3, 30, Title());
    PutField(record, 33, 30, Artist());
    PutField(record, 63, 30, Album());
    PutField(record, 93, 4, Year());
    record[126] = ByteOf(Track());
    const std::string genre = Genre();
    const std::size_t open = genre.find('(');
    const std::size_t close = genre.find(')');
    std::string number = "0";
    if (open != std::string::npos && close != std::string::npos)
        number = close > open ? genre.substr(open + 1, close - open - 1) : std::string();
    record[127] = ByteOf(number);
    std::memcpy(record, "TAG", 3);

    // The engine's own stream is open for reading only (read-only files must open); the record
    // goes through a second handle open for writing for the length of this call, refused for a
    // read-only file like the tag's own write.
    const std::unique_ptr<TFileStream> opened = id3sys::OpenForWriting(FFileName);
    TFileStream& file = *opened;
    const std::int64_t size = file.GetSize();
    std::int64_t place = size;
    if (size >= kRecordSize) {
        std::uint8_t identifier[3];
        file.SetPosition(size - kRecordSize);
        if (ReadExact(file, identifier, 3) && std::memcmp(identifier, "TAG", 3) == 0)
            place = size - kRecordSize;
    }
    file.SetPosition(place);
    file.WriteBuffer(record, kRecordSize);
}
