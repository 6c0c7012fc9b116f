// Kadrelle's start-up: the main window, then the hidden options window, then the message loop.
#include <windows.h>

#include "Graphics.h"
#include "main.h"
#include "main_artist.h"
#include "opties.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // The similarity arithmetic needs the x87 at extended precision before anything computes.
    EnsureExtendedPrecision();
    Application->Initialize();
    Application->SetTitle("Kadrelle");
    // The task-bar button's icon; it lives as long as the program.
    Application->SetIcon(LoadIconResource("MAINICON", GetSystemMetrics(SM_CXICON)));
    Application->CreateForm(&frmMain);
    Application->CreateForm(&frmOpties);
    Application->Run();
    return 0;
}
