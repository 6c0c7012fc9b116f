/*
 * Builds the tree of components and turns window messages into virtual calls and events on its
 * controls. Setters in TControl store a value and call a hook such as BoundsChanged, which
 * windowed controls pass on to their window and graphic ones answer by invalidating the parent.
 * Messages enter through StaticWndProc for windows of the own class and SubclassProc for system
 * controls, and both reach WndProc by way of SafeDispatch. A parent hands its children's
 * notifications back to them, and it paints, hit-tests and tracks the mouse for the graphic
 * children, which have no window. FControls holds the stacking order, with the last entry on top.
 */
#include "Controls.h"

#include "Application.h"
#include "Menus.h"
#include "SysUtils.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

namespace
{

const char* const ControlProp = "TWinControl.Object";
const char* const OwnClassName = "TWinControl";

HWND AppToolTip()
{
    static HWND tip = nullptr;
    // One tooltip window serves all controls. It is made on first use and made again if it has
    // been destroyed; callers can get null when creation fails.
    if (!tip || !IsWindow(tip)) {
        tip =
            CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
        // A maximum width turns on wrapping, without which a tip stays on a single line.
        if (tip)
            SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 400);
    }
    return tip;
}

TMouseButton ButtonOf(UINT msg)
{
    switch (msg) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return mbRight;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return mbMiddle;
    default:
        return mbLeft;
    }
}

TShiftState MouseShift(WPARAM keys)
{
    TShiftState s = 0;
    if (keys & MK_SHIFT)
        s |= ssShift;
    if (keys & MK_CONTROL)
        s |= ssCtrl;
    if (keys & MK_LBUTTON)
        s |= ssLeft;
    if (keys & MK_RBUTTON)
        s |= ssRight;
    if (keys & MK_MBUTTON)
        s |= ssMiddle;
    // Mouse messages carry no flag for Alt, so it is read from the key state, where a negative
    // value means pressed.
    if (GetKeyState(VK_MENU) < 0)
        s |= ssAlt;
    return s;
}

void RegisterOwnClass()
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = TWinControl::StaticWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = OwnClassName;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        RaiseLastOSError();
    registered = true;
}

// Runs a message through a control's handler; an exception goes to the application's handler.
LRESULT SafeDispatch(TWinControl* control, LRESULT (*call)(TWinControl*, UINT, WPARAM, LPARAM), UINT msg,
                     WPARAM wParam, LPARAM lParam)
{
    // An exception must not unwind through the system code that called the window procedure. It
    // ends here, and the message gets the result 0.
    try {
        return call(control, msg, wParam, lParam);
    } catch (...) {
        Application->HandleException(control);
        return 0;
    }
}

} // namespace

COLORREF ColorToRGB(TColor color)
{
    // With the clSystemColor flag set, the low byte is an index for GetSysColor instead of a part
    // of the colour.
    if (color & clSystemColor)
        return GetSysColor(static_cast<int>(color & 0xFF));
    return static_cast<COLORREF>(color);
}

HCURSOR CursorHandle(TCursor cursor)
{
    // Cursors not listed below, crDefault among them, come out as the arrow. These are shared
    // system cursors, so callers must not destroy them.
    LPCSTR id = reinterpret_cast<LPCSTR>(IDC_ARROW);
    switch (cursor) {
    case crHandPoint:
        id = reinterpret_cast<LPCSTR>(IDC_HAND);
        break;
    case crHourGlass:
        id = reinterpret_cast<LPCSTR>(IDC_WAIT);
        break;
    case crIBeam:
        id = reinterpret_cast<LPCSTR>(IDC_IBEAM);
        break;
    default:
        break;
    }
    return LoadCursorA(nullptr, id);
}

TShiftState KeyShiftState()
{
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        s |= ssAlt;
    return s;
}

// ---- TFontHandle

