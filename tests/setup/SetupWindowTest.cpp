// The setup window and its folder dialog under Xvfb, each test with registry keys and user folders
// of its own and the message dialogs answered by the test: what showing the window finds, Cancel,
// Next (the proposal, then the installation), Uninstall, the folder dialog and the drags.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "FileUtils.h"
#include "HeldFile.h"
#include "Install.h"
#include "Install_steps.h"
#include "Locatie.h"
#include "DrivenProgram.h"
#include "SetupTestSupport.h"
#include "TempDir.h"
#include "WindowTestSupport.h"

namespace
{
// One call of the message dialog hook, kept so that a test can compare the whole sequence of
// questions, with types and buttons, against a vector of expected ones.
struct Question {
    std::string Text;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
    bool operator==(const Question& o) const
    {
        return Text == o.Text && Type == o.Type && Buttons == o.Buttons;
    }
};

// Lets GoogleTest print a readable question when such a comparison fails. It has to stay in the
// namespace of Question to be found.
std::ostream& operator<<(std::ostream& out, const Question& q)
{
    return out << "\"" << q.Text << "\" type " << q.Type << " buttons " << q.Buttons;
}

const Question SetupCompleted{"Setup completed...", mtInformation, mbOK};
const Question CreateFolder{"Folder does not yet exist, do you want to create it?", mtConfirmation,
                            mbOK | mbCancel};
const Question CancelSetup{"Are you sure you want to cancel this setup?", mtConfirmation, mbYes | mbNo};
const Question RemoveKadrelle{std::string("Are you sure you want to remove Kadrelle?, ") + '\r' +
                                  "        Make sure the program is closed",
                              mtConfirmation, mbYes | mbNo};
// Although only information, this message carries Yes and No, so the tests may answer it with
// either.
const Question KadrelleRemoved{"Kadrelle removed.. ;-(", mtInformation, mbYes | mbNo};

// Each test prepares registry and files, queues its Answers, creates the window and clicks. The
// hook stands in for the message boxes: it adds to Asked and takes the next answer, so no test
// waits for a user.
class SetupWindow : public WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        CreateDirectoryA(UserDesktop().c_str(), nullptr);
        CreateDirectoryA(UserMenu().c_str(), nullptr);
        WriteText(Keys.ShellFoldersKey(), "Desktop", UserDesktop());
        WriteText(Keys.ShellFoldersKey(), "Start Menu", UserMenu());
        // The question is recorded before an answer is looked for, so an unexpected one still
        // shows up in Asked. With no answer left the test fails and the dialog returns mrNone
        // instead of blocking.
        MessageDlgHook = [this](const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
            Asked.push_back({text, type, buttons});
            if (Answers.empty()) {
                ADD_FAILURE() << "unexpected question: " << text;
                return int(mrNone);
            }
            const int answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
        // The folder dialog exists before the setup window, which tests create themselves once the
        // registry holds what the window is to find.
        Application->CreateForm(&DlgLocatie);
    }

    void TearDown() override
    {
        // The hook captures this fixture, so it is taken away before anything else. Deleting a
        // null form does nothing, which lets tests delete frmSetup themselves as long as they also
        // reset the pointer.
        MessageDlgHook = nullptr;
        delete frmSetup;
        frmSetup = nullptr;
        delete DlgLocatie;
        DlgLocatie = nullptr;
        WindowTest::TearDown();
    }

    // Creating the window also shows it and makes it read the registry, so values written
    // afterwards do not affect which buttons start enabled.
    TfrmSetup& Create()
    {
        Application->CreateForm(&frmSetup);
        return *frmSetup;
    }

    // Sent, so the handler and every hooked question in it have finished when this returns.
    // Answers must therefore be queued before the click.
    static void Click(TButton* button) { SendMessageA(button->Handle(), BM_CLICK, 0, 0); }

    // The window after its first Next, with the folder box holding folder.
    TfrmSetup& ShowSettings(const std::string& folder)
    {
        // The folder is set after the click because the first Next replaces whatever the box holds
        // with its own proposal.
        TfrmSetup& f = Create();
        Click(f.btnVolgende);
        EXPECT_TRUE(f.pnlInstellingen->Visible());
        f.edtLocatie->SetText(folder);
        return f;
    }

