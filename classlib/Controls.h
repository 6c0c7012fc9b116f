// Controls of the window layer: the component tree, the visual control base, window-less
// (graphic) controls painted by their parent, and windowed controls. One window procedure serves
// every window the layer creates or subclasses; it finds the control object and calls its virtual
// WndProc, and no exception ever leaves it (it goes to the application's exception handler).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TWinControl;
class TForm;
class TPopupMenu;

class TObject
{
  public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using TShiftState = unsigned;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// Colours: an RGB value, or a system colour as 0x80000000 | COLOR_xxx.
using TColor = unsigned long;
constexpr TColor clSystemColor = 0x80000000u;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;
constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clBlue = RGB(0, 0, 255);
constexpr TColor clRed = RGB(255, 0, 0);
constexpr TColor clNavy = RGB(0, 0, 128);
COLORREF ColorToRGB(TColor color);

enum TCursor { crDefault, crArrow, crHandPoint, crHourGlass, crIBeam };

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
using TFontStyles = unsigned;

struct TFont {
    std::string Name = "MS Sans Serif";
    int Size = 8; // points
    TFontStyles Style = 0;
    TColor Color = clWindowText;
    bool operator==(const TFont& o) const
    {
        return Name == o.Name && Size == o.Size && Style == o.Style && Color == o.Color;
    }
};

// Owns a GDI font made from a TFont description.
class TFontHandle
{
  public:
    TFontHandle() = default;
    explicit TFontHandle(const TFont& font);
    ~TFontHandle();
    TFontHandle(const TFontHandle&) = delete;
    TFontHandle& operator=(const TFontHandle&) = delete;
    HFONT Get() const { return FHandle; }

  private:
    HFONT FHandle = nullptr;
};

// Owns its sub-components; deleting one removes it from its owner.
class TComponent : public TObject
{
  public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    std::string Name;
    TComponent* Owner() const { return FOwner; }
    const std::vector<TComponent*>& Components() const { return FComponents; }
    TComponent* FindComponent(const std::string& name) const;
    // True while the owning form builds itself from its layout: change events stay silent then.
    bool Loading() const;
    // Called once the owning form has built every component of its layout.
    virtual void Loaded() {}

  protected:
    bool FLoading = false;

  private:
    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
};

// A visual control: position inside its parent's client area, visibility, enabled state, hint,
// cursor, font, colour, and the mouse events.
class TControl : public TComponent
{
  public:
    TControl(TComponent* owner, TWinControl* parent);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }

    int Left() const { return FBounds.left; }
    int Top() const { return FBounds.top; }
    int Width() const { return FBounds.right - FBounds.left; }
    int Height() const { return FBounds.bottom - FBounds.top; }
    RECT BoundsRect() const { return FBounds; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible itself and every parent up to the form.
    bool Showing() const;

    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool enabled);

    virtual std::string Text() const { return FText; }
    virtual void SetText(const std::string& text);
    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& text) { SetText(text); }

    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& hint);

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor cursor);

    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& font);
    void SetFontStyle(TFontStyles style);
    void SetFontColor(TColor color);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);

    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* menu) { FPopupMenu = menu; }

    virtual void Invalidate();
    // Paints now what is invalid.
    virtual void Update();
    void Repaint()
    {
        Invalidate();
        Update();
    }
    void BringToFront();
    void SendToBack();

    // A point in this control's client coordinates converted to the screen, and back.
    POINT ClientToScreen(POINT p) const;
    POINT ScreenToClient(POINT p) const;

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // Raise the events; derived controls may change what a click or the mouse entering does.
    virtual void Click();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseEnter();
    virtual void MouseLeave();

    virtual bool IsWindowed() const { return false; }

  protected:
    virtual void BoundsChanged() {}
    virtual void VisibleChanged() {}
    virtual void EnabledChanged() {}
    virtual void TextChanged() {}
    virtual void FontChanged() {}
    virtual void ColorChanged() { Invalidate(); }
    void UpdateHintTool();
    void RemoveHintTool();

    TWinControl* FParent;
    RECT FBounds{};
    bool FVisible = true;
    bool FEnabled = true;
    std::string FText;
    std::string FHint;
    HWND FHintHost = nullptr;
    UINT_PTR FHintId = 0;
    TCursor FCursor = crDefault;
    TFont FFont;
    TColor FColor = clBtnFace;
    TPopupMenu* FPopupMenu = nullptr;
};