TFontHandle::TFontHandle(const TFont& font)
{
    HDC screen = GetDC(nullptr);
    // Points to pixels: size 10 at 96 dpi gives 13. The minus sign asks for that character height
    // without the internal leading, as point sizes are meant.
    int height = -MulDiv(font.Size, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    FHandle = CreateFontA(height, 0, 0, 0, (font.Style & fsBold) ? FW_BOLD : FW_NORMAL,
                          (font.Style & fsItalic) != 0, (font.Style & fsUnderline) != 0, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, font.Name.c_str());
}

TFontHandle::~TFontHandle()
{
    if (FHandle)
        DeleteObject(FHandle);
}

// ---- TComponent

TComponent::TComponent(TComponent* owner) : FOwner(owner)
{
    if (FOwner)
        FOwner->FComponents.push_back(this);
}

// An owner deletes what it owns, and a component deleted on its own leaves the owner's list, so
// nothing is deleted twice.
TComponent::~TComponent()
{
    // Sub-components go in reverse order of creation, so children go before their parents.
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        delete last; // removes itself from FComponents
    }
    if (FOwner) {
        auto& list = FOwner->FComponents;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    // Looks at direct sub-components only and ignores case; with equal names the first one created
    // wins.
    for (TComponent* c : FComponents)
        if (lstrcmpiA(c->Name.c_str(), name.c_str()) == 0)
            return c;
    return nullptr;
}

bool TComponent::Loading() const
{
    // Asks up the chain of owners, so everything on a form counts as loading while the form does.
    return FLoading || (FOwner && FOwner->Loading());
}

// ---- TControl

TControl::TControl(TComponent* owner, TWinControl* parent) : TComponent(owner), FParent(parent)
{
    // The font and colour are copied once. Later changes to the parent do not reach children that
    // already exist.
    if (FParent) {
        FFont = FParent->FFont;
        FColor = FParent->FColor;
        FParent->AddChild(this);
    }
}

TControl::~TControl()
{
    // For a windowed control TWinControl's destructor has already done this, and the call returns
    // at once.
    RemoveHintTool();
    if (FParent)
        FParent->RemoveChild(this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Negative sizes become zero, so right and bottom never lie before left and top.
    RECT r{left, top, left + std::max(width, 0), top + std::max(height, 0)};
    if (EqualRect(&r, &FBounds))
        return;
    FBounds = r;
    BoundsChanged();
    // The hint of a graphic control is tied to a rectangle in the parent, so it has to follow a
    // move.
    UpdateHintTool();
}

void TControl::SetVisible(bool visible)
{
    if (visible == FVisible)
        return;
    FVisible = visible;
    VisibleChanged();
    UpdateHintTool();
}

bool TControl::Showing() const
{
    // A control shows only if it and all its parents are visible; its own flag may be true on a
    // hidden panel.
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FVisible)
            return false;
    return true;
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == FEnabled)
        return;
    FEnabled = enabled;
    EnabledChanged();
}

void TControl::SetText(const std::string& text)
{
    // Text is virtual and reads the live window text of a windowed control. What the user typed
    // therefore counts in this comparison, where FText could be out of date.
    if (text == Text())
        return;
    FText = text;
    TextChanged();
}

void TControl::SetHint(const std::string& hint)
{
    if (hint == FHint)
        return;
    FHint = hint;
    UpdateHintTool();
}

