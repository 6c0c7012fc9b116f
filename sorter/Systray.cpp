#include "Systray.h"

#include "Forms.h"

#include <algorithm>
#include <cstring>

// The record in its first form: the shell reads cbSize bytes, up to the end of a 64-byte tip.
static_assert(NOTIFYICONDATAA_V1_SIZE == offsetof(NOTIFYICONDATAA, szTip) + TSystray::TipBytes,
              "the first form of the record ends with a 64-byte tip");
static_assert(NOTIFYICONDATAA_V1_SIZE == 88, "the first form of the record has 88 bytes");

std::function<void(DWORD message, const NOTIFYICONDATAA& data)> TSystray::NotifyHook;

namespace
{

constexpr UINT IconId = 1;

// The shell sends this to every top-level window when it has (re)created the task bar.
UINT TaskbarCreatedMessage()
{
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    return message;
}

// What the component binds to the application's minimise or restore: a virtual operation of the
// component, so a descendant's override is the one called. A named type, so the component can
// tell whether the application still calls it.
struct TApplicationHook {
    TSystray* Tray;
    void (TSystray::*Operation)();
    void operator()(TObject*) const { (Tray->*Operation)(); }
};

void Unbind(TNotifyEvent& event, const TSystray* tray)
{
    const auto* hook = event.target<TApplicationHook>();
    if (hook && hook->Tray == tray)
        event = nullptr;
}

} // namespace

TSystray::TSystray(TComponent* owner) : TComponent(owner)
{
    OnDblClick = [this](TObject* sender) { DefaultDblClick(sender); };
    OnRightClick = [this](TObject* sender) { ShowPopupMenu(sender); };
    // A top-level window, so the shell's broadcast after a restart reaches it.
    FWindow =
        std::make_unique<TMessageWindow>([this](HWND hwnd, UINT msg, WPARAM wParam,
                                                LPARAM lParam) { return WndProc(hwnd, msg, wParam, lParam); },
                                         TMessageWindow::HiddenTopLevel);
    Application->OnMinimize = TApplicationHook{this, &TSystray::AppMinimize};
    Application->OnRestore = TApplicationHook{this, &TSystray::AppRestore};
}

TSystray::~TSystray()
{
    RemoveIcon();
    // Left bound, the application would call a component that is gone.
    Unbind(Application->OnMinimize, this);
    Unbind(Application->OnRestore, this);
}

LRESULT TSystray::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TRAYICON) {
        if (!FEnabled)
            return 0;
        switch (static_cast<UINT>(lParam)) {
        case WM_LBUTTONDOWN:
            LeftClick();
            break;
        case WM_LBUTTONDBLCLK:
            DblClick();
            break;
        case WM_RBUTTONDOWN:
            RightClick();
            break;
        default:
            break;
        }
        return 0;
    }
    if (msg == TaskbarCreatedMessage()) {
        // A restarted shell has forgotten the icon; without it a program in the notification area
        // could not be reached any more.
        if (FIconShown) {
            FIconShown = false;
            AddIcon();
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void TSystray::Notify(DWORD message)
{
    if (NotifyHook)
        NotifyHook(message, FIconData);
    // A refused icon still counts as shown: a later restore asks the shell to delete it anyway.
    Shell_NotifyIconA(message, &FIconData);
}

void TSystray::CopyHintToTip()
{
    FIconData.uFlags |= NIF_TIP;
    const std::size_t length = std::min(FHint.size(), TipBytes - 1);
    std::memcpy(FIconData.szTip, FHint.data(), length);
    FIconData.szTip[length] = '\0';
}

void TSystray::AddIcon()
{
    if (FIconShown)
        return;
    FIconData = NOTIFYICONDATAA{};
    FIconData.cbSize = NOTIFYICONDATAA_V1_SIZE;
    FIconData.uID = IconId;
    FIconData.hWnd = FWindow->Handle();
    FIconData.uFlags = NIF_MESSAGE | NIF_ICON;
    if (!FHint.empty())
        CopyHintToTip();
    FIconData.uCallbackMessage = WM_TRAYICON;
    FIconData.hIcon = GetIconHandle();
    Notify(NIM_ADD);
    FIconShown = true;
}

void TSystray::UpdateIcon()
{
    if (!FIconShown)
        return;
    // Without the flag the shell ignores the old text left in the tip.
    if (FHint.empty())
        FIconData.uFlags &= ~NIF_TIP;
    else
        CopyHintToTip();
    FIconData.hIcon = GetIconHandle();
    Notify(NIM_MODIFY);
}

void TSystray::RemoveIcon()
{
    if (!FIconShown)
        return;
    Notify(NIM_DELETE);
    FIconShown = false;
}

HICON TSystray::GetIconHandle() const
{
    return FIcon.Empty() ? Application->Icon() : FIcon.Handle();
}

void TSystray::SetEnabled(bool enabled)
{
    if (enabled == FEnabled)
        return;
    FEnabled = enabled;
    // Only a main form minimised by its own window state; minimising the application alone
    // leaves that state as it is.
    const TForm* main = Application->MainForm();
    if (!main || !IsIconic(main->Handle()))
        return;
    if (enabled) {
        AddIcon();
        ShowWindow(Application->Handle(), SW_HIDE);
    } else {
        RemoveIcon();
        ShowWindow(Application->Handle(), SW_SHOW);
    }
}

void TSystray::SetIcon(const TIcon& icon)
{
    FIcon.Assign(icon);
    if (FEnabled && FIconShown)
        UpdateIcon();
}

void TSystray::SetHint(const std::string& hint)
{
    if (hint == FHint)
        return;
    FHint = hint;
    if (FEnabled && FIconShown)
        UpdateIcon();
}

void TSystray::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TSystray::LeftClick()
{
    if (OnLeftClick)
        OnLeftClick(this);
}

void TSystray::RightClick()
{
    if (OnRightClick)
        OnRightClick(this);
}

void TSystray::AppMinimize()
{
    if (!FEnabled || FIconShown)
        return;
    AddIcon();
    // The hidden application window takes the task-bar button with it.
    ShowWindow(Application->Handle(), SW_HIDE);
}

void TSystray::AppRestore()
{
    if (!FEnabled || !FIconShown)
        return;
    SetForegroundWindow(Application->Handle());
    RemoveIcon();
    ShowWindow(Application->Handle(), SW_SHOW);
}

void TSystray::DefaultDblClick(TObject*)
{
    Application->Restore();
}

void TSystray::ShowPopupMenu(TObject*)
{
    if (!FPopupMenu)
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    FPopupMenu->PopupComponent = this;
    FPopupMenu->Popup(cursor.x, cursor.y);
    // Wakes the application's message loop once the menu has closed.
    PostMessageA(Application->Handle(), WM_NULL, 0, 0);
}
