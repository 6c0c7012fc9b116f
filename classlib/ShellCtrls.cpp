/*
 * Shows the shell's folders as a tree whose items each own a TNode with the folder's absolute item
 * list. Branches are read when first opened, and SyncChildren later merges the current subfolders
 * into the items already there. Changes come from two sources, the shell's own notices and a
 * watcher thread on the open folders; both only send the window a message, which starts a short
 * timer that ends in Refresh on the window's thread. The nodes are freed by the tree's delete
 * notices in Notify, so items must be deleted while the control still receives them.
 */
#include "ShellCtrls.h"

#include "ComObj.h"
#include "FileUtils.h"
#include "SysUtils.h"

#include <commctrl.h>
#include <shlwapi.h>
#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

// Both messages go to the tree's window, the first from the shell's registration made in Rebuild,
// the second from the watcher thread; WndProc turns each into a delayed refresh.
const UINT WM_SHELLCHANGED = WM_APP + 0x5348;
const UINT WM_FOLDERCHANGED = WM_APP + 0x5349;
const UINT_PTR RefreshTimer = 0x5348; // an id of our own among the control's timers
// Milliseconds without a further notice before the tree refreshes.
const UINT RefreshDelay = 200;

void NewDesktop(TComPtr<IShellFolder>& desktop)
{
    if (FAILED(SHGetDesktopFolder(&desktop)))
        throw Exception("The shell's desktop folder is not available");
}

// The shell folder of an absolute item list (the desktop for the empty one), or null.
IShellFolder* BindFolder(IShellFolder* desktop, PCIDLIST_ABSOLUTE pidl)
{
    // The caller gets a reference of its own either way: BindToObject hands one out, so returning
    // the desktop itself needs the AddRef to match.
    IShellFolder* folder = nullptr;
    if (ILIsEmpty(pidl)) {
        desktop->AddRef();
        return desktop;
    }
    if (FAILED(desktop->BindToObject(pidl, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder))))
        return nullptr;
    return folder;
}

std::string StrRetText(STRRET& value, PCUITEMID_CHILD pidl)
{
    // StrRetToBuf deals with the different forms a STRRET can take and frees the string it may
    // carry; a failure gives an empty text.
    char text[MAX_PATH * 2] = {};
    if (FAILED(StrRetToBufA(&value, pidl, text, sizeof text)))
        return std::string();
    return text;
}

} // namespace