void TControl::SetCursor(TCursor cursor)
{
    if (cursor == FCursor)
        return;
    FCursor = cursor;
    // Show the new cursor at once when the mouse is over one of the layer's windows.
    POINT p;
    if (!GetCursorPos(&p))
        return;
    HWND under = WindowFromPoint(p);
    // Imitates the message the system sends on a mouse move. HTCLIENT is needed, since
    // HandleSetCursor ignores other hit codes.
    if (under && TWinControl::FromHandle(under))
        SendMessageA(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

void TControl::SetFont(const TFont& font)
{
    if (font == FFont)
        return;
    FFont = font;
    FontChanged();
}

void TControl::SetFontStyle(TFontStyles style)
{
    // Works on a copy and goes through SetFont, so the check for a real change and the FontChanged
    // call stay in one place.
    TFont f = FFont;
    f.Style = style;
    SetFont(f);
}

void TControl::SetFontColor(TColor color)
{
    TFont f = FFont;
    f.Color = color;
    SetFont(f);
}

void TControl::SetColor(TColor color)
{
    if (color == FColor)
        return;
    FColor = color;
    ColorChanged();
}

// A plain control has no surface to repaint; graphic and windowed controls override both.
void TControl::Invalidate() {}
void TControl::Update() {}

void TControl::BringToFront()
{
    if (FParent)
        FParent->RaiseChild(this, true);
}

void TControl::SendToBack()
{
    if (FParent)
        FParent->RaiseChild(this, false);
}

POINT TControl::ClientToScreen(POINT p) const
{
    if (IsWindowed()) {
        ::ClientToScreen(static_cast<const TWinControl*>(this)->Handle(), &p);
        return p;
    }
    // Without a window the point is first moved into the parent's coordinates, and the parent goes
    // on from there. Point (3, 4) in a control at (10, 20) becomes (13, 24) in the parent.
    p.x += FBounds.left;
    p.y += FBounds.top;
    return FParent ? FParent->ClientToScreen(p) : p;
}

POINT TControl::ScreenToClient(POINT p) const
{
    if (IsWindowed()) {
        ::ScreenToClient(static_cast<const TWinControl*>(this)->Handle(), &p);
        return p;
    }
    // The reverse order of ClientToScreen: the parent converts first, then the own offset comes
    // off.
    p = FParent ? FParent->ScreenToClient(p) : p;
    p.x -= FBounds.left;
    p.y -= FBounds.top;
    return p;
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TControl::RemoveHintTool()
{
    if (!FHintHost)
        return;
    // The tooltip finds a tool by the pair of window and id, so the values saved at registration
    // are used instead of working them out again.
    TOOLINFOA ti{};
    ti.cbSize = TTTOOLINFOA_V2_SIZE;
    ti.hwnd = FHintHost;
    ti.uId = FHintId;
    SendMessageA(AppToolTip(), TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    FHintHost = nullptr;
    FHintId = 0;
}

void TControl::UpdateHintTool()
{
    // Always removes and adds again, which lets one path serve changes of text, place and
    // visibility.
    RemoveHintTool();
    HWND self = IsWindowed() ? static_cast<TWinControl*>(this)->FHandle : nullptr;
    HWND host = FParent ? FParent->FHandle : self; // a form's own window hosts its hint
    // A hidden graphic control must not keep a tool, as its rectangle in the visible parent would
    // still bring up the hint. A hidden window gets no mouse and needs no such check.
    if (!host || FHint.empty() || (!self && !FVisible))
        return;
    HWND tip = AppToolTip();
    if (!tip)
        return;
    TOOLINFOA ti{};
    // This size is accepted by the older common controls as well, which refuse the full structure.
    ti.cbSize = TTTOOLINFOA_V2_SIZE;
    ti.hwnd = host;
    // A windowed control is identified by its window, and its whole area is the tool. A graphic
    // one uses the object's address as an id unique within the parent, together with its bounds.
    ti.uId = self ? reinterpret_cast<UINT_PTR>(self) : reinterpret_cast<UINT_PTR>(this);
    // TTF_SUBCLASS lets the tooltip watch the host's mouse messages itself, so none have to be
    // relayed to it.
    ti.uFlags = TTF_SUBCLASS | (self ? TTF_IDISHWND : 0u);
    ti.rect = self ? RECT{} : FBounds;
    ti.lpszText = const_cast<char*>(FHint.c_str());
    // Recorded only on success, so RemoveHintTool does not try to delete a tool that was not
    // added.
    if (SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti))) {
        FHintHost = host;
        FHintId = ti.uId;
    }
}

// ---- TGraphicControl

void TGraphicControl::Invalidate()
{
    if (FParent && FParent->Handle()) {
        RECT r = FBounds;
        // No erase is asked for, because the parent's painting fills the background itself.
        InvalidateRect(FParent->Handle(), &r, FALSE);
    }
}

void TGraphicControl::Update()
{
    if (FParent)
        FParent->Update();
}

// FBounds already holds the new place and the old one is no longer known, so the whole parent is
// repainted.
void TGraphicControl::BoundsChanged()
{
    // The old place was invalidated by the parent when it last painted; repaint both.
    if (FParent && FParent->Handle())
        InvalidateRect(FParent->Handle(), nullptr, FALSE);
}

void TGraphicControl::VisibleChanged()
{
    // Hiding needs this as much as showing: the parent must paint what was covered.
    Invalidate();
}

// ---- TWinControl

TWinControl::TWinControl(TComponent* owner, TWinControl* parent) : TControl(owner, parent) {}

TWinControl::~TWinControl()
{
    // Done while FHandle is still valid and before the window that the tool names is destroyed.
    RemoveHintTool();
    // If the parent window was destroyed first, it took this window along and WM_NCDESTROY has
    // cleared FHandle, so nothing is destroyed twice.
    if (FHandle) {
        HWND h = FHandle;
        // All links are cut before DestroyWindow, so that its last messages do not call WndProc on
        // an object being destroyed.
        if (FOwnClass)
            SetWindowLongPtrA(h, GWLP_USERDATA, 0);
        else
            RemoveWindowSubclass(h, SubclassProc, 0);
        RemovePropA(h, ControlProp);
        FHandle = nullptr;
        DestroyWindow(h);
    }
    if (FBrush)
        DeleteObject(FBrush);
}

TWinControl* TWinControl::FromHandle(HWND hwnd)
{
    // Windows that do not belong to this layer lack the property and give null, which callers must
    // expect.
    return hwnd ? static_cast<TWinControl*>(GetPropA(hwnd, ControlProp)) : nullptr;
}

void TWinControl::CreateSystemControl(const char* className, DWORD style, DWORD exStyle)
{
    HWND parent = FParent ? FParent->FHandle : nullptr;
    FHandle = CreateWindowExA(exStyle, className, FText.c_str(),
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, FBounds.left, FBounds.top,
                              Width(), Height(), parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!FHandle)
        RaiseLastOSError();
    // The object is attached after creation, so messages sent while a system control is being
    // created do not reach WndProc.
    SetPropA(FHandle, ControlProp, this);
    SetWindowSubclass(FHandle, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
    // The system puts a new child window at the bottom of the stack. Moving it to the top matches
    // FControls, where a new child is last and therefore topmost.
    SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    FontChanged();
}

void TWinControl::CreateOwnWindow(HWND parent, DWORD style, DWORD exStyle, const RECT& bounds)
{
    RegisterOwnClass();
    // Must be set before the window is created: messages arrive during creation, and
    // DefaultHandler would otherwise choose the subclass route for a window that has no subclass.
    FOwnClass = true;
    // FHandle is not assigned here; StaticWndProc sets it on WM_NCCREATE from the pointer passed
    // along.
    HWND h = CreateWindowExA(exStyle, OwnClassName, FText.c_str(), style, bounds.left, bounds.top,
                             bounds.right - bounds.left, bounds.bottom - bounds.top, parent, nullptr,
                             GetModuleHandleA(nullptr), this);
    if (!h)
        RaiseLastOSError();
    if (style & WS_CHILD)
        SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    FontChanged();
}

LRESULT CALLBACK TWinControl::StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TWinControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // Binds window and object in both directions before the message goes on, so WndProc can
    // already use FHandle.
    if (msg == WM_NCCREATE) {
        self = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        SetPropA(hwnd, ControlProp, self);
        self->FHandle = hwnd;
    }
    // Some messages come before WM_NCCREATE, and others after the destructor has cut the link;
    // neither has an object to go to.
    if (!self)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // The last message of a window. The object survives it with a null FHandle, so later calls
    // find no window instead of a dead one.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        RemovePropA(hwnd, ControlProp);
        self->FHandle = nullptr;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    return SafeDispatch(
        self, [](TWinControl* c, UINT m, WPARAM w, LPARAM l) { return c->WndProc(m, w, l); }, msg, wParam,
        lParam);
}

LRESULT CALLBACK TWinControl::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR refData)
{
    auto* self = reinterpret_cast<TWinControl*>(refData);
    if (msg == WM_NCDESTROY) {
        // The subclass must go before the window does, and the control still receives the message
        // through DefSubclassProc.
        RemoveWindowSubclass(hwnd, SubclassProc, 0);
        RemovePropA(hwnd, ControlProp);
        self->FHandle = nullptr;
        return DefSubclassProc(hwnd, msg, wParam, lParam);
    }
    return SafeDispatch(
        self, [](TWinControl* c, UINT m, WPARAM w, LPARAM l) { return c->WndProc(m, w, l); }, msg, wParam,
        lParam);
}

// The only way on for messages that WndProc does not settle. A subclassed control must get them
// through DefSubclassProc, or its own behaviour would be lost.
LRESULT TWinControl::DefaultHandler(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (FOwnClass)
        return DefWindowProcA(FHandle, msg, wParam, lParam);
    return DefSubclassProc(FHandle, msg, wParam, lParam);
}

LRESULT TWinControl::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_COMMAND:
        // lParam is null for commands from menus and accelerators, which have no control to hand
        // them to.
        if (lParam) {
            TWinControl* child = FromHandle(reinterpret_cast<HWND>(lParam));
            if (child && child != this && child->CommandNotify(HIWORD(wParam)))
                return 0;
        }
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        TWinControl* child = FromHandle(header->hwndFrom);
        LRESULT result = 0;
        // A control reports to its parent window, and here the notice goes back to the control's
        // own object. If that declines, its result is dropped and default handling follows.
        if (child && child != this && child->Notify(header, result))
            return result;
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        // A null lParam means the window's own scroll bars, not an up-down or scroll bar control.
        if (lParam) {
            TWinControl* child = FromHandle(reinterpret_cast<HWND>(lParam));
            if (child && child != this && child->ScrollNotify(LOWORD(wParam)))
                return 0;
        }
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: {
        TWinControl* child = FromHandle(reinterpret_cast<HWND>(lParam));
        // The child picks its own text and background colours and returns the brush for them. It
        // keeps the brush, so the receiver must not delete it.
        if (child && child != this)
            return reinterpret_cast<LRESULT>(child->CtlColor(reinterpret_cast<HDC>(wParam)));
        break;
    }
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wParam) == FHandle) {
            if (HandleSetCursor(lParam))
                return TRUE;
        } else if (LOWORD(lParam) == HTCLIENT && FCursor != crDefault) {
            // A child without a cursor of its own asks its parent first: it shows this window's
            // cursor (the hourglass while the window is busy).
            ::SetCursor(CursorHandle(FCursor));
            // TRUE ends the search, so the child does not set its own cursor afterwards.
            return TRUE;
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (KeyDown(static_cast<WORD>(wParam)))
            return 0;
        break;
    case WM_CONTEXTMENU:
        // An unhandled request climbs from child to parent. wParam still names the window that was
        // clicked, so the parent's menu does not open for a child.
        if (FPopupMenu && reinterpret_cast<HWND>(wParam) == FHandle) {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Both -1 means the keyboard asked, with no mouse position. The menu then opens at the
            // centre: (150, 100) in a window of 300 by 200.
            if (p.x == -1 && p.y == -1) {
                p = {Width() / 2, Height() / 2};
                ::ClientToScreen(FHandle, &p);
            }
            // Set before Popup, so that while the menu is open it can be told which control it
            // belongs to.
            FPopupMenu->PopupComponent = this;
            FPopupMenu->Popup(p.x, p.y);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        if (FOwnClass)
            return 1; // WM_PAINT fills the background together with the graphic children
        break;
    case WM_PAINT:
        if (FOwnClass) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(FHandle, &ps);
            RECT client;
            GetClientRect(FHandle, &client);
            // Painted off screen first so stacked pictures do not flicker.
            HDC mem = CreateCompatibleDC(dc);
            // At least 1 by 1, since a client area can be empty and a bitmap needs a size.
            HBITMAP bmp =
                CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
            HGDIOBJ old = SelectObject(mem, bmp);
            PaintWindow(mem, ps.rcPaint);
            BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                   ps.rcPaint.bottom - ps.rcPaint.top, mem, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
            // The bitmap has to be out of the device context before it can be deleted.
            SelectObject(mem, old);
            DeleteObject(bmp);
            DeleteDC(mem);
            EndPaint(FHandle, &ps);
            return 0;
        }
        break;
    // The caller supplies the device context here, so there is no BeginPaint and the whole client
    // area is drawn.
    case WM_PRINTCLIENT:
        if (FOwnClass) {
            RECT client;
            GetClientRect(FHandle, &client);
            PaintWindow(reinterpret_cast<HDC>(wParam), client);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_CAPTURECHANGED:
        // System controls do their own mouse handling; only windows of the own class share the
        // mouse with graphic children.
        if (FOwnClass) {
            bool handled = false;
            LRESULT r = HandleMouse(msg, wParam, lParam, handled);
            if (handled)
                return r;
        }
        break;
    default:
        break;
    }
    return DefaultHandler(msg, wParam, lParam);
}

