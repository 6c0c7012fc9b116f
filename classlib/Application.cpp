/*
 * Runs the message loop, owns the zero-sized window behind the task-bar button, and gives escaped
 * exceptions one place to end up. Initialize creates that window and applies a title and icon that
 * were set earlier. Run and HandleMessages both feed DispatchOne, so dialog keys and WM_QUIT are
 * treated alike in the main loop and in nested pumping, and FTerminated carries the quit between
 * them. The window procedures catch everything and call HandleException, which rethrows to find
 * the type and passes it to ReportException.
 */
#include "Application.h"

#include "Forms.h"
#include "SysUtils.h"

#include <commctrl.h>
#include <ole2.h>

#include <algorithm>

namespace
{

TApplication TheApplication;

const char* const MessageWindowClass = "TMessageWindow";
const char* const AppWindowClass = "TApplication";

void RegisterWindowClass(const char* name, WNDPROC proc)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = name;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // An existing class counts as success: Initialize comes here again if its window creation
    // failed after the class was registered.
    if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        RaiseLastOSError();
}

} // namespace

// The address is a link-time constant, so this pointer is set before any constructor of a global
// object runs, though the object it points to may not be constructed yet.
TApplication* Application = &TheApplication;

// ---- TMessageWindow

TMessageWindow::TMessageWindow(THandler handler, TKind kind) : FHandler(std::move(handler))
{
    // Set only after registration succeeded, so a throw leaves the next constructor to try again.
    static bool registered = false;
    if (!registered) {
        RegisterWindowClass(MessageWindowClass, Proc);
        registered = true;
    }
    const bool topLevel = kind == HiddenTopLevel;
    // Passing this lets Proc bind the object during WM_NCCREATE. The handler therefore already
    // runs while FHandle is still null, and it must pass on messages it does not handle: a 0 for
    // WM_NCCREATE makes the creation fail.
    FHandle =
        CreateWindowExA(topLevel ? WS_EX_TOOLWINDOW : 0, MessageWindowClass, "", topLevel ? WS_POPUP : 0, 0,
                        0, 0, 0, topLevel ? nullptr : HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr), this);
    if (!FHandle)
        RaiseLastOSError();
}

TMessageWindow::~TMessageWindow()
{
    if (FHandle) {
        // Unbinding first sends the messages of DestroyWindow to DefWindowProcA instead of to a
        // handler whose owner may be half destroyed.
        SetWindowLongPtrA(FHandle, GWLP_USERDATA, 0);
        DestroyWindow(FHandle);
    }
}

LRESULT CALLBACK TMessageWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        auto* created =
            static_cast<TMessageWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<TMessageWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self || !self->FHandler)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    try {
        return self->FHandler(hwnd, msg, wParam, lParam);
    } catch (...) {
        Application->HandleException(nullptr);
        return 0;
    }
}

// ---- TApplication

TApplication::TApplication() : TComponent(nullptr) {}

// Deletes the components here because the base destructor runs only after FForms and FEvents are
// gone. Each component takes itself out of the owner's list, which is what ends the loop.
TApplication::~TApplication()
{
    // The forms go first, while the lists they unregister from still exist.
    while (!Components().empty())
        delete Components().back();
    if (FHandle)
        DestroyWindow(FHandle);
    if (FComInitialized)
        OleUninitialize();
}

void TApplication::Initialize()
{
    // S_FALSE, for a thread where COM was already initialized, counts as success too and needs its
    // OleUninitialize. After a failure the flag stays false, so the destructor does not undo what
    // never happened.
    if (!FComInitialized)
        FComInitialized = SUCCEEDED(OleInitialize(nullptr)); // COM in a single-threaded apartment, with OLE
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_STANDARD_CLASSES |
                                              ICC_USEREX_CLASSES | ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&icc);
    if (!FHandle) {
        RegisterWindowClass(AppWindowClass, StaticAppProc);
        // Zero-sized: it shows nothing but the task-bar button.
        FHandle = CreateWindowExA(0, AppWindowClass, FTitle.c_str(),
                                  WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                                  0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (!FHandle)
            RaiseLastOSError();
        if (FIcon)
            SetIcon(FIcon);
    }
}

LRESULT CALLBACK TApplication::StaticAppProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    try {
        return Application->AppWndProc(hwnd, msg, wParam, lParam);
    } catch (...) {
        Application->HandleException(Application);
        return 0;
    }
}

LRESULT TApplication::AppWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so they are masked off: 0xF022
        // becomes 0xF020, which is SC_MINIMIZE.
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            Minimize();
            return 0;
        case SC_RESTORE:
            Restore();
            return 0;
        case SC_CLOSE:
            if (FMainForm)
                FMainForm->Close();
            return 0;
        default:
            break;
        }
        break;
    // DefWindowProcA would destroy this window on WM_CLOSE. Returning 0 keeps it and leaves the
    // decision to the main form; with no main form the request is dropped.
    case WM_CLOSE:
        if (FMainForm)
            FMainForm->Close();
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void TApplication::SetTitle(const std::string& title)
{
    FTitle = title;
    if (FHandle)
        SetWindowTextA(FHandle, title.c_str());
}