    std::string UserDesktop() const { return Temp / "Desktop"; }
    std::string UserMenu() const { return Temp / "Menu"; }
    std::string Recorded(const std::string& name) const { return ReadText(Keys.ProductKey(), name); }

    // The folder box, the browse picture and both check boxes.
    static std::vector<TControl*> Settings(TfrmSetup& f)
    {
        return {f.edtLocatie, f.imgBrowse, f.chkDesktop, f.ChkStartMenu};
    }

    PrivateSetupKeys Keys;
    TempDir Temp;
    std::vector<Question> Asked;
    // Used from the front, one for each question, in the order the questions appear.
    std::deque<int> Answers;
};

// Tests that move the mouse cursor, which every program on the display shares: they run alone.
class SetupWindowSerial : public SetupWindow
{
};

// Comparing contents with the built programs also catches an older file that was left in place.
void ExpectInstalledIn(const std::string& folder)
{
    EXPECT_EQ(Content(folder + "\\Kadrelle.exe"), Content(BuiltProgram("Kadrelle.exe")));
    EXPECT_EQ(Content(folder + "\\QTIntf.dll"), Content(BuiltProgram("QTIntf.dll")));
}

// Compares the texts without regard to case and resolves nothing: C:\App equals c:\app, but a path
// with a doubled backslash differs from the same path with a single one.
bool SameFile(const std::string& a, const std::string& b)
{
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}
} // namespace

