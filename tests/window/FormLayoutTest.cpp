// A form built from a declared layout: controls, their state read back from the real windows,
// event binding, and the silence of change events while the layout loads.
#include "WindowTestSupport.h"

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"

#include <commctrl.h>

#include <memory>

namespace
{

// The handlers do nothing but count, and FormCreate and FormShow also note their order, so each
// test can compare the number of events with the number of real changes it made.
class TLayoutForm : public TForm
{
  public:
    using TForm::TForm;
    static const TLayout Layout;

    // Null until Build fills them through the member pointers named in Layout.
    TPanel* pnlBox = nullptr;
    TEdit* edtName = nullptr;
    TEdit* edtInPanel = nullptr;
    TCheckBox* chkOption = nullptr;
    TButton* btnGo = nullptr;
    TButton* btnStop = nullptr;
    TLabel* lblRight = nullptr;
    TImage* imgSpot = nullptr;
    TTimer* tmrIdle = nullptr;

    int Created = 0, Shown = 0, Changes = 0, Exits = 0, Ticks = 0, GoClicks = 0, StopClicks = 0,
        OptionClicks = 0;
    // Separate counters could not show which of the two events came first, so both handlers append
    // here.
    std::vector<std::string> Order;

    void FormCreate(TObject*)
    {
        ++Created;
        Order.push_back("create");
    }
    void FormShow(TObject*)
    {
        ++Shown;
        Order.push_back("show");
    }
    void edtNameChange(TObject*) { ++Changes; }
    void edtNameExit(TObject*) { ++Exits; }
    void chkOptionClick(TObject*) { ++OptionClicks; }
    void btnGoClick(TObject*) { ++GoClicks; }
    void btnStopClick(TObject*) { ++StopClicks; }
    void tmrIdleTimer(TObject*) { ++Ticks; }
};

// The tab order tested below is btnStop (0), edtName (1), then the controls without a stated place
// in their declared order: chkOption, btnGo, pnlBox. Inserting a control or changing a TabOrder
// shifts what the tab test expects.
const TLayout TLayoutForm::Layout = {
    TFormDecl("Layout test")
        .Position(40, 30)
        .ClientSize(400, 300)
        .Border(bsNone)
        .Visible()
        .OnCreate(&TLayoutForm::FormCreate)
        .OnShow(&TLayoutForm::FormShow),
    {
        Ctl(&TLayoutForm::imgSpot, "imgSpot").Bounds(0, 0, 400, 25).Cursor(crHandPoint).Hint("Spot"),
        Ctl(&TLayoutForm::edtName, "edtName")
            .Bounds(10, 40, 200, 21)
            .Text("C:\\projects")
            .TabOrder(1)
            .Hint("Name")
            .OnChange(&TLayoutForm::edtNameChange)
            .OnExit(&TLayoutForm::edtNameExit),
        Ctl(&TLayoutForm::chkOption, "chkOption")
            .Bounds(10, 70, 13, 13)
            .Set([](TCheckBox& c) { c.SetChecked(true); })
            .OnClick(&TLayoutForm::chkOptionClick),
        Ctl(&TLayoutForm::btnGo, "btnGo")
            .Bounds(10, 100, 75, 25)
            .Caption("&Go")
            .Disabled()
            .Set([](TButton& b) { b.Default = true; })
            .OnClick(&TLayoutForm::btnGoClick),
        Ctl(&TLayoutForm::btnStop, "btnStop")
            .Bounds(90, 100, 75, 25)
            .Caption("&Stop")
            .TabOrder(0)
            .Set([](TButton& b) { b.Cancel = true; })
            .OnClick(&TLayoutForm::btnStopClick),
        Ctl(&TLayoutForm::lblRight, "lblRight").Bounds(200, 100, 3, 13).Set([](TLabel& l) {
            // With right alignment the label grows to the left: its right edge stays at 200 + 3 =
            // 203 whatever the caption.
            l.SetAlignment(taRightJustify);
            l.SetTransparent(true);
        }),
        Ctl(&TLayoutForm::pnlBox, "pnlBox").Bounds(220, 130, 150, 100).Hidden().Set([](TPanel& p) {
            p.SetBorderStyle(bsSingleBorder);
        }),
        Ctl(&TLayoutForm::edtInPanel, "edtInPanel").Parent("pnlBox").Bounds(5, 6, 100, 21).Text("inside"),
        Ctl<TLabel>("lblPlain").Parent("pnlBox").At(5, 40).Caption("Plain"),
        Ctl(&TLayoutForm::tmrIdle, "tmrIdle")
            .Set([](TTimer& t) {
                // Disabled at the start, so Ticks stays 0 until a test enables the timer.
                t.SetInterval(20);
                t.SetEnabled(false);
            })
            .OnTimer(&TLayoutForm::tmrIdleTimer),
    }};

class FormLayout : public WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Every test gets a freshly built form, so the counters start from what Build alone
        // caused.
        Form.reset(new TLayoutForm(Application));
        Form->Build(TLayoutForm::Layout);
    }
    void TearDown() override
    {
        Form.reset();
        WindowTest::TearDown();
    }
    std::unique_ptr<TLayoutForm> Form;
};

