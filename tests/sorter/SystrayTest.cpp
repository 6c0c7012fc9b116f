// The notification-area icon on Wine's real shell: the icon through minimise and restore of the
// application, the mouse messages the shell sends to the hidden window, the tip, the icon, the
// menu, and the icon's return after the shell restarts. Each record the component hands to the
// shell is seen through its hook; whether the shell holds the icon is asked of the shell itself.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Systray.h"
#include "WindowTestSupport.h"

namespace
{

// The record is copied, so it can still be examined after the call that passed it has returned.
struct ShellCall {
    DWORD Message;
    NOTIFYICONDATAA Data;
};

// True when the shell holds an icon for this window: it changes only icons that it has.
bool ShellHasIcon(HWND window)
{
    // With uFlags left at zero the modify request names the icon but changes nothing about it, so
    // the probe has no side effect. The id 1 must match the one the tray uses.
    NOTIFYICONDATAA probe{};
    probe.cbSize = NOTIFYICONDATAA_V1_SIZE;
    probe.hWnd = window;
    probe.uID = 1;
    return Shell_NotifyIconA(NIM_MODIFY, &probe) != FALSE;
}

// Watches the tray from two sides: Calls holds what the component sent to the shell, and
// ShellHasIcon asks what the shell made of it. Tests drive the tray through the application's
// minimise and restore or through simulated shell messages.
class SystrayTest : public WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The icon from LoadIcon is shared and must not be destroyed; a copy can be owned and
        // released.
        AppIcon.SetHandle(CopyIcon(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION))));
        Application->SetIcon(AppIcon.Handle());
        // Set before the tray is created, so that no call to the shell goes unrecorded.
        TSystray::NotifyHook = [this](DWORD message, const NOTIFYICONDATAA& data) {
            Calls.push_back({message, data});
        };
        Tray = std::make_unique<TSystray>(nullptr);
        // As the running program shows it: the window that carries the task-bar button.
        ShowWindow(Application->Handle(), SW_SHOWNA);
    }

    void TearDown() override
    {
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(Errors.empty()) << Errors.front();
        // Restored while the tray still exists, so that a test that stopped while minimised gives
        // the task-bar button back before the next one starts.
        Application->Restore();
        Tray.reset();
        // The hook captures this fixture and must not outlive it. It is cleared only after the
        // tray is gone, because destroying the tray can still report a removal.
        TSystray::NotifyHook = nullptr;
        TPopupMenu::PopupHook = nullptr;
        Application->SetIcon(nullptr);
        WindowTest::TearDown();
    }

    // The icon's mouse message as the shell reports it.
    void ShellReports(UINT mouseMessage)
    {
        // In this form of the callback wParam carries the icon's id and lParam the mouse message.
        // SendMessage returns after the window has handled it, so the effects can be checked at
        // once.
        SendMessageA(Tray->WindowHandle(), TSystray::WM_TRAYICON, 1, mouseMessage);
    }

    int CallsOf(DWORD message) const
    {
        // Each comparison adds 0 or 1, which makes the sum the number of matching calls.
        int count = 0;
        for (const ShellCall& call : Calls)
            count += call.Message == message;
        return count;
    }

    // The button belongs to the application's window, so the visibility of that window stands for
    // the button.
    bool TaskBarButtonShown() const { return IsWindowVisible(Application->Handle()) != FALSE; }

    TIcon AppIcon;
    std::vector<ShellCall> Calls;
    std::unique_ptr<TSystray> Tray;
};

