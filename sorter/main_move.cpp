// Moving files along the plan, the source list's menu and the doubles search.
#include "main.h"

#include <windows.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "Convert.h"
#include "FileUtils.h"
#include "ID3Engine.h"
#include "Streams.h"
#include "main_artist.h"
#include "main_files.h"
#include "main_settings.h"
#include "main_state.h"

namespace
{
// A handle that only reads a file's identity; closed at scope end.
class IdentityHandle
{
  public:
    explicit IdentityHandle(const std::string& path)
        : FHandle(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr))
    {
    }
    ~IdentityHandle()
    {
        if (FHandle != INVALID_HANDLE_VALUE)
            CloseHandle(FHandle);
    }
    IdentityHandle(const IdentityHandle&) = delete;
    IdentityHandle& operator=(const IdentityHandle&) = delete;

    bool Read(BY_HANDLE_FILE_INFORMATION& info) const
    {
        return FHandle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(FHandle, &info);
    }

  private:
    HANDLE FHandle;
};

// Both paths name one and the same file, however they are spelled. Such a "double" is the file
// itself: deleting it as a double, or copying it onto itself, would lose it.
bool SameFile(const std::string& a, const std::string& b)
{
    BY_HANDLE_FILE_INFORMATION infoA, infoB;
    if (!IdentityHandle(a).Read(infoA) || !IdentityHandle(b).Read(infoB))
        return false;
    return infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
           infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
}

// Both files hold the same bytes; false when either cannot be read.
bool SameContent(const std::string& a, const std::string& b)
{
    try {
        TFileStream first(a, fmOpenRead | fmShareDenyWrite);
        TFileStream second(b, fmOpenRead | fmShareDenyWrite);
        if (first.GetSize() != second.GetSize())
            return false;
        std::vector<char> bufferA(65536), bufferB(65536);
        for (;;) {
            const auto readA = first.Read(bufferA.data(), static_cast<std::int32_t>(bufferA.size()));
            const auto readB = second.Read(bufferB.data(), static_cast<std::int32_t>(bufferB.size()));
            if (readA != readB || !std::equal(bufferA.begin(), bufferA.begin() + readA, bufferB.begin()))
                return false;
            if (readA == 0)
                return true;
        }
    } catch (const EStreamError&) {
        return false;
    }
}

// Puts a file into the doubles folder and deletes it where it was. A file of that name already in
// the doubles folder is an earlier double and is never overwritten: the file then stays, unless
// the one there holds the same bytes, when only the source goes. Copy failures raise as the copy
// routine does. True when the file left its place.
bool SendToDoubles(const std::string& file)
{
    // No doubles folder named: "\" + name would put the file into the root of the current drive.
    if (DoubleDir.empty())
        return false;
    const std::string target = WideToAnsi(DoubleDir) + "\\" + ExtractFileName(file);
    if (FileExists(target)) {
        if (SameFile(file, target) || !SameContent(file, target))
            return false;
        DeleteFileA(file.c_str());
        return true;
    }
    if (!CopyFileStream(AnsiToWide(file), AnsiToWide(target)))
        return false;
    DeleteFileA(file.c_str());
    return true;
}

// One plan row: what becomes of the file src with the planned folder. A file found lying in its
// planned folder already is noted in `placed`, so its later rows leave it there too.
void MovePlanRow(const std::string& src, const std::string& folder, std::unordered_set<std::string>& placed)
{
    if (!FileExists(src) || placed.count(UpperCase(src)))
        return;
    const std::wstring wideSrc = AnsiToWide(src);
    // Counted wide: a limit stored far beyond what the options allow must not overflow.
    const std::int64_t smallLimit = static_cast<std::int64_t>(delFileSize) * 1024;
    if (doDelFile && GetFileSizeOf(wideSrc) < smallLimit && !IsFileInUse(wideSrc))
        DeleteFileA(src.c_str());
    // A deleted file and a file in use both read as 0 here and go no further.
    if (doDelFile && GetFileSizeOf(wideSrc) < smallLimit)
        return;
    if (IsFileInUse(wideSrc))
        return;
    if (!DirectoryExists(folder))
        return;
    const std::string target = folder + "\\" + ExtractFileName(src);
    if (!FileExists(target)) {
        if (CopyFileStream(wideSrc, AnsiToWide(target)))
            DeleteFileA(src.c_str());
        return;
    }
    if (SameFile(src, target)) {
        placed.insert(UpperCase(src));
        return;
    }
    // A double. One that stays in place lets the file's next row have its turn.
    if (MoveFile)
        SendToDoubles(src);
    else if (RemoveFile)
        DeleteFileA(src.c_str());
}