// Waits on the system's change notices for a set of folders and posts a message to the tree when
// one of them gains, loses or renames a subfolder. It runs no other code.
class TShellTreeView::TFolderWatcher
{
  public:
    TFolderWatcher(HWND target, UINT message) : FTarget(target), FMessage(message)
    {
        // An auto-reset event: one SetEvent wakes the thread once, and it need not be reset by
        // hand.
        FWake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (!FWake)
            RaiseLastOSError();
        // Started last, in the constructor's body, because Run uses the event, the mutex and the
        // flags, which must all exist by then.
        FThread = std::thread([this] { Run(); });
    }
    // The order matters: the stop flag is set before the event wakes the thread, and the event is
    // closed only after the join, since the thread waits on it until then.
    ~TFolderWatcher()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FStop = true;
        }
        SetEvent(FWake);
        FThread.join();
        CloseHandle(FWake);
    }
    TFolderWatcher(const TFolderWatcher&) = delete;
    TFolderWatcher& operator=(const TFolderWatcher&) = delete;

    // Replaces the whole list and returns without waiting; the thread opens the new watches
    // itself. If two lists come before it wakes, only the later one is used.
    void SetFolders(std::vector<std::string> folders)
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FFolders = std::move(folders);
            FFoldersChanged = true;
        }
        SetEvent(FWake);
    }
    // The tree took the last message: the next change may post again.
    void Acknowledge() { FPosted = false; }

  private:
    // The thread's loop. The wake event is at index 0 of the waits and the folder watches follow
    // it, so the result of the wait tells the two apart. The array is built anew each round
    // because the watches may have changed.
    void Run()
    {
        std::vector<HANDLE> watches;
        for (;;) {
            std::vector<HANDLE> waits{FWake};
            waits.insert(waits.end(), watches.begin(), watches.end());
            DWORD r = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, INFINITE);
            if (r == WAIT_OBJECT_0) {
                std::lock_guard<std::mutex> lock(FMutex);
                if (FStop)
                    break;
                if (FFoldersChanged) {
                    FFoldersChanged = false;
                    for (HANDLE h : watches)
                        FindCloseChangeNotification(h);
                    watches.clear();
                    for (const std::string& folder : FFolders) {
                        // One wait takes at most MAXIMUM_WAIT_OBJECTS (64) handles and the wake
                        // event needs one of them, so at most 63 folders are watched.
                        if (watches.size() + 1 >= MAXIMUM_WAIT_OBJECTS)
                            break;
                        // Not recursive: each open folder has a watch of its own, and only
                        // directory names matter to the tree, not files. A folder that cannot be
                        // watched is left out.
                        HANDLE h =
                            FindFirstChangeNotificationA(folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_DIR_NAME);
                        if (h != INVALID_HANDLE_VALUE)
                            watches.push_back(h);
                    }
                }
            } else if (r > WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + waits.size()) {
                // Arms the watch again; without this the handle would stay signalled and the loop
                // would spin.
                FindNextChangeNotification(waits[r - WAIT_OBJECT_0]);
                // Only the change that finds the flag clear posts, so a burst of changes leaves
                // one message in the queue until Acknowledge.
                if (!FPosted.exchange(true))
                    PostMessageA(FTarget, FMessage, 0, 0);
            } else {
                Sleep(100); // a watched folder went away; the tree sends a new list after its refresh
            }
        }
        for (HANDLE h : watches)
            FindCloseChangeNotification(h);
    }

    HWND FTarget;
    UINT FMessage;
    HANDLE FWake = nullptr;
    std::thread FThread;
    std::mutex FMutex;
    // The list and the two flags below it pass between the tree's thread and the watcher's and are
    // touched only under FMutex.
    std::vector<std::string> FFolders;
    bool FFoldersChanged = false;
    bool FStop = false;
    // Set by the watcher's thread and cleared by the tree's without the mutex, hence atomic.
    std::atomic<bool> FPosted{false};
};

// What an item's lParam points to. It owns the item list, which must therefore be a copy that
// nobody else frees, and it cannot be copied itself.
struct TShellTreeView::TNode {
    explicit TNode(PIDLIST_ABSOLUTE pidl) : Pidl(pidl) {}
    ~TNode() { ILFree(Pidl); }
    TNode(const TNode&) = delete;
    TNode& operator=(const TNode&) = delete;
    PIDLIST_ABSOLUTE Pidl;
    // True once the subfolders were asked for. Refresh passes over branches where it is still
    // false, as they hold no items to bring up to date.
    bool Filled = false;
};

TShellTreeView::TShellTreeView(TComponent* owner, TWinControl* parent) : TWinControl(owner, parent)
{
    FColor = clWindow;
    FFont.Color = clWindowText;
    CreateSystemControl(WC_TREEVIEWA, TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS | WS_TABSTOP,
                        WS_EX_CLIENTEDGE);
    SHFILEINFOA info{};
    // The path serves only to get at the system's small image list, which the icon indexes in
    // Notify refer to. The list belongs to the system and is not freed here.
    auto images = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoA("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (images)
        TreeView_SetImageList(FHandle, images, TVSIL_NORMAL);
    // Created before Rebuild, because opening the root there already leads to UpdateWatch, which
    // does nothing without a watcher.
    FWatcher = std::make_unique<TFolderWatcher>(FHandle, WM_FOLDERCHANGED);
    Rebuild();
}

TShellTreeView::~TShellTreeView()
{
    // Joins the thread first, so that nothing posts to the window while it is being taken down.
    FWatcher.reset();
    if (FNotifyId)
        SHChangeNotifyDeregister(FNotifyId);
    // The nodes are freed by the delete notices, which need the control still attached.
    if (FHandle)
        TreeView_DeleteAllItems(FHandle);
}

void TShellTreeView::SetRoot(TShellRoot root)
{
    // Setting the same root again keeps the open branches and the selection.
    if (root == FRoot)
        return;
    FRoot = root;
    Rebuild();
}

// Gives the node behind an item, or null for no item or one the tree does not know. The node stays
// owned by the item, so the pointer is good only until that item is deleted.
TShellTreeView::TNode* TShellTreeView::NodeOf(HTREEITEM item) const
{
    if (!item)
        return nullptr;
    TVITEMA tv{};
    tv.mask = TVIF_PARAM | TVIF_HANDLE;
    tv.hItem = item;
    if (!SendMessageA(FHandle, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv)))
        return nullptr;
    return reinterpret_cast<TNode*>(tv.lParam);
}

