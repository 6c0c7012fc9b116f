// Each control wrapper against the real control: state set through the layer reads back from the
// window, and events fire when they should and not when they should not.
#include "WindowTestSupport.h"

#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "ImgList.h"
#include "Menus.h"
#include "StdCtrls.h"

#include <commctrl.h>

#include <cstdio>
#include <memory>

namespace
{

// One button press or release as a handler received it. X and Y are kept as delivered, relative to
// the control: a press at (110, 15) on the form reaches imgAbove, whose corner is at (100, 10), as
// (10, 5).
struct TMouseRecord {
    TObject* Sender;
    TMouseButton Button;
    int X, Y;
};

// The form the tests act on. Its handlers append to Events in the order they run, so comparing the
// whole vector shows both what fired and that nothing else did.
class TControlsForm : public TForm
{
  public:
    using TForm::TForm;
    static const TLayout Layout;

    // These pointers are null until Build binds them through the member pointers in Layout. The
    // tests use them unchecked, so Build has to come first.
    TImage* imgBelow = nullptr;
    TImage* imgAbove = nullptr;
    TLabel* lblText = nullptr;
    TListView* lvRows = nullptr;
    TListBox* lbNames = nullptr;
    TMemo* memLog = nullptr;
    TEdit* edtSize = nullptr;
    TUpDown* udSize = nullptr;
    TUpDown* udPercent = nullptr;
    TProgressBar* pbPercent = nullptr;
    TDateTimePicker* dtpInterval = nullptr;
    TPopupMenu* pmRows = nullptr;
    TMenuItem* miMove = nullptr;
    TMenuItem* miDelete = nullptr;
    TMenuItem* miErase = nullptr;
    TImageList* ilSmall = nullptr;

    std::vector<std::string> Events;
    // Presses and releases are kept out of Events, so a test of clicks can compare its list
    // without them.
    std::vector<TMouseRecord> Downs, Ups;
    // The state pmRowsPopup gives miDelete. A test that wants the item disabled sets this before
    // the menu or a shortcut is used, since setting miDelete directly would be overwritten on
    // popup.
    bool DeleteEnabledOnPopup = true;

