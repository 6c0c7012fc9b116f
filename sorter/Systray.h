// The notification-area icon: while the application is minimised, the program sits as an icon in
// the notification area instead of on the task bar. A double click on the icon restores the
// application, a right click pops up a menu at the cursor. The component takes over the
// application's minimise and restore; one instance per program, living as long as the program.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include "Application.h"
#include "Controls.h"
#include "Graphics.h"
#include "Menus.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class TSystray : public TComponent
{
  public:
    // The message the shell sends to the hidden window for the icon's mouse messages.
    static constexpr UINT WM_TRAYICON = 0x0800;
    // The tip's room in the record: 63 characters and the terminating zero.
    static constexpr std::size_t TipBytes = 64;

    explicit TSystray(TComponent* owner);
    ~TSystray() override;

    // While false, clicks on the icon do nothing and minimising adds no icon.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    // The icon to show; empty shows the application's icon.
    const TIcon& Icon() const { return FIcon; }
    void SetIcon(const TIcon& icon);
    // The icon's tip; only its first 63 characters are shown.
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& hint);
    // The right click's menu; not owned, it must live as long as this component.
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* menu) { FPopupMenu = menu; }

    // A double click restores the application (DefaultDblClick) unless another handler is set.
    TNotifyEvent OnDblClick;
    TNotifyEvent OnLeftClick;
    // A right click shows PopupMenu (ShowPopupMenu) unless another handler is set.
    TNotifyEvent OnRightClick;

    // Puts the icon into the notification area, changes it, takes it out again.
    void AddIcon();
    void UpdateIcon();
    void RemoveIcon();
    bool IconShown() const { return FIconShown; }
    HICON GetIconHandle() const;
    // The hidden window that receives the icon's messages.
    HWND WindowHandle() const { return FWindow->Handle(); }

    // Fire the events; a descendant may change what each does.
    virtual void DblClick();
    virtual void LeftClick();
    virtual void RightClick();
    // Bound to the application's OnMinimize and OnRestore.
    virtual void AppMinimize();
    virtual void AppRestore();

    void DefaultDblClick(TObject* Sender);
    void ShowPopupMenu(TObject* Sender);

    // For tests: when set, sees every record just before it goes to the shell.
    static std::function<void(DWORD message, const NOTIFYICONDATAA& data)> NotifyHook;

  private:
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void CopyHintToTip();
    void Notify(DWORD message);

    std::unique_ptr<TMessageWindow> FWindow;
    bool FIconShown = false;
    bool FEnabled = true;
    TIcon FIcon;
    std::string FHint;
    TPopupMenu* FPopupMenu = nullptr;
    NOTIFYICONDATAA FIconData{};
};
