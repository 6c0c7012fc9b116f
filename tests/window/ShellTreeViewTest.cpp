// The shell folder tree against the real shell namespace of the Wine prefix.
#include "WindowTestSupport.h"

#include "ShellCtrls.h"
#include "TempDir.h"

#include <commctrl.h>
#include <shlobj.h>

#include <memory>

namespace
{

// Records what the tree reports to its owner. Build ties the control to Tree and the two handlers
// to the tree's events, so a test drives the tree and then reads the counters.
class TTreeForm : public TForm
{
  public:
    using TForm::TForm;
    static const TLayout Layout;
    TShellTreeView* Tree = nullptr;
    int Clicks = 0, Changes = 0;
    std::vector<std::string> ClickedPaths;
    void TreeClick(TObject*)
    {
        ++Clicks;
        // The path is read inside the handler, so a tree that raised the click before moving its
        // selection would record the old folder here.
        ClickedPaths.push_back(Tree->SelectedPath());
    }
    void TreeChange(TObject*) { ++Changes; }
};

const TLayout TTreeForm::Layout = {
    TFormDecl("Tree").Position(30, 30).ClientSize(300, 400).Border(bsNone).Visible(),
    {
        Ctl(&TTreeForm::Tree, "Tree")
            .Bounds(4, 4, 292, 392)
            .OnClick(&TTreeForm::TreeClick)
            .OnChange(&TTreeForm::TreeChange),
    }};

// Returns the labels of an item's direct children in sibling order, which is the order shown on
// screen. It sees only items already inserted, so the tests expand a branch before listing it. An
// item without children gives an empty vector.
std::vector<std::string> ChildTexts(HWND tree, HTREEITEM item)
{
    std::vector<std::string> texts;
    for (HTREEITEM c = TreeView_GetChild(tree, item); c; c = TreeView_GetNextSibling(tree, c)) {
        char text[MAX_PATH] = {};
        TVITEMA tv{};
        tv.mask = TVIF_TEXT | TVIF_HANDLE;
        tv.hItem = c;
        tv.pszText = text;
        tv.cchTextMax = sizeof text;
        // The ANSI message is sent by name because the TreeView_GetItem macro follows the UNICODE
        // setting, while the structure and buffer here are always narrow.
        SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
        texts.push_back(text);
    }
    return texts;
}

class ShellTree : public WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The base SetUp comes first because the form is owned by Application and needs it
        // initialized.
        Form.reset(new TTreeForm(Application));
        Form->Build(TTreeForm::Layout);
        // Made in the reverse of alphabetical order, so a list that reads Abba, Beatles does not
        // simply repeat the order of creation.
        CreateDirectoryA((Dir / "Beatles").c_str(), nullptr);
        CreateDirectoryA((Dir / "Abba").c_str(), nullptr);
        // A plain file beside the folders; the expected child lists leave it out, which shows that
        // the tree takes folders only.
        TempDir::WriteFile(Dir / "song.mp3", "not a folder");
    }
    void TearDown() override
    {
        // The form goes before the base TearDown, which removes the exception handler and then
        // pumps one last round of messages.
        Form.reset();
        WindowTest::TearDown();
    }
    HWND Tree() const { return Form->Tree->Handle(); }
    // A click as the mouse makes it: pressed and released over the item.
    void ClickItem(HTREEITEM item, bool right)
    {
        RECT r{};
        // TRUE asks for the rectangle of the label alone, so its middle falls on the text and not
        // on the indent or the expand button. A label from (40, 16) to (80, 32) is clicked at (60,
        // 24).
        TreeView_GetItemRect(Tree(), item, &r, TRUE);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // Both messages are posted before either is handled. A tree view waits in a loop of its
        // own after a button press, and the queued release is what ends that wait; a press sent
        // directly would find no release there.
        PostMessageA(Tree(), right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON,
                     MAKELPARAM(p.x, p.y));
        PostMessageA(Tree(), right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        Pump(100);
    }
    TempDir Dir;
    std::unique_ptr<TTreeForm> Form;
};

TEST_F(ShellTree, RootedAtMyComputerWhichHasNoPath)
{
    HTREEITEM root = TreeView_GetRoot(Tree());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(TreeView_GetNextSibling(Tree(), root), nullptr);
    EXPECT_FALSE(ChildTexts(Tree(), root).empty()) << "the drives";
    TreeView_SelectItem(Tree(), root);
    EXPECT_EQ(Form->Tree->SelectedPath(), "");
    // The shell names a virtual folder by "::" and a class id in braces, so this folder has a
    // parsing name although it has no file-system path.
    EXPECT_EQ(Form->Tree->SelectedParsingName().substr(0, 3), "::{");
    // Exactly one change: building the form raised none, and selecting the root raised one.
    EXPECT_EQ(Form->Changes, 1);
    EXPECT_NE(TreeView_GetImageList(Tree(), TVSIL_NORMAL), nullptr) << "the shell's icons";
}

TEST_F(ShellTree, SelectsAFolderByPathAndListsOnlyItsSubfoldersSorted)
{
    ASSERT_TRUE(Form->Tree->SelectPath(Dir.Path()));
    // Compared without case, as Windows paths are, since the shell may spell a folder's name in
    // another case than the test does.
    EXPECT_EQ(lstrcmpiA(Form->Tree->SelectedPath().c_str(), Dir.Path().c_str()), 0)
        << Form->Tree->SelectedPath();
    EXPECT_EQ(lstrcmpiA(Form->Tree->SelectedParsingName().c_str(), Dir.Path().c_str()), 0);
    HTREEITEM selected = TreeView_GetSelection(Tree());
    TreeView_Expand(Tree(), selected, TVE_EXPAND);
    EXPECT_EQ(ChildTexts(Tree(), selected), (std::vector<std::string>{"Abba", "Beatles"}));
    EXPECT_FALSE(Form->Tree->SelectPath(Dir / "missing"));
    // With nothing selected both names are empty, unlike the root, which still has a parsing name.
    Form->Tree->ClearSelection();
    EXPECT_EQ(Form->Tree->SelectedPath(), "");
    EXPECT_EQ(Form->Tree->SelectedParsingName(), "");
}

