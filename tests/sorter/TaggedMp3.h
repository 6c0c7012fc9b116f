// Small MP3 files for the sorter's tests and benchmark: an ID3v2.4 tag with the artist and title
// frames, then silent MPEG-1 Layer III frames up to the size asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tagged_mp3
{
// A 28-bit number as four 7-bit bytes, most significant first, as ID3v2.4 stores every size.
inline std::string SyncSafe(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 3; i >= 0; --i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(value & 0x7F);
        value >>= 7;
    }
    return bytes;
}

// A text frame in ISO-8859-1 (encoding byte 0).
inline std::string TextFrame(const char* id, const std::string& text)
{
    const std::string body = std::string(1, '\0') + text;
    return std::string(id, 4) + SyncSafe(static_cast<std::uint32_t>(body.size())) + std::string(2, '\0') +
           body;
}
} // namespace tagged_mp3

// The bytes of an MP3 file of `size` bytes (more when the tag alone is larger). An empty artist
// and title give a file without a tag, whose artist the sorter takes from the file name. A picture
// of pictureBytes bytes, when asked for, comes first in the tag, as many taggers put it.
inline std::string TaggedMp3(const std::string& artist, const std::string& title, std::size_t size = 4096,
                             std::size_t pictureBytes = 0)
{
    using namespace tagged_mp3;
    std::string tag;
    if (!artist.empty() || !title.empty()) {
        std::string frames;
        if (pictureBytes > 0) {
            // Encoding, MIME type, picture type 3 (front cover), empty description, the image.
            const std::string body = std::string(1, '\0') + "image/jpeg" + std::string(1, '\0') + "\x03" +
                                     std::string(1, '\0') + std::string(pictureBytes, '\x5A');
            frames += std::string("APIC", 4) + SyncSafe(static_cast<std::uint32_t>(body.size())) +
                      std::string(2, '\0') + body;
        }
        if (!artist.empty())
            frames += TextFrame("TPE1", artist);
        if (!title.empty())
            frames += TextFrame("TIT2", title);
        tag =
            std::string("ID3\x04\x00\x00", 6) + SyncSafe(static_cast<std::uint32_t>(frames.size())) + frames;
    }
    // 128 kbit/s, 44.1 kHz, no padding bit: 417 bytes a frame, its audio all zero.
    const std::size_t frameLength = 417;
    std::string audio;
    while (tag.size() + audio.size() < size) {
        std::string frame(frameLength, '\0');
        frame[0] = '\xFF';
        frame[1] = '\xFB';
        frame[2] = '\x90';
        audio += frame;
    }
    if (tag.size() < size)
        audio.resize(size - tag.size());
    else
        audio.clear();
    return tag + audio;
}
