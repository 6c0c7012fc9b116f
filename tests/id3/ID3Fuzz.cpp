// libFuzzer target: arbitrary bytes as an MP3 file, opened through the tag engine, with every
// text property and frame read, the tag searched for through the whole file, and the frames
// written out again. Errors of the class library are outcomes; anything else is a finding.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "ID3Engine.h"
#include "ID3System.h"

namespace
{

const std::string& InputPath()
{
    static const std::string path = id3sys::TempFolder() + "id3fuzz-" + std::to_string(getpid()) + ".mp3";
    return path;
}

void ReadEverything(TID3Engine& engine)
{
    std::size_t total = engine.Artist().size() + engine.Title().size() + engine.Album().size() +
                        engine.Year().size() + engine.Track().size() + engine.Genre().size() +
                        engine.EncodedBy().size() + engine.SubTitle().size();
    TID3Frames& frames = engine.Frames();
    for (int i = 0; i < frames.Count(); ++i) {
        TID3Frames_Item* frame = frames.GetItem(i);
        total += frame->AsText().size() + frame->GetDisplayName().size() + frame->Name().size() +
                 static_cast<std::size_t>(frame->DataSize());
    }
    total += engine.FrameCount("COMM") + engine.TagLength() + engine.TagStart();
    // Keeps the reads from being optimised away.
    if (total == 0x7FFFFFFF)
        std::fputs("", stderr);
}

void WriteFramesBack(TID3Engine& engine)
{
    TMemoryStream out;
    engine.Header().WriteToStream(out, false);
    engine.Frames().WriteFrames(out);
    engine.Header().WriteToStream(out, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = InputPath();
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    // A tag at the very start is read the same with and without the whole-file search (which looks
    // no further then): one pass covers both, and a large tag costs one pass, not two.
    const bool tagAtStart = size >= 4 && std::memcmp(data, "ID3", 3) == 0 && data[3] <= 4;
    for (bool fullSeek : {false, true}) {
        if (fullSeek && tagAtStart)
            break;
        TID3Engine engine(nullptr);
        engine.FullID3TagSeek = fullSeek;
        engine.SetFileName(path);
        try {
            engine.SetActive(true);
        } catch (const Exception&) {
            // A frame that does not inflate ends the read; what was read so far stays readable.
        }
        try {
            ReadEverything(engine);
            WriteFramesBack(engine);
        } catch (const Exception&) {
            // Writing a frame can fail the same way (an unusable temporary folder, for instance).
        }
    }
    return 0;
}