    void imgBelowClick(TObject*) { Events.push_back("below click"); }
    void imgAboveClick(TObject*) { Events.push_back("above click"); }
    void imgAboveMouseDown(TObject* s, TMouseButton b, TShiftState, int x, int y)
    {
        Downs.push_back({s, b, x, y});
    }
    void imgAboveMouseUp(TObject* s, TMouseButton b, TShiftState, int x, int y)
    {
        Ups.push_back({s, b, x, y});
    }
    void pmRowsPopup(TObject*)
    {
        Events.push_back("popup");
        // Set here and not in the layout, so a test can tell that OnPopup ran before the item's
        // state was looked at: with false, a Del press logs "popup" and no "delete".
        miDelete->Enabled = DeleteEnabledOnPopup;
    }
    void miMoveClick(TObject*) { Events.push_back("move"); }
    void miDeleteClick(TObject*) { Events.push_back("delete"); }
    void miEraseClick(TObject*) { Events.push_back("erase"); }
    // Reads the position inside the handler, which shows that the new value is already in place
    // when the event fires: one step up from 37 logs "percent 38".
    void udPercentClick(TObject*) { Events.push_back("percent " + std::to_string(udPercent->Position())); }
    void lbNamesClick(TObject*) { Events.push_back("names " + std::to_string(lbNames->ItemIndex())); }
};

// Controls refer to each other by name here: the menu and the list view to ilSmall, the list view
// to pmRows, udSize to edtSize. Order counts as well: imgAbove follows imgBelow and overlaps it,
// and the tests expect the later one to take the mouse.
const TLayout TControlsForm::Layout = {
    TFormDecl("Controls").Position(20, 20).ClientSize(640, 480).Border(bsNone).Visible(),
    {
        Ctl(&TControlsForm::ilSmall, "ilSmall"),
        Ctl(&TControlsForm::pmRows, "pmRows").Images("ilSmall").OnPopup(&TControlsForm::pmRowsPopup),
        Ctl(&TControlsForm::miMove, "miMove")
            .Parent("pmRows")
            .Caption("Move file")
            .Set([](TMenuItem& m) { m.ImageIndex = 0; })
            .OnClick(&TControlsForm::miMoveClick),
        Ctl(&TControlsForm::miDelete, "miDelete")
            .Parent("pmRows")
            .Caption("&Delete")
            .Set([](TMenuItem& m) { m.ShortCut = VK_DELETE; })
            .OnClick(&TControlsForm::miDeleteClick),
        Ctl(&TControlsForm::miErase, "miErase")
            .Parent("pmRows")
            .Caption("&Erase")
            .Set([](TMenuItem& m) { m.ShortCut = ShortCut(VK_DELETE, ssShift); })
            .OnClick(&TControlsForm::miEraseClick),
        Ctl(&TControlsForm::imgBelow, "imgBelow")
            .Bounds(0, 0, 200, 40)
            .OnClick(&TControlsForm::imgBelowClick),
        Ctl(&TControlsForm::imgAbove, "imgAbove")
            .Bounds(100, 10, 50, 20)
            .Cursor(crHandPoint)
            .Hint("Above")
            .OnClick(&TControlsForm::imgAboveClick)
            .OnMouseDown(&TControlsForm::imgAboveMouseDown)
            .OnMouseUp(&TControlsForm::imgAboveMouseUp),
        Ctl(&TControlsForm::lblText, "lblText").At(210, 10).Caption("Label"),
        Ctl(&TControlsForm::lvRows, "lvRows")
            .Bounds(8, 50, 400, 200)
            .Hint("Rows")
            .Images("ilSmall")
            .PopupMenu("pmRows")
            .Set([](TListView& l) {
                // The columns give the sub-item numbers RowText uses: 0 is the name, 1 the size.
                l.AddColumn("Name", 200);
                l.AddColumn("Size", 80);
            }),
        Ctl(&TControlsForm::lbNames, "lbNames")
            .Bounds(420, 50, 200, 100)
            .OnClick(&TControlsForm::lbNamesClick),
        Ctl(&TControlsForm::memLog, "memLog").Bounds(8, 260, 400, 80).Set([](TMemo& m) {
            m.SetReadOnly(true);
            m.SetScrollBars(ssVertical);
        }),
        Ctl(&TControlsForm::edtSize, "edtSize").Bounds(420, 160, 49, 21).Text("512"),
        Ctl(&TControlsForm::udSize, "udSize")
            .Bounds(469, 160, 15, 21)
            .Associate("edtSize")
            .Set([](TUpDown& u) {
                // The up-down test leans on these bounds: a position of 99999 set by code stops at
                // 32000, while a typed 40000 is ignored.
                u.SetRange(0, 32000);
                u.SetIncrement(128);
                u.SetPosition(512);
            }),
        Ctl(&TControlsForm::udPercent, "udPercent")
            .Bounds(420, 190, 33, 16)
            .Set([](TUpDown& u) {
                u.SetOrientation(udHorizontal);
                u.SetRange(0, 100);
                u.SetPosition(37);
            })
            .OnClick(&TControlsForm::udPercentClick),
        Ctl(&TControlsForm::pbPercent, "pbPercent").Bounds(420, 210, 150, 15),
        Ctl(&TControlsForm::dtpInterval, "dtpInterval").Bounds(420, 230, 73, 21).Set([](TDateTimePicker& d) {
            d.SetFormat("HH:mm:ss");
            // A time is a fraction of a day: 10 minutes of 1440 is about 0.00694, which the picker
            // must show as 00:10:00.
            d.SetTime(10.0 / (24 * 60));
        }),
    }};

// Callback for EnumThreadWindows that stores the first tooltip window in the HWND that out points
// to. When there is none the caller's handle stays untouched, so it must start as null.
BOOL CALLBACK FindToolTip(HWND w, LPARAM out)
{
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (lstrcmpiA(cls, TOOLTIPS_CLASSA) != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(out) = w;
    // Ends the enumeration at the first match. EnumThreadWindows then returns FALSE too, so a
    // caller has to judge by the handle and not by that result.
    return FALSE;
}

// Builds a new form for each test, so Events, Downs and Ups start empty and no selection, text or
// hint carries over from one test to the next.
class Controls : public WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Form.reset(new TControlsForm(Application));
        Form->Build(TControlsForm::Layout);
        // Comes after Build, because ilSmall is null before it. The icon gets index 0, the one
        // miMove uses.
        Form->ilSmall->AddIcon(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION)));
    }
    void TearDown() override
    {
        // The form goes before the base class cleans up, the reverse of the order in SetUp.
        Form.reset();
        // Tests set these static hooks to lambdas that capture their locals by reference. Left in
        // place, they would be called in a later test after those locals are gone.
        TPopupMenu::PopupHook = nullptr;
        MessageDlgHook = nullptr;
        WindowTest::TearDown();
    }
    // Asks the window itself and not the TListView object, so a row that the wrapper holds but the
    // control does not show would be noticed. A cell without text gives an empty string.
    std::string RowText(int row, int column)
    {
        char buffer[260] = {};
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        // This message takes the row in wParam and the column from iSubItem, which is why iItem is
        // not filled in. Text beyond 259 characters would be cut to fit the buffer.
        SendMessageA(Form->lvRows->Handle(), LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        return buffer;
    }
    // Sends the key straight to the window procedure, so its handlers have run by the time this
    // returns. Shift is not part of WM_KEYDOWN; it is put into this thread's keyboard state, where
    // GetKeyState finds it.
    void PressKey(HWND target, WORD key, bool shift)
    {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        // The high bit, 0x80, marks a key as held down. The other keys keep the state just read.
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        SendMessageA(target, WM_KEYDOWN, key, 0);
        // Lets go of Shift again; otherwise a later key sent by other means would still count as
        // shifted.
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
    }
    std::unique_ptr<TControlsForm> Form;
};