HTREEITEM TShellTreeView::Selected() const
{
    return TreeView_GetSelection(FHandle);
}

void TShellTreeView::Rebuild()
{
    // The old registration goes first; otherwise its id would be overwritten below and the old
    // root would go on sending notices.
    if (FNotifyId) {
        SHChangeNotifyDeregister(FNotifyId);
        FNotifyId = 0;
    }
    TreeView_DeleteAllItems(FHandle);
    PIDLIST_ABSOLUTE rootPidl = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(FHandle, FRoot == rfDesktop ? CSIDL_DESKTOP : CSIDL_DRIVES,
                                          &rootPidl)))
        throw Exception("The shell folder of the tree's root is not available");
    // The node takes over rootPidl. The root has no parent folder to ask for its name, hence the
    // two nulls.
    HTREEITEM root = AddNode(TVI_ROOT, TVI_LAST, rootPidl, nullptr, nullptr, true);
    // Expanding sends TVN_ITEMEXPANDING, and Notify answers it by reading the first level.
    TreeView_Expand(FHandle, root, TVE_EXPAND);

    // TRUE covers the whole tree below the root, so one entry is enough. SHCNRF_NewDelivery means
    // that WndProc has to lock each notice before it can read it.
    SHChangeNotifyEntry entry{NodeOf(root)->Pidl, TRUE};
    FNotifyId = SHChangeNotifyRegister(
        FHandle, SHCNRF_ShellLevel | SHCNRF_InterruptLevel | SHCNRF_NewDelivery,
        SHCNE_MKDIR | SHCNE_RMDIR | SHCNE_RENAMEFOLDER | SHCNE_DRIVEADD | SHCNE_DRIVEREMOVED |
            SHCNE_MEDIAINSERTED | SHCNE_MEDIAREMOVED | SHCNE_UPDATEDIR,
        WM_SHELLCHANGED, 1, &entry);
}

