// Shared helpers of the window-layer tests: the application set up once per process, a message
// pump, and a recorder of the exceptions that reach the application's handler.
#pragma once

#include "Application.h"
#include "Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The application, set up once per process. A hidden form of its own is the main form, so the
// forms under test are secondary ones and may close or go without ending the program.
inline void SetUpApplicationWithHiddenMainForm()
{
    Application->Initialize();
    static TForm* mainForm = nullptr;
    if (!mainForm) {
        mainForm = new TForm(Application);
        mainForm->Build(TLayout{TFormDecl("Test main form"), {}});
    }
}

// Handles messages for about ms milliseconds (at least one round).
inline void Pump(DWORD ms)
{
    DWORD start = GetTickCount();
    do {
        Application->HandleMessages();
        if (ms)
            Sleep(1);
    } while (GetTickCount() - start < ms);
}

// Handles messages until done() or the time is up; true when done.
template <class Pred> bool PumpUntil(Pred done, DWORD ms = 3000)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        Application->HandleMessages();
        Sleep(1);
    }
    return true;
}

class WindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetUpApplicationWithHiddenMainForm();
        Application->OnException = [this](TObject* sender, const std::exception& e) {
            Errors.push_back(e.what());
            ErrorSenders.push_back(sender);
        };
    }
    void TearDown() override
    {
        Application->OnException = nullptr;
        Pump(0);
    }

    // A click at a client point of a window, as the mouse would send it.
    static void ClickAt(HWND hwnd, int x, int y, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP)
    {
        SendMessageA(hwnd, down, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, MAKELPARAM(x, y));
        SendMessageA(hwnd, up, 0, MAKELPARAM(x, y));
    }

    std::vector<std::string> Errors;
    std::vector<TObject*> ErrorSenders;
};

// The window's place inside its parent's client area.
inline RECT PlaceInParent(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}
