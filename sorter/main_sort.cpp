// The sort plan and the new-folder panel.
#include "main.h"

#include <windows.h>

#include <memory>
#include <set>
#include <vector>

#include "Convert.h"
#include "FileUtils.h"
#include "StringList.h"
#include "main_filerules.h"
#include "main_plan.h"
#include "main_settings.h"
#include "main_state.h"

namespace
{

// The list box's exact search ignores case as the user's locale does; this order agrees with it.
struct TCaseBlindLess {
    bool operator()(const std::string& a, const std::string& b) const { return AnsiCompareText(a, b) < 0; }
};

// The names of ListNieuwe while a sort fills it, so that testing whether a name is listed does not
// search the list box once per source row. Only the sort adds names; "Delete" removes them here too.
std::unique_ptr<std::set<std::string, TCaseBlindLess>> ListedProposals;

// Fills ListNieuwe without painting it for each name: with the panel open, the list box repainted
// for every name proposed, which made the sort many times slower. While messages run, the names
// gathered so far are shown now and then, so an open panel still fills during a long sort.
class TProposalFill
{
  public:
    explicit TProposalFill(TListBox& list) : FItems(list.Items) { FItems.BeginUpdate(); }
    ~TProposalFill() { FItems.EndUpdate(); }
    TProposalFill(const TProposalFill&) = delete;
    TProposalFill& operator=(const TProposalFill&) = delete;

    // Lets pending messages run when the application's throttle allows.
    void ProcessMessages()
    {
        if (!Application->ProcessMessagesDue())
            return;
        const bool show = GetTickCount() - FLastShown >= ShowInterval;
        if (show)
            FItems.EndUpdate();
        Application->ProcessMessages();
        if (show) {
            FItems.BeginUpdate();
            FLastShown = GetTickCount();
        }
    }

  private:
    // A repaint of the list costs tens of milliseconds under Wine: a few a second are cheap.
    static constexpr DWORD ShowInterval = 500;
    TListBox::TItems& FItems;
    DWORD FLastShown = GetTickCount();
};

std::vector<std::wstring> WideCells(TListView& list, int cell)
{
    std::vector<std::wstring> texts;
    texts.reserve(static_cast<size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) {
        const TListItem& item = list.Item(i);
        if (cell < 0)
            texts.push_back(AnsiToWide(item.Caption));
        else
            texts.push_back(AnsiToWide(static_cast<size_t>(cell) < item.SubItems.size()
                                           ? item.SubItems[static_cast<size_t>(cell)]
                                           : std::string()));
    }
    return texts;
}

} // namespace

void TfrmMain::btnSorterenClick(TObject*)
{
    if (SortBusy || Closing)
        return;
    TSortBusyScope busy;
    // The folders are listed and matched below the root the sort starts with, whatever the box
    // says later (its refresh enables it again while the matching runs).
    const std::wstring root = AnsiToWide(edtDestination->Text());

    disableButtons();
    AbortFlag = false;
    Status->Show();
    Status->SetCursor(crHourGlass);
    SetCursor(crHourGlass);
    lblActive->SetCaption("Status");
    ListSource->Hide();
    ListDestination->Hide();
    ListDoubles->Hide();
    Status->Clear();

    Refresh();
    BuildPlan(root);
}

void TfrmMain::BuildPlan(const std::wstring& root)
{
    Status->Show();
    btnViewSource->SetEnabled(false);
    btnViewDestination->SetEnabled(false);
    Status->Clear();
    ListNieuwe->Items.Clear();
    Details->Lines.Clear();
    Details->Lines.Add("Now searching for folders matching the the artist. This may take a while...");

    // The rows as the refresh left them: a refresh started from the folder tree meanwhile cannot
    // pull them away from under the loops.
    const int sourceCount = ListSource->Count();
    std::vector<std::string> sourceFiles;
    sourceFiles.reserve(static_cast<size_t>(sourceCount));
    for (int i = 0; i < sourceCount; ++i)
        sourceFiles.push_back(ListSource->Item(i).Caption);
    const std::vector<std::wstring> keys = WideCells(*ListSource, 0);
    std::vector<std::string> folders;
    for (int i = 0; i < ListDestination->Count(); ++i)
        folders.push_back(ListDestination->Item(i).Caption);
    TPlanMatcher matcher(WideCells(*ListDestination, -1), WideCells(*ListDestination, 0));
    matcher.SetRoot(root);

    const TFormatSettings format = UserFormatSettings();
    {
        TProposalFill proposalFill(*ListNieuwe);
        const TPlanHost host{[&proposalFill] { proposalFill.ProcessMessages(); }, AbortFlag, Percentage};
        ListedProposals = std::make_unique<std::set<std::string, TCaseBlindLess>>();
        struct TListedReset {
            ~TListedReset() { ListedProposals.reset(); }
        } listedReset;

        for (int row = 0; row < sourceCount; ++row) {
            if (AbortFlag)
                break;
            const std::string& file = sourceFiles[static_cast<size_t>(row)];
            const bool goOn = matcher.MatchKey(
                keys[static_cast<size_t>(row)], host,
                [&](int folder, double percentage) {
                    Status->Add(file, {FloatToStr(percentage, format), folders[static_cast<size_t>(folder)]},
                                1);
                },
                [&](const std::wstring& name) {
                    const std::string text = WideToAnsi(name);
                    if (ListedProposals->insert(text).second)
                        ListNieuwe->Items.Add(text);
                });
            if (!goOn)
                break;
        }
    }

    Details->Lines.Clear();
    Details->Lines.Add("You can now press \"move files\" to actualy move the files to these folders...");
    if (Status->Count() == 0) {
        Status->Add(NoMatchCaption, {}, 2);
        Details->Lines.Clear();
        Details->Lines.Add("There are no mp3 files found or there are no folders matching the artists...");
    }
    if (ListNieuwe->Items.Count() > 0) {
        Details->Lines.Clear();
        Details->Lines.Add("The list shown above are the artists found that do not yet have a folder...");
        pnlNieuwe->Show();
    }

    btnVerplaats->SetEnabled(PlanCanMove());
    btnViewSource->SetEnabled(true);
    btnViewDestination->SetEnabled(true);
    Status->SetCursor(crDefault);
    SetCursor(crDefault);
    enableButtons();
}

void TfrmMain::btnNieuweWissenClick(TObject*)
{
    const int index = ListNieuwe->ItemIndex();
    if (index < 0)
        return;
    if (ListedProposals)
        ListedProposals->erase(ListNieuwe->Items[index]);
    ListNieuwe->Items.Delete(index);
}

void TfrmMain::OkClick(TObject*)
{
    std::vector<std::string> names;
    for (int i = 0; i < ListNieuwe->Items.Count(); ++i)
        names.push_back(ListNieuwe->Items[i]);
    CreateArtistFolders(edtDestination->Text(), names);
    pnlNieuwe->Hide();
}

void TfrmMain::imgCloseNieuweClick(TObject*)
{
    pnlNieuwe->Hide();
}

void TfrmMain::StatusPopUpPopup(TObject*)
{
    // The first row stays; no row goes while a sort fills the plan or a move walks it.
    Verwijderen1->SetEnabled(!SortBusy && Status->ItemIndex() > 0);
}

void TfrmMain::Verwijderen1Click(TObject*)
{
    if (SortBusy)
        return;
    const int index = Status->ItemIndex();
    if (index > 0)
        Status->Delete(index);
}
