/*
 * Implements the standard controls in two ways: the label paints itself through a device context,
 * while the others wrap system window classes and work by sending them messages. Edit text, list
 * items and tick marks live in the system control, so the getters ask the window each time and no
 * copy is kept here. What the user does comes back as a notification code in CommandNotify, which
 * runs the matching event and returns true, or returns false for codes it does not handle. The
 * label has one path of its own: changes of text, font or auto-sizing lead to AdjustBounds, which
 * measures with the same cached font that Paint draws with.
 */
#include "StdCtrls.h"

#include <windowsx.h>

#include <vector>

// ---- TLabel

TLabel::TLabel(TComponent* owner, TWinControl* parent) : TGraphicControl(owner, parent) {}

void TLabel::SetTransparent(bool transparent)
{
    FTransparent = transparent;
    Invalidate();
}

void TLabel::SetAlignment(TAlignment alignment)
{
    FAlignment = alignment;
    Invalidate();
}

// Switching this on resizes the label at once; switching it off leaves the present size, because
// AdjustBounds then returns early.
void TLabel::SetAutoSize(bool autoSize)
{
    FAutoSize = autoSize;
    AdjustBounds();
}

void TLabel::TextChanged()
{
    AdjustBounds();
    Invalidate();
}

// The font is created on first use and kept until FontChanged drops it. The handle stays owned by
// FFontHandle, so callers must not delete it.
HFONT TLabel::FontHandle()
{
    if (!FFontHandle)
        FFontHandle = std::make_unique<TFontHandle>(FFont);
    return FFontHandle->Get();
}

void TLabel::FontChanged()
{
    // The cached font has to go before AdjustBounds runs, or the text would be measured with the
    // old one.
    FFontHandle.reset();
    AdjustBounds();
    Invalidate();
}

void TLabel::AdjustBounds()
{
    if (!FAutoSize)
        return;
    // DT_CALCRECT only measures and draws nothing, so the screen's device context is enough.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontHandle());
    RECT r{0, 0, 0, 0};
    // A space stands in for empty text so that the label keeps the height of one line; its width
    // is set to 0 below.
    std::string text = FText.empty() ? std::string(" ") : FText;
    DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_EXPANDTABS | (ShowAccelChar ? 0u : DT_NOPREFIX));
    // The old font goes back before the context is released, so that ours is no longer selected
    // when it is deleted later.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    int width = FText.empty() ? 0 : r.right;
    int left = Left();
    // Keeps the right edge in place: with left 100 and width 50, a new width of 80 gives left 100
    // + 50 - 80 = 70, and the edge stays at 150. Centred labels keep their left edge.
    if (FAlignment == taRightJustify)
        left = Left() + Width() - width;
    SetBounds(left, Top(), width, r.bottom);
}

void TLabel::Paint(HDC dc, const RECT& rect)
{
    if (!FTransparent) {
        HBRUSH brush = CreateSolidBrush(ColorToRGB(FColor));
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }
    HGDIOBJ old = SelectObject(dc, FontHandle());
    // Without this the text would be drawn on filled character cells, covering the picture or
    // background beneath.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(FEnabled ? FFont.Color : clGrayText));
    UINT align = FAlignment == taRightJustify ? DT_RIGHT : FAlignment == taCenter ? DT_CENTER : DT_LEFT;
    RECT r = rect;
    // The tab and ampersand flags must match those in AdjustBounds, or the measured size would not
    // fit the drawn text.
    DrawTextA(dc, FText.c_str(), -1, &r, align | DT_EXPANDTABS | (ShowAccelChar ? 0u : DT_NOPREFIX));
    SelectObject(dc, old);
}

// ---- TButton

TButton::TButton(TComponent* owner, TWinControl* parent) : TWinControl(owner, parent)
{
    CreateSystemControl("BUTTON", BS_PUSHBUTTON | WS_TABSTOP);
}

bool TButton::CommandNotify(WORD code)
{
    if (code != BN_CLICKED)
        return false;
    Click();
    return true;
}

// ---- TEdit

TEdit::TEdit(TComponent* owner, TWinControl* parent) : TEdit(owner, parent, ES_AUTOHSCROLL) {}