// A control without a window of its own: its parent paints it and routes the mouse to it, so it
// can be transparent over whatever the parent draws below it.
class TGraphicControl : public TControl
{
  public:
    using TControl::TControl;
    // Paints into the parent's device context; rect is the control's place there.
    virtual void Paint(HDC dc, const RECT& rect) = 0;
    void Invalidate() override;
    void Update() override;

  protected:
    void BoundsChanged() override;
    void VisibleChanged() override;
    void EnabledChanged() override { Invalidate(); }
    void TextChanged() override { Invalidate(); }
    void FontChanged() override { Invalidate(); }
};

// A control with a window. Either a window of the layer's own class (forms, panels) or a
// subclassed system control (buttons, edits, list views...).
class TWinControl : public TControl
{
  public:
    TWinControl(TComponent* owner, TWinControl* parent);
    ~TWinControl() override;

    HWND Handle() const { return FHandle; }
    // Child controls in z-order from bottom to top: a later one covers an earlier one.
    const std::vector<TControl*>& Controls() const { return FControls; }

    std::string Text() const override;
    void SetVisible(bool visible) override;
    bool Focused() const;
    void SetFocus();
    // The place in the Tab key's order among the windowed siblings; by default the order of
    // creation. Controls with an explicit place come first, lowest first.
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int order) { FTabOrder = order; }
    bool IsWindowed() const override { return true; }
    void Invalidate() override;
    void Update() override;

    // The cursor this window shows at a client point: that of the graphic child there, else its
    // own; crDefault leaves the choice to the parent window and then to the window class.
    TCursor CursorAt(POINT p) const;
    // The topmost visible, enabled graphic child at a client point, or null.
    TGraphicControl* GraphicControlAt(POINT p) const;
    // The control object of one of the layer's windows, or null.
    static TWinControl* FromHandle(HWND hwnd);

    void AddChild(TControl* control);
    void RemoveChild(TControl* control);
    void RaiseChild(TControl* control, bool toTop);

    // The one window procedure of the layer's own window classes and subclassed controls.
    static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR refData);

  protected:
    // Creates a system control's window (class, style bits) and subclasses it.
    void CreateSystemControl(const char* className, DWORD style, DWORD exStyle = 0);
    // Creates a window of the layer's own class ("TWinControl"), painted by PaintWindow.
    void CreateOwnWindow(HWND parent, DWORD style, DWORD exStyle, const RECT& bounds);

    // The message handler. The default passes what it does not handle to the default procedure
    // (DefWindowProc or the system control's own procedure).
    virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandler(UINT msg, WPARAM wParam, LPARAM lParam);

    // Notifications from the control's own window, reflected by its parent (WM_COMMAND, WM_NOTIFY,
    // WM_HSCROLL/WM_VSCROLL). Return true when handled, with the result in result.
    virtual bool CommandNotify(WORD /*code*/) { return false; }
    virtual bool Notify(NMHDR* /*header*/, LRESULT& /*result*/) { return false; }
    virtual bool ScrollNotify(WORD /*code*/) { return false; }
    // This control's text and background colours when its parent is asked (WM_CTLCOLOR*).
    virtual HBRUSH CtlColor(HDC dc);

    // Background and graphic children; windows of the layer's own class only.
    virtual void PaintWindow(HDC dc, const RECT& clip);
    void PaintGraphicChildren(HDC dc, const RECT& clip);
    HBRUSH BackgroundBrush();

    void BoundsChanged() override;
    void EnabledChanged() override;
    void TextChanged() override;
    void FontChanged() override;

    // A key pressed while this control has the focus: the popup menu's shortcuts.
    virtual bool KeyDown(WORD key);

    HWND FHandle = nullptr;
    bool FOwnClass = false;
    int FTabOrder = -1;

  private:
    LRESULT HandleMouse(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
    bool HandleSetCursor(LPARAM lParam);
    void TrackHover(POINT p);

    std::vector<TControl*> FControls;
    std::unique_ptr<TFontHandle> FFontHandle;
    HBRUSH FBrush = nullptr;
    TColor FBrushColor = 0;
    TGraphicControl* FCaptureControl = nullptr;
    TMouseButton FCaptureButton = mbLeft;
    TControl* FHoverControl = nullptr;
    bool FTrackingLeave = false;
    friend class TControl;
};

// A windowed control of the layer's own class that paints its background colour and its graphic
// children: the base of forms and panels.
class TCustomControl : public TWinControl
{
  public:
    using TWinControl::TWinControl;
};

HCURSOR CursorHandle(TCursor cursor);
TShiftState KeyShiftState();
