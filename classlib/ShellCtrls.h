// A folder tree of the shell namespace: folders only, rooted at the Desktop or My Computer, with
// the shell's icons, filled as its branches open. It refreshes itself on the shell's change
// notices and when a subfolder of an open branch is made, removed or renamed by any program (a
// worker thread of its own watches the open folders; it only wakes the tree, which refreshes
// on its own thread).
#pragma once

#include "Controls.h"

#include <shlobj.h>

#include <memory>

#include <string>
#include <vector>

enum TShellRoot { rfDesktop, rfMyComputer };

class TShellTreeView : public TWinControl
{
  public:
    TShellTreeView(TComponent* owner, TWinControl* parent);
    ~TShellTreeView() override;

    TShellRoot Root() const { return FRoot; }
    void SetRoot(TShellRoot root);

    // The file-system path of the selected folder; empty when nothing is selected or the folder
    // has none (My Computer, other virtual folders).
    std::string SelectedPath() const;
    // The shell's parsing name of the selected folder: its path, or a "::{...}" name for virtual
    // folders; empty when nothing is selected.
    std::string SelectedParsingName() const;
    // Opens the branches down to a folder and selects it; false when it is not in the tree.
    bool SelectPath(const std::string& path);
    // Deselects every folder.
    void ClearSelection();
    // Reads every open branch again from the shell, keeping what is open and selected.
    void Refresh();

    // The text of the selected node ("" when none), as the tree shows it.
    std::string SelectedText() const;

    // OnClick: a left click in the tree, after the clicked folder was selected.
    // OnChange: the selection changed (not while the layout loads).
    TNotifyEvent OnChange;

  protected:
    bool Notify(NMHDR* header, LRESULT& result) override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  private:
    struct TNode;
    // Takes ownership of pidl; parentFolder and child are null for the root.
    HTREEITEM AddNode(HTREEITEM parent, HTREEITEM after, PIDLIST_ABSOLUTE pidl, IShellFolder* parentFolder,
                      PCUITEMID_CHILD child, bool hasChildren);
    void FillChildren(HTREEITEM item);
    // Brings a folder's items in line with the shell: what went goes, what came is inserted.
    void SyncChildren(HTREEITEM item);
    void RefreshBranch(HTREEITEM item);
    bool SelectPidl(PCIDLIST_ABSOLUTE target);
    TNode* NodeOf(HTREEITEM item) const;
    HTREEITEM Selected() const;
    void Rebuild();
    // Selects the folder whose icon or name lies at a client point.
    void SelectAt(POINT client);
    // Watches the file-system folders of the open branches from now on.
    void UpdateWatch();
    // Refreshes a moment later, so a burst of changes costs one refresh.
    void ScheduleRefresh();

    class TFolderWatcher;
    std::unique_ptr<TFolderWatcher> FWatcher;

    TShellRoot FRoot = rfMyComputer;
    ULONG FNotifyId = 0;
    bool FRefreshing = false;
    // Where the last button was pressed: the click notices carry no position.
    POINT FPressedAt{};
};
