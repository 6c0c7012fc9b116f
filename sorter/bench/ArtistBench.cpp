// Speed of the matching: the sort compares every source file's key with every destination folder.
#include "main_artist.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

// Artist-like names from a fixed seed: one to three words of two or three syllables, so that they
// run from about 4 to 25 characters like real ones.
std::vector<std::wstring> MakeArtists(std::size_t count, std::uint32_t seed)
{
    static const wchar_t kConsonants[] = L"bcdfghjklmnprstvwz";
    static const wchar_t kVowels[] = L"aeiou";
    std::uint32_t state = seed;
    auto next = [&state](std::uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 16) % range;
    };
    std::vector<std::wstring> names;
    for (std::size_t n = 0; n < count; ++n) {
        std::wstring name;
        const std::uint32_t words = 1 + next(3);
        for (std::uint32_t w = 0; w < words; ++w) {
            if (w > 0)
                name += L' ';
            const std::size_t wordStart = name.size();
            const std::uint32_t syllables = 2 + next(2);
            for (std::uint32_t s = 0; s < syllables; ++s) {
                name += kConsonants[next(18)];
                name += kVowels[next(5)];
                if (next(3) == 0)
                    name += kConsonants[next(18)];
            }
            name[wordStart] = static_cast<wchar_t>(name[wordStart] - L'a' + L'A');
        }
        names.push_back(name);
    }
    return names;
}

// The sort's real load: every key against every destination folder, most of them other artists,
// some the key's own folder (as typed by a user) or a subfolder of it.
struct SortLoad {
    std::vector<std::wstring> Keys;
    std::vector<std::wstring> Folders;
    SortLoad()
    {
        const std::vector<std::wstring> artists = MakeArtists(256, 7);
        for (std::size_t n = 0; n < 64; ++n)
            Keys.push_back(NormalizeArtist(artists[n * 4]));
        Folders = artists;
        for (std::size_t n = 0; n < Folders.size(); n += 8)
            Folders[n] += L"\\Live";
    }
};

template <typename Text>
void CompareAll(benchmark::State& state, const std::vector<Text>& keys, const std::vector<Text>& folders)
{
    for (auto _ : state) {
        double total = 0;
        for (const Text& key : keys) {
            for (const Text& folder : folders)
                total += ComparePercentage(key, folder);
        }
        benchmark::DoNotOptimize(total);
    }
    const double perIteration = static_cast<double>(keys.size() * folders.size());
    state.counters["comparisons"] = benchmark::Counter(perIteration * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}

// As the sort compares: keys and folder names prepared once, outside the timing.
void BM_ComparePreparedTexts(benchmark::State& state)
{
    const SortLoad load;
    std::vector<TComparedText> keys(load.Keys.begin(), load.Keys.end());
    std::vector<TComparedText> folders(load.Folders.begin(), load.Folders.end());
    CompareAll(state, keys, folders);
}
BENCHMARK(BM_ComparePreparedTexts);

// Two wide strings as they come, each comparison upper-casing and skipping blanks as it reads.
void BM_ComparePercentage(benchmark::State& state)
{
    const SortLoad load;
    CompareAll(state, load.Keys, load.Folders);
}
BENCHMARK(BM_ComparePercentage);

void BM_NormalizeArtist(benchmark::State& state)
{
    const std::vector<std::wstring> texts = {
        L"Lena Vorn feat. Tobi Ask", L"001 - Lena Vorn - Rain.mp3",
        L"Stone, Sand & Sea",        L"Mara (Live) (Remix)",
        L"  the   tides ",           L"Harbour Lights.mp3",
    };
    for (auto _ : state) {
        for (const std::wstring& text : texts)
            benchmark::DoNotOptimize(NormalizeArtist(text));
    }
    state.counters["keys"] = benchmark::Counter(static_cast<double>(texts.size() * state.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NormalizeArtist);

} // namespace

BENCHMARK_MAIN();
