// Refilling the two lists from the folder boxes: the destination tree's folders and the source
// tree's MP3 files with their artist keys and titles.
#include "main.h"

#include <exception>

#include "Convert.h"
#include "FileUtils.h"
#include "ID3Engine.h"
#include "main_artist.h"
#include "main_files.h"
#include "main_state.h"

namespace
{

struct TTagTexts {
    std::string Artist;
    std::string Title;
};

// The artist and title of one file's tag; both empty for a file without a tag. A file whose tag
// cannot be opened or read is treated like an untagged one: one damaged file must not stop the
// refresh (and the automatic sort with it). The engine closes the file when it goes out of scope.
TTagTexts ReadTagTexts(const std::string& fileName, void* owner)
{
    try {
        TID3Engine engine(owner);
        engine.SetFileName(fileName);
        engine.SetActive(true);
        return TTagTexts{engine.Artist(), engine.Title()};
    } catch (const std::exception&) {
        return TTagTexts{};
    }
}

// The part of a path after its last backslash.
std::string NameOfFile(const std::string& path)
{
    const auto slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The progress line of a refresh loop. Updating a memo costs about a millisecond, more than
// reading a tag, so Details takes the latest line only when it can be seen: right before pending
// messages are handled (the only time the window paints or another handler runs) and when the
// loop is left, also by an error. The user sees what an update on every row would show.
class TProgressLine
{
  public:
    explicit TProgressLine(TMemo& details) : FDetails(details) {}
    ~TProgressLine() { Show(); }
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;

    void Set(const char* what, int done, int total)
    {
        FLine = what + IntToStr(done) + "/" + IntToStr(total);
        FPending = true;
    }
    // Lets pending messages run (throttled by the application), the latest line shown first.
    void ProcessMessages()
    {
        if (!Application->ProcessMessagesDue())
            return;
        Show();
        Application->ProcessMessages();
    }

  private:
    void Show()
    {
        if (!FPending)
            return;
        FPending = false;
        FDetails.Lines.Clear();
        FDetails.Lines.Add(FLine);
    }

    TMemo& FDetails;
    std::string FLine;
    bool FPending = false;
};

} // namespace

void TfrmMain::Refresh()
{
    disableButtons();
    if (!RefreshBusy) {
        // An exception from here on leaves RefreshBusy set and the lists as they are until Abort.
        RefreshBusy = true;
        AbortFlag = false;
        btnViewSource->SetEnabled(false);
        btnViewDestination->SetEnabled(false);
        btnSorteren->SetEnabled(false);
        btnVerplaats->SetEnabled(false);
        ListDestination->SetCursor(crHourGlass);
        ListSource->SetCursor(crHourGlass);
        ListSource->Clear();
        ListDestination->Clear();

        const std::string destination = edtDestination->Text();
        if (DirectoryExists(destination)) {
            const auto folders = GetDirList(AnsiToWide(destination));
            const int n = folders->Count();
            TProgressLine progress(*Details);
            // The first entry is the destination folder itself, which gets no row.
            for (int k = 0; k <= n - 2; ++k) {
                progress.Set("Folders: ", k, n);
                progress.ProcessMessages();
                if (AbortFlag)
                    break;
                const std::string& folder = (*folders)[k + 1];
                ListDestination->Add(folder, {PathBelowRoot(folder, destination)}, 0);
            }
        }

        const std::string source = edtSource->Text();
        if (DirectoryExists(source)) {
            const auto files = GetFileList(AnsiToWide(source), L".mp3");
            const int n = files->Count();
            TProgressLine progress(*Details);
            for (int k = 0; k < n && !AbortFlag; ++k) {
                progress.Set("Files: ", k, n);
                progress.ProcessMessages();
                if (AbortFlag)
                    break;
                const std::string& file = (*files)[k];
                const TTagTexts tag = ReadTagTexts(file, this);
                const std::wstring key =
                    NormalizeArtist(AnsiToWide(tag.Artist.empty() ? NameOfFile(file) : tag.Artist));
                ListSource->Add(file, {WideToAnsi(key), tag.Title}, 1);
            }
        }

        ListDestination->SetCursor(crDefault);
        ListSource->SetCursor(crDefault);
        btnViewSource->SetEnabled(true);
        btnViewDestination->SetEnabled(true);
        btnSorteren->SetEnabled(true);
        Details->Lines.Clear();
        btnVerplaats->SetEnabled(false);
        RefreshBusy = false;
    }
    enableButtons();
}
