// Speed of reading a file's artist and title with the tag engine, next to a plain pass that opens
// every file and reads its first 4 KB, on three kinds of file: a small tag ahead of the audio, a
// tag whose picture comes before the artist, and an ID3v1 record alone. Each figure is the best of
// several rounds in which the plain pass and the engine take turns, so that a load passing through
// the machine shows in neither. Then a tag of about 1 MB made of some 52,000 tiny compressed
// frames, next to the same tag whose frames are stored plain.
//
// Usage: tag_read_bench [files]                files of each kind (default 2000)
//        tag_read_bench --calls [files]        one pass of each kind, with a marker before and after
//                                              it for a trace of the calls (scripts/bench-sort.sh)
//        tag_read_bench --compressed [rounds]  the compressed tag alone (default 5 rounds)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <zlib.h>

#include "ID3Engine.h"
#include "PlainPass.h"
#include "TaggedMp3.h"
#include "TempDir.h"

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int kRounds = 7;
constexpr double kBudget = 2; // the engine's pass against the plain one
constexpr int kTinyFrames = 52000;
constexpr double kCompressedBudget = 3; // the compressed tag against the plain one
#ifdef _WIN32
const char* const kCompressedLabel = "compressed frames, Windows build";
#else
const char* const kCompressedLabel = "compressed frames, native build";
#endif

struct Kind {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Files;
};

void Fail(const std::string& what)
{
    std::fprintf(stderr, "tag_read_bench: %s\n", what.c_str());
    std::exit(1);
}

// A marker in a trace of the calls: a write to no file, which a system call trace shows with its
// text; under Wine a debug string, which a trace of the Win32 calls (WINEDEBUG=+relay) shows.
void Mark(const std::string& text)
{
#ifndef _WIN32
    if (::write(-1, text.data(), text.size()) >= 0)
        Fail("the marker was written somewhere");
#else
    OutputDebugStringA(text.c_str());
#endif
}

void CheckedPlainPass(const std::vector<std::string>& files)
{
    const std::string failed = PlainPass(files);
    if (!failed.empty())
        Fail("cannot read " + failed);
}

// What the sorter does per file: an engine, its file name, active, the artist and the title.
void EnginePass(const std::vector<std::string>& files, const std::string& artist)
{
    for (const auto& path : files) {
        TID3Engine engine(nullptr);
        engine.SetFileName(path);
        engine.SetActive(true);
        if (engine.Artist() != artist || engine.Title().empty())
            Fail("the engine read another artist or no title from " + path);
    }
}

double MicrosecondsPerFile(const std::function<void()>& pass, std::size_t files)
{
    const auto start = Clock::now();
    pass();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
           static_cast<double>(files);
}

std::string ID3v1Only(const std::string& artist, const std::string& title)
{
    std::string record(128, '\0');
    std::memcpy(&record[0], "TAG", 3);
    std::memcpy(&record[3], title.data(), title.size());
    std::memcpy(&record[33], artist.data(), artist.size());
    record[127] = '\xFF';
    return TaggedMp3("", "", 6000) + record;
}
// A tag of kTinyFrames frames whose 10 stored bytes each are the zlib form of two bytes, then the
// artist and the title; with compressed False the same bytes with the compression flag clear.
std::string TinyFramesFile(const std::string& artist, const std::string& title, bool compressed)
{
    using namespace tagged_mp3;
    const char body[] = {'\0', 'x'};
    std::string packed(32, '\0');
    uLongf packedSize = static_cast<uLongf>(packed.size());
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(body),
                  sizeof body, 9) != Z_OK)
        Fail("zlib cannot compress");
    packed.resize(packedSize);
    const std::string frame = "PRIV" + SyncSafe(static_cast<std::uint32_t>(packed.size())) +
                              std::string(1, '\0') + std::string(1, compressed ? '\x08' : '\0') + packed;
    std::string frames;
    frames.reserve(frame.size() * kTinyFrames + 64);
    for (int i = 0; i < kTinyFrames; ++i)
        frames += frame;
    frames += TextFrame("TPE1", artist) + TextFrame("TIT2", title);
    return std::string("ID3\x04\x00\x00", 6) + SyncSafe(static_cast<std::uint32_t>(frames.size())) + frames +
           TaggedMp3("", "", 6000);
}