// Takes ownership of pidl, also when it throws. With a parent folder the name comes from that
// folder and the child's relative list; without one it is looked up from the absolute list. The
// new item is not filled: hasChildren only decides whether it shows an expand button.
HTREEITEM TShellTreeView::AddNode(HTREEITEM parent, HTREEITEM after, PIDLIST_ABSOLUTE pidl,
                                  IShellFolder* parentFolder, PCUITEMID_CHILD child, bool hasChildren)
{
    auto* node = new TNode(pidl);
    std::string name;
    if (parentFolder) {
        STRRET text{};
        if (SUCCEEDED(parentFolder->GetDisplayNameOf(child, SHGDN_INFOLDER, &text)))
            name = StrRetText(text, child);
    } else {
        SHFILEINFOA info{};
        SHGetFileInfoA(reinterpret_cast<LPCSTR>(pidl), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_DISPLAYNAME);
        name = info.szDisplayName;
    }
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    insert.item.pszText = const_cast<char*>(name.c_str());
    // The icons are looked up when the tree first shows the folder: looking up an icon is slow,
    // and a folder of hundreds of subfolders would open slowly.
    insert.item.iImage = I_IMAGECALLBACK;
    insert.item.iSelectedImage = I_IMAGECALLBACK;
    insert.item.cChildren = hasChildren ? 1 : 0;
    insert.item.lParam = reinterpret_cast<LPARAM>(node);
    auto item = reinterpret_cast<HTREEITEM>(
        SendMessageA(FHandle, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    if (!item) {
        // No item exists whose delete notice could free the node, so it is freed here together
        // with its list.
        delete node;
        throw Exception("Cannot add a folder to the tree");
    }
    return item;
}

void TShellTreeView::FillChildren(HTREEITEM item)
{
    TNode* node = NodeOf(item);
    if (!node || node->Filled)
        return;
    // Only the first call reads the branch. Later updates call SyncChildren directly, from Notify
    // or RefreshBranch.
    node->Filled = true;
    SyncChildren(item);
}

// Makes the items below this one match the folder's present subfolders: reads and sorts the
// subfolders, then merges them with the existing items. A folder that cannot be opened or listed
// counts as empty, so its items are removed.
void TShellTreeView::SyncChildren(HTREEITEM item)
{
    TNode* node = NodeOf(item);
    TQuietDriveErrors quiet;
    TComPtr<IShellFolder> desktop;
    NewDesktop(desktop);
    TComPtr<IShellFolder> folder(BindFolder(desktop.Get(), node->Pidl));
    struct TChild {
        PITEMID_CHILD Pidl;
        bool HasSubfolders;
    };
    std::vector<TChild> children;
    TComPtr<IEnumIDList> list;
    // EnumObjects can succeed with S_FALSE and no list when there is nothing to enumerate, so S_OK
    // is asked for exactly.
    if (folder && folder->EnumObjects(FHandle, SHCONTF_FOLDERS, &list) == S_OK && list) {
        PITEMID_CHILD child = nullptr;
        while (list->Next(1, &child, nullptr) == S_OK) {
            // The mask goes both ways: it names the attributes wanted and comes back with those
            // the item has.
            SFGAOF attributes = SFGAO_FOLDER | SFGAO_STREAM | SFGAO_HASSUBFOLDER;
            PCUITEMID_CHILD items[] = {child};
            // Folders only: browsable files such as archives are no folders here.
            if (SUCCEEDED(folder->GetAttributesOf(1, items, &attributes)) && (attributes & SFGAO_FOLDER) &&
                !(attributes & SFGAO_STREAM))
                children.push_back({child, (attributes & SFGAO_HASSUBFOLDER) != 0});
            else
                ILFree(child);
        }
    }
    IShellFolder* f = folder.Get();
    auto compare = [f](PCUITEMID_CHILD a, PCUITEMID_CHILD b) {
        // The order is a signed number in the low 16 bits of the result: 0xFFFF becomes -1 only
        // through the cast to short.
        return static_cast<short>(HRESULT_CODE(f->CompareIDs(0, a, b)));
    };
    std::sort(children.begin(), children.end(),
              [&](const TChild& a, const TChild& b) { return compare(a.Pidl, b.Pidl) < 0; });

    // The items already there are in the same order: one walk over both keeps what stays (with
    // its icons, open branches and selection), drops what went and inserts what came.
    std::vector<HTREEITEM> existing;
    for (HTREEITEM c = TreeView_GetChild(FHandle, item); c; c = TreeView_GetNextSibling(FHandle, c))
        existing.push_back(c);
    HTREEITEM previous = TVI_FIRST;
    size_t i = 0, j = 0;
    // Example: items A, C, D and subfolders A, B, D. A is kept, B is inserted after A because C
    // sorts behind it, C is deleted because it sorts before D, and D is kept.
    while (i < existing.size() || j < children.size()) {
        int order = 0;
        if (i == existing.size())
            order = 1;
        else if (j == children.size() || !f)
            order = -1;
        else
            order = compare(ILFindLastID(NodeOf(existing[i])->Pidl), children[j].Pidl);
        if (order < 0) {
            // Deletes the whole branch below the item as well; the delete notices free the nodes.
            TreeView_DeleteItem(FHandle, existing[i++]);
        } else if (order > 0) {
            // A new absolute list for the new node to own. The relative one stays in children and
            // is freed after the walk.
            PIDLIST_ABSOLUTE full = ILCombine(node->Pidl, children[j].Pidl);
            if (full)
                previous = AddNode(item, previous, full, f, children[j].Pidl, children[j].HasSubfolders);
            ++j;
        } else {
            previous = existing[i++];
            ++j;
        }
    }
    for (const TChild& child : children)
        ILFree(child.Pidl);
    // Now that the folder was read, the expand button follows what was found and no longer the
    // attribute AddNode went by.
    TVITEMA tv{};
    tv.mask = TVIF_CHILDREN | TVIF_HANDLE;
    tv.hItem = item;
    tv.cChildren = children.empty() ? 0 : 1;
    SendMessageA(FHandle, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
}

void TShellTreeView::RefreshBranch(HTREEITEM item)
{
    TNode* node = NodeOf(item);
    if (!node || !node->Filled)
        return;
    SyncChildren(item);
    // The recursion changes only what is below c, so c is still valid when its next sibling is
    // asked for.
    for (HTREEITEM c = TreeView_GetChild(FHandle, item); c; c = TreeView_GetNextSibling(FHandle, c))
        RefreshBranch(c);
}

void TShellTreeView::ScheduleRefresh()
{
    // Setting a running timer again restarts it, so a series of changes less than 200 ms apart
    // ends in a single refresh.
    SetTimer(FHandle, RefreshTimer, RefreshDelay, nullptr);
}

// Hands the watcher the folders whose subfolders are on view. Collapsed branches are left out with
// all below them, since Notify reads a branch again when it is opened.
void TShellTreeView::UpdateWatch()
{
    if (!FWatcher)
        return;
    std::vector<std::string> folders;
    std::vector<HTREEITEM> pending{TreeView_GetRoot(FHandle)};
    while (!pending.empty()) {
        HTREEITEM item = pending.back();
        pending.pop_back();
        TNode* node = NodeOf(item);
        if (!node || !node->Filled || !(TreeView_GetItemState(FHandle, item, TVIS_EXPANDED) & TVIS_EXPANDED))
            continue;
        char path[MAX_PATH] = {};
        // Virtual folders such as the one holding the drives have no path and get no watch, but
        // their open children are still visited.
        if (SHGetPathFromIDListA(node->Pidl, path))
            folders.push_back(path);
        for (HTREEITEM c = TreeView_GetChild(FHandle, item); c; c = TreeView_GetNextSibling(FHandle, c))
            pending.push_back(c);
    }
    FWatcher->SetFolders(std::move(folders));
}

void TShellTreeView::Refresh()
{
    TNode* before = NodeOf(Selected());
    // A copy, because the refresh may delete the selected item and with it the node's own list.
    PIDLIST_ABSOLUTE selected = before ? ILClone(before->Pidl) : nullptr;
    // While set, Notify neither raises OnChange nor updates the watch for each step; both are done
    // once after the walk. It has to be cleared on an exception too, or the tree would stay
    // silent.
    FRefreshing = true;
    try {
        RefreshBranch(TreeView_GetRoot(FHandle));
    } catch (...) {
        FRefreshing = false;
        ILFree(selected);
        throw;
    }
    FRefreshing = false;
    UpdateWatch();
    // A selected folder that went away leaves its parent selected: that is a change.
    TNode* after = NodeOf(Selected());
    // Changed means that a selection appeared or vanished, or that another folder is selected now.
    // When the first test fails and after is set, selected is set too, so ILIsEqual gets two valid
    // lists.
    bool changed =
        (selected == nullptr) != (after == nullptr) || (after && !ILIsEqual(after->Pidl, selected));
    ILFree(selected);
    if (changed && !Loading() && OnChange)
        OnChange(this);
}

// Walks down from the root, at each level reading and opening the branch that holds the target.
// For C:\Data\Logs below the drives this goes through C:, Data and Logs. False when the target is
// not below the root or a level is missing; branches opened on the way stay open.
bool TShellTreeView::SelectPidl(PCIDLIST_ABSOLUTE target)
{
    HTREEITEM item = TreeView_GetRoot(FHandle);
    while (item) {
        TNode* node = NodeOf(item);
        if (!node)
            return false;
        if (ILIsEqual(node->Pidl, target)) {
            TreeView_SelectItem(FHandle, item);
            TreeView_EnsureVisible(FHandle, item);
            return true;
        }
        if (!ILIsParent(node->Pidl, target, FALSE))
            return false;
        // Called directly, so that the children are there whether or not expanding sends a notice.
        FillChildren(item);
        TreeView_Expand(FHandle, item, TVE_EXPAND);
        HTREEITEM next = nullptr;
        for (HTREEITEM c = TreeView_GetChild(FHandle, item); c && !next;
             c = TreeView_GetNextSibling(FHandle, c)) {
            TNode* n = NodeOf(c);
            if (n && (ILIsEqual(n->Pidl, target) || ILIsParent(n->Pidl, target, FALSE)))
                next = c;
        }
        item = next;
    }
    return false;
}

bool TShellTreeView::SelectPath(const std::string& path)
{
    TComPtr<IShellFolder> desktop;
    NewDesktop(desktop);
    // With -1 as length the count includes the closing zero, so the buffer holds a complete text:
    // "C:\" takes four characters.
    std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    PIDLIST_RELATIVE target = nullptr;
    if (FAILED(desktop->ParseDisplayName(FHandle, nullptr, &wide[0], nullptr, &target, nullptr)) || !target)
        return false;
    // The list is relative to the desktop, the root of the shell's namespace, and so serves as an
    // absolute one.
    bool found = SelectPidl(reinterpret_cast<PCIDLIST_ABSOLUTE>(target));
    ILFree(target);
    return found;
}

void TShellTreeView::ClearSelection()
{
    TreeView_SelectItem(FHandle, nullptr);
}

std::string TShellTreeView::SelectedPath() const
{
    TNode* node = NodeOf(Selected());
    char path[MAX_PATH] = {};
    // Empty both without a selection and for a folder that has no place in the file system.
    if (!node || !SHGetPathFromIDListA(node->Pidl, path))
        return std::string();
    return path;
}

std::string TShellTreeView::SelectedParsingName() const
{
    TNode* node = NodeOf(Selected());
    if (!node)
        return std::string();
    TComPtr<IShellFolder> desktop;
    NewDesktop(desktop);
    // Unlike SelectedPath this can also name folders without a file system path, as the shell's
    // parsing name is not limited to paths.
    STRRET name{};
    if (FAILED(desktop->GetDisplayNameOf(node->Pidl, SHGDN_FORPARSING, &name)))
        return std::string();
    return StrRetText(name, node->Pidl);
}

std::string TShellTreeView::SelectedText() const
{
    HTREEITEM item = Selected();
    if (!item)
        return std::string();
    char text[MAX_PATH] = {};
    TVITEMA tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    SendMessageA(FHandle, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return text;
}

void TShellTreeView::SelectAt(POINT client)
{
    TVHITTESTINFO hit{};
    hit.pt = client;
    HTREEITEM item = TreeView_HitTest(FHandle, &hit);
    // TVHT_ONITEM covers the icon and the label, so a press on an expand button or beside the text
    // leaves the selection alone.
    if (item && (hit.flags & TVHT_ONITEM) && item != Selected())
        TreeView_SelectItem(FHandle, item);
}

// Handles the tree's notices; true means that the result is final. The ANSI and wide codes share a
// case because the code reads only handles, numbers and lParam, which lie at the same place in
// both structures.
bool TShellTreeView::Notify(NMHDR* header, LRESULT& result)
{
    switch (header->code) {
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDINGW: {
        auto* tv = reinterpret_cast<NMTREEVIEWA*>(header);
        if (tv->action & TVE_EXPAND) {
            // During a refresh a filled branch goes to FillChildren, which returns at once, so no
            // second merge starts inside the running one.
            TNode* node = NodeOf(tv->itemNew.hItem);
            if (node && node->Filled && !FRefreshing)
                SyncChildren(tv->itemNew.hItem); // opening a branch shows what it holds now
            else
                FillChildren(tv->itemNew.hItem);
        }
        result = FALSE;
        return true;
    }
    case TVN_ITEMEXPANDEDA:
    case TVN_ITEMEXPANDEDW:
        if (!FRefreshing)
            UpdateWatch();
        return true;
    case TVN_GETDISPINFOA:
    case TVN_GETDISPINFOW: {
        TVITEMA& item = reinterpret_cast<NMTVDISPINFOA*>(header)->item;
        TNode* node = reinterpret_cast<TNode*>(item.lParam);
        // Only icons are asked for later; the text and the expand button were given in AddNode.
        if (!node || !(item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)))
            return true;
        SHFILEINFOA info{};
        SHGetFileInfoA(reinterpret_cast<LPCSTR>(node->Pidl), 0, &info, sizeof info,
                       SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
        SHFILEINFOA open{};
        SHGetFileInfoA(reinterpret_cast<LPCSTR>(node->Pidl), 0, &open, sizeof open,
                       SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON);
        item.iImage = info.iIcon;
        // An index of 0 for the open icon, as left by a failed lookup, falls back to the normal
        // icon.
        item.iSelectedImage = open.iIcon > 0 ? open.iIcon : info.iIcon;
        item.mask |= TVIF_DI_SETITEM; // the tree keeps them from now on
        return true;
    }
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW:
        if (!Loading() && !FRefreshing && OnChange)
            OnChange(this);
        return true;
    case TVN_DELETEITEMA:
    case TVN_DELETEITEMW:
        // Frees the node of each deleted item, whether it went alone, with its parent or with the
        // whole tree.
        delete reinterpret_cast<TNode*>(reinterpret_cast<NMTREEVIEWA*>(header)->itemOld.lParam);
        return true;
    case NM_CLICK:
        // The notice carries no position, so the place of the press kept by WndProc is used.
        // Selecting comes before Click so that a handler finds the clicked folder selected.
        SelectAt(FPressedAt);
        Click();
        return true;
    case NM_RCLICK:
        // Selects the folder under the mouse first, so that a menu opened by the right click acts
        // on it; false leaves the rest to the usual handling.
        SelectAt(FPressedAt);
        result = 0;
        return false;
    default:
        return false;
    }
}

LRESULT TShellTreeView::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Noted before the message goes on, because the tree may send its click notice while it is
    // still handling the press.
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN)
        FPressedAt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (msg == WM_SHELLCHANGED) {
        PIDLIST_ABSOLUTE* pidls = nullptr;
        LONG event = 0;
        // What changed is not looked at, since Refresh compares all the filled branches anyway;
        // the notice is only locked and released.
        HANDLE lock = SHChangeNotification_Lock(reinterpret_cast<HANDLE>(wParam), static_cast<DWORD>(lParam),
                                                &pidls, &event);
        if (lock)
            SHChangeNotification_Unlock(lock);
        ScheduleRefresh();
        return 0;
    }
    if (msg == WM_FOLDERCHANGED) {
        // Cleared before the refresh, so that a change during the delay posts again and restarts
        // the timer.
        if (FWatcher)
            FWatcher->Acknowledge();
        ScheduleRefresh();
        return 0;
    }
    if (msg == WM_TIMER && wParam == RefreshTimer) {
        // Windows timers repeat, so this one is stopped to fire once. Stopping it before Refresh
        // keeps a refresh scheduled meanwhile alive.
        KillTimer(FHandle, RefreshTimer);
        Refresh();
        return 0;
    }
    return TWinControl::WndProc(msg, wParam, lParam);
}
