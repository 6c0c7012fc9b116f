// Moving files along the plan, the source list's menu and the doubles search.
#include "main.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Convert.h"
#include "FileUtils.h"
#include "main_artist.h"
#include "main_filerules.h"
#include "main_files.h"
#include "main_settings.h"
#include "main_state.h"
#include "main_tags.h"

namespace
{
// The move's rules as the settings hold them now (the options window may change them meanwhile).
TMoveRules CurrentMoveRules()
{
    // A fresh copy on each call, so a caller holds one consistent set of rules even if a setting
    // changes later. The size setting counts units of 1024 bytes: 100 becomes a limit of 102400
    // bytes.
    TMoveRules rules;
    rules.DeleteSmallFiles = doDelFile;
    // Counted in 64 bits: a limit stored far beyond what the options allow must not wrap.
    rules.SmallFileLimit = static_cast<std::int64_t>(delFileSize) * 1024;
    rules.MoveDoubles = MoveFile;
    rules.RemoveDoubles = RemoveFile;
    rules.DoublesFolder = WideToAnsi(DoubleDir);
    return rules;
}

// Keeps a path with its tag texts, so the doubles search reads each file once and not once for
// every pair.
struct TaggedFile {
    std::string Path;
    TTagTexts Tag;
};

// The form in which artists and titles are compared; the texts shown in the list stay as the tag
// has them.
std::wstring NormalizedOf(const std::string& text)
{
    return NormalizeArtist(AnsiToWide(text));
}
} // namespace

void TfrmMain::btnVerplaatsClick(TObject* Sender)
{
    if (SortBusy || Closing)
        return;
    // The loop below lets messages run, so another click can arrive in the middle of the move; the
    // busy flag makes the test above turn it away.
    TSortBusyScope busy;
    disableButtons();
    Details->Lines.Clear();
    Details->Lines.Add("The files are now being placed in their matching folder");
    btnSorteren->SetEnabled(false);
    btnViewSource->SetEnabled(false);
    btnViewDestination->SetEnabled(false);
    btnVerplaats->SetEnabled(false);
    Status->SetCursor(crHourGlass);
    SetCursor(crHourGlass);

    // The plan is copied out of the list before the first move, so the loop does not depend on the
    // list while messages run. A row with fewer than two SubItems gets an empty destination.
    std::vector<TPlanRow> rows;
    for (int row = 0; row < Status->Count(); ++row) {
        const TListItem& item = Status->Item(row);
        rows.push_back({item.Caption, item.SubItems.size() >= 2 ? item.SubItems[1] : std::string()});
    }
    TPlanMove move(std::move(rows));
    for (std::size_t row = 0; row < move.RowCount() && !AbortFlag; ++row) {
        Application->ProcessMessages();
        // Abort may have been clicked during the messages just handled; without this second test
        // one more file would be moved.
        if (AbortFlag)
            break;
        move.MoveRow(row, CurrentMoveRules());
    }

    Refresh();
    btnVerplaats->SetEnabled(false);
    Status->SetCursor(crDefault);
    SetCursor(crDefault);
    btnSorteren->SetEnabled(true);
    btnViewSource->SetEnabled(true);
    btnViewDestination->SetEnabled(true);
    // The sort takes the busy flag for itself.
    busy.Release();
    // Sorts again so that the list shows the state after the move; this also happens after an
    // abort.
    btnSorterenClick(Sender);
    Details->Lines.Clear();
    enableButtons();
}

void TfrmMain::SourcePopupMenuPopup(TObject*)
{
    const int index = ListSource->ItemIndex();
    // The list must not change under a running sort or move, and both items refresh it.
    if (index < 0 || SortBusy) {
        Verplaatsennaardubbelebestanden->SetEnabled(false);
        Verwijderen->SetEnabled(false);
        return;
    }
    // Offered only while the doubles folder exists. Deleting needs the file under its exact
    // spelling, so a file differing only in letter case does not enable it.
    Verplaatsennaardubbelebestanden->SetEnabled(DirectoryExists(WideToAnsi(DoubleDir)));
    Verwijderen->SetEnabled(FileExistsAsSpelled(ListSource->Item(index).Caption));
}

