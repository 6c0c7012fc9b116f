// Setup.exe as a user meets it, in a Wine prefix made for this run alone (run-in-fresh-prefix.sh):
// Next proposes a folder, the test types another one and presses Next again, agrees to create it
// and to the end message; the files, shortcuts and registry values are checked and the installed
// Kadrelle.exe started and closed; Setup.exe started again removes everything it placed.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "DrivenProgram.h"
#include "SetupTestSupport.h"
#include "TempDir.h"

namespace
{
using std::chrono::seconds;

// Setup.exe and Kadrelle.exe run as processes of their own, out of reach of the redirection
// PrivateSetupKeys makes inside a test process. The test therefore reads the real keys, each path
// relative to HKEY_CURRENT_USER.
const char* const ProductKey = "Software\\Kadrelle";
const char* const RunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const ShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A message box of the program with that caption (Wine's and Windows' class "#32770").
HWND FindMessageBox(const RunningProgram& program, const std::string& caption)
{
    return FindTopWindow(program.ProcessId(), "#32770", caption);
}

// The text a message box shows, from its static controls.
std::string MessageOf(HWND box)
{
    // Texts are joined without a separator, in the order ChildWindows returns them. A box without
    // static controls gives an empty text.
    std::string text;
    for (HWND child : ChildWindows(box))
        if (lstrcmpiA(ClassOf(child).c_str(), "Static") == 0)
            text += TextOf(child);
    return text;
}

// Waits for the message box, checks its text and presses the button of that id.
void Answer(const RunningProgram& program, const std::string& caption, const std::string& text, int button)
{
    // The predicate stores the handle it finds, so the later steps use the very window that ended
    // the wait. A failed ASSERT leaves this helper only, and the test that called it carries on.
    HWND box = nullptr;
    ASSERT_TRUE(
        WaitFor([&] { return (box = FindMessageBox(program, caption)) != nullptr; }, seconds(30), program))
        << "no \"" << caption << "\" box for: " << text;
    EXPECT_EQ(MessageOf(box), text);
    const HWND pressed = GetDlgItem(box, button);
    ASSERT_NE(pressed, nullptr) << caption << " has no button " << button;
    // Posted, not sent: the handler behind the button may open the next box or end the program,
    // and a sent click would hold the test until that handler returned.
    PostMessageA(pressed, BM_CLICK, 0, 0);
}

HWND WaitForSetupWindow(RunningProgram& setup)
{
    // EXPECT is used because ASSERT cannot leave a function that returns a value. After a timeout
    // the result is null, so callers assert on it before looking for buttons.
    HWND window = nullptr;
    EXPECT_TRUE(
        WaitFor([&] { return (window = FindTopWindow(setup.ProcessId(), "TWinControl", "Setup(Kadrelle)")); },
                seconds(30), setup))
        << "the setup window did not appear";
    setup.SetMainWindow(window);
    return window;
}

HWND FolderBox(HWND setupWindow)
{
    // The first child of class Edit is taken, compared without regard to case; null when the
    // window has none.
    for (HWND child : ChildWindows(setupWindow))
        if (lstrcmpiA(ClassOf(child).c_str(), "Edit") == 0)
            return child;
    return nullptr;
}
} // namespace

