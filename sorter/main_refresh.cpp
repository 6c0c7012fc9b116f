// Refilling the two lists from the folder boxes: the destination tree's folders and the source
// tree's MP3 files with their artist keys and titles.
#include "main.h"

#include <exception>

#include "Convert.h"
#include "FileUtils.h"
#include "ID3Engine.h"
#include "main_artist.h"
#include "main_details.h"
#include "main_files.h"
#include "main_state.h"
#include "main_tags.h"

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

namespace
{

std::string ProgressLine(const char* what, int done, int total)
{
    return what + IntToStr(done) + "/" + IntToStr(total);
}

} // namespace

void TfrmMain::Refresh()
{
    // Inside a running refresh this one would toggle the controls under it; once the window is
    // closed nothing is worth reading.
    if (RefreshRunning || Closing)
        return;
    RefreshRunning = true;
    struct TRunningReset {
        ~TRunningReset() { RefreshRunning = false; }
    } runningReset;
    TSortBusyScope busy;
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
            TDeferredDetails details(*Details);
            const auto folders = ::GetDirList(AnsiToWide(destination), details.Host(AbortFlag));
            const int n = folders->Count();
            // The first entry is the destination folder itself, which gets no row.
            for (int k = 0; k <= n - 2; ++k) {
                details.Show(ProgressLine("Folders: ", k, n));
                details.ProcessMessages();
                if (AbortFlag)
                    break;
                const std::string& folder = (*folders)[k + 1];
                ListDestination->Add(folder, {PathBelowRoot(folder, destination)}, 0);
            }
        }

        const std::string source = edtSource->Text();
        if (DirectoryExists(source)) {
            TDeferredDetails details(*Details);
            const auto files = ::GetFileList(AnsiToWide(source), L".mp3", details.Host(AbortFlag));
            const int n = files->Count();
            for (int k = 0; k < n && !AbortFlag; ++k) {
                details.Show(ProgressLine("Files: ", k, n));
                details.ProcessMessages();
                if (AbortFlag)
                    break;
                const std::string& file = (*files)[k];
                const TTagTexts tag = ReadTagTexts(file, this);
                const std::wstring key =
                    NormalizeArtist(AnsiToWide(tag.Artist.empty() ? ExtractFileName(file) : tag.Artist));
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