TEST_F(FormLayout, FillsTypedMembersAndFindsByName)
{
    EXPECT_NE(Form->edtName, nullptr);
    EXPECT_NE(Form->tmrIdle, nullptr);
    EXPECT_EQ(&Form->Find<TEdit>("edtName"), Form->edtName);
    // lblPlain is declared without a member pointer, so it can be reached only by its name.
    EXPECT_EQ(&Form->Find<TLabel>("lblPlain"), Form->FindComponent("lblPlain"));
    // Find throws both when the name exists with another type, as here, and when there is no such
    // name, as in the next line.
    EXPECT_THROW(Form->Find<TButton>("edtName"), Exception);
    EXPECT_THROW(Form->Find<TEdit>("missing"), Exception);
    EXPECT_EQ(Form->edtInPanel->Parent(), Form->pnlBox);
}

TEST_F(FormLayout, WindowPropertiesComeFromTheLayout)
{
    HWND h = Form->Handle();
    RECT client, window;
    GetClientRect(h, &client);
    GetWindowRect(h, &window);
    // A client rectangle starts at (0, 0), so right and bottom are the width and height.
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    // These are screen coordinates. The form has no border, so the window's corner is the declared
    // position itself.
    EXPECT_EQ(window.left, 40);
    EXPECT_EQ(window.top, 30);
    // WS_CAPTION is made of two bits; zero means that neither the border nor the dialog frame is
    // set.
    EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_TRUE(IsWindowVisible(h));
    char caption[64] = {};
    GetWindowTextA(h, caption, sizeof caption);
    EXPECT_STREQ(caption, "Layout test");
    EXPECT_EQ(GetWindow(h, GW_OWNER), Application->Handle());
}

