// Speed of the main road on a large collection: a source tree of tagged MP3 files and a
// destination tree of artist folders, the main window's refresh, sort and move timed through its
// own handlers, next to a plain pass that opens every source file and reads its first 4 KB, and
// the move's throughput next to the system's own CopyFileA of the same files; then the sort of
// 3,000 files whose artists have no folder, with the new-folder panel shown and with it closed.
//
// Usage: sort_bench [files [folders]]   (defaults 10000 and 1000)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "PlainPass.h"
#include "TaggedMp3.h"
#include "TempDir.h"
#include "main.h"
#include "main_artist.h"
#include "main_settings.h"
#include "main_state.h"

namespace
{
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Fail(const std::string& what)
{
    std::fprintf(stderr, "sort_bench: %s (error %lu)\n", what.c_str(), GetLastError());
    std::exit(1);
}

void MakeFolder(const std::string& path)
{
    if (!CreateDirectoryA(path.c_str(), nullptr))
        Fail("cannot create " + path);
}

void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail("cannot create " + path);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// Artist names of random letters: unlike numbered names they resemble each other as little as
// real ones do, so a file matches about one folder.
std::vector<std::string> ArtistNames(int count, unsigned seed = 20261217)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> letter(0, 25), length(6, 12);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name(1, static_cast<char>('A' + letter(random)));
        for (int n = length(random); n > 1; --n)
            name += static_cast<char>('a' + letter(random));
        names.push_back(name);
    }
    return names;
}

// A settings key of the bench's own, so the user's settings stay as they are.
struct PrivateSettings {
    std::string Key = "Software\\KadrelleSortBench-" + std::to_string(GetCurrentProcessId());
    PrivateSettings() { SettingsKeyName = Key.c_str(); }
    ~PrivateSettings() { RegDeleteTreeA(HKEY_CURRENT_USER, Key.c_str()); }
};

struct Figures {
    double Seconds;
    long long Bytes;
};

// The plain pass, timed.
double TimedPlainPass(const std::vector<std::string>& files)
{
    const auto start = Clock::now();
    const std::string failed = PlainPass(files);
    if (!failed.empty())
        Fail("cannot read " + failed);
    return SecondsSince(start);
}

// Copies into a temporary folder of its own, removed when done.
Figures CopyAll(const std::vector<std::string>& files)
{
    const TempDir targetDir;
    const std::string& target = targetDir.Path();
    Figures figures{0, 0};
    const auto start = Clock::now();
    int n = 0;
    for (const auto& path : files) {
        const std::string copy = target + "\\" + std::to_string(n++) + ".mp3";
        if (!CopyFileA(path.c_str(), copy.c_str(), FALSE))
            Fail("CopyFileA failed for " + path);
    }
    figures.Seconds = SecondsSince(start);
    for (const auto& path : files) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
            figures.Bytes += data.nFileSizeLow;
    }
    return figures;
}

// What each figure should stay within: the refresh opens every file twice (the in-use test and the
// tag), so three plain passes leave it one for everything else; the matching of 10,000 keys
// against 1,000 folders should not keep the user waiting.
constexpr double kRefreshBudget = 3;
constexpr double kMatchingBudget = 1;

const char* Verdict(bool held)
{
    return held ? "held" : "NOT held";
}

// The sort of files whose artists have no folder yet, with the new-folder panel already shown (it
// stays open after the sort that proposed the names) and with it closed: the sort empties the
// panel's list and fills it again, one name per file. The best of two runs of each; the panel
// shown should cost the sort little.
constexpr int kPanelFiles = 3000;
constexpr double kPanelBudget = 1.2;

double TimedSort(bool panelShown)
{
    if (panelShown)
        frmMain->pnlNieuwe->Show();
    else
        frmMain->pnlNieuwe->Hide();
    const auto start = Clock::now();
    frmMain->btnSorterenClick(nullptr);
    return SecondsSince(start);
}

void PanelFigures(const std::string& root, const std::string& destination)
{
    const std::string source = root + "\\NewArtists";
    MakeFolder(source);
    // Other names than the folders', made longer so that they resemble none of them.
    const std::vector<std::string> artists = ArtistNames(kPanelFiles, 4711);
    for (int i = 0; i < kPanelFiles; ++i) {
        const std::string folder = source + "\\disc" + std::to_string(i / 100);
        if (i % 100 == 0)
            MakeFolder(folder);
        WriteWholeFile(
            folder + "\\track" + std::to_string(i) + ".mp3",
            TaggedMp3(artists[static_cast<size_t>(i)] + " Newcomer", "Track " + std::to_string(i), 3000));
    }
    frmMain->edtSource->SetText(source);
    frmMain->edtDestination->SetText(destination);
    TimedSort(false);
    double hidden = 1e9, shown = 1e9;
    for (int run = 0; run < 2; ++run) {
        hidden = std::min(hidden, TimedSort(false));
        shown = std::min(shown, TimedSort(true));
    }
    const int proposals = frmMain->ListNieuwe->Items.Count();
    std::printf("\n%d files, %d of them proposed as new folders\n", kPanelFiles, proposals);
    std::printf("%-44s %8.2f s\n", "sort, new-folder panel closed", hidden);
    std::printf("%-44s %8.2f s   (%.2f x the sort with it closed; budget %.1f x: %s)\n",
                "sort, new-folder panel shown", shown, shown / hidden, kPanelBudget,
                Verdict(shown / hidden <= kPanelBudget));
}