TEST_F(Controls, PictureHotSpotWithoutPictureTakesClicksWithPositionsInsideIt)
{
    HWND h = Form->Handle();
    // The point lies in both pictures: imgBelow covers x 0 to 199 and imgAbove 100 to 149. One
    // entry in Events shows that the click stops at the upper one.
    ClickAt(h, 110, 15);
    EXPECT_EQ(Form->Events, (std::vector<std::string>{"above click"}));
    ASSERT_EQ(Form->Downs.size(), 1u);
    EXPECT_EQ(Form->Downs[0].Sender, Form->imgAbove);
    EXPECT_EQ(Form->Downs[0].X, 10);
    EXPECT_EQ(Form->Downs[0].Y, 5);
    ASSERT_EQ(Form->Ups.size(), 1u);
    EXPECT_EQ(Form->Ups[0].Button, mbLeft);

    ClickAt(h, 120, 25, WM_RBUTTONDOWN, WM_RBUTTONUP);
    // The one entry is still that of the left click. The right button adds to Downs and leaves
    // Events alone.
    EXPECT_EQ(Form->Events.size(), 1u) << "a right click is no click";
    ASSERT_EQ(Form->Downs.size(), 2u);
    EXPECT_EQ(Form->Downs[1].Button, mbRight);
    EXPECT_EQ(Form->Downs[1].X, 20);
    EXPECT_EQ(Form->Downs[1].Y, 15);
}

TEST_F(Controls, ReleaseOutsideTheHotSpotIsNoClickButStillReachesIt)
{
    HWND h = Form->Handle();
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 15));
    // The release is far outside the 50 by 20 hot spot, yet it goes to the control that took the
    // press. Its position stays relative to that control: 300 - 100 = 200 and 300 - 10 = 290.
    SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(300, 300));
    EXPECT_TRUE(Form->Events.empty());
    ASSERT_EQ(Form->Ups.size(), 1u);
    EXPECT_EQ(Form->Ups[0].X, 200);
    EXPECT_EQ(Form->Ups[0].Y, 290);
}

TEST_F(Controls, LaterDeclaredCoversEarlierAndHiddenOrDisabledCoversNothing)
{
    HWND h = Form->Handle();
    ClickAt(h, 110, 15);
    // Left of imgAbove, which starts at x = 100, so imgBelow is the only one under the mouse.
    ClickAt(h, 50, 15);
    Form->imgAbove->Hide();
    ClickAt(h, 110, 15);
    Form->imgAbove->Show();
    Form->imgAbove->SetEnabled(false);
    ClickAt(h, 110, 15);
    Form->imgAbove->SetEnabled(true);
    // imgAbove is shown and enabled again by now, so the last click depends on the stacking order
    // alone.
    Form->imgAbove->SendToBack();
    ClickAt(h, 110, 15);
    EXPECT_EQ(Form->Events, (std::vector<std::string>{"above click", "below click", "below click",
                                                      "below click", "below click"}));
}

// What a link label builds on: the mouse entering and leaving a control without a window.
TEST_F(Controls, MouseEnterAndLeaveReachControlsWithoutAWindow)
{
    std::vector<std::string> seen;
    Form->imgAbove->OnMouseEnter = [&](TObject*) { seen.push_back("enter above"); };
    Form->imgAbove->OnMouseLeave = [&](TObject*) { seen.push_back("leave above"); };
    Form->lblText->OnMouseEnter = [&](TObject*) { seen.push_back("enter label"); };
    Form->lblText->OnMouseLeave = [&](TObject*) { seen.push_back("leave label"); };
    HWND h = Form->Handle();
    SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(110, 15));
    // A second move within the same control must not raise another enter.
    SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(112, 16));
    // Goes from the picture straight to the label, so the leave of the old control has to come
    // before the enter of the new one.
    SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(Form->lblText->Left() + 2, Form->lblText->Top() + 2));
    // No further move would tell the label that the mouse has gone; the window's own leave message
    // has to.
    SendMessageA(h, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"enter above", "leave above", "enter label", "leave label"}));
}