TEST_F(FormLayout, ControlStateReadsBackFromTheWindows)
{
    char text[64] = {};
    // The text is asked of the window, not of the component, so a value merely remembered in the
    // object would not pass.
    GetWindowTextA(Form->edtName->Handle(), text, sizeof text);
    EXPECT_STREQ(text, "C:\\projects");
    RECT r = PlaceInParent(Form->edtName->Handle());
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 21);
    EXPECT_EQ(SendMessageA(Form->chkOption->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(Form->btnGo->Handle()));
    EXPECT_TRUE(IsWindowEnabled(Form->btnStop->Handle()));
    EXPECT_FALSE(IsWindowVisible(Form->pnlBox->Handle()));
    // The edit is not declared hidden itself: IsWindowVisible is also false while a parent is
    // hidden.
    EXPECT_FALSE(IsWindowVisible(Form->edtInPanel->Handle()));
    EXPECT_EQ(GetParent(Form->edtInPanel->Handle()), Form->pnlBox->Handle());
    // Bounds count from the parent, so the place is 5 within the panel and not 220 + 5 within the
    // form.
    EXPECT_EQ(PlaceInParent(Form->edtInPanel->Handle()).left, 5);
    EXPECT_TRUE(GetWindowLongA(Form->pnlBox->Handle(), GWL_STYLE) & WS_BORDER);

    // From here on the same properties change after the windows exist, and the windows must
    // follow.
    Form->btnGo->SetEnabled(true);
    Form->pnlBox->Show();
    Form->edtName->SetBounds(12, 44, 180, 23);
    EXPECT_TRUE(IsWindowEnabled(Form->btnGo->Handle()));
    // Showing the panel is enough to make its child visible.
    EXPECT_TRUE(IsWindowVisible(Form->edtInPanel->Handle()));
    r = PlaceInParent(Form->edtName->Handle());
    EXPECT_EQ(r.left, 12);
    EXPECT_EQ(r.right - r.left, 180);
}

TEST_F(FormLayout, CreateAndShowRunOnceInOrderAndNoChangeEventsWhileLoading)
{
    EXPECT_EQ(Form->Order, (std::vector<std::string>{"create", "show"}));
    // The layout gives the edit a text and ticks the check box, both with handlers declared, yet
    // neither counts as a change.
    EXPECT_EQ(Form->Changes, 0);
    EXPECT_EQ(Form->OptionClicks, 0);
    Form->Show();
    EXPECT_EQ(Form->Shown, 1) << "showing a shown form is no change";
    // Hiding first makes the next Show a real change, so OnShow fires a second time.
    Form->Hide();
    Form->Show();
    EXPECT_EQ(Form->Shown, 2);
}

TEST_F(FormLayout, EditChangeFiresOnEveryTextChangeHoweverMade)
{
    Form->edtName->SetText("C:\\projects");
    EXPECT_EQ(Form->Changes, 0) << "the same text is no change";
    Form->edtName->SetText("D:\\music");
    EXPECT_EQ(Form->Changes, 1);
    // Goes past the component straight to its window; the change must be noticed all the same.
    SetWindowTextA(Form->edtName->Handle(), "E:\\");
    EXPECT_EQ(Form->Changes, 2);
    Form->edtName->SetFocus();
    // "E:\" has three characters, so position 3 puts the caret at the end and the typed letters
    // are appended. Each letter is one change, which takes the count from 2 to 4.
    SendMessageA(Form->edtName->Handle(), EM_SETSEL, 3, 3);
    SendMessageA(Form->edtName->Handle(), WM_CHAR, 'x', 0);
    SendMessageA(Form->edtName->Handle(), WM_CHAR, 'y', 0);
    EXPECT_EQ(Form->Changes, 4);
    EXPECT_EQ(Form->edtName->Text(), "E:\\xy");
}

TEST_F(FormLayout, EditExitFiresWhenTheFocusLeaves)
{
    Form->edtName->SetFocus();
    EXPECT_EQ(Form->Exits, 0);
    // Focus moves within the same form, which is enough to count as leaving the edit.
    Form->btnStop->SetFocus();
    EXPECT_EQ(Form->Exits, 1);
}

