/*
 * Turns a declared layout into a live window and then handles its showing, closing and keyboard
 * navigation. The constructor registers the form with the application, and Build must follow,
 * since it creates the window, the components and their event bindings before OnCreate runs.
 * FVisible and FBounds mirror the window's state: setters push them to the window, and WndProc
 * reads the position back. Notify events go through Fire, which hands an escaping exception to the
 * application.
 */
#include "Forms.h"

#include "Graphics.h"
#include "StdCtrls.h"
#include "SysUtils.h"

#include <algorithm>

// These accessors are defined here because TForm is still an incomplete type where the header
// names them. Each returns a reference, so the binding assigns to the form's own event.
TNotifyEvent& TFormDecl::TForm_OnCreate(TForm& f)
{
    return f.OnCreate;
}
TNotifyEvent& TFormDecl::TForm_OnShow(TForm& f)
{
    return f.OnShow;
}
TNotifyEvent& TFormDecl::TForm_OnHide(TForm& f)
{
    return f.OnHide;
}

TForm::TForm(TComponent* owner) : TCustomControl(owner, nullptr)
{
    // Starting hidden makes the SetVisible(true) at the end of Build a real change, which shows
    // the window and runs OnShow.
    FVisible = false;
    Application->AddForm(this);
}

TForm::~TForm()
{
    Application->RemoveForm(this);
    // The controls go while the window still exists.
    while (!Components().empty())
        delete Components().back();
    if (FIconSmall)
        DestroyIcon(FIconSmall);
    if (FIconBig)
        DestroyIcon(FIconBig);
}

DWORD TForm::Style() const
{
    // WS_VISIBLE is left out, so the window is created hidden and OnCreate runs before it appears.
    DWORD style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    switch (FBorder) {
    case bsNone:
        return style | WS_POPUP;
    case bsSingle:
        return style | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_BORDER;
    case bsSizeable:
        return style | WS_OVERLAPPEDWINDOW;
    case bsDialog:
    case bsToolWindow:
        return style | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    }
    return style;
}

DWORD TForm::ExStyle() const
{
    DWORD ex = WS_EX_CONTROLPARENT;
    if (FBorder == bsToolWindow)
        ex |= WS_EX_TOOLWINDOW;
    if (FBorder == bsDialog)
        ex |= WS_EX_DLGMODALFRAME;
    if (FStayOnTop)
        ex |= WS_EX_TOPMOST;
    return ex;
}

void TForm::Build(const TLayout& layout)
{
    const TFormDecl& d = layout.Form;
    FLoading = true;
    FText = d.FCaption;
    FBorder = d.FBorder;
    FStayOnTop = d.FStayOnTop;
    FFont = d.FFont;
    FColor = d.FColor;
    // Turns the client size into the outer size. Style() and ExStyle() read FBorder and
    // FStayOnTop, so those must be set first. With a caption, left and top become negative, hence
    // the differences below; with bsNone, 300 x 120 stays 300 x 120.
    RECT r{0, 0, d.FClientWidth, d.FClientHeight};
    AdjustWindowRectEx(&r, Style(), FALSE, ExStyle());
    int width = r.right - r.left, height = r.bottom - r.top;
    int left = d.FLeft, top = d.FTop;
    if (d.FCentered) {
        // A 320 pixel wide window on a 1920 pixel screen gets left = (1920 - 320) / 2 = 800.
        left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
    FBounds = RECT{left, top, left + width, top + height};
    CreateOwnWindow(Application->Handle(), Style(), ExStyle(), FBounds);
    if (!d.FIcon.empty()) {
        FIconSmall = LoadIconResource(d.FIcon.c_str(), 16);
        FIconBig = LoadIconResource(d.FIcon.c_str(), 32);
        // WM_SETICON does not hand over ownership; the form keeps both handles and destroys them
        // in its destructor.
        SendMessageA(FHandle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FIconSmall));
        SendMessageA(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FIconBig));
    }
    for (const auto& bind : d.FEvents)
        bind(*this);

    std::vector<TComponent*> built;
    for (const TCtlDecl& decl : layout.Controls) {
        TComponent* parent = nullptr;
        if (!decl.ParentName.empty()) {
            parent = FindComponent(decl.ParentName);
            if (!parent)
                throw Exception("Parent " + decl.ParentName + " of " + decl.Name +
                                " is not declared before it");
        }
        TComponent* c = decl.Create(*this, parent);
        c->Name = decl.Name;
        // Setters run before this component's Binders, so a change they cause finds no declared
        // handler.
        for (const auto& set : decl.Setters)
            set(*c);
        built.push_back(c);
    }
    // Links wait for a second pass because they may name a component declared later. Each
    // declaration pushed one entry or threw, so built[i] belongs to layout.Controls[i].
    for (size_t i = 0; i < built.size(); ++i)
        for (const auto& link : layout.Controls[i].Links)
            link(*built[i], *this);
    // Ctl puts the binder that fills the typed member first, ahead of that component's event
    // binders.
    for (size_t i = 0; i < built.size(); ++i)
        for (const auto& bind : layout.Controls[i].Binders)
            bind(*built[i], *this);
    for (TComponent* c : built)
        c->Loaded();
    FLoading = false;

    Fire(OnCreate);
    if (d.FVisible)
        SetVisible(true);
}

void TForm::Fire(const TNotifyEvent& event)
{
    // Calling an empty std::function would throw, so an unbound event is skipped.
    if (!event)
        return;
    try {
        event(this);
    } catch (...) {
        Application->HandleException(this);
    }
}

int TForm::ClientWidth() const
{
    RECT r{};
    GetClientRect(FHandle, &r);
    return r.right;
}

int TForm::ClientHeight() const
{
    RECT r{};
    GetClientRect(FHandle, &r);
    return r.bottom;
}