double MegabytesPerSecond(long long bytes, double seconds)
{
    return seconds > 0 ? bytes / 1048576.0 / seconds : 0;
}
} // namespace

int main(int argc, char** argv)
{
    const int fileCount = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int folderCount = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (fileCount <= 0 || folderCount <= 0)
        Fail("usage: sort_bench [files [folders]]");
    EnsureExtendedPrecision();

    const TempDir rootDir;
    const std::string& root = rootDir.Path();
    const std::string source = root + "\\Source";
    const std::string destination = root + "\\Music";
    MakeFolder(source);
    MakeFolder(destination);

    std::printf("Building %d tagged MP3 files in %d folders and %d artist folders...\n", fileCount,
                (fileCount + 99) / 100, folderCount);
    const std::vector<std::string> artists = ArtistNames(folderCount);
    for (const auto& artist : artists)
        MakeFolder(destination + "\\" + artist);
    std::vector<std::string> files;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, folderCount - 1), size(3000, 9000);
    for (int i = 0; i < fileCount; ++i) {
        const std::string folder = source + "\\disc" + std::to_string(i / 100);
        if (i % 100 == 0)
            MakeFolder(folder);
        const std::string path = folder + "\\track" + std::to_string(i) + ".mp3";
        WriteWholeFile(path, TaggedMp3(artists[static_cast<size_t>(pick(random))],
                                       "Track " + std::to_string(i), static_cast<size_t>(size(random))));
        files.push_back(path);
    }

    PrivateSettings settings;
    Application->Initialize();
    Application->CreateForm(&frmMain);
    frmMain->startupTimer->SetEnabled(false);
    frmMain->AutoTimer->SetEnabled(false);
    frmMain->edtSource->SetText(source);
    frmMain->edtDestination->SetText(destination);
    Percentage = 37;
    doDelFile = false;
    MoveFile = true;
    RemoveFile = false;
    DoubleDir = AnsiToWide(root + "\\Doubles");

    // Freshly written files cost more on their first pass (the system is still writing them out), so
    // one untimed plain pass and refresh come first. Then the plain pass right before and right after
    // the refresh, so that a load that comes or goes meanwhile shows in the two figures rather than in
    // the ratio alone.
    TimedPlainPass(files);
    frmMain->Refresh();
    const double plainBefore = TimedPlainPass(files);
    auto start = Clock::now();
    frmMain->Refresh();
    const double refresh = SecondsSince(start);
    const double plainAfter = TimedPlainPass(files);
    const double plain = (plainBefore + plainAfter) / 2;
    const int sourceRows = frmMain->ListSource->Count();
    const int folderRows = frmMain->ListDestination->Count();

    start = Clock::now();
    frmMain->btnSorterenClick(nullptr);
    const double sort = SecondsSince(start);
    const int planRows = frmMain->Status->Count();

    // The sort's matching apart from its refresh: the same work once more, on the lists as they are.
    start = Clock::now();
    {
        TSortBusyScope busy;
        frmMain->BuildPlan(AnsiToWide(destination));
    }
    const double matching = SecondsSince(start);

    const Figures copy = CopyAll(files);

    start = Clock::now();
    frmMain->btnVerplaatsClick(nullptr);
    const double move = SecondsSince(start);
    int left = 0;
    for (const auto& path : files)
        left += GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;

    // The move ends with a refresh and a sort of what is left; on an emptied source tree they cost
    // little, but the same two steps are measured again and taken off to give the walk's own time.
    start = Clock::now();
    frmMain->Refresh();
    frmMain->btnSorterenClick(nullptr);
    const double closing = SecondsSince(start);
    const double walk = move > closing ? move - closing : move;

    std::printf("\nsource rows %d, folder rows %d, plan rows %d, files left after the move %d\n", sourceRows,
                folderRows, planRows, left);
    std::printf("%-44s %8.2f s   (%.2f s before the refresh, %.2f s after it)\n",
                "plain pass (open + read 4 KB of each file)", plain, plainBefore, plainAfter);
    std::printf("%-44s %8.2f s   (%.1f x the plain pass; budget %.0f x: %s)\n", "refresh", refresh,
                refresh / plain, kRefreshBudget, Verdict(refresh / plain <= kRefreshBudget));
    std::printf("%-44s %8.2f s   (%.1f x the plain pass; its own refresh included)\n", "sort", sort,
                sort / plain);
    std::printf("%-44s %8.2f s   (%d keys against %d folders; budget %.0f s: %s)\n",
                "sort's matching, its refresh aside", matching, sourceRows, folderRows, kMatchingBudget,
                Verdict(matching < kMatchingBudget));
    std::printf("%-44s %8.2f s   (closing refresh and sort included)\n", "move", move);
    std::printf("%-44s %8.2f MB/s (walk about %.2f s, %lld bytes)\n", "move throughput (copy + delete)",
                MegabytesPerSecond(copy.Bytes, walk), walk, copy.Bytes);
    std::printf("%-44s %8.2f MB/s (%.2f s)\n", "CopyFileA of the same files",
                MegabytesPerSecond(copy.Bytes, copy.Seconds), copy.Seconds);

    PanelFigures(root, destination);

    delete frmMain;
    frmMain = nullptr;
    return 0;
}