bool TWinControl::HandleSetCursor(LPARAM lParam)
{
    // Borders and captions are left to the system, which shows the sizing arrows there.
    if (LOWORD(lParam) != HTCLIENT)
        return false;
    POINT p;
    GetCursorPos(&p);
    ::ScreenToClient(FHandle, &p);
    TCursor cursor = CursorAt(p);
    // No cursor was asked for, so default handling runs, and that lets the parent choose first.
    if (cursor == crDefault)
        return false;
    ::SetCursor(CursorHandle(cursor));
    return true;
}

TCursor TWinControl::CursorAt(POINT p) const
{
    if (FOwnClass) {
        TGraphicControl* g = GraphicControlAt(p);
        if (g && g->Cursor() != crDefault)
            return g->Cursor();
    }
    return FCursor;
}

TGraphicControl* TWinControl::GraphicControlAt(POINT p) const
{
    // Runs backwards because the last child is painted on top. Hidden and disabled children are
    // skipped, so the mouse reaches what lies beneath them.
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (c->IsWindowed() || !c->Visible() || !c->Enabled())
            continue;
        RECT r = c->BoundsRect();
        // The right and bottom edges do not count as inside. The cast relies on each child without
        // a window being a TGraphicControl.
        if (PtInRect(&r, p))
            return static_cast<TGraphicControl*>(c);
    }
    return nullptr;
}