// Without moving the shared mouse pointer, which other tests running beside this one use.
TEST_F(Controls, CursorOfAHotSpotAndTheWindowsHourglass)
{
    // Returns the cursor a window picks when asked through WM_SETCURSOR. The cursor is cleared
    // first, so a handle left from an earlier call cannot pass for the answer.
    auto shown = [](HWND target) {
        SetCursor(nullptr);
        SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    EXPECT_EQ(Form->CursorAt({110, 15}), crHandPoint);
    EXPECT_EQ(Form->CursorAt({50, 15}), crDefault);
    Form->SetCursor(crHourGlass);
    EXPECT_EQ(Form->CursorAt({50, 15}), crHourGlass);
    EXPECT_EQ(Form->CursorAt({110, 15}), crHandPoint) << "a control's own cursor wins";
    Form->imgAbove->Hide();
    EXPECT_EQ(Form->CursorAt({110, 15}), crHourGlass) << "a hidden control has no say";
    HCURSOR wait = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
    EXPECT_EQ(shown(Form->memLog->Handle()), wait) << "a child without its own cursor shows the window's";
    Form->lvRows->SetCursor(crArrow);
    EXPECT_EQ(shown(Form->lvRows->Handle()), LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    // With the form back at its default, the memo must drop the hourglass as well, since it has no
    // cursor of its own.
    Form->SetCursor(crDefault);
    EXPECT_NE(shown(Form->memLog->Handle()), wait);
}

TEST_F(Controls, HintsBecomeToolTips)
{
    HWND tip = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindToolTip, reinterpret_cast<LPARAM>(&tip));
    ASSERT_NE(tip, nullptr);
    // Asks the tooltip window for the text of one tool. The form is the host in each case; the id
    // is the object's address for a control without a window, and the window handle for one that
    // has it.
    auto hintOf = [&](HWND host, UINT_PTR id) {
        char text[80] = {};
        TOOLINFOA ti{};
        // The size without the structure's last member, since older common controls reject the
        // full one.
        ti.cbSize = TTTOOLINFOA_V2_SIZE;
        ti.hwnd = host;
        ti.uId = id;
        ti.lpszText = text;
        SendMessageA(tip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&ti));
        return std::string(text);
    };
    EXPECT_EQ(hintOf(Form->Handle(), reinterpret_cast<UINT_PTR>(Form->imgAbove)), "Above");
    EXPECT_EQ(hintOf(Form->Handle(), reinterpret_cast<UINT_PTR>(Form->lvRows->Handle())), "Rows");
    // The tooltip already exists here, so a new hint has to be passed on to it and not just
    // stored.
    Form->imgAbove->SetHint("Changed");
    EXPECT_EQ(hintOf(Form->Handle(), reinterpret_cast<UINT_PTR>(Form->imgAbove)), "Changed");
}

