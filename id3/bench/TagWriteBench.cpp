// Speed of writing and removing a tag on a 10 MB file: a tag that fits (written in place), a
// tag that grows (the file rewritten with the tag at its start) and a removal, each next to a
// plain copy of the same file in blocks of the same size. Every figure is the median of several
// runs, each on a fresh copy of the file.
//
// Usage: tag_write_bench [megabytes]   (default 10)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ID3Engine.h"
#include "Streams.h"
#include "TempDir.h"

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int kRuns = 7;

std::string Synchsafe(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[3 - i] = static_cast<char>((value >> (7 * i)) & 0x7F);
    return bytes;
}

// A version 2.4 tag with an artist, a title and 1000 bytes of padding, then the audio. A title of
// the same length fits in place; a longer one makes the tag grow (the padding, as read, stays).
std::string TaggedFile(std::size_t audioBytes)
{
    const std::string body = std::string(1, '\0') + "Some Title";
    std::string frames =
        "TIT2" + Synchsafe(static_cast<std::uint32_t>(body.size())) + std::string(2, '\0') + body;
    frames += "TPE1" + Synchsafe(11) + std::string(2, '\0') + std::string(1, '\0') + "Some Band!";
    const std::string tag = "ID3" + std::string("\x04\x00\x00", 3) +
                            Synchsafe(static_cast<std::uint32_t>(frames.size() + 1000)) + frames +
                            std::string(1000, '\0');
    std::string audio(audioBytes, '\0');
    for (std::size_t i = 0; i < audioBytes; ++i)
        audio[i] = static_cast<char>(0xF0 | (i % 13));
    return tag + audio;
}

void PlainCopy(const std::string& from, const std::string& to)
{
    TFileStream source(from, fmOpenRead | fmShareDenyWrite);
    TFileStream dest(to, fmCreate);
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const std::int32_t got = source.Read(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        if (got <= 0)
            break;
        dest.WriteBuffer(buffer.data(), got);
    }
}

// Median milliseconds of the operation over fresh copies of the master file.
double Median(const std::string& master, const std::string& work, const std::function<void()>& operation)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        PlainCopy(master, work);
        const Clock::time_point start = Clock::now();
        operation();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void OnEngine(const std::string& path, const std::function<void(TID3Engine&)>& change)
{
    TID3Engine engine(nullptr);
    engine.SetFileName(path);
    engine.SetActive(true);
    change(engine);
}

} // namespace

int main(int argc, char** argv)
{
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    TempDir dir;
    const std::string master = dir / "master.mp3";
    const std::string work = dir / "song.mp3";
    const std::string copy = dir / "copy.mp3";
    TempDir::WriteFile(master, TaggedFile(static_cast<std::size_t>(megabytes) * 1024 * 1024));

    const double plain = Median(master, work, [&] { PlainCopy(work, copy); });
    const struct {
        const char* name;
        std::function<void(TID3Engine&)> change;
    } cases[] = {
        {"tag written in place",
         [](TID3Engine& e) {
             e.SetTitle("Next Title");
             e.WriteTag();
         }},
        {"tag grown, file rewritten",
         [](TID3Engine& e) {
             e.SetTitle(std::string(3000, 'T'));
             e.WriteTag();
         }},
        {"tag removed", [](TID3Engine& e) { e.EraseTag(); }},
    };
    std::printf("tag_write_bench: %d MB file, median of %d runs\n", megabytes, kRuns);
    std::printf("  %-28s %9.2f ms\n", "plain copy of the file", plain);
    for (const auto& c : cases) {
        const double ms = Median(master, work, [&] { OnEngine(work, c.change); });
        std::printf("  %-28s %9.2f ms  (%.2f x the plain copy)\n", c.name, ms, ms / plain);
    }
    return 0;
}