LRESULT TWinControl::HandleMouse(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled)
{
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        handled = true;
        TGraphicControl* g = GraphicControlAt(p);
        // A press on bare background goes to the window itself, with no capture.
        if (!g) {
            MouseDown(ButtonOf(msg), MouseShift(wParam), p.x, p.y);
            return 0;
        }
        // The control that took the press gets the release, wherever the mouse is then.
        FCaptureControl = g;
        FCaptureButton = ButtonOf(msg);
        // Capture brings the release here even if the button comes up outside the window.
        SetCapture(FHandle);
        // Children get coordinates relative to themselves: (50, 40) over a control at (30, 10)
        // arrives as (20, 30). This call comes last, since its handler may free the control.
        g->MouseDown(ButtonOf(msg), MouseShift(wParam), p.x - g->Left(), p.y - g->Top());
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        handled = true;
        TGraphicControl* g = FCaptureControl;
        // While a graphic child holds the press, the release of another button is ignored and the
        // press goes on. Without such a child the window gets the release.
        if (!g || ButtonOf(msg) != FCaptureButton) {
            if (!g)
                MouseUp(ButtonOf(msg), MouseShift(wParam), p.x, p.y);
            return 0;
        }
        // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED straight back into this
        // method; g keeps the control for the rest.
        FCaptureControl = nullptr;
        ReleaseCapture();
        RECT r = g->BoundsRect();
        bool inside = PtInRect(&r, p) != FALSE;
        TMouseButton button = ButtonOf(msg);
        // Worked out before Click, whose handler may free the control and with it the bounds.
        int x = p.x - g->Left(), y = p.y - g->Top();
        // A click takes the left button and a release inside the bounds, so dragging off the
        // control cancels it.
        if (button == mbLeft && inside)
            g->Click();
        // The click handler may have removed the control.
        if (std::find(FControls.begin(), FControls.end(), g) != FControls.end())
            g->MouseUp(button, MouseShift(wParam), x, y);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window has taken the mouse, so the press is abandoned without a click or a
        // release event.
        if (reinterpret_cast<HWND>(lParam) != FHandle)
            FCaptureControl = nullptr;
        return 0;
    case WM_MOUSEMOVE:
        // handled stays false, so a move goes on to default handling as well.
        TrackHover(p);
        return 0;
    case WM_MOUSELEAVE:
        // The system's leave request is used up once it has reported, so the next move has to ask
        // again.
        FTrackingLeave = false;
        if (FHoverControl) {
            TControl* old = FHoverControl;
            FHoverControl = nullptr;
            old->MouseLeave();
        }
        handled = true;
        return 0;
    default:
        return 0;
    }
}