TEST_F(FormLayout, CheckBoxClickFiresOnEveryChangeOfTheTick)
{
    // The layout has ticked the box already, so this sets the value it has.
    Form->chkOption->SetChecked(true);
    EXPECT_EQ(Form->OptionClicks, 0) << "no change, no click";
    Form->chkOption->SetChecked(false);
    EXPECT_EQ(Form->OptionClicks, 1);
    EXPECT_EQ(SendMessageA(Form->chkOption->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // A click by message toggles the box back to ticked, and is counted just like SetChecked.
    SendMessageA(Form->chkOption->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(Form->OptionClicks, 2);
    EXPECT_TRUE(Form->chkOption->Checked());
}

TEST_F(FormLayout, EnterClicksTheDefaultButtonAndEscTheCancelButton)
{
    // Builds the key message by hand and passes it straight to DialogKey, whose result tells
    // whether the form used the key.
    auto key = [&](WORD vk) {
        MSG msg{Form->edtName->Handle(), WM_KEYDOWN, vk, 0, 0, {}};
        return Form->DialogKey(msg);
    };
    Form->edtName->SetFocus();
    // While the default button is disabled, Enter is not used up and no click follows.
    EXPECT_FALSE(key(VK_RETURN)) << "the default button is disabled";
    EXPECT_EQ(Form->GoClicks, 0);
    Form->btnGo->SetEnabled(true);
    EXPECT_TRUE(key(VK_RETURN));
    EXPECT_EQ(Form->GoClicks, 1);
    EXPECT_TRUE(key(VK_ESCAPE));
    EXPECT_EQ(Form->StopClicks, 1);
}

TEST_F(FormLayout, TabFollowsTheDeclaredOrderAndSkipsDisabledAndHiddenControls)
{
    // Presses Tab, with or without Shift, in whichever control has the focus, and returns the
    // window that has it afterwards, so calls in a row walk through the form.
    auto tab = [&](bool shift) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        // The high bit of a key's byte means that it is held down. The state is set for this
        // thread, as no real key is pressed.
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        MSG msg{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        EXPECT_TRUE(Form->DialogKey(msg));
        // Shift is released again, so that it does not affect later keys.
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        return GetFocus();
    };
    Form->edtName->SetFocus();
    EXPECT_EQ(tab(false), Form->chkOption->Handle()) << "btnGo is disabled, pnlBox hidden";
    EXPECT_EQ(tab(false), Form->btnStop->Handle()) << "round to the first place";
    EXPECT_EQ(tab(false), Form->edtName->Handle());
    // With Shift the walk goes back from place 1 to place 0.
    EXPECT_EQ(tab(true), Form->btnStop->Handle());
    Form->pnlBox->Show();
    Form->btnStop->SetFocus();
    // These two steps reach edtName and chkOption. The third passes btnGo, still disabled, and
    // enters the panel, which takes no focus itself.
    tab(false);
    tab(false);
    EXPECT_EQ(tab(false), Form->edtInPanel->Handle()) << "into the panel";
}

TEST_F(FormLayout, RightAlignedLabelKeepsItsRightEdge)
{
    Form->lblRight->SetCaption("37 %");
    EXPECT_EQ(Form->lblRight->Left() + Form->lblRight->Width(), 203);
    // The declared width was 3, so the label has grown to fit the caption and its left edge has
    // moved.
    EXPECT_GT(Form->lblRight->Width(), 10);
    int wide = Form->lblRight->Width();
    Form->lblRight->SetCaption("100 %");
    EXPECT_EQ(Form->lblRight->Left() + Form->lblRight->Width(), 203);
    EXPECT_GT(Form->lblRight->Width(), wide);
}

TEST_F(FormLayout, TimerTicksOnlyWhileEnabled)
{
    // The loop runs with the timer disabled, so a stray tick would show in the count.
    Pump(100);
    EXPECT_EQ(Form->Ticks, 0);
    Form->tmrIdle->SetEnabled(true);
    EXPECT_TRUE(PumpUntil([&] { return Form->Ticks >= 2; }));
    Form->tmrIdle->SetEnabled(false);
    // Read after the timer is disabled; a tick delivered later would make the last check fail.
    int ticks = Form->Ticks;
    Pump(100);
    EXPECT_EQ(Form->Ticks, ticks);
}

TEST_F(FormLayout, CloseHidesASecondaryFormUnlessTheHandlerSaysNone)
{
    // Closing the main form ends the loop instead, so the test stops here if the fixture has not
    // made another form the main one.
    ASSERT_NE(Application->MainForm(), Form.get()) << "another test form is the main form";
    TCloseAction answer = caNone;
    int closes = 0;
    // The action arrives preset to caHide, and what the handler leaves in it decides: caNone keeps
    // the form open, caHide hides it.
    Form->OnClose = [&](TObject*, TCloseAction& action) {
        ++closes;
        EXPECT_EQ(action, caHide);
        action = answer;
    };
    Form->Close();
    EXPECT_TRUE(IsWindowVisible(Form->Handle()));
    answer = caHide;
    // The system's close message takes the same way through OnClose as Close(), so the count
    // reaches 2.
    SendMessageA(Form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(IsWindowVisible(Form->Handle()));
    EXPECT_FALSE(Form->Visible());
}

// Closing the main form ends the message loop (and so the program).
TEST_F(FormLayout, ClosingTheMainFormEndsTheMessageLoop)
{
    TForm* main = Application->MainForm();
    ASSERT_NE(main, nullptr);
    int closes = 0;
    main->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    // Posted before Run, so that the loop finds it in its queue. Run returns only once the loop
    // has ended.
    PostMessageA(main->Handle(), WM_CLOSE, 0, 0);
    Application->Run();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(Application->Terminated());
    // The handler refers to the local closes, so it is removed before that variable goes away.
    main->OnClose = nullptr;
}

// The window styles each declared form kind gets from the system.
TEST_F(FormLayout, BorderStyleStayOnTopAndPlaceComeFromTheFormDeclaration)
{
    // One form declaration with the window styles expected from it.
    struct Case {
        TFormDecl Decl;
        bool Caption, ToolWindow, TopMost;
    };
    const Case cases[] = {
        {TFormDecl("none").Border(bsNone).ClientSize(120, 80), false, false, false},
        {TFormDecl("on top").Border(bsNone).StayOnTop().ClientSize(120, 80), false, false, true},
        {TFormDecl("tool").Border(bsToolWindow).StayOnTop().ClientSize(206, 337), true, true, true},
        {TFormDecl("single").Border(bsSingle).ClientSize(120, 80), true, false, false},
    };
    for (const Case& c : cases) {
        TForm form(Application);
        form.Build(TLayout{c.Decl, {}});
        LONG style = GetWindowLongA(form.Handle(), GWL_STYLE),
             ex = GetWindowLongA(form.Handle(), GWL_EXSTYLE);
        SCOPED_TRACE(form.Text());
        // Compared with the whole mask, because a window with just a border has one of the two
        // caption bits and would pass a test for non-zero.
        EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, c.Caption);
        EXPECT_EQ((ex & WS_EX_TOOLWINDOW) != 0, c.ToolWindow);
        EXPECT_EQ((ex & WS_EX_TOPMOST) != 0, c.TopMost);
        EXPECT_FALSE(IsWindowVisible(form.Handle())) << "hidden unless declared visible";
        RECT client;
        GetClientRect(form.Handle(), &client);
        EXPECT_EQ(client.right, form.ClientWidth());
        // Only the tool window case has both flags set, and it is the one declared 206 wide.
        EXPECT_EQ(form.ClientWidth(), c.Caption && c.ToolWindow ? 206 : 120);
    }
    TForm centred(Application);
    centred.Build(TLayout{TFormDecl("centred").Border(bsNone).ClientSize(200, 100).CenterOnScreen(), {}});
    // Without a border the window is as large as its client area. On a 1920 x 1080 screen this
    // gives (1920 - 200) / 2 = 860 and (1080 - 100) / 2 = 490.
    EXPECT_EQ(centred.Left(), (GetSystemMetrics(SM_CXSCREEN) - 200) / 2);
    EXPECT_EQ(centred.Top(), (GetSystemMetrics(SM_CYSCREEN) - 100) / 2);
}

} // namespace
