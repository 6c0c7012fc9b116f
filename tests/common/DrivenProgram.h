// Driving another program from a test as a user would: the program started (and closed, if need be
// ended, whatever happened), its windows found, their texts asked and its buttons pressed. Windows
// only; for GoogleTest programs.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// A program of the build beside the tests: the build puts programs into bin\ and tests into tests\.
inline std::string BuiltProgram(const std::string& name)
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    folder.erase(folder.rfind('\\'));
    folder.erase(folder.rfind('\\') + 1);
    return folder + "bin\\" + name;
}

// The running program; closed (and if need be ended) when the test ends, whatever happened.
class RunningProgram
{
  public:
    explicit RunningProgram(const std::string& exe)
    {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        std::string commandLine = "\"" + exe + "\"";
        FStarted = CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &FInfo) != FALSE;
    }

    ~RunningProgram()
    {
        if (!FStarted)
            return;
        if (FMainWindow && Running())
            PostMessageA(FMainWindow, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(FInfo.hProcess, 10000) != WAIT_OBJECT_0)
            TerminateProcess(FInfo.hProcess, 1);
        CloseHandle(FInfo.hThread);
        CloseHandle(FInfo.hProcess);
    }

    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Started() const { return FStarted; }
    bool Running() const { return WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT; }
    DWORD ProcessId() const { return FInfo.dwProcessId; }
    HANDLE Process() const { return FInfo.hProcess; }
    // The window that a WM_CLOSE asks to end the program at the end of the test.
    void SetMainWindow(HWND window) { FMainWindow = window; }
    // Waits for the program to end; true when it did in time.
    bool WaitForExit(std::chrono::seconds limit, DWORD* exitCode = nullptr) const
    {
        if (WaitForSingleObject(FInfo.hProcess, static_cast<DWORD>(limit.count() * 1000)) != WAIT_OBJECT_0)
            return false;
        if (exitCode)
            GetExitCodeProcess(FInfo.hProcess, exitCode);
        return true;
    }

  private:
    bool FStarted = false;
    PROCESS_INFORMATION FInfo{};
    HWND FMainWindow = nullptr;
};

inline std::string ClassOf(HWND window)
{
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

inline BOOL CALLBACK CollectChildWindow(HWND window, LPARAM data)
{
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}

inline std::vector<HWND> ChildWindows(HWND parent)
{
    std::vector<HWND> children;
    EnumChildWindows(parent, CollectChildWindow, reinterpret_cast<LPARAM>(&children));
    return children;
}

// Text of a window of the other process, asked from it (an edit box keeps its text to itself).
inline std::string TextOf(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return "<no answer>";
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]),
                             SMTO_ABORTIFHUNG, 5000, &copied))
        return "<no answer>";
    text.resize(copied);
    return text;
}

struct TopWindowSearch {
    DWORD ProcessId;
    const std::string& ClassName;
    const std::string& Title;
    HWND Found;
};

inline BOOL CALLBACK MatchTopWindow(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<TopWindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char title[256] = {};
    GetWindowTextA(window, title, sizeof title);
    if (owner == search.ProcessId && IsWindowVisible(window) && ClassOf(window) == search.ClassName &&
        search.Title == title) {
        search.Found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of the process with that window class and title, or null.
inline HWND FindTopWindow(DWORD processId, const std::string& className, const std::string& title)
{
    TopWindowSearch search{processId, className, title, nullptr};
    EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// A push button among the window's children by its caption, or null.
inline HWND FindButton(HWND parent, const std::string& caption)
{
    for (HWND child : ChildWindows(parent))
        if (lstrcmpiA(ClassOf(child).c_str(), "Button") == 0 && TextOf(child) == caption)
            return child;
    return nullptr;
}

// Polls until the condition holds on `steady` checks in a row, 100 ms apart, or the time is up or
// the program ended; true when it held. A state that holds for a while is the program's idle
// state, not a moment inside a command between two of its steps.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit,
                    const RunningProgram& program, int steady = 1)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    int held = 0;
    while (std::chrono::steady_clock::now() < end && program.Running()) {
        held = condition() ? held + 1 : 0;
        if (held >= steady)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(held ? 100 : 50));
    }
    return false;
}