void TApplication::SetIcon(HICON icon)
{
    FIcon = icon;
    if (FHandle) {
        SendMessageA(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageA(FHandle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
}

void TApplication::AddForm(TForm* form)
{
    FForms.push_back(form);
    if (!FMainForm)
        FMainForm = form;
}

void TApplication::RemoveForm(TForm* form)
{
    FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
    // After this the next form registered becomes the main form.
    if (FMainForm == form)
        FMainForm = nullptr;
}

void TApplication::AddEvents(TApplicationEvents* events)
{
    FEvents.push_back(events);
}

void TApplication::RemoveEvents(TApplicationEvents* events)
{
    FEvents.erase(std::remove(FEvents.begin(), FEvents.end(), events), FEvents.end());
}

bool TApplication::DispatchOne(MSG& msg)
{
    // HandleMessages can take WM_QUIT off the queue inside a nested loop. The flag keeps that news
    // for Run, which would otherwise wait in GetMessageA for a quit that has already gone by.
    if (msg.message == WM_QUIT) {
        FTerminated = true;
        return false;
    }
    if (msg.message == WM_KEYDOWN &&
        (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE || msg.wParam == VK_TAB)) {
        // The message names the focused child control, so the form is found through its root
        // window. A root that is no form fails the cast and the key is dispatched normally.
        HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        auto* form = dynamic_cast<TForm*>(TWinControl::FromHandle(root));
        if (form && form->DialogKey(msg))
            return true;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return true;
}

void TApplication::Run()
{
    if (FHandle)
        ShowWindow(FHandle, SW_SHOWNA);
    MSG msg;
    while (!FTerminated) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        // An error (-1) ends the loop like WM_QUIT (0), since msg holds nothing valid to dispatch
        // then.
        if (got == 0 || got == -1) {
            FTerminated = true;
            break;
        }
        DispatchOne(msg);
    }
}

void TApplication::HandleMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchOne(msg);
    // Stamped after the handlers ran, so a slow one does not use up the pause before the next
    // round.
    FLastProcess = GetTickCount();
}

void TApplication::ProcessMessages()
{
    // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFFC to 4 gives 8,
    // which is below 10, so it returns.
    if (GetTickCount() - FLastProcess < ProcessMessagesInterval)
        return;
    HandleMessages();
}

void TApplication::Terminate()
{
    // Only asks for the end: FTerminated turns true when a loop reaches WM_QUIT, after the
    // messages already posted.
    PostQuitMessage(0);
}

void TApplication::Minimize()
{
    if (FMinimized)
        return;
    // Set before the window changes, so a nested call returns at the check above.
    FMinimized = true;
    if (FHandle) {
        ShowWindow(FHandle, SW_MINIMIZE);
        ShowOwnedPopups(FHandle, FALSE);
    }
    if (OnMinimize)
        OnMinimize(this);
}

void TApplication::Restore()
{
    if (!FMinimized)
        return;
    FMinimized = false;
    if (FHandle) {
        ShowWindow(FHandle, SW_RESTORE);
        // Shows again the windows that ShowOwnedPopups hid in Minimize; forms that were hidden
        // before stay hidden.
        ShowOwnedPopups(FHandle, TRUE);
    }
    if (OnRestore)
        OnRestore(this);
    // A copy: a handler may create or free application-events components.
    std::vector<TApplicationEvents*> events = FEvents;
    for (TApplicationEvents* ev : events)
        if (ev->OnRestore)
            ev->OnRestore(this);
}

void TApplication::HandleException(TObject* sender)
{
    // Outside a catch block there is nothing to rethrow, and the bare throw below would terminate
    // the program.
    if (!std::current_exception())
        return;
    try {
        throw;
    } catch (const std::exception& e) {
        ReportException(sender, e);
    } catch (...) {
        ReportException(sender, Exception("An unknown error occurred"));
    }
}

void TApplication::ReportException(TObject* sender, const std::exception& e)
{
    try {
        bool handled = false;
        // A copy: a handler may create or free application-events components.
        std::vector<TApplicationEvents*> events = FEvents;
        for (TApplicationEvents* ev : events)
            if (ev->OnException) {
                ev->OnException(sender, e);
                handled = true;
            }
        if (!handled && OnException) {
            OnException(sender, e);
            handled = true;
        }
        if (!handled)
            ShowException(e);
    } catch (...) {
        // The handler itself failed. It must never end the program, so the failure stops here.
        OutputDebugStringA("Exception in the application's exception handler ignored\n");
    }
}

void TApplication::ShowException(const std::exception& e)
{
    // Before Initialize and without a main form the owner is null, and the box simply has no owner
    // window.
    MessageBoxA(FMainForm ? FMainForm->Handle() : FHandle, e.what(), FTitle.c_str(),
                MB_OK | MB_ICONERROR | MB_TOPMOST);
}

// ---- TApplicationEvents

TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner)
{
    // Handlers run in the order of registration, which is the order of creation.
    Application->AddEvents(this);
}

TApplicationEvents::~TApplicationEvents()
{
    Application->RemoveEvents(this);
}
