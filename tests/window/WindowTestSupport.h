// Shared helpers of the window-layer tests: the application set up once per process, a message
// pump, and a recorder of the exceptions that reach the application's handler.
#pragma once

#include "Application.h"
#include "Forms.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

// Pixels as a window shows them, top-down, 32 bits each (blue, green, red, unused).
struct Screenshot {
    int Width = 0, Height = 0;
    std::vector<DWORD> Pixels;
    COLORREF At(int x, int y) const
    {
        DWORD p = Pixels[static_cast<size_t>(y) * Width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // A .bmp file to look at.
    void SaveBmp(const std::string& path) const
    {
        BITMAPFILEHEADER file{};
        BITMAPINFOHEADER info{};
        info.biSize = sizeof info;
        info.biWidth = Width;
        info.biHeight = -Height;
        info.biPlanes = 1;
        info.biBitCount = 32;
        info.biCompression = BI_RGB;
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof file + sizeof info;
        file.bfSize = file.bfOffBits + static_cast<DWORD>(Pixels.size() * 4);
        std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
        bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
        // The screen leaves the fourth byte 0, which viewers take as fully transparent.
        for (DWORD pixel : Pixels) {
            pixel |= 0xFF000000u;
            bytes.append(reinterpret_cast<const char*>(&pixel), 4);
        }
        TempDir::WriteFile(path, bytes);
    }
};

// The width x height pixels at (x, y) of a device context.
inline Screenshot CaptureFrom(HDC source, int x, int y, int width, int height)
{
    Screenshot shot;
    shot.Width = width;
    shot.Height = height;
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const DWORD*>(bits);
    shot.Pixels.assign(p, p + static_cast<size_t>(width) * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return shot;
}

// Each of red, green and blue within tolerance.
inline bool Near(COLORREF a, COLORREF b, int tolerance = 12)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}