TEST_F(Controls, ListViewRowsReadBackFromTheControl)
{
    TListView& lv = *Form->lvRows;
    HWND h = lv.Handle();
    EXPECT_EQ(Header_GetItemCount(ListView_GetHeader(h)), 2);
    EXPECT_TRUE(ListView_GetExtendedListViewStyle(h) & LVS_EX_FULLROWSELECT);
    EXPECT_EQ(ListView_GetImageList(h, LVSIL_SMALL), Form->ilSmall->Handle());
    lv.Add("first.mp3", {"10"}, 1);
    // This row is added empty and filled through the returned reference, so the control must show
    // text that was set after the row was added.
    TListItem& second = lv.Add();
    second.Caption = "second.mp3";
    second.SubItems.push_back("20");
    lv.Add("third.mp3");
    EXPECT_EQ(ListView_GetItemCount(h), 3);
    EXPECT_EQ(RowText(0, 0), "first.mp3");
    EXPECT_EQ(RowText(1, 0), "second.mp3");
    EXPECT_EQ(RowText(1, 1), "20");
    // The third row was added with a caption alone; its size cell reads as empty.
    EXPECT_EQ(RowText(2, 1), "");
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = 0;
    SendMessageA(h, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.iImage, 1);

    EXPECT_EQ(lv.ItemIndex(), -1);
    lv.SetItemIndex(2);
    EXPECT_EQ(ListView_GetNextItem(h, -1, LVNI_SELECTED), 2);
    // Selects through the control, past the wrapper, as a user would. ItemIndex has to follow, and
    // row 2 has to lose its selection.
    ListView_SetItemState(h, 1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(lv.ItemIndex(), 1) << "single selection";
    // Row 1 is selected, so removing row 0 moves the selection to index 0 along with its row.
    lv.Delete(0);
    EXPECT_EQ(ListView_GetItemCount(h), 2);
    EXPECT_EQ(RowText(0, 0), "second.mp3");
    EXPECT_EQ(lv.ItemIndex(), 0) << "the selected row moved up";
    EXPECT_THROW(lv.Item(5), EListError);
    lv.Clear();
    EXPECT_EQ(ListView_GetItemCount(h), 0);
    EXPECT_EQ(lv.ItemIndex(), -1);
}

TEST_F(Controls, ListViewFillsTensOfThousandsOfRowsFast)
{
    TListView& lv = *Form->lvRows;
    const int rows = 50000;
    DWORD start = GetTickCount();
    lv.BeginUpdate();
    for (int i = 0; i < rows; ++i)
        lv.Add("file" + std::to_string(i) + ".mp3", {"Artist", "Title"}, 1);
    lv.EndUpdate();
    Pump(0);
    // Unsigned subtraction keeps the difference right even if the tick count wraps in between.
    // Both times are printed and compared with no limit; the checks cover the row count and the
    // last row.
    DWORD filled = GetTickCount() - start;
    start = GetTickCount();
    // Runs after the clock is restarted, so the second figure includes emptying the 50000 rows of
    // the first fill.
    lv.Clear();
    for (int i = 0; i < rows; ++i)
        lv.Add("file" + std::to_string(i) + ".mp3", {"Artist", "Title"}, 1);
    Pump(0);
    DWORD unbatched = GetTickCount() - start;
    std::printf("list view: %d rows in %lu ms in an update bracket, %lu ms row by row\n", rows,
                static_cast<unsigned long>(filled), static_cast<unsigned long>(unbatched));
    EXPECT_EQ(ListView_GetItemCount(lv.Handle()), rows);
    EXPECT_EQ(RowText(rows - 1, 0), "file49999.mp3");
}

TEST_F(Controls, PopupShortcutsRunOnPopupFirstAndDisabledItemsDoNothing)
{
    TListView& lv = *Form->lvRows;
    lv.Add("a");
    PressKey(lv.Handle(), VK_DELETE, false);
    PressKey(lv.Handle(), VK_DELETE, true);
    Form->DeleteEnabledOnPopup = false;
    PressKey(lv.Handle(), VK_DELETE, false);
    PressKey(lv.Handle(), 'X', false);
    // Four key presses give five entries: Del logs "popup" and "delete", Shift+Del "popup" and
    // "erase", Del on the disabled item "popup" alone, and X, which matches no shortcut, nothing
    // at all.
    EXPECT_EQ(Form->Events, (std::vector<std::string>{"popup", "delete", "popup", "erase", "popup"}));
}

TEST_F(Controls, RightClickPopsTheMenuUpAfterOnPopup)
{
    std::vector<std::string> seen;
    // Takes the place of the menu on screen: what it returns counts as the item chosen, so
    // miMoveClick runs. The enabled state is read inside the hook to show that OnPopup has already
    // set it.
    TPopupMenu::PopupHook = [&](TPopupMenu& menu) -> TMenuItem* {
        seen.push_back(std::to_string(menu.Items().size()) + (Form->miDelete->Enabled ? " on" : " off"));
        return Form->miMove;
    };
    POINT p{20, 20};
    // WM_CONTEXTMENU carries screen coordinates, so the point inside the list is converted first.
    ClientToScreen(Form->lvRows->Handle(), &p);
    SendMessageA(Form->lvRows->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Form->lvRows->Handle()),
                 MAKELPARAM(p.x, p.y));
    EXPECT_EQ(seen, (std::vector<std::string>{"3 on"}));
    EXPECT_EQ(Form->Events, (std::vector<std::string>{"popup", "move"}));
    EXPECT_EQ(Form->pmRows->PopupComponent, Form->lvRows);
    EXPECT_EQ(ShortCutToText(ShortCut(VK_DELETE, ssShift)), "Shift+Del");
}