void TWinControl::TrackHover(POINT p)
{
    TControl* now = GraphicControlAt(p);
    // Off all graphic children the window itself is the hovered control and gets the enter and
    // leave events.
    if (!now)
        now = this;
    if (!FTrackingLeave) {
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, FHandle, 0};
        FTrackingLeave = TrackMouseEvent(&tme) != FALSE;
    }
    if (now == FHoverControl)
        return;
    TControl* old = FHoverControl;
    // Recorded before the handlers run, so that they and RemoveChild see the new state.
    FHoverControl = now;
    if (old)
        old->MouseLeave();
    // The leave handler may have removed the new control. RemoveChild then clears FHoverControl,
    // and the stale pointer is not used.
    if (FHoverControl == now)
        now->MouseEnter();
}

void TWinControl::AddChild(TControl* control)
{
    FControls.push_back(control);
}

void TWinControl::RemoveChild(TControl* control)
{
    FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
    // Handlers may free a control in the middle of a press or a hover, so both pointers must let
    // go of it here.
    if (FCaptureControl == control)
        FCaptureControl = nullptr;
    if (FHoverControl == control)
        FHoverControl = nullptr;
    if (!control->IsWindowed()) {
        RECT r = control->BoundsRect();
        InvalidateRect(FHandle, &r, FALSE);
    }
}