TEST_F(SystrayTest, MinimiseMovesTheProgramIntoTheNotificationAreaAndRestoreBack)
{
    Tray->SetHint("Kadrelle");
    ASSERT_TRUE(TaskBarButtonShown());

    Application->Minimize();
    EXPECT_TRUE(Tray->IconShown());
    EXPECT_TRUE(ShellHasIcon(Tray->WindowHandle()));
    EXPECT_FALSE(TaskBarButtonShown());
    ASSERT_EQ(Calls.size(), 1u);
    // A reference into Calls: read it before another call to the shell can make the vector grow
    // and move its elements.
    const ShellCall& add = Calls[0];
    EXPECT_EQ(add.Message, static_cast<DWORD>(NIM_ADD));
    // The record's first form in a 32-bit build: six fields of 4 bytes and a tip of 64 make 24 +
    // 64 = 88.
    EXPECT_EQ(add.Data.cbSize, 88u);
    EXPECT_EQ(add.Data.hWnd, Tray->WindowHandle());
    EXPECT_EQ(add.Data.uID, 1u);
    EXPECT_EQ(add.Data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(add.Data.uCallbackMessage, 0x0800u);
    EXPECT_EQ(add.Data.hIcon, AppIcon.Handle()) << "an empty icon shows the application's";
    EXPECT_STREQ(add.Data.szTip, "Kadrelle");

    // Already minimised: no second minimise event, so no second icon.
    Application->Minimize();
    EXPECT_EQ(CallsOf(NIM_ADD), 1);

    Application->Restore();
    EXPECT_FALSE(Tray->IconShown());
    EXPECT_FALSE(ShellHasIcon(Tray->WindowHandle()));
    EXPECT_TRUE(TaskBarButtonShown());
    EXPECT_EQ(CallsOf(NIM_DELETE), 1);
}

// A disabled tray stays out of both events: no icon is added on minimising, and restoring sends no
// removal for an icon that was never there.
TEST_F(SystrayTest, DisabledTrayLeavesTheMinimisedProgramOnTheTaskBar)
{
    Tray->SetEnabled(false);
    Application->Minimize();
    EXPECT_FALSE(Tray->IconShown());
    EXPECT_TRUE(Calls.empty());
    EXPECT_TRUE(TaskBarButtonShown());
    Application->Restore();
    EXPECT_TRUE(Calls.empty());
}

TEST_F(SystrayTest, MouseMessagesOfTheShellFireTheEvents)
{
    std::vector<std::string> fired;
    Tray->OnLeftClick = [&](TObject* sender) {
        EXPECT_EQ(sender, Tray.get());
        fired.push_back("left");
    };
    Tray->OnDblClick = [&](TObject*) { fired.push_back("double"); };
    Tray->OnRightClick = [&](TObject*) { fired.push_back("right"); };
    // Windows reports a double click as press, release, double click, release. The press fires
    // "left" before the double click is known, so a handler for the single click runs in both
    // cases.
    const std::vector<UINT> doubleClick = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    struct Case {
        const char* name;
        bool enabled;
        std::vector<UINT> messages;
        std::vector<std::string> expected;
    } cases[] = {
        {"a double click presses the button first", true, doubleClick, {"left", "double"}},
        {"a right click", true, {WM_RBUTTONDOWN, WM_RBUTTONUP}, {"right"}},
        {"moves, the middle button and a right double click",
         true,
         {WM_MOUSEMOVE, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_RBUTTONDBLCLK},
         {}},
        {"disabled", false, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN}, {}},
    };
    // The application is not minimised here, so switching Enabled only decides whether the
    // messages reach the events.
    for (const Case& c : cases) {
        fired.clear();
        Tray->SetEnabled(c.enabled);
        for (UINT message : c.messages)
            ShellReports(message);
        EXPECT_EQ(fired, c.expected) << c.name;
    }
}

// No handlers are assigned, so this shows the built-in behaviour: the double click brings the
// program back and thereby takes the icon away.
TEST_F(SystrayTest, DefaultDoubleClickRestoresTheApplication)
{
    Application->Minimize();
    ASSERT_TRUE(Tray->IconShown());
    ShellReports(WM_LBUTTONDOWN);
    EXPECT_TRUE(Application->Minimized()) << "a single press does nothing by default";
    ShellReports(WM_LBUTTONDBLCLK);
    EXPECT_FALSE(Application->Minimized());
    EXPECT_FALSE(Tray->IconShown());
    EXPECT_TRUE(TaskBarButtonShown());
}

TEST_F(SystrayTest, RightClickPopsUpTheMenuWhenThereIsOne)
{
    TPopupMenu menu(nullptr);
    TMenuItem exit(nullptr, &menu);
    exit.Caption = "&Exit";
    int exits = 0;
    exit.OnClick = [&](TObject*) { ++exits; };
    int popups = 0;
    // Takes the place of the menu on screen, which would wait for a user. The item it returns
    // counts as the chosen one, and its OnClick then runs.
    TPopupMenu::PopupHook = [&](TPopupMenu& shown) -> TMenuItem* {
        ++popups;
        EXPECT_EQ(&shown, &menu);
        EXPECT_EQ(shown.PopupComponent, Tray.get());
        return shown.Items().front();
    };
    // The first pass has no menu and the second has one; totals of one after both passes show that
    // only the second did anything.
    for (TPopupMenu* assigned : {static_cast<TPopupMenu*>(nullptr), &menu}) {
        Tray->SetPopupMenu(assigned);
        ShellReports(WM_RBUTTONDOWN);
    }
    EXPECT_EQ(popups, 1) << "no menu, nothing pops up";
    EXPECT_EQ(exits, 1) << "the chosen item runs";
}

