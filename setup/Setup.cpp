// Setup's start-up: COM, the application, the setup window (the main form), the hidden folder
// dialog and preview window, then the message loop until the setup window closes.
#include <windows.h>

#include "Graphics.h"
#include "Install.h"
#include "Locatie.h"
#include "setupHelp.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // COM with OLE for this thread comes first: the folder tree and the shortcuts need it.
    Application->Initialize();
    Application->SetTitle("Setup(Quintrel)");
    // The task-bar button's icon; it lives as long as the program.
    Application->SetIcon(LoadIconResource("MAINICON", GetSystemMetrics(SM_CXICON)));
    Application->CreateForm(&frmSetup);
    Application->CreateForm(&DlgLocatie);
    Application->CreateForm(&frmVoorbeeld);
    Application->Run();
    return 0;
}