void TWinControl::RaiseChild(TControl* control, bool toTop)
{
    auto it = std::find(FControls.begin(), FControls.end(), control);
    if (it == FControls.end())
        return;
    // Taken out and put back at the end for the top or at the start for the bottom. For graphic
    // children this order alone decides painting and hits; windows are restacked below to agree
    // with it.
    FControls.erase(it);
    if (toTop)
        FControls.push_back(control);
    else
        FControls.insert(FControls.begin(), control);
    if (control->IsWindowed())
        SetWindowPos(static_cast<TWinControl*>(control)->FHandle, toTop ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    else
        control->Invalidate();
}

std::string TWinControl::Text() const
{
    if (!FHandle)
        return FText;
    int length = GetWindowTextLengthA(FHandle);
    // One byte more than the length leaves room for the terminator. The string is then cut to what
    // was really copied, as the reported length can be larger than the text.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int got = GetWindowTextA(FHandle, &text[0], length + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

void TWinControl::TextChanged()
{
    if (FHandle)
        SetWindowTextA(FHandle, FText.c_str());
}

void TWinControl::SetVisible(bool visible)
{
    if (visible == FVisible)
        return;
    FVisible = visible;
    // SW_SHOWNA shows the window without activating it, so making a control visible does not take
    // the focus.
    if (FHandle)
        ShowWindow(FHandle, visible ? SW_SHOWNA : SW_HIDE);
    VisibleChanged();
    UpdateHintTool();
}

void TWinControl::BoundsChanged()
{
    if (FHandle)
        SetWindowPos(FHandle, nullptr, FBounds.left, FBounds.top, Width(), Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinControl::EnabledChanged()
{
    if (FHandle)
        EnableWindow(FHandle, FEnabled);
}

void TWinControl::FontChanged()
{
    // The window just borrows the font, so the object is kept in a member for as long as the
    // window uses it.
    FFontHandle = std::make_unique<TFontHandle>(FFont);
    if (FHandle) {
        SendMessageA(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFontHandle->Get()), TRUE);
        InvalidateRect(FHandle, nullptr, TRUE);
    }
}

bool TWinControl::Focused() const
{
    // Without the first test a control with no window would seem focused whenever no window of the
    // thread has the focus, as both handles would be null.
    return FHandle && GetFocus() == FHandle;
}

void TWinControl::SetFocus()
{
    if (FHandle)
        ::SetFocus(FHandle);
}

void TWinControl::Invalidate()
{
    if (FHandle)
        InvalidateRect(FHandle, nullptr, TRUE);
}

void TWinControl::Update()
{
    if (FHandle)
        UpdateWindow(FHandle);
}

HBRUSH TWinControl::BackgroundBrush()
{
    // The brush is cached and remade when FColor differs from the colour it was made for. The
    // control owns it, and a returned handle is good until the next such change.
    if (!FBrush || FBrushColor != FColor) {
        if (FBrush)
            DeleteObject(FBrush);
        FBrush = CreateSolidBrush(ColorToRGB(FColor));
        FBrushColor = FColor;
    }
    return FBrush;
}

HBRUSH TWinControl::CtlColor(HDC dc)
{
    // Disabled controls are drawn in the system's grey, whatever their font colour.
    SetTextColor(dc, ColorToRGB(FEnabled ? FFont.Color : clGrayText));
    SetBkColor(dc, ColorToRGB(FColor));
    return BackgroundBrush();
}

void TWinControl::PaintWindow(HDC dc, const RECT& clip)
{
    // The background goes first, because graphic children are drawn over it and WM_ERASEBKGND
    // painted nothing.
    FillRect(dc, &clip, BackgroundBrush());
    PaintGraphicChildren(dc, clip);
}

void TWinControl::PaintGraphicChildren(HDC dc, const RECT& clip)
{
    // Runs from bottom to top, the opposite of GraphicControlAt, so the topmost picture is also
    // the one that takes the mouse.
    for (TControl* c : FControls) {
        if (c->IsWindowed() || !c->Visible())
            continue;
        RECT r = c->BoundsRect(), common;
        if (!IntersectRect(&common, &r, &clip))
            continue;
        // Saving and restoring drops the clipping and anything Paint selected, so one child cannot
        // affect the next.
        int saved = SaveDC(dc);
        IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
        // r is in the window's coordinates, so Paint must draw at r.left and r.top and not at
        // zero.
        static_cast<TGraphicControl*>(c)->Paint(dc, r);
        RestoreDC(dc, saved);
    }
}

bool TWinControl::KeyDown(WORD key)
{
    if (!FPopupMenu)
        return false;
    // The key is joined with the Shift, Ctrl and Alt state of this moment. The menu's answer
    // decides whether WndProc swallows the key or passes it on.
    TShortCut shortCut = ShortCut(key, KeyShiftState());
    return FPopupMenu->IsShortCut(shortCut);
}