// The real menu: a timer reads it while it is shown and closes it.
TEST_F(Controls, PopupShowsItsItemsWithShortcutsAndStates)
{
    Form->DeleteEnabledOnPopup = false;
    std::vector<std::string> items;
    // Popup does not return while the menu is open, but the menu's own message loop still delivers
    // timer messages. That is how the test gets to act on the open menu.
    TTimer reader(Form.get());
    reader.SetInterval(30);
    reader.OnTimer = [&](TObject*) {
        HWND menuWindow = nullptr;
        // "#32768" is the window class of menus. The loop passes over menus of other threads and
        // programs, and ends with null when this thread has none open yet; the next tick then
        // tries again.
        while ((menuWindow = FindWindowExA(nullptr, menuWindow, "#32768", nullptr)) != nullptr)
            if (GetWindowThreadProcessId(menuWindow, nullptr) == GetCurrentThreadId() &&
                IsWindowVisible(menuWindow))
                break;
        // Once the items are read, a further tick must not add them a second time.
        if (!menuWindow || !items.empty())
            return;
        auto menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, 0x01E1 /* MN_GETHMENU */, 0, 0));
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char text[64] = {};
            GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            bool disabled =
                GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & (MF_DISABLED | MF_GRAYED);
            items.push_back(std::string(text) + (disabled ? " (disabled)" : ""));
        }
        // Closes the menu without a choice. Without this, Popup would wait for a person.
        EndMenu();
    };
    Form->pmRows->Popup(100, 100);
    EXPECT_EQ(items, (std::vector<std::string>{"Move file", "&Delete\tDel (disabled)", "&Erase\tShift+Del"}));
    EXPECT_EQ(Form->Events, (std::vector<std::string>{"popup"})) << "closed without a choice";
}

TEST_F(Controls, ListBoxFindsExactIgnoringCase)
{
    auto& items = Form->lbNames->Items;
    items.Add("Metallica");
    items.Add("Abba");
    items.Add("Abbacadabra");
    EXPECT_EQ(items.Count(), 3);
    EXPECT_EQ(items.IndexOf("ABBA"), 1);
    // "Abb" begins two of the items but equals neither, so it is not found.
    EXPECT_EQ(items.IndexOf("Abb"), -1);
    EXPECT_EQ(items[2], "Abbacadabra");
    Form->lbNames->SetItemIndex(2);
    EXPECT_EQ(SendMessageA(Form->lbNames->Handle(), LB_GETCURSEL, 0, 0), 2);
    items.Delete(0);
    EXPECT_EQ(items.IndexOf("metallica"), -1);
    EXPECT_EQ(items.Count(), 2);
    EXPECT_TRUE(Form->Events.empty()) << "selection set by code is no click";
}

// A shown list box repaints for every item added unless it is held; only the outermost
// EndUpdate shows what was added meanwhile.
TEST_F(Controls, ListBoxHeldForAnUpdateRepaintsAtItsEnd)
{
    TListBox& box = *Form->lbNames;
    auto& items = box.Items;
    // The form has just been shown. Painting still due from that would let the first check below
    // pass without the added item having caused it.
    Pump(0);
    // With a null rectangle, GetUpdateRect just tells whether part of the window waits to be
    // repainted; it leaves that area as it is.
    const auto repaintPending = [&] { return GetUpdateRect(box.Handle(), nullptr, FALSE) != FALSE; };

    items.Add("Metallica");
    EXPECT_TRUE(repaintPending()) << "an item added to a list that is not held";
    // Drops the pending area without painting, so the next check sees only what happens after this
    // point.
    ValidateRect(box.Handle(), nullptr);

    items.BeginUpdate();
    items.BeginUpdate();
    items.Add("Abba");
    items.Add("Abbacadabra");
    EXPECT_FALSE(repaintPending()) << "items added while held";
    items.EndUpdate();
    EXPECT_FALSE(repaintPending()) << "still held by the outer pair";
    items.EndUpdate();
    EXPECT_TRUE(repaintPending()) << "the outermost end shows them";
    // A third end for two begins. It must not push the count of open updates below zero, or the
    // next BeginUpdate would not hold the list; the item added last checks that painting still
    // works.
    items.EndUpdate();

    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items[0], "Metallica");
    EXPECT_EQ(items[1], "Abba");
    EXPECT_EQ(items[2], "Abbacadabra");
    ValidateRect(box.Handle(), nullptr);
    items.Add("Queen");
    EXPECT_TRUE(repaintPending()) << "an unmatched end leaves the list not held";
}