void TForm::SetClientSize(int width, int height)
{
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, Style(), FALSE, ExStyle());
    SetBounds(Left(), Top(), r.right - r.left, r.bottom - r.top);
}

void TForm::SetStayOnTop(bool onTop)
{
    FStayOnTop = onTop;
    if (FHandle)
        SetWindowPos(FHandle, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::SetVisible(bool visible)
{
    if (visible == FVisible)
        return;
    // Set before the event runs, so a handler that calls SetVisible again compares against the new
    // state.
    FVisible = visible;
    if (FHandle)
        ShowWindow(FHandle, visible ? SW_SHOW : SW_HIDE);
    if (visible)
        Fire(OnShow);
    else
        Fire(OnHide);
}

void TForm::ShowAgain()
{
    if (FVisible)
        return;
    // Recorded here too, so that a later SetVisible(false) counts as a change and runs OnHide.
    FVisible = true;
    if (FHandle)
        ShowWindow(FHandle, SW_SHOW);
}

void TForm::Close()
{
    // Without an OnClose handler the default stands and the form is hidden.
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == caNone)
        return;
    // Returns before the main form check, so minimizing the main form does not end the program.
    if (action == caMinimize) {
        ShowWindow(FHandle, SW_MINIMIZE);
        return;
    }
    Hide();
    if (Application->MainForm() == this)
        Application->Terminate();
}

void TForm::BringToFront()
{
    if (FHandle)
        SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TForm::BoundsChanged()
{
    if (FHandle)
        SetWindowPos(FHandle, nullptr, FBounds.left, FBounds.top, Width(), Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // Not passed on, because the default handling of WM_CLOSE would destroy the window.
    case WM_CLOSE:
        Close();
        return 0;
    case WM_WINDOWPOSCHANGED:
        // Picks up moves and sizing done by the user. It writes FBounds directly, not through
        // BoundsChanged, which would call SetWindowPos again. The message still goes on, as
        // default handling derives WM_SIZE and WM_MOVE from it.
        GetWindowRect(FHandle, &FBounds);
        break;
    default:
        break;
    }
    return TCustomControl::WndProc(msg, wParam, lParam);
}

// Searches depth first and returns the first match. A hidden or disabled container is skipped with
// everything inside it.
TButton* TForm::FindButton(TWinControl* parent, bool cancel)
{
    for (TControl* c : parent->Controls()) {
        if (!c->Visible() || !c->Enabled())
            continue;
        if (auto* b = dynamic_cast<TButton*>(c)) {
            if (cancel ? b->Cancel : b->Default)
                return b;
        } else if (auto* w = dynamic_cast<TWinControl*>(c)) {
            if (TButton* found = FindButton(w, cancel))
                return found;
        }
    }
    return nullptr;
}

void TForm::CollectTabStops(TWinControl* parent, std::vector<TWinControl*>& stops)
{
    std::vector<TWinControl*> children;
    for (TControl* c : parent->Controls())
        if (auto* w = dynamic_cast<TWinControl*>(c))
            children.push_back(w);
    // Explicit places first, lowest first; the others keep the order of creation.
    std::stable_sort(children.begin(), children.end(), [](TWinControl* a, TWinControl* b) {
        // As unsigned, a negative order becomes a huge number and sorts last: 2, -1, 0 comes out
        // as 0, 2, -1.
        unsigned ka = static_cast<unsigned>(a->TabOrder()), kb = static_cast<unsigned>(b->TabOrder());
        return ka < kb;
    });
    for (TWinControl* w : children) {
        if (!w->Visible() || !w->Enabled())
            continue;
        if (GetWindowLongA(w->Handle(), GWL_STYLE) & WS_TABSTOP)
            stops.push_back(w);
        // Children follow directly after their parent, so TabOrder ranks siblings alone. A
        // container without WS_TABSTOP still contributes its children.
        CollectTabStops(w, stops);
    }
}

bool TForm::DialogKey(const MSG& msg)
{
    WORD key = static_cast<WORD>(msg.wParam);
    // Asks the control that has the key whether it wants it for itself; if so, false leaves the
    // key to it.
    LRESULT code = SendMessageA(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
        return false;
    if (key == VK_TAB) {
        if (code & DLGC_WANTTAB)
            return false;
        std::vector<TWinControl*> stops;
        CollectTabStops(this, stops);
        if (stops.empty())
            return false;
        // IsChild covers a control whose focus sits in an inner window of its own.
        auto at = std::find_if(stops.begin(), stops.end(), [&](TWinControl* c) {
            return c->Handle() == msg.hwnd || IsChild(c->Handle(), msg.hwnd);
        });
        // When the focus is on none of the stops, the last index is taken, so Tab goes to the
        // first. With three stops, forward from 2 gives (2 + 1) % 3 = 0 and back from 0 gives (0 +
        // 3 - 1) % 3 = 2; adding the size first keeps the unsigned index from wrapping below zero.
        size_t index = at == stops.end() ? stops.size() - 1 : static_cast<size_t>(at - stops.begin());
        bool back = GetKeyState(VK_SHIFT) < 0;
        index = back ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size();
        stops[index]->SetFocus();
        return true;
    }
    try {
        TButton* button = nullptr;
        if (key == VK_RETURN) {
            // A focused button takes Enter itself, ahead of the form's default button.
            button = dynamic_cast<TButton*>(FromHandle(msg.hwnd));
            if (!button)
                button = FindButton(this, false);
        } else if (key == VK_ESCAPE) {
            button = FindButton(this, true);
        }
        if (!button)
            return false;
        button->Click();
    } catch (...) {
        // The key still counts as used after a failed click, so the function returns true.
        Application->HandleException(this);
    }
    return true;
}