TEST(Setup, InstallsIntoAChosenFolderAndRemovesEverythingItPlacedAgain)
{
    // ReadShortcut creates a COM object on this thread, so COM has to be up before the shortcuts
    // are read. CoUninitialize at the end balances this call.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // A recorded installation left in this key could enable Uninstall at once, which would
    // contradict the check made before the first Next.
    ASSERT_FALSE(KeyExists(ProductKey)) << "the prefix is not a fresh one";
    // The expected shortcut paths are built from the prefix's own folder values, so no user name
    // or layout is fixed in the test.
    const std::string desktop = ReadText(ShellFoldersKey, "Desktop");
    const std::string startMenu = ReadText(ShellFoldersKey, "Start Menu");
    ASSERT_NE(desktop, "<missing>");
    ASSERT_NE(startMenu, "<missing>");
    TempDir temp;
    const std::string folder = temp / "Kadrelle";
    const std::string exe = folder + "\\Kadrelle.exe";
    const std::string library = folder + "\\QTIntf.dll";
    const std::string desktopLink = desktop + "\\Kadrelle.lnk";
    const std::string startMenuLink = startMenu + "\\Kadrelle.lnk";

    // Installing.
    {
        RunningProgram setup(BuiltProgram("Setup.exe"));
        ASSERT_TRUE(setup.Started()) << BuiltProgram("Setup.exe");
        const HWND window = WaitForSetupWindow(setup);
        ASSERT_TRUE(window);
        EXPECT_TRUE(
            WaitFor([&] { return FindTopWindow(setup.ProcessId(), "TApplication", "Setup(Quintrel)"); },
                    seconds(10), setup))
            << "the task-bar button's title";
        // Looked for only after the setup window and the task-bar title have appeared; checked
        // earlier, its absence would prove nothing.
        EXPECT_FALSE(FindTopWindow(setup.ProcessId(), "TWinControl", "Voorbeeld"))
            << "the preview never shows";
        const HWND next = FindButton(window, "&Next");
        const HWND uninstall = FindButton(window, "&Uninstall");
        const HWND box = FolderBox(window);
        ASSERT_TRUE(next && uninstall && box);
        EXPECT_FALSE(IsWindowEnabled(uninstall)) << "nothing installed yet";

        PostMessageA(next, BM_CLICK, 0, 0);
        // The click is posted, so its handler runs some time later. Waiting for a text other than
        // the initial one keeps the test from taking that initial text for the proposal; the wait
        // can end only where the proposal differs from it.
        ASSERT_TRUE(
            WaitFor([&] { return IsWindowVisible(box) && TextOf(box) != "C:\\Program Files\\Kadrelle"; },
                    seconds(30), setup));
        const std::string proposal = TextOf(box);
        // Nine characters are the backslash and the eight letters of the folder name, so only the
        // end of the proposal is fixed and the root may vary.
        EXPECT_EQ(proposal.substr(proposal.size() - 9), "\\Kadrelle") << proposal;
        EXPECT_FALSE(TempDir::Exists(proposal + "\\Kadrelle.exe")) << "the first Next never installs";

        DWORD_PTR done = 0;
        // Windows copies the text of WM_SETTEXT into the other process, so passing a local pointer
        // works. The call returns after the box has taken the text, which puts the new folder in
        // place before the click is posted; a hung setup costs five seconds at most.
        ASSERT_TRUE(SendMessageTimeoutA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()),
                                        SMTO_ABORTIFHUNG, 5000, &done));
        PostMessageA(next, BM_CLICK, 0, 0);
        // The chosen folder lies in the existing temporary folder but does not exist itself, so
        // the question about creating it comes before the end message.
        Answer(setup, "Confirm", "Folder does not yet exist, do you want to create it?", IDOK);
        Answer(setup, "Information", "Setup completed...", IDOK);
        // Starts at 1 so that a code that was never filled in fails the comparison with 0.
        DWORD exitCode = 1;
        ASSERT_TRUE(setup.WaitForExit(seconds(30), &exitCode)) << "the setup did not end";
        EXPECT_EQ(exitCode, 0u);
    }

    EXPECT_EQ(Content(exe), Content(BuiltProgram("Kadrelle.exe")));
    EXPECT_EQ(Content(library), Content(BuiltProgram("QTIntf.dll")));
    EXPECT_EQ(ReadText(ProductKey, "ProgramsFile"), exe);
    EXPECT_EQ(ReadText(ProductKey, "DesktopFile"), desktopLink);
    EXPECT_EQ(ReadText(ProductKey, "StartMenuFile"), startMenuLink);
    for (const std::string& link : {desktopLink, startMenuLink}) {
        const ShortcutLink read = ReadShortcut(link);
        EXPECT_EQ(lstrcmpiA(read.Target.c_str(), exe.c_str()), 0) << link << " -> " << read.Target;
        // The recorded working folder ends in a backslash, unlike the folder typed into the box.
        EXPECT_EQ(lstrcmpiA(read.WorkingFolder.c_str(), (folder + "\\").c_str()), 0) << read.WorkingFolder;
    }

    // The installed sorter runs; it stores its folder settings in the product's key when shown.
    {
        RunningProgram sorter(exe);
        ASSERT_TRUE(sorter.Started());
        HWND main = nullptr;
        ASSERT_TRUE(
            WaitFor([&] { return (main = FindTopWindow(sorter.ProcessId(), "TWinControl", "Kadrelle")); },
                    seconds(30), sorter))
            << "the installed Kadrelle.exe did not show its window";
        // Once this value exists, the key holds settings Setup never wrote, so the final check
        // shows that removal takes the whole key and not just Setup's own values.
        ASSERT_TRUE(
            WaitFor([] { return ReadText(ProductKey, "Source") != "<missing>"; }, seconds(30), sorter));
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_TRUE(sorter.WaitForExit(seconds(30))) << "the installed Kadrelle.exe did not close";
    }
    // As if the sorter had been set to start with Windows.
    HKEY run;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, RunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &run, nullptr),
        ERROR_SUCCESS);
    // The size of a REG_SZ value includes the terminating null, hence the added one.
    RegSetValueExA(run, "Kadrelle", 0, REG_SZ, reinterpret_cast<const BYTE*>(exe.c_str()),
                   static_cast<DWORD>(exe.size() + 1));
    RegCloseKey(run);

    // Removing.
    {
        // A new process knows of the installation only through what the first one left in the
        // registry and on disk.
        RunningProgram setup(BuiltProgram("Setup.exe"));
        ASSERT_TRUE(setup.Started());
        const HWND window = WaitForSetupWindow(setup);
        ASSERT_TRUE(window);
        const HWND uninstall = FindButton(window, "&Uninstall");
        ASSERT_TRUE(uninstall);
        // The window can be found before its search for an installation is done, so the button is
        // polled instead of checked once.
        ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(uninstall) != FALSE; }, seconds(30), setup))
            << "the installation was not found";
        PostMessageA(uninstall, BM_CLICK, 0, 0);
        Answer(setup, "Confirm",
               std::string("Are you sure you want to remove Kadrelle?, ") + '\r' +
                   "        Make sure the program is closed",
               IDYES);
        // This last message offers Yes and No instead of OK, so IDOK would find no button here.
        Answer(setup, "Information", "Kadrelle removed.. ;-(", IDYES);
        DWORD exitCode = 1;
        ASSERT_TRUE(setup.WaitForExit(seconds(30), &exitCode)) << "the setup did not end";
        EXPECT_EQ(exitCode, 0u);
    }

    for (const std::string& placed : {exe, library, desktopLink, startMenuLink})
        EXPECT_FALSE(TempDir::Exists(placed)) << placed;
    EXPECT_FALSE(KeyExists(ProductKey)) << "the product's key, the sorter's settings with it";
    // The test wrote this value itself, so removal must also cover what was added after the
    // installation.
    EXPECT_EQ(ReadText(RunKey, "Kadrelle"), "<missing>");
    EXPECT_TRUE(TempDir::Exists(folder)) << "the installation folder stays";
    CoUninitialize();
}