TEST_F(Controls, MemoAddsLinesAndClears)
{
    TMemo& memo = *Form->memLog;
    EXPECT_EQ(memo.Lines.Count(), 0);
    memo.Lines.Add("In the view above");
    memo.Lines.Add("second line");
    EXPECT_EQ(memo.Lines.Count(), 2);
    EXPECT_EQ(memo.Lines[1], "second line");
    // The line break stands between the lines and not after the last one, which is also why a
    // single line reads back as plain "only" further down.
    EXPECT_EQ(memo.Text(), "In the view above\r\nsecond line");
    // Read from the window's style, so the layout's settings are shown to have reached the
    // control.
    EXPECT_TRUE(GetWindowLongA(memo.Handle(), GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(GetWindowLongA(memo.Handle(), GWL_STYLE) & WS_VSCROLL);
    memo.Lines.Clear();
    EXPECT_EQ(memo.Lines.Count(), 0);
    memo.Lines.Add("only");
    EXPECT_EQ(memo.Text(), "only");
}

TEST_F(Controls, UpDownShowsItsPositionWithThousandsSeparatorAndTakesTypedNumbers)
{
    TUpDown& ud = *Form->udSize;
    EXPECT_EQ(Form->edtSize->Text(), "512");
    ud.SetPosition(1536);
    EXPECT_EQ(Form->edtSize->Text(), "1,536");
    // Setting the text stands for typing. The position must follow the box, and here no thousands
    // separator is needed for the number to be accepted.
    Form->edtSize->SetText("2048");
    EXPECT_EQ(ud.Position(), 2048);
    Form->edtSize->SetText("many");
    EXPECT_EQ(ud.Position(), 2048) << "other text leaves the last valid position";
    Form->edtSize->SetText("40000");
    EXPECT_EQ(ud.Position(), 2048) << "out of range";
    Form->edtSize->SetText("");
    EXPECT_EQ(ud.Position(), 2048) << "an emptied box";
    // A position set by code is brought into the range, unlike typed text, which is dropped when
    // out of range.
    ud.SetPosition(99999);
    EXPECT_EQ(ud.Position(), 32000);
    int low = 0, high = 0;
    SendMessageA(ud.Handle(), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                 reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 32000);
    UDACCEL accel{};
    SendMessageA(ud.Handle(), UDM_GETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    EXPECT_EQ(accel.nInc, 128u);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(ud.Handle(), UDM_GETBUDDY, 0, 0)), Form->edtSize->Handle());
}

TEST_F(Controls, HorizontalUpDownClicksStepAndReport)
{
    TUpDown& ud = *Form->udPercent;
    EXPECT_TRUE(GetWindowLongA(ud.Handle(), GWL_STYLE) & UDS_HORZ);
    EXPECT_EQ(ud.Position(), 37);
    EXPECT_TRUE(Form->Events.empty()) << "setting the position by code is no click";
    // The right arrow of a horizontal up-down steps up.
    RECT r;
    GetClientRect(ud.Handle(), &r);
    // Four pixels in from the right edge, at half height, is on the right arrow.
    ClickAt(ud.Handle(), r.right - 4, r.bottom / 2);
    Pump(50);
    EXPECT_EQ(ud.Position(), 38);
    EXPECT_EQ(Form->Events, (std::vector<std::string>{"percent 38"}));
}

TEST_F(Controls, ProgressBarAndTimePicker)
{
    Form->pbPercent->SetPosition(37);
    EXPECT_EQ(SendMessageA(Form->pbPercent->Handle(), PBM_GETPOS, 0, 0), 37);
    EXPECT_EQ(Form->pbPercent->Position(), 37);

    SYSTEMTIME st{};
    SendMessageA(Form->dtpInterval->Handle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
    EXPECT_EQ(st.wHour, 0);
    EXPECT_EQ(st.wMinute, 10);
    EXPECT_EQ(st.wSecond, 0);
    EXPECT_TRUE(GetWindowLongA(Form->dtpInterval->Handle(), GWL_STYLE) & DTS_TIMEFORMAT);
    // 13:05:09 is 47109 seconds, about 0.545 of a day. The fraction is not exact in a double,
    // hence the tolerance of a hundredth of a second below.
    Form->dtpInterval->SetTime((13 * 3600 + 5 * 60 + 9) / 86400.0);
    EXPECT_NEAR(Form->dtpInterval->Time() * 86400.0, 13 * 3600 + 5 * 60 + 9, 0.01);
}

TEST_F(Controls, ApplicationMinimiseAndRestoreFireOncePerChange)
{
    std::vector<std::string> seen;
    Application->OnMinimize = [&](TObject*) { seen.push_back("min"); };
    Application->OnRestore = [&](TObject*) { seen.push_back("restore"); };
    // Nothing is minimised yet, so this must raise no event. The second Minimize further down is a
    // repeat of the same kind, which leaves one "min" and one "restore".
    Application->Restore();
    Application->Minimize();
    EXPECT_TRUE(Application->Minimized());
    EXPECT_FALSE(IsWindowVisible(Form->Handle())) << "the program's windows go with the application";
    Application->Minimize();
    Application->Restore();
    EXPECT_TRUE(IsWindowVisible(Form->Handle()));
    // Both handlers refer to the local list, so they are taken off before it goes out of scope.
    Application->OnMinimize = nullptr;
    Application->OnRestore = nullptr;
    EXPECT_EQ(seen, (std::vector<std::string>{"min", "restore"}));
}

// Long loops call ProcessMessages on every step: it looks at the queue at most every
// ProcessMessagesInterval ms, so a click waits no longer than that.
TEST_F(Controls, ProcessMessagesIsThrottledButNeverLate)
{
    int handled = 0;
    TMessageWindow window([&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == WM_APP)
            ++handled;
        return DefWindowProcA(h, msg, w, l);
    });
    // Looks at the queue now, which starts a new interval. The message posted next therefore falls
    // within it, and the ProcessMessages call right after must leave it waiting.
    Application->HandleMessages();
    PostMessageA(window.Handle(), WM_APP, 0, 0);
    Application->ProcessMessages();
    EXPECT_EQ(handled, 0) << "called again at once: nothing to do yet";
    DWORD start = GetTickCount();
    // The limit of a second keeps the test from hanging if the message is never handled; the check
    // below then demands 50 ms or less.
    while (handled == 0 && GetTickCount() - start < 1000)
        Application->ProcessMessages();
    EXPECT_EQ(handled, 1);
    EXPECT_LE(GetTickCount() - start, 50u);
}

TEST_F(Controls, MessageDlgHookAnswersWithoutAPerson)
{
    std::string asked;
    MessageDlgHook = [&](const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons) {
        asked = message + "|" + MessageDlgCaption(type) + "|" + std::to_string(buttons);
        return static_cast<int>(mrNo);
    };
    EXPECT_EQ(MessageDlg("Are you sure?", mtConfirmation, mbYes | mbNo), mrNo);
    // The 3 is mbYes and mbNo combined, as passed in, and "Confirm" is the caption that goes with
    // mtConfirmation.
    EXPECT_EQ(asked, "Are you sure?|Confirm|3");
    EXPECT_EQ(MessageDlgCaption(mtInformation), "Information");
}

// The real dialog: a timer finds it, checks its caption, place and buttons, and presses one.
TEST_F(Controls, MessageDlgIsACentredModalBoxWithNamedButtons)
{
    // Filled in by the timer while the box is open and checked after it has closed.
    struct Seen {
        bool found = false;
        std::string yes, no;
        bool centred = false;
        bool ownerDisabled = false;
    } seen;
    TTimer presser(Form.get());
    presser.SetInterval(50);
    HWND formHandle = Form->Handle();
    presser.OnTimer = [&](TObject*) {
        // This thread's box: tests beside this one may show boxes of their own.
        HWND box = nullptr;
        // "#32770" is the window class of dialog boxes.
        while ((box = FindWindowExA(nullptr, box, "#32770", "Confirm")) != nullptr)
            if (GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId())
                break;
        // Ticks before the box appears do nothing, and once it has been examined a later tick must
        // not overwrite the findings.
        if (!box || seen.found)
            return;
        seen.found = true;
        char text[32] = {};
        GetDlgItemTextA(box, IDYES, text, sizeof text);
        seen.yes = text;
        GetDlgItemTextA(box, IDNO, text, sizeof text);
        seen.no = text;
        RECT r;
        GetWindowRect(box, &r);
        int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        // Compares the middle of the box with that of the primary screen, allowing 2 pixels
        // sideways and 40 up or down.
        seen.centred = std::abs(cx - GetSystemMetrics(SM_CXSCREEN) / 2) <= 2 &&
                       std::abs(cy - GetSystemMetrics(SM_CYSCREEN) / 2) <= 40;
        // Has to be read while the box is open, as the form is enabled again once MessageDlg
        // returns.
        seen.ownerDisabled = !IsWindowEnabled(formHandle);
        // Presses Yes, which ends the modal loop and makes MessageDlg return mrYes. Without it the
        // test would wait for a person.
        SendMessageA(GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
    };
    EXPECT_EQ(MessageDlg("Are you sure you want to cancel this setup?", mtConfirmation, mbYes | mbNo), mrYes);
    EXPECT_TRUE(seen.found);
    EXPECT_EQ(seen.yes, "&Yes");
    EXPECT_EQ(seen.no, "&No");
    EXPECT_TRUE(seen.centred);
    EXPECT_TRUE(seen.ownerDisabled) << "modal: the program's windows wait";
    EXPECT_TRUE(IsWindowEnabled(formHandle));
}

} // namespace