TEST_F(SetupWindow, ShowingReadsTheUsersFoldersAndLooksForAnEarlierInstallation)
{
    const std::string exe = Temp / "Kadrelle.exe";
    // Only the existence of the file matters here; its two bytes are never run.
    TempDir::WriteFile(exe, "MZ");
    struct Case {
        const char* name;
        const char* programsFile;
        bool notText;
        bool uninstall;
    };
    const Case cases[] = {
        {"nothing recorded", nullptr, false, false},
        {"a recorded file that was deleted", "gone.exe", false, false},
        {"a recorded file that exists", "Kadrelle.exe", false, true},
        // The read fails; the exception handler enables the buttons.
        {"a recorded value that is not text", nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts without a product key, so a value written for one row cannot decide the
        // next.
        RegDeleteTreeA(HKEY_CURRENT_USER, Keys.ProductKey().c_str());
        if (c.programsFile)
            WriteText(Keys.ProductKey(), "ProgramsFile", Temp / c.programsFile);
        if (c.notText) {
            WriteNumber(Keys.ProductKey(), "StartMenuFile", 1);
        }
        ::DesktopDir = ::StartMenuDir = "stale";
        // Both folder variables hold "stale" at this point, so the checks below show that each row
        // fills them from the registry, even the row in which reading the product's values fails.
        TfrmSetup& f = Create();
        EXPECT_EQ(::DesktopDir, UserDesktop());
        EXPECT_EQ(::StartMenuDir, UserMenu());
        EXPECT_EQ(f.btnUninstall->Enabled(), c.uninstall);
        EXPECT_TRUE(f.btnVolgende->Enabled());
        EXPECT_TRUE(f.btnAnnuleren->Enabled());
        EXPECT_FALSE(f.pnlInstellingen->Visible());
        delete frmSetup;
        frmSetup = nullptr;
    }
    EXPECT_TRUE(Asked.empty());
}

TEST_F(SetupWindow, CancelTheCloseGlyphAndEscAskTheSameQuestionAndOnlyYesEndsTheSetup)
{
    enum Trigger { CancelButton, CloseGlyph, EscKey };
    for (Trigger trigger : {CancelButton, CloseGlyph, EscKey}) {
        // The question has no Cancel button, but mrCancel must keep the window open just as No
        // does. Three triggers with three answers make nine rounds, each with a new window.
        for (int answer : {int(mrYes), int(mrNo), int(mrCancel)}) {
            SCOPED_TRACE(::testing::Message() << "trigger " << trigger << ", answer " << answer);
            TfrmSetup& f = Create();
            Asked.clear();
            Answers = {answer};
            switch (trigger) {
            case CancelButton:
                Click(f.btnAnnuleren);
                break;
            case CloseGlyph:
                ClickAt(f.Panel1->Handle(), 427, 12);
                break;
            case EscKey:
                // The key is posted to the focused button and pumped, so it passes through the
                // message loop as a real key press does. Sending it would go straight to the
                // button's window procedure.
                f.btnVolgende->SetFocus();
                PostMessageA(f.btnVolgende->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
                Pump(50);
                break;
            }
            EXPECT_EQ(Asked, std::vector<Question>{CancelSetup});
            EXPECT_EQ(f.Visible(), answer != mrYes);
            delete frmSetup;
            frmSetup = nullptr;
        }
    }
}

TEST_F(SetupWindow, TheFirstNextProposesAFolderAndNeverInstalls)
{
    const std::string existing = Temp / "App";
    CreateDirectoryA(existing.c_str(), nullptr);
    TfrmSetup& f = Create();
    EXPECT_EQ(f.edtLocatie->Text(), "C:\\Program Files\\Kadrelle");
    // An existing folder needs no question before an installation, so if the first Next did
    // install, Kadrelle.exe would appear here unasked.
    f.edtLocatie->SetText(existing);
    Click(f.btnVolgende);
    EXPECT_TRUE(f.pnlInstellingen->Visible());
    // The typed folder is gone: the proposal overwrites it, and its root comes from the same
    // search the setup uses.
    EXPECT_EQ(f.edtLocatie->Text(), FindInstallRoot() + "\\Kadrelle");
    EXPECT_FALSE(TempDir::Exists(existing + "\\Kadrelle.exe"));
    EXPECT_EQ(Recorded("ProgramsFile"), "<missing>");
    EXPECT_TRUE(f.btnVolgende->Enabled());
    for (TControl* c : Settings(f))
        EXPECT_TRUE(c->Enabled()) << c->Name;
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(Asked.empty());
}

TEST_F(SetupWindow, NextInstallsIntoAnExistingFolderRecordsItAndEnds)
{
    const std::string app = Temp / "App";
    CreateDirectoryA(app.c_str(), nullptr);
    // An older file of the same name must be replaced without a question.
    TempDir::WriteFile(app + "\\Kadrelle.exe", "an older version");
    TfrmSetup& f = ShowSettings(app);
    // One answer is enough because the folder exists; a question about creating it would use this
    // answer up and leave the end message without one.
    Answers = {mrOk};
    Click(f.btnVolgende);

    EXPECT_EQ(Asked, std::vector<Question>{SetupCompleted});
    EXPECT_FALSE(f.Visible());
    ExpectInstalledIn(app);
    EXPECT_EQ(Recorded("ProgramsFile"), app + "\\Kadrelle.exe");
    EXPECT_EQ(Recorded("DesktopFile"), UserDesktop() + "\\Kadrelle.lnk");
    EXPECT_EQ(Recorded("StartMenuFile"), UserMenu() + "\\Kadrelle.lnk");
    for (const std::string& folder : {UserDesktop(), UserMenu()}) {
        const ShortcutLink link = ReadShortcut(folder + "\\Kadrelle.lnk");
        EXPECT_TRUE(SameFile(link.Target, app + "\\Kadrelle.exe")) << link.Target;
        EXPECT_TRUE(SameFile(link.WorkingFolder, app + "\\")) << link.WorkingFolder;
    }
}

TEST_F(SetupWindow, AMissingFolderIsCreatedOnlyAfterOk)
{
    // OK: one level is made and the installation goes on.
    {
        const std::string app = Temp / "New";
        TfrmSetup& f = ShowSettings(app);
        // The first OK agrees to create the folder, the second closes the end message.
        Answers = {mrOk, mrOk};
        Click(f.btnVolgende);
        EXPECT_EQ(Asked, (std::vector<Question>{CreateFolder, SetupCompleted}));
        ExpectInstalledIn(app);
        EXPECT_FALSE(f.Visible());
        delete frmSetup;
        frmSetup = nullptr;
    }
    // Cancel: nothing is written, and the folder can be changed before the next try.
    {
        // Asked still holds the two questions of the first part and would otherwise be compared
        // along with the new one.
        Asked.clear();
        const std::string app = Temp / "Declined";
        TfrmSetup& f = ShowSettings(app);
        Answers = {mrCancel};
        Click(f.btnVolgende);
        EXPECT_EQ(Asked, std::vector<Question>{CreateFolder});
        EXPECT_FALSE(DirectoryExists(app));
        // The value comes from the installation into New in the first part; declining must not
        // touch it.
        EXPECT_EQ(Recorded("ProgramsFile"), Temp / "New\\Kadrelle.exe")
            << "the earlier installation's value stays";
        EXPECT_TRUE(f.Visible());
        EXPECT_TRUE(f.pnlInstellingen->Visible());
        // After a refusal the folder box and the check boxes are usable again, unlike after a
        // failed installation, where they stay disabled.
        EXPECT_TRUE(f.btnVolgende->Enabled());
        for (TControl* c : Settings(f))
            EXPECT_TRUE(c->Enabled()) << c->Name;
        // A further Next asks again.
        Answers = {mrCancel};
        Click(f.btnVolgende);
        EXPECT_EQ(Asked, (std::vector<Question>{CreateFolder, CreateFolder}));
    }
}

TEST_F(SetupWindow, AFolderWhoseParentIsMissingFailsAtTheFirstPayloadAndLeavesTheButtonsUsable)
{
    const std::string app = Temp / "Missing\\App";
    TfrmSetup& f = ShowSettings(app);
    // The question is answered with OK, but only one level is created: Missing does not exist, so
    // App cannot be made inside it and the first payload has nowhere to go.
    Answers = {mrOk};
    Click(f.btnVolgende);
    EXPECT_EQ(Asked, std::vector<Question>{CreateFolder});
    EXPECT_FALSE(DirectoryExists(app));
    EXPECT_EQ(Recorded("ProgramsFile"), "<missing>");
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(f.btnVolgende->Enabled());
    EXPECT_TRUE(f.btnAnnuleren->Enabled());
    // The failure path enables all three buttons, so Uninstall is enabled even though nothing has
    // been recorded.
    EXPECT_TRUE(f.btnUninstall->Enabled());
    for (TControl* c : Settings(f))
        EXPECT_FALSE(c->Enabled()) << c->Name;
}

TEST_F(SetupWindow, APayloadThatCannotBeWrittenLeavesTheOldFileAndTheButtonsUsable)
{
    const std::string app = Temp / "App";
    CreateDirectoryA(app.c_str(), nullptr);
    TempDir::WriteFile(app + "\\Kadrelle.exe", "a running sorter");
    TfrmSetup& f = ShowSettings(app);
    {
        // Keeps the file in use during the click, as a running program would, and lets go of it at
        // the end of the block. No answers are queued, so any message would fail the test.
        HeldFile running(app + "\\Kadrelle.exe");
        Click(f.btnVolgende);
    }
    EXPECT_TRUE(Asked.empty()) << "no message names the failure";
    EXPECT_EQ(Content(app + "\\Kadrelle.exe"), "a running sorter");
    EXPECT_EQ(Recorded("ProgramsFile"), "<missing>");
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(f.btnVolgende->Enabled());
    EXPECT_TRUE(f.btnAnnuleren->Enabled());
    EXPECT_TRUE(f.btnUninstall->Enabled());

    // Once the file is free, Next tries again with the same folder.
    Answers = {mrOk};
    Click(f.btnVolgende);
    EXPECT_EQ(Asked, std::vector<Question>{SetupCompleted});
    ExpectInstalledIn(app);
}

TEST_F(SetupWindow, ShortcutsAreMadeAndRecordedForTheTickedBoxesOnly)
{
    struct Case {
        bool desktop;
        bool startMenu;
    };
    // With only the desktop box ticked, for example, DesktopFile gets the new link's path while
    // StartMenuFile still reads "earlier start menu".
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(::testing::Message() << "desktop " << c.desktop << ", start menu " << c.startMenu);
        // What an earlier installation recorded stays where nothing new is written.
        WriteText(Keys.ProductKey(), "DesktopFile", "earlier desktop");
        WriteText(Keys.ProductKey(), "StartMenuFile", "earlier start menu");
        // Links of the previous round are removed first, so a link found afterwards was made in
        // this one.
        DeleteFileA((UserDesktop() + "\\Kadrelle.lnk").c_str());
        DeleteFileA((UserMenu() + "\\Kadrelle.lnk").c_str());
        const std::string app = Temp / "App";
        // From the second round on the folder already exists and this call changes nothing; the
        // setup then overwrites its own earlier files.
        CreateDirectoryA(app.c_str(), nullptr);
        TfrmSetup& f = ShowSettings(app);
        f.chkDesktop->SetChecked(c.desktop);
        f.ChkStartMenu->SetChecked(c.startMenu);
        Answers = {mrOk};
        Click(f.btnVolgende);
        EXPECT_EQ(TempDir::Exists(UserDesktop() + "\\Kadrelle.lnk"), c.desktop);
        EXPECT_EQ(TempDir::Exists(UserMenu() + "\\Kadrelle.lnk"), c.startMenu);
        EXPECT_EQ(Recorded("DesktopFile"), c.desktop ? UserDesktop() + "\\Kadrelle.lnk" : "earlier desktop");
        EXPECT_EQ(Recorded("StartMenuFile"),
                  c.startMenu ? UserMenu() + "\\Kadrelle.lnk" : "earlier start menu");
        EXPECT_EQ(Recorded("ProgramsFile"), app + "\\Kadrelle.exe");
        delete frmSetup;
        frmSetup = nullptr;
    }
}

TEST_F(SetupWindow, AMissingDesktopValuePutsTheShortcutAtTheRootOfTheCurrentDrive)
{
    // Without this value the desktop folder is empty and the link path begins with a backslash,
    // which Windows resolves against the root of the current drive.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, Keys.ShellFoldersKey().c_str(), "Desktop");
    // The current drive is the temporary folder's, not the build's; the link in its root goes, and
    // the current folder comes back, however the test ends. The drive's root is made current, not
    // the temporary folder: that one, once current, stayed behind empty after the test.
    struct CurrentFolder {
        explicit CurrentFolder(const std::string& root)
        {
            GetCurrentDirectoryA(MAX_PATH, Previous);
            SetCurrentDirectoryA(root.c_str());
            // The root already ends in a backslash: a temporary folder on drive C: gives
            // C:\Kadrelle.lnk. A link of that name left there earlier is deleted first, so a later
            // find is this test's own.
            RootLink = root + "Kadrelle.lnk";
            DeleteFileA(RootLink.c_str());
        }
        ~CurrentFolder()
        {
            DeleteFileA(RootLink.c_str());
            SetCurrentDirectoryA(Previous);
        }
        char Previous[MAX_PATH] = {};
        std::string RootLink;
    } current(Temp.Path().substr(0, 3));

    const std::string app = Temp / "App";
    CreateDirectoryA(app.c_str(), nullptr);
    TfrmSetup& f = ShowSettings(app);
    // Leaves the desktop link as the only shortcut, so nothing else is written outside the
    // temporary folder.
    f.ChkStartMenu->SetChecked(false);
    Answers = {mrOk};
    Click(f.btnVolgende);
    // Recorded with its drive, so that an uninstall started on another drive finds it.
    EXPECT_EQ(Recorded("DesktopFile"), current.RootLink);
    EXPECT_TRUE(TempDir::Exists(current.RootLink)) << current.RootLink;
}

TEST_F(SetupWindow, AFolderTextWithATrailingBackslashIsRecordedAsJoinedAndRemovedAgain)
{
    const std::string app = Temp / "App";
    CreateDirectoryA(app.c_str(), nullptr);
    TfrmSetup& f = ShowSettings(app + "\\");
    Answers = {mrOk};
    Click(f.btnVolgende);
    EXPECT_EQ(Recorded("ProgramsFile"), app + "\\\\Kadrelle.exe");
    ExpectInstalledIn(app);
    const ShortcutLink link = ReadShortcut(UserDesktop() + "\\Kadrelle.lnk");
    // Checked by existence because the target's text may hold the doubled backslash.
    EXPECT_TRUE(FileExists(link.Target)) << link.Target;

    delete frmSetup;
    frmSetup = nullptr;
    TfrmSetup& again = Create();
    ASSERT_TRUE(again.btnUninstall->Enabled());
    // One answer for the confirmation and one for the message that follows the removal.
    Answers = {mrYes, mrYes};
    Click(again.btnUninstall);
    EXPECT_FALSE(TempDir::Exists(app + "\\Kadrelle.exe"));
    EXPECT_FALSE(TempDir::Exists(app + "\\QTIntf.dll"));
}

TEST_F(SetupWindow, UninstallAsksAndEndsTheSetupWhateverTheAnswer)
{
    for (int answer : {int(mrYes), int(mrNo)}) {
        SCOPED_TRACE(answer == mrYes ? "Yes" : "No");
        Asked.clear();
        const std::string app = Temp / "App";
        CreateDirectoryA(app.c_str(), nullptr);
        // No Start Menu link is placed or recorded, so the removal also has to manage with that
        // value missing.
        for (const std::string& file :
             {app + "\\Kadrelle.exe", app + "\\QTIntf.dll", UserDesktop() + "\\Kadrelle.lnk"})
            TempDir::WriteFile(file, "placed");
        WriteText(Keys.ProductKey(), "ProgramsFile", app + "\\Kadrelle.exe");
        WriteText(Keys.ProductKey(), "DesktopFile", UserDesktop() + "\\Kadrelle.lnk");
        // Stands for a setting of the installed program: Yes must remove it along with the key, No
        // must leave it.
        WriteText(Keys.ProductKey(), "Percentage", "50");
        WriteText(Keys.RunKey(), "Kadrelle", app + "\\Kadrelle.exe");

        TfrmSetup& f = Create();
        ASSERT_TRUE(f.btnUninstall->Enabled());
        // The second answer goes to the closing message. After No that message never comes, so the
        // answer stays in the queue and is cleared at the end of the round.
        Answers = {answer, mrNo};
        Click(f.btnUninstall);
        // Guards the exact text: 43 characters before the carriage return, the return itself, then
        // eight spaces and 31 characters make 83.
        EXPECT_EQ(RemoveKadrelle.Text.size(), 83u);
        if (answer == mrYes) {
            EXPECT_EQ(Asked, (std::vector<Question>{RemoveKadrelle, KadrelleRemoved}));
            for (const std::string& file :
                 {app + "\\Kadrelle.exe", app + "\\QTIntf.dll", UserDesktop() + "\\Kadrelle.lnk"})
                EXPECT_FALSE(TempDir::Exists(file)) << file;
            EXPECT_FALSE(KeyExists(Keys.ProductKey()));
            EXPECT_EQ(ReadText(Keys.RunKey(), "Kadrelle"), "<missing>");
        } else {
            EXPECT_EQ(Asked, std::vector<Question>{RemoveKadrelle});
            EXPECT_EQ(Content(app + "\\Kadrelle.exe"), "placed");
            EXPECT_EQ(Recorded("Percentage"), "50");
            EXPECT_EQ(ReadText(Keys.RunKey(), "Kadrelle"), app + "\\Kadrelle.exe");
        }
        // Holds for both answers: removal takes the files but leaves their folder, and the window
        // closes even after No.
        EXPECT_TRUE(DirectoryExists(app));
        EXPECT_FALSE(f.Visible());
        delete frmSetup;
        frmSetup = nullptr;
        Answers.clear();
    }
}

TEST_F(SetupWindow, AnUninstallThatFailsOnAValueLeavesTheWindowOpenAndTheButtonsUsable)
{
    TempDir::WriteFile(UserDesktop() + "\\Kadrelle.lnk", "placed");
    WriteText(Keys.ProductKey(), "DesktopFile", UserDesktop() + "\\Kadrelle.lnk");
    // A number cannot be read as text. Showing the window fails on it and enables Uninstall, and
    // the removal then fails on the same value.
    WriteNumber(Keys.ProductKey(), "ProgramsFile", 3);
    TfrmSetup& f = Create();
    ASSERT_TRUE(f.btnUninstall->Enabled());
    // Next is switched off by hand, so finding it enabled afterwards proves that the failed
    // removal switched it on.
    f.btnVolgende->SetEnabled(false);
    // A second question would find the queue empty and fail the test, so this also shows that no
    // message claims the removal was done.
    Answers = {mrYes};
    Click(f.btnUninstall);
    EXPECT_EQ(Asked, std::vector<Question>{RemoveKadrelle});
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(f.btnVolgende->Enabled());
    EXPECT_TRUE(f.btnAnnuleren->Enabled());
    EXPECT_TRUE(f.btnUninstall->Enabled());
}

TEST_F(SetupWindow, TheBrowsePictureOpensTheFolderDialogWhichOkAndItsCloseGlyphHide)
{
    TfrmSetup& f = Create();
    Click(f.btnVolgende);
    EXPECT_FALSE(DlgLocatie->Visible());
    // The first round closes the dialog with OK, the second with the glyph. The second also shows
    // that a hidden dialog can be opened again.
    for (int closer = 0; closer < 2; ++closer) {
        ClickAt(f.pnlInstellingen->Handle(), 288, 37);
        EXPECT_TRUE(DlgLocatie->Visible());
        if (closer == 0)
            Click(DlgLocatie->btnOk);
        else
            ClickAt(DlgLocatie->Panel1->Handle(), 244, 12);
        EXPECT_FALSE(DlgLocatie->Visible());
    }
}

TEST_F(SetupWindow, AClickInTheTreeWritesTheFolderIntoTheFolderBox)
{
    TfrmSetup& f = Create();
    Click(f.btnVolgende);
    TDlgLocatie& d = *DlgLocatie;
    const std::string root = Temp.Path().substr(0, 3);
    struct Case {
        std::string selected; // nothing selected when empty
        bool subFolder;
        std::string folderBox;
    };
    const Case cases[] = {
        {Temp.Path(), false, Temp.Path()},
        {Temp.Path(), true, Temp.Path() + "\\Pennaflor"},
        {root, false, root},
        {root, true, root + "\\Pennaflor"},
        {"", false, ""},
        {"", true, "\\Pennaflor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected + (c.subFolder ? " with the sub folder" : ""));
        if (c.selected.empty())
            d.ShellTreeView1->ClearSelection();
        else
            ASSERT_TRUE(d.ShellTreeView1->SelectPath(c.selected));
        d.chkSubMap->SetChecked(c.subFolder);
        // A text none of the rows expects, so even the row with an empty result shows that the
        // handler wrote to the box.
        f.edtLocatie->SetText("before");
        // The handler is called directly, which leaves the selection as the row set it; a real
        // mouse click would select an item first.
        d.ShellTreeView1Click(d.ShellTreeView1);
        EXPECT_TRUE(SameFile(f.edtLocatie->Text(), c.folderBox)) << f.edtLocatie->Text();
    }
}

TEST_F(SetupWindow, AMouseClickOnATreeFolderFillsTheBoxAndATickWaitsForTheNextClick)
{
    TfrmSetup& f = Create();
    Click(f.btnVolgende);
    TDlgLocatie& d = *DlgLocatie;
    d.Show();
    // Selecting the folder opens the tree down to it and gives its item handle. The selection is
    // then cleared, so the mouse click itself has to select the item.
    ASSERT_TRUE(d.ShellTreeView1->SelectPath(Temp.Path()));
    const HWND tree = d.ShellTreeView1->Handle();
    const HTREEITEM item = TreeView_GetSelection(tree);
    d.ShellTreeView1->ClearSelection();
    RECT r{};
    // TRUE asks for the rectangle of the item's text only, so its centre is sure to hit the label
    // and not the empty part of the row.
    TreeView_GetItemRect(tree, item, &r, TRUE);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // Press and release are both queued before pumping, because a tree view can wait for the
    // release while it is still handling the press.
    const auto clickItem = [&] {
        PostMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(tree, WM_LBUTTONUP, 0, at);
        Pump(100);
    };
    clickItem();
    EXPECT_TRUE(SameFile(f.edtLocatie->Text(), Temp.Path())) << f.edtLocatie->Text();
    // The label beside the box does nothing; the box's own tick shows only at the next click.
    ClickAt(d.Panel1->Handle(), 60, 172);
    EXPECT_FALSE(d.chkSubMap->Checked());
    d.chkSubMap->SetChecked(true);
    // Ticking alone leaves the box unchanged; the sub folder is added when the tree is clicked
    // again.
    EXPECT_TRUE(SameFile(f.edtLocatie->Text(), Temp.Path()));
    clickItem();
    EXPECT_TRUE(SameFile(f.edtLocatie->Text(), Temp.Path() + "\\Pennaflor")) << f.edtLocatie->Text();
}

TEST_F(SetupWindow, TheSkinsLieUnderTheirHotSpots)
{
    TfrmSetup& f = Create();
    DlgLocatie->Show();
    for (TForm* form : {static_cast<TForm*>(&f), static_cast<TForm*>(DlgLocatie)}) {
        // Raises each form without moving or resizing it, so its pixels are drawn before they are
        // read.
        SetWindowPos(form->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        form->Repaint();
    }
    Pump(100);
    struct Spot {
        TForm* form;
        int x, y;
        bool red; // the close glyph beside its white cross; else the blue title strip
    };
    // The red points lie a few pixels left of where other tests click the glyphs, 422 against 427
    // and 238 against 244, to miss the white cross.
    for (const Spot& s : {Spot{&f, 422, 12, true}, Spot{&f, 200, 12, false}, Spot{DlgLocatie, 238, 12, true},
                          Spot{DlgLocatie, 150, 12, false}}) {
        HDC dc = GetDC(s.form->Handle());
        const COLORREF c = GetPixel(dc, s.x, s.y);
        ReleaseDC(s.form->Handle(), dc);
        // Channels are compared with a margin instead of exact colours, so small differences in
        // drawing pass: red 200 with blue 80 is accepted because 200 exceeds 140.
        if (s.red)
            EXPECT_GT(GetRValue(c), GetBValue(c) + 60) << s.form->Caption() << " " << std::hex << c;
        else
            EXPECT_GT(GetBValue(c), GetRValue(c) + 30) << s.form->Caption() << " " << std::hex << c;
    }
}

TEST_F(SetupWindowSerial, TheTitleStripsDragTheirWindows)
{
    TfrmSetup& f = Create();
    DlgLocatie->Show();
    for (TForm* form : {static_cast<TForm*>(&f), static_cast<TForm*>(DlgLocatie)}) {
        SCOPED_TRACE(form->Caption());
        const HWND strip = form == &f ? f.Panel1->Handle() : DlgLocatie->Panel1->Handle();
        const int left = form->Left(), top = form->Top();
        const POINT grab{100, 10};
        // The press only tells the strip where it was grabbed; from then on the window follows the
        // real cursor, not mouse messages.
        SendMessageA(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grab.x, grab.y));
        // The cursor is put 37 right of and 21 below the grabbed point. With the window at 200, it
        // goes to 200 + 100 + 37 = 337, and the window has to end at 237.
        SetCursorPos(left + grab.x + 37, top + grab.y + 21);
        // The window moves only while messages are handled, so the test pumps until both
        // coordinates match or two seconds have passed.
        EXPECT_TRUE(PumpUntil([&] { return form->Left() == left + 37 && form->Top() == top + 21; }, 2000))
            << form->Left() << "," << form->Top();
        SendMessageA(strip, WM_LBUTTONUP, 0, MAKELPARAM(grab.x, grab.y));
        // Released: the cursor moves on, the window stays.
        SetCursorPos(left + 300, top + 200);
        // Gives a drag that had not ended the chance to move the window; without this pause the
        // two checks below could pass too early.
        Pump(30);
        EXPECT_EQ(form->Left(), left + 37);
        EXPECT_EQ(form->Top(), top + 21);
    }
}