TEST_F(SystrayTest, TipFollowsTheHint)
{
    // The tip field of the first form has 64 bytes including the terminating null, so of 100
    // characters 63 reach the shell.
    const std::string longHint(100, 'h');
    struct Case {
        std::string hint;
        bool tip;
        std::string shown;
    } cases[] = {{"", false, ""}, {"Kadrelle", true, "Kadrelle"}, {longHint, true, longHint.substr(0, 63)}};
    for (const Case& c : cases) {
        // With no icon shown, SetHint sends nothing, so the single call expected below is the one
        // made by AddIcon.
        Calls.clear();
        Tray->SetHint(c.hint);
        Tray->AddIcon();
        ASSERT_EQ(Calls.size(), 1u) << c.hint;
        const NOTIFYICONDATAA& data = Calls[0].Data;
        EXPECT_EQ((data.uFlags & NIF_TIP) != 0, c.tip) << c.hint;
        EXPECT_EQ(std::string(data.szTip), c.shown);
        // Nothing of the hint lands past the 64 bytes of the record's first form.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&data);
        // The structure is larger than the size announced to the shell, and everything past that
        // size has to stay zero even when the hint is too long.
        for (std::size_t i = NOTIFYICONDATAA_V1_SIZE; i < sizeof data; ++i)
            ASSERT_EQ(bytes[i], 0) << "byte " << i << " of " << c.hint.size() << " characters";
        EXPECT_EQ(Tray->Hint(), c.hint) << "the hint itself keeps every character";
        // Without the removal the next row's SetHint would send a modification of its own and
        // upset the count.
        Tray->RemoveIcon();
    }
}

// Each real change while the icon is shown sends exactly one NIM_MODIFY, so the running total of
// calls also reveals superfluous updates.
TEST_F(SystrayTest, HintAndIconSetWhileShownReachTheShellAtOnce)
{
    Tray->AddIcon();
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Data.uFlags & NIF_TIP, 0u);

    Tray->SetHint("Kadrelle");
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[1].Message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_NE(Calls[1].Data.uFlags & NIF_TIP, 0u);
    EXPECT_STREQ(Calls[1].Data.szTip, "Kadrelle");
    Tray->SetHint("Kadrelle");
    EXPECT_EQ(Calls.size(), 2u) << "the same hint again changes nothing";
    Tray->SetHint("");
    ASSERT_EQ(Calls.size(), 3u);
    EXPECT_EQ(Calls[2].Data.uFlags & NIF_TIP, 0u) << "an emptied hint takes the tip away";

    TIcon other;
    // The question mark differs from the application's icon, so the handles below can tell which
    // of the two was sent.
    other.SetHandle(CopyIcon(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_QUESTION))));
    Tray->SetIcon(other);
    ASSERT_EQ(Calls.size(), 4u);
    EXPECT_EQ(Calls[3].Message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(Calls[3].Data.hIcon, Tray->Icon().Handle());
    EXPECT_NE(Calls[3].Data.hIcon, AppIcon.Handle());
    EXPECT_NE(Tray->Icon().Handle(), other.Handle()) << "the tray keeps a copy of its own";
    EXPECT_TRUE(ShellHasIcon(Tray->WindowHandle()));

    // An empty icon is not sent as such: the tray falls back on the application's icon, as it does
    // before any icon is set.
    Tray->SetIcon(TIcon());
    EXPECT_EQ(Calls.back().Data.hIcon, AppIcon.Handle()) << "emptied, the application's icon shows";
}