// Shared by the single-line box and the memo, whose constructors differ only in the edit styles
// they pass.
TEdit::TEdit(TComponent* owner, TWinControl* parent, DWORD style) : TWinControl(owner, parent)
{
    FColor = clWindow;
    FFont.Color = clWindowText;
    CreateSystemControl("EDIT", style | WS_TABSTOP, WS_EX_CLIENTEDGE);
}

bool TEdit::CommandNotify(WORD code)
{
    switch (code) {
    case EN_CHANGE:
        if (!Loading() && OnChange)
            OnChange(this);
        return true;
    case EN_KILLFOCUS:
        if (!Loading() && OnExit)
            OnExit(this);
        return true;
    default:
        return false;
    }
}

HBRUSH TEdit::CtlColor(HDC dc)
{
    // A disabled or read-only box keeps the window colour; its text turns grey when disabled.
    SetTextColor(dc, ColorToRGB(FEnabled ? FFont.Color : clGrayText));
    // The background behind the letters is set apart from the brush that fills the box; both must
    // use the same colour.
    SetBkColor(dc, ColorToRGB(FColor));
    return BackgroundBrush();
}

// EM_SETREADONLY changes this style bit in the window, so the state needs no field here.
bool TEdit::ReadOnly() const
{
    return (GetWindowLongA(FHandle, GWL_STYLE) & ES_READONLY) != 0;
}

void TEdit::SetReadOnly(bool readOnly)
{
    SendMessageA(FHandle, EM_SETREADONLY, readOnly, 0);
}

// Limits what the user can enter; text already there or set by code is not cut.
void TEdit::SetMaxLength(int length)
{
    SendMessageA(FHandle, EM_LIMITTEXT, static_cast<WPARAM>(length), 0);
}

void TEdit::SelectAll()
{
    SendMessageA(FHandle, EM_SETSEL, 0, -1);
}

// ---- TMemo

TMemo::TMemo(TComponent* owner, TWinControl* parent)
    : TEdit(owner, parent, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN)
{
}

void TMemo::SetScrollBars(TScrollStyle bars)
{
    // Both bits are cleared first, so ssNone removes the bars and the other values add only what
    // they name.
    LONG style = GetWindowLongA(FHandle, GWL_STYLE) & ~(WS_HSCROLL | WS_VSCROLL);
    if (bars == ssHorizontal || bars == ssBoth)
        style |= WS_HSCROLL;
    if (bars == ssVertical || bars == ssBoth)
        style |= WS_VSCROLL;
    SetWindowLongA(FHandle, GWL_STYLE, style);
    // The system caches the window frame; SWP_FRAMECHANGED makes it apply the new style without
    // moving or resizing the box.
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ShowScrollBar(FHandle, SB_HORZ, (style & WS_HSCROLL) != 0);
    ShowScrollBar(FHandle, SB_VERT, (style & WS_VSCROLL) != 0);
}