void TfrmMain::VerplaatsennaardubbelebestandenClick(TObject*)
{
    const int index = ListSource->ItemIndex();
    if (index < 0 || SortBusy)
        return;
    MoveToDoublesFolder(ListSource->Item(index).Caption, WideToAnsi(DoubleDir));
    Refresh();
}

void TfrmMain::VerwijderenClick(TObject*)
{
    const int index = ListSource->ItemIndex();
    if (index < 0 || SortBusy)
        return;
    DeleteListedFile(ListSource->Item(index).Caption);
    Refresh();
}

void TfrmMain::btnFindDoublesClick(TObject*)
{
    // An abort left over from an earlier run would otherwise end the search before its first file.
    AbortFlag = false;
    ListDoubles->Show();
    ListDoubles->SetCursor(crHourGlass);
    lblActive->SetCaption("Searching doubles");
    ListSource->Hide();
    ListDestination->Hide();
    Status->Hide();
    ListDoubles->Clear();
    btnViewSource->SetEnabled(false);
    btnViewDestination->SetEnabled(false);

    const auto paths = GetFileList(AnsiToWide(edtDestination->Text()), L".mp3");
    std::vector<TaggedFile> files;
    for (const std::string& path : *paths) {
        if (AbortFlag)
            break;
        files.push_back({path, ReadTagTexts(path, this)});
    }
    // Entry n of both lists belongs to files[n]. Normalizing here costs one pass, where doing it
    // inside the loops would repeat it for every pair.
    std::vector<std::wstring> artists, titles;
    for (const auto& file : files) {
        artists.push_back(NormalizedOf(file.Tag.Artist));
        titles.push_back(NormalizedOf(file.Tag.Title));
    }
    ListDoubles->BeginUpdate();
    // Visits each pair in both orders: three files give six comparisons, and a pair that matches
    // both ways is listed twice, once from each side.
    for (size_t first = 0; first < files.size() && !AbortFlag; ++first) {
        for (size_t second = 0; second < files.size() && !AbortFlag; ++second) {
            if (first == second)
                continue;
            Application->ProcessMessages();
            // A score equal to Percentage still counts: at 80, a score of 80 goes on to the titles
            // and 79 skips the pair.
            if (ComparePercentage(artists[first], artists[second]) < Percentage)
                continue;
            if (ComparePercentage(titles[first], titles[second]) < Percentage)
                continue;
            const auto& a = files[first];
            const auto& b = files[second];
            ListDoubles->Add(a.Path, {a.Tag.Artist, a.Tag.Title, b.Path, b.Tag.Artist, b.Tag.Title}, 1);
        }
    }
    ListDoubles->EndUpdate();
    btnViewSource->SetEnabled(true);
    btnViewDestination->SetEnabled(true);
    ListDoubles->SetCursor(crDefault);
    Details->Lines.Clear();
    Details->Lines.Add("In the view above are the files which are double if there are any you can move them "
                       "by pressing move doubles");
}

void TfrmMain::btnMoveDoublesClick(TObject*)
{
    Details->Lines.Clear();
    Details->Lines.Add("The files are now being placed in the doubles folder");
    btnSorteren->SetEnabled(false);
    btnViewSource->SetEnabled(false);
    btnViewDestination->SetEnabled(false);
    btnVerplaats->SetEnabled(false);
    ListDoubles->Clear();
}

void TfrmMain::DestPopupPopup(TObject*)
{
    // Neither -1 (nothing selected) nor the first row, index 0, can be deleted; Delete1Click
    // applies the same limit.
    Delete1->SetEnabled(ListDestination->ItemIndex() > 0);
}

void TfrmMain::Delete1Click(TObject*)
{
    const int index = ListDestination->ItemIndex();
    if (index <= 0)
        return;
    const std::string folder = ListDestination->Item(index).Caption;
    // The system removes only an empty folder. On failure the exception carries the system's own
    // message and leaves the row in the list.
    if (!RemoveDirectoryA(folder.c_str())) {
        // Read at once, before another system call can overwrite it.
        const DWORD error = GetLastError();
        throw EInOutError(SysErrorMessage(error), static_cast<int>(error));
    }
    ListDestination->Delete(index);
}