struct TaggedFile {
    std::string Path;
    std::string Artist;
    std::string Title;
};

// The artist and title as the list refresh reads them; a file whose tag cannot be read counts as
// untagged.
TaggedFile ReadTags(const std::string& path)
{
    TaggedFile file{path, "", ""};
    try {
        TID3Engine engine(frmMain);
        engine.SetFileName(path);
        engine.SetActive(true);
        file.Artist = engine.Artist();
        file.Title = engine.Title();
    } catch (const std::exception&) {
        file.Artist.clear();
        file.Title.clear();
    }
    return file;
}

std::wstring NormalizedOf(const std::string& text)
{
    return NormalizeArtist(AnsiToWide(text));
}
} // namespace

void TfrmMain::btnVerplaatsClick(TObject* Sender)
{
    if (SortBusy)
        return;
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

    std::unordered_set<std::string> placed;
    const int rowCount = Status->Count();
    for (int row = 0; row < rowCount && !AbortFlag; ++row) {
        Application->ProcessMessages();
        if (AbortFlag)
            break;
        const TListItem& item = Status->Item(row);
        const std::string src = item.Caption;
        const std::string folder = item.SubItems.size() >= 2 ? item.SubItems[1] : std::string();
        MovePlanRow(src, folder, placed);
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
    Verplaatsennaardubbelebestanden->SetEnabled(DirectoryExists(WideToAnsi(DoubleDir)));
    Verwijderen->SetEnabled(FileExists(ListSource->Item(index).Caption));
}

void TfrmMain::VerplaatsennaardubbelebestandenClick(TObject*)
{
    const int index = ListSource->ItemIndex();
    if (index < 0 || SortBusy)
        return;
    SendToDoubles(ListSource->Item(index).Caption);
    Refresh();
}

void TfrmMain::VerwijderenClick(TObject*)
{
    const int index = ListSource->ItemIndex();
    if (index < 0 || SortBusy)
        return;
    DeleteFileA(ListSource->Item(index).Caption.c_str());
    Refresh();
}

void TfrmMain::btnFindDoublesClick(TObject*)
{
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
        files.push_back(ReadTags(path));
    }
    std::vector<std::wstring> artists, titles;
    for (const auto& file : files) {
        artists.push_back(NormalizedOf(file.Artist));
        titles.push_back(NormalizedOf(file.Title));
    }
    ListDoubles->BeginUpdate();
    for (size_t first = 0; first < files.size() && !AbortFlag; ++first) {
        for (size_t second = 0; second < files.size() && !AbortFlag; ++second) {
            if (first == second)
                continue;
            Application->ProcessMessages();
            if (ComparePercentage(artists[first], artists[second]) < Percentage)
                continue;
            if (ComparePercentage(titles[first], titles[second]) < Percentage)
                continue;
            const auto& a = files[first];
            const auto& b = files[second];
            ListDoubles->Add(a.Path, {a.Artist, a.Title, b.Path, b.Artist, b.Title}, 1);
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
    Delete1->SetEnabled(ListDestination->ItemIndex() > 0);
}

void TfrmMain::Delete1Click(TObject*)
{
    const int index = ListDestination->ItemIndex();
    if (index <= 0)
        return;
    const std::string folder = ListDestination->Item(index).Caption;
    if (!RemoveDirectoryA(folder.c_str())) {
        const DWORD error = GetLastError();
        throw EInOutError(SysErrorMessage(error), static_cast<int>(error));
    }
    ListDestination->Delete(index);
}