// Reads the tag of many tiny compressed frames and the same tag with plain frames in turns, and
// prints the best time of each: inflating the frames is to cost at most kCompressedBudget times
// the plain read.
void CompressedFigure(const TempDir& dir, int rounds, const std::string& artist, const std::string& title)
{
    const std::vector<std::string> plain = {dir / "tiny-plain.mp3"};
    const std::vector<std::string> compressed = {dir / "tiny-compressed.mp3"};
    const std::string plainBytes = TinyFramesFile(artist, title, false);
    TempDir::WriteFile(plain[0], plainBytes);
    TempDir::WriteFile(compressed[0], TinyFramesFile(artist, title, true));
    double plainMs = 1e12;
    double compressedMs = 1e12;
    for (int round = 0; round < rounds; ++round) {
        plainMs = std::min(plainMs, MicrosecondsPerFile([&] { EnginePass(plain, artist); }, 1) / 1000);
        compressedMs =
            std::min(compressedMs, MicrosecondsPerFile([&] { EnginePass(compressed, artist); }, 1) / 1000);
    }
    const double ratio = compressedMs / plainMs;
    std::printf("tag_read_bench: a %u KB tag of %d tiny frames, best of %d rounds\n",
                static_cast<unsigned>((plainBytes.size() - 6000) / 1024), kTinyFrames, rounds);
    std::printf("  %-36s plain frames %8.1f ms, compressed %8.1f ms: %6.2f x (budget %.0f x: %s)\n",
                kCompressedLabel, plainMs, compressedMs, ratio, kCompressedBudget,
                ratio <= kCompressedBudget ? "held" : "NOT held");
}
} // namespace

int main(int argc, char** argv)
{
    const bool traceCalls = argc > 1 && std::strcmp(argv[1], "--calls") == 0;
    const bool compressedOnly = argc > 1 && std::strcmp(argv[1], "--compressed") == 0;
    const int numberArg = traceCalls || compressedOnly ? 2 : 1;
    const int count = argc > numberArg ? std::atoi(argv[numberArg]) : compressedOnly ? 5 : 2000;
    if (count <= 0)
        Fail("usage: tag_read_bench [--calls [files] | --compressed [rounds] | files]");

    const std::string artist = "Lena Vorn";
    const std::string title = "Harbour Lights";
    if (compressedOnly) {
        const TempDir dir;
        CompressedFigure(dir, count, artist, title);
        return 0;
    }
    Kind kinds[] = {
        {"small tag, 6 KB file", TaggedMp3(artist, title, 6000), {}},
        {"100 KB picture ahead of the artist", TaggedMp3(artist, title, 110000, 100000), {}},
        {"ID3v1 record only, 6 KB file", ID3v1Only(artist, title), {}},
    };
    const TempDir dir;
    for (Kind& kind : kinds) {
        for (int i = 0; i < count; ++i) {
            kind.Files.push_back(dir / (std::to_string(&kind - kinds) + "-" + std::to_string(i) + ".mp3"));
            TempDir::WriteFile(kind.Files.back(), kind.Bytes);
        }
    }

    if (traceCalls) {
        for (const Kind& kind : kinds) {
            Mark(std::string("plain ") + kind.Name);
            CheckedPlainPass(kind.Files);
            Mark(std::string("engine ") + kind.Name);
            EnginePass(kind.Files, artist);
            Mark("end");
        }
        return 0;
    }

    std::printf("tag_read_bench: %d files of each kind, best of %d rounds\n", count, kRounds);
    for (const Kind& kind : kinds) {
        double plain = 1e9;
        double engine = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            plain = std::min(plain,
                             MicrosecondsPerFile([&] { CheckedPlainPass(kind.Files); }, kind.Files.size()));
            engine = std::min(
                engine, MicrosecondsPerFile([&] { EnginePass(kind.Files, artist); }, kind.Files.size()));
        }
        const double ratio = engine / plain;
        std::printf("  %-36s plain pass %7.2f us, engine %7.2f us a file: %5.2f x (budget %.0f x: %s)\n",
                    kind.Name, plain, engine, ratio, kBudget, ratio <= kBudget ? "held" : "NOT held");
    }
    CompressedFigure(dir, 5, artist, title);
    return 0;
}