TEST_F(ShellTree, LeftAndRightClicksSelectTheFolderUnderTheMouse)
{
    ASSERT_TRUE(Form->Tree->SelectPath(Dir / "Abba"));
    HTREEITEM abba = TreeView_GetSelection(Tree());
    // Siblings are sorted, so Beatles follows Abba directly.
    HTREEITEM beatles = TreeView_GetNextSibling(Tree(), abba);
    ASSERT_NE(beatles, nullptr);
    // Abba is selected at this point, so the right click has to move the selection to pass.
    ClickItem(beatles, true);
    EXPECT_EQ(TreeView_GetSelection(Tree()), beatles) << "a right click selects";
    EXPECT_EQ(Form->Clicks, 0) << "a right click is no click";
    ClickItem(abba, false);
    EXPECT_EQ(TreeView_GetSelection(Tree()), abba);
    ASSERT_EQ(Form->ClickedPaths.size(), 1u);
    EXPECT_EQ(lstrcmpiA(Form->ClickedPaths[0].c_str(), (Dir / "Abba").c_str()), 0)
        << "the click handler sees the clicked folder selected";
}

TEST_F(ShellTree, ShowsNewFoldersOnTheShellsNoticeAndOnRefresh)
{
    ASSERT_TRUE(Form->Tree->SelectPath(Dir.Path()));
    HTREEITEM dir = TreeView_GetSelection(Tree());
    TreeView_Expand(Tree(), dir, TVE_EXPAND);
    // Taken after the selection and the expansion, so the comparison at the end covers only the
    // notice and the refresh.
    int changes = Form->Changes;
    std::string added = Dir / "Cream";
    CreateDirectoryA(added.c_str(), nullptr);
    SHChangeNotify(SHCNE_MKDIR, SHCNF_PATHA | SHCNF_FLUSH, added.c_str(), nullptr);
    EXPECT_TRUE(PumpUntil([&] {
        // The selection is asked for again on each round, so the check does not depend on an item
        // handle from before an update.
        HTREEITEM d = TreeView_GetSelection(Tree());
        return d && ChildTexts(Tree(), d) == std::vector<std::string>{"Abba", "Beatles", "Cream"};
    }));
    // No notice is sent and the test pumps no messages before the check, so Refresh itself has to
    // drop the folder.
    RemoveDirectoryA((Dir / "Beatles").c_str());
    Form->Tree->Refresh();
    dir = TreeView_GetSelection(Tree());
    EXPECT_EQ(ChildTexts(Tree(), dir), (std::vector<std::string>{"Abba", "Cream"}));
    EXPECT_EQ(lstrcmpiA(Form->Tree->SelectedPath().c_str(), Dir.Path().c_str()), 0) << "the selection stays";
    EXPECT_EQ(Form->Changes, changes) << "a refresh is no change of selection";
}

// A program that makes or removes a folder tells no one: the tree's own watch sees it.
TEST_F(ShellTree, ShowsFoldersThatAnyProgramMakesOrRemovesInAnOpenBranch)
{
    ASSERT_TRUE(Form->Tree->SelectPath(Dir.Path()));
    TreeView_Expand(Tree(), TreeView_GetSelection(Tree()), TVE_EXPAND);
    // Lets messages left over from the selection and expansion run before the first folder is
    // made.
    Pump(50);
    auto children = [&] {
        HTREEITEM d = TreeView_GetSelection(Tree());
        return d ? ChildTexts(Tree(), d) : std::vector<std::string>{};
    };
    ASSERT_TRUE(CreateDirectoryA((Dir / "Doors").c_str(), nullptr));
    EXPECT_TRUE(PumpUntil([&] {
        return children() == std::vector<std::string>{"Abba", "Beatles", "Doors"};
    }));
    // Removed only after Doors has appeared, so the addition and the removal are each seen on
    // their own.
    ASSERT_TRUE(RemoveDirectoryA((Dir / "Abba").c_str()));
    EXPECT_TRUE(PumpUntil([&] { return children() == std::vector<std::string>{"Beatles", "Doors"}; }));
    EXPECT_EQ(lstrcmpiA(Form->Tree->SelectedPath().c_str(), Dir.Path().c_str()), 0);
}

TEST_F(ShellTree, RootedAtTheDesktop)
{
    Form->Tree->SetRoot(rfDesktop);
    // Read after SetRoot, because the root item of the former tree no longer counts.
    HTREEITEM root = TreeView_GetRoot(Tree());
    TreeView_SelectItem(Tree(), root);
    char desktop[MAX_PATH] = {};
    // CSIDL_DESKTOPDIRECTORY is the desktop's folder on disk, as opposed to CSIDL_DESKTOP, the
    // virtual root of the namespace. The tree is expected to give the disk path for its desktop
    // root.
    SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE);
    EXPECT_EQ(lstrcmpiA(Form->Tree->SelectedPath().c_str(), desktop), 0);
    EXPECT_TRUE(Form->Tree->SelectPath(Dir.Path())) << "file-system folders lie below the desktop too";
}

} // namespace