// The shell sends "TaskbarCreated" to every top-level window when it has restarted; it then knows
// none of the icons it showed before.
TEST_F(SystrayTest, RestartedShellGetsTheShownIconBack)
{
    const HWND window = Tray->WindowHandle();
    EXPECT_EQ(GetAncestor(window, GA_PARENT), GetDesktopWindow()) << "a top-level window hears broadcasts";
    // Registering the same text yields the same message number in every program of the session, so
    // this is the number the tray listens for.
    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    // The second pass leaves the program unminimised, to show that the tray puts back only an icon
    // it was showing.
    for (bool shown : {true, false}) {
        Tray->SetHint("Kadrelle");
        if (shown)
            Application->Minimize();
        // The restart: the shell forgets the icon.
        NOTIFYICONDATAA forget{};
        forget.cbSize = NOTIFYICONDATAA_V1_SIZE;
        forget.hWnd = window;
        forget.uID = 1;
        // Goes past the component straight to the shell, so the tray still counts its icon as
        // shown, just as after a real restart.
        Shell_NotifyIconA(NIM_DELETE, &forget);
        // From here on only the answer to the broadcast is counted: one NIM_ADD if the icon was
        // shown, otherwise nothing.
        Calls.clear();
        SendMessageA(window, taskbarCreated, 0, 0);
        EXPECT_EQ(ShellHasIcon(window), shown) << shown;
        EXPECT_EQ(Tray->IconShown(), shown);
        ASSERT_EQ(Calls.size(), shown ? 1u : 0u);
        if (shown) {
            EXPECT_EQ(Calls[0].Message, static_cast<DWORD>(NIM_ADD));
            EXPECT_STREQ(Calls[0].Data.szTip, "Kadrelle");
        }
        Application->Restore();
        EXPECT_FALSE(ShellHasIcon(window));
    }
}

TEST_F(SystrayTest, EnabledActsOnlyWhileTheMainFormItselfIsMinimised)
{
    TForm* main = Application->MainForm();
    ASSERT_TRUE(main);
    // Not minimised by its own window state: switching changes no icon and no button.
    Tray->SetEnabled(false);
    Tray->SetEnabled(true);
    EXPECT_TRUE(Calls.empty());
    EXPECT_TRUE(TaskBarButtonShown());

    // Minimises the form's own window without Application->Minimize, so the minimise event does
    // not run and no icon exists yet.
    ShowWindow(main->Handle(), SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(IsIconic(main->Handle()));
    Tray->SetEnabled(false);
    EXPECT_TRUE(Calls.empty()) << "no icon to remove";
    EXPECT_TRUE(TaskBarButtonShown());
    // With the form minimised, enabling trades the task-bar button for the icon at once, and
    // disabling trades them back.
    Tray->SetEnabled(true);
    EXPECT_TRUE(Tray->IconShown());
    EXPECT_FALSE(TaskBarButtonShown());
    Tray->SetEnabled(false);
    EXPECT_FALSE(Tray->IconShown());
    EXPECT_TRUE(TaskBarButtonShown());
    // Restored before it is hidden, because hiding alone would leave the window in its minimised
    // state for later tests.
    ShowWindow(main->Handle(), SW_RESTORE);
    ShowWindow(main->Handle(), SW_HIDE);
}

TEST_F(SystrayTest, DestructionRemovesTheIconAndUnbindsOnlyItself)
{
    Application->Minimize();
    // Kept beforehand, since the tray can no longer be asked for its window once it is destroyed.
    const HWND window = Tray->WindowHandle();
    ASSERT_TRUE(ShellHasIcon(window));
    Tray.reset();
    EXPECT_EQ(CallsOf(NIM_DELETE), 1);
    EXPECT_FALSE(ShellHasIcon(window));
    // An empty handler converts to false, so this shows that the tray has taken its own away.
    EXPECT_FALSE(Application->OnMinimize);
    EXPECT_FALSE(Application->OnRestore);

    // A tray whose hooks were replaced meanwhile leaves the new ones bound.
    Tray = std::make_unique<TSystray>(nullptr);
    int restores = 0;
    // Replaces only the restore handler. The tray's own minimise handler is still bound, so its
    // destructor has to clear that one and leave this one alone.
    Application->OnRestore = [&](TObject*) { ++restores; };
    Tray.reset();
    EXPECT_TRUE(Application->OnRestore);
    EXPECT_FALSE(Application->OnMinimize);
    Application->Restore();
    EXPECT_EQ(restores, 1);
    // The handler refers to a local counter, and TearDown calls Restore again after this function
    // has returned, so it must be unbound first.
    Application->OnRestore = nullptr;
}

} // namespace
