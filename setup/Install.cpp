// The setup window's handlers: detection of an earlier installation, Next (the proposal, then the
// installation), Cancel, Uninstall, the folder dialog's opener, the exception handler and the drag.
#include "Install.h"

#include "Dialogs.h"
#include "FileUtils.h"
#include "Install_steps.h"
#include "Locatie.h"
#include "setupHelp.h"

TfrmSetup* frmSetup = nullptr;
std::string DesktopDir;
std::string StartMenuDir;

namespace
{
TTitleDrag Drag;

const std::string UninstallQuestion = std::string("Are you sure you want to remove Kadrelle?, ") + '\r' +
                                      "        Make sure the program is closed";
} // namespace

void TfrmSetup::FormShow(TObject*)
{
    const TUserFolders folders = ReadUserFolders(SetupKeys);
    DesktopDir = folders.Desktop;
    StartMenuDir = folders.StartMenu;
    if (InstallationFound(SetupKeys))
        btnUninstall->SetEnabled(true);
}

void TfrmSetup::EnableSettings(bool enabled)
{
    chkDesktop->SetEnabled(enabled);
    ChkStartMenu->SetEnabled(enabled);
    edtLocatie->SetEnabled(enabled);
    imgBrowse->SetEnabled(enabled);
}

void TfrmSetup::btnVolgendeClick(TObject*)
{
    if (!pnlInstellingen->Visible()) {
        pnlInstellingen->Show();
        edtLocatie->SetText(FindInstallRoot() + "\\Kadrelle");
        return;
    }

    EnableSettings(false);
    btnVolgende->SetEnabled(false);
    const std::string folder = edtLocatie->Text();
    if (!DirectoryExists(folder)) {
        if (MessageDlg("Folder does not yet exist, do you want to create it?", mtConfirmation,
                       mbOK | mbCancel) != mrOk) {
            // Nothing was written: the folder can be changed before the next try.
            EnableSettings(true);
            btnVolgende->SetEnabled(true);
            return;
        }
        // One level only; a missing parent makes the first payload fail.
        CreateDirectoryA(folder.c_str(), nullptr);
    }

    // The disabled controls show before the writes, and the window stays drawn between them.
    Repaint();
    Application->HandleMessages();
    TInstallChoice choice;
    choice.Folder = folder;
    choice.DesktopShortcut = chkDesktop->Checked();
    choice.StartMenuShortcut = ChkStartMenu->Checked();
    choice.DesktopDir = DesktopDir;
    choice.StartMenuDir = StartMenuDir;
    InstallSteps(choice, SetupKeys, [] { Application->HandleMessages(); });
    MessageDlg("Setup completed...", mtInformation, mbOK);
    Close();
}

void TfrmSetup::btnAnnulerenClick(TObject*)
{
    if (MessageDlg("Are you sure you want to cancel this setup?", mtConfirmation, mbYes | mbNo) == mrYes)
        Close();
}

void TfrmSetup::btnUninstallClick(TObject*)
{
    if (MessageDlg(UninstallQuestion, mtConfirmation, mbYes | mbNo) == mrYes) {
        UninstallSteps(SetupKeys);
        MessageDlg("Kadrelle removed.. ;-(", mtInformation, mbYes | mbNo);
    }
    // Either answer ends the setup.
    Close();
}

void TfrmSetup::Image1Click(TObject* Sender)
{
    btnAnnulerenClick(Sender);
}

void TfrmSetup::imgBrowseClick(TObject*)
{
    DlgLocatie->Show();
}

void TfrmSetup::ApplicationEventsException(TObject*, const std::exception&)
{
    // The interrupted command is abandoned without a word; the user can try again or leave.
    btnVolgende->SetEnabled(true);
    btnAnnuleren->SetEnabled(true);
    btnUninstall->SetEnabled(true);
}

void TfrmSetup::TitleMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y)
{
    Drag.Grab(X, Y);
}

void TfrmSetup::TitleMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    Drag.Release();
}

void TfrmSetup::mouseTimerTimer(TObject*)
{
    Drag.Follow(*this);
}
