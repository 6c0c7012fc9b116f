// The setup window: its controls (declared as data in Install_layout.cpp) and its handlers. What
// the Next and Uninstall buttons do to files and the registry lives in Install_steps.h; the
// handlers here turn the window's controls into those calls and ask and inform the user.
#pragma once

#include "Application.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <exception>
#include <string>

class TfrmSetup : public TForm
{
  public:
    using TForm::TForm;
    static const TLayout Layout;

    TPanel* Panel1 = nullptr;
    TImage* imgBack = nullptr;
    TImage* Image1 = nullptr;
    TImage* Title = nullptr;
    TButton* btnVolgende = nullptr;
    TButton* btnAnnuleren = nullptr;
    TButton* btnUninstall = nullptr;

    // The settings of the installation, shown by the first Next.
    TPanel* pnlInstellingen = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* edtLocatie = nullptr;
    TImage* imgBrowse = nullptr;
    TCheckBox* chkDesktop = nullptr;
    TCheckBox* ChkStartMenu = nullptr;

    TTimer* mouseTimer = nullptr;
    TApplicationEvents* ApplicationEvents = nullptr;

    void FormShow(TObject* Sender);
    void btnVolgendeClick(TObject* Sender);
    void btnAnnulerenClick(TObject* Sender);
    void btnUninstallClick(TObject* Sender);
    void Image1Click(TObject* Sender);
    void imgBrowseClick(TObject* Sender);
    void TitleMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void TitleMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void mouseTimerTimer(TObject* Sender);
    void ApplicationEventsException(TObject* Sender, const std::exception& E);

  private:
    // The folder box, the browse picture and both check boxes.
    void EnableSettings(bool enabled);
};

extern TfrmSetup* frmSetup;

// The user's Desktop and Start Menu folders, read each time the setup window is shown; empty when
// the value is missing.
extern std::string DesktopDir;
extern std::string StartMenuDir;