void TMemo::TLines::Add(const std::string& line)
{
    HWND h = FMemo.Handle();
    int length = GetWindowTextLengthA(h);
    // The line break goes before the new line, not after it, so the text gets no trailing break:
    // "a" then "b" gives "a\r\nb".
    std::string text = length > 0 ? "\r\n" + line : line;
    // An empty selection at the end makes EM_REPLACESEL append. It also moves the user's caret and
    // drops any selection.
    SendMessageA(h, EM_SETSEL, static_cast<WPARAM>(length), length);
    SendMessageA(h, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(h, EM_SCROLLCARET, 0, 0);
}

void TMemo::TLines::Clear()
{
    FMemo.SetText("");
}

int TMemo::TLines::Count() const
{
    // The edit control reports one line even when it is empty, so an empty memo is caught here.
    if (GetWindowTextLengthA(FMemo.Handle()) == 0)
        return 0;
    return static_cast<int>(SendMessageA(FMemo.Handle(), EM_GETLINECOUNT, 0, 0));
}

std::string TMemo::TLines::operator[](int index) const
{
    HWND h = FMemo.Handle();
    LRESULT start = SendMessageA(h, EM_LINEINDEX, static_cast<WPARAM>(index), 0);
    if (start < 0)
        return std::string();
    // EM_LINELENGTH takes a character position, not a line number, hence the start found above.
    int length = static_cast<int>(SendMessageA(h, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
    // EM_GETLINE reads the buffer size from the first WORD of the buffer. The two extra bytes make
    // room for it even when the line is empty. The control adds no terminating null, so the
    // returned count sets the length.
    std::vector<char> buffer(static_cast<size_t>(length) + 2, '\0');
    *reinterpret_cast<WORD*>(buffer.data()) = static_cast<WORD>(buffer.size());
    int got = static_cast<int>(
        SendMessageA(h, EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data())));
    return std::string(buffer.data(), static_cast<size_t>(std::min(got, length)));
}

// ---- TListBox

TListBox::TListBox(TComponent* owner, TWinControl* parent) : TWinControl(owner, parent)
{
    FColor = clWindow;
    FFont.Color = clWindowText;
    CreateSystemControl("LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
                        WS_EX_CLIENTEDGE);
}

// The box is created without LBS_SORT, so the item goes to the end. Returns its index, or a
// negative value on failure.
int TListBox::TItems::Add(const std::string& item)
{
    return static_cast<int>(
        SendMessageA(FBox.Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str())));
}

void TListBox::TItems::Delete(int index)
{
    SendMessageA(FBox.Handle(), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void TListBox::TItems::Clear()
{
    SendMessageA(FBox.Handle(), LB_RESETCONTENT, 0, 0);
}

int TListBox::TItems::Count() const
{
    return static_cast<int>(SendMessageA(FBox.Handle(), LB_GETCOUNT, 0, 0));
}

std::string TListBox::TItems::operator[](int index) const
{
    LRESULT length = SendMessageA(FBox.Handle(), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR)
        return std::string();
    // LB_GETTEXT also writes a terminating null, which the length leaves out; the resize below
    // drops it again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    LRESULT got = SendMessageA(FBox.Handle(), LB_GETTEXT, static_cast<WPARAM>(index),
                               reinterpret_cast<LPARAM>(&text[0]));
    text.resize(got == LB_ERR ? 0 : static_cast<size_t>(got));
    return text;
}

// Starting at -1 searches from the first item, so of several equal items the first is found.
int TListBox::TItems::IndexOf(const std::string& text) const
{
    // The list box's exact search ignores case; it returns LB_ERR (-1) when nothing matches.
    return static_cast<int>(SendMessageA(FBox.Handle(), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text.c_str())));
}

void TListBox::TItems::BeginUpdate()
{
    if (FUpdating++ == 0)
        SendMessageA(FBox.Handle(), WM_SETREDRAW, FALSE, 0);
}

// Only the call that brings the counter back to 0 turns painting on: two nested pairs count 1, 2,
// 1, 0. A surplus EndUpdate does nothing.
void TListBox::TItems::EndUpdate()
{
    if (FUpdating == 0 || --FUpdating > 0)
        return;
    SendMessageA(FBox.Handle(), WM_SETREDRAW, TRUE, 0);
    // Turning redraw on again does not repaint what changed meanwhile, so the whole box is
    // invalidated.
    InvalidateRect(FBox.Handle(), nullptr, TRUE);
}

int TListBox::ItemIndex() const
{
    return static_cast<int>(SendMessageA(FHandle, LB_GETCURSEL, 0, 0));
}

// An index of -1 clears the selection. The message sends no LBN_SELCHANGE, so OnClick does not run
// for changes made here.
void TListBox::SetItemIndex(int index)
{
    SendMessageA(FHandle, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

bool TListBox::CommandNotify(WORD code)
{
    if (code != LBN_SELCHANGE)
        return false;
    Click();
    return true;
}

// ---- TCheckBox

TCheckBox::TCheckBox(TComponent* owner, TWinControl* parent) : TWinControl(owner, parent)
{
    CreateSystemControl("BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP);
}

bool TCheckBox::Checked() const
{
    return SendMessageA(FHandle, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool checked)
{
    if (checked == Checked())
        return;
    // BM_SETCHECK sends no BN_CLICKED, so the click is raised here; CommandNotify will not raise
    // it a second time.
    SendMessageA(FHandle, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    if (!Loading())
        Click();
}

// BS_AUTOCHECKBOX has already switched the tick when this code arrives, so Checked gives the new
// state to the handler.
bool TCheckBox::CommandNotify(WORD code)
{
    if (code != BN_CLICKED)
        return false;
    if (!Loading())
        Click();
    return true;
}
