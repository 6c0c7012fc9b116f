// Shared set-up of the sorter's tests: a settings key of their own, another program's handle on a
// file, the application with a hidden main form of its own, a recorder of a memo's lines and a
// click in a folder tree.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>

#include "HeldFile.h"
#include "ShellCtrls.h"
#include "StdCtrls.h"
#include "WindowTestSupport.h"
#include "opties.h"

// A settings key of its own under HKEY_CURRENT_USER; while it lives it is the key the program
// reads and writes, and its subkey Run takes the start-with-Windows value. Deleted with everything
// in it afterwards.
class PrivateSettingsKey
{
  public:
    PrivateSettingsKey();
    ~PrivateSettingsKey();
    PrivateSettingsKey(const PrivateSettingsKey&) = delete;
    PrivateSettingsKey& operator=(const PrivateSettingsKey&) = delete;

    const std::string& KeyName() const { return FKeyName; }
    // The program's section under the key.
    std::string SectionPath() const;

    // Stores a value in the section, creating it when needed.
    void Set(const std::string& name, DWORD type, const void* data, DWORD size) const;
    void SetText(const std::string& name, const std::string& text) const;
    void SetNumber(const std::string& name, DWORD number) const;
    // The stored text, or "<missing>".
    std::string Text(const std::string& name) const;
    // The key that stands in for the user's Run key.
    std::string RunKeyName() const { return FRunKeyName; }

  private:
    std::string FKeyName;
    std::string FRunKeyName;
    const char* FPreviousKeyName;
    const char* FPreviousRunKeyName;
};

// The application set up once per test program with a hidden main form of its own, so the main
// window under test can close or go without ending the program; with the options window too when
// the tests need it.
inline void SetUpSorterApplication(bool withOptionsWindow)
{
    SetUpApplicationWithHiddenMainForm();
    static bool optionsCreated = false;
    if (withOptionsWindow && !optionsCreated) {
        Application->CreateForm(&frmOpties);
        optionsCreated = true;
    }
}

// Every line added to a memo, or set as its whole text, in order, as the memo receives it; OnLine
// runs for each one, in the middle of the operation that adds it.
class MemoLineRecorder
{
  public:
    explicit MemoLineRecorder(TMemo& memo) : FHandle(memo.Handle())
    {
        SetPropA(FHandle, PropName, this);
        FPrevious = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(FHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
    ~MemoLineRecorder()
    {
        SetWindowLongPtrA(FHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FPrevious));
        RemovePropA(FHandle, PropName);
    }
    MemoLineRecorder(const MemoLineRecorder&) = delete;
    MemoLineRecorder& operator=(const MemoLineRecorder&) = delete;

    // The recorded lines that start with prefix.
    std::vector<std::string> Starting(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& line : Lines)
            if (line.compare(0, prefix.size(), prefix) == 0)
                found.push_back(line);
        return found;
    }

    std::vector<std::string> Lines;
    std::function<void(const std::string&)> OnLine;

  private:
    static constexpr const char* PropName = "KadrelleTestRecorder";
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        auto* self = static_cast<MemoLineRecorder*>(GetPropA(hwnd, PropName));
        std::string line;
        // A line added, or the whole text set to a line.
        const bool added = (msg == EM_REPLACESEL || msg == WM_SETTEXT) && lParam != 0 &&
                           *reinterpret_cast<const char*>(lParam) != '\0';
        if (added)
            line = reinterpret_cast<const char*>(lParam);
        const LRESULT result = CallWindowProcA(self->FPrevious, hwnd, msg, wParam, lParam);
        if (added) {
            if (line.compare(0, 2, "\r\n") == 0)
                line.erase(0, 2);
            self->Lines.push_back(line);
            if (self->OnLine)
                self->OnLine(line);
        }
        return result;
    }

    HWND FHandle;
    WNDPROC FPrevious = nullptr;
};

// A left click on a node of a folder tree, as the mouse makes it: the pointer moves there (so tests
// that use it run alone) and the button goes down and up.
inline void ClickTreeItem(TShellTreeView& tree, HTREEITEM item)
{
    RECT r{};
    TreeView_GetItemRect(tree.Handle(), item, &r, TRUE);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    POINT screen = p;
    ClientToScreen(tree.Handle(), &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageA(tree.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageA(tree.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}
