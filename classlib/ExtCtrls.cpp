/*
 * Implements a picture control, a panel with its own window, and a timer. TImage and TPanel keep
 * their look in fields and call Invalidate after a change, leaving the drawing to the next paint.
 * TTimer owns a message window whose handler turns WM_TIMER into OnTimer, and routes its settings
 * through Restart.
 */
#include "ExtCtrls.h"

#include "SysUtils.h"

// ---- TImage

TImage::TImage(TComponent* owner, TWinControl* parent) : TGraphicControl(owner, parent) {}

void TImage::Paint(HDC dc, const RECT& rect)
{
    FPicture.Draw(dc, rect, FStretch, FTransparent);
}

void TImage::PictureChanged()
{
    // Only a control with neither width nor height takes the picture's size, so a later picture
    // does not resize it.
    if (Width() == 0 && Height() == 0 && !FPicture.Empty())
        SetBounds(Left(), Top(), FPicture.Width(), FPicture.Height());
    Invalidate();
}

void TImage::LoadPicture(const char* resource)
{
    // Throwing before PictureChanged means a failed load causes no resize or repaint.
    if (!FPicture.LoadFromResource(resource))
        throw Exception(Format("Picture resource %s is missing or cannot be decoded", resource));
    PictureChanged();
}

void TImage::LoadPictureFromFile(const std::string& path)
{
    if (!FPicture.LoadFromFile(path))
        throw Exception("Picture file " + path + " is missing or cannot be decoded");
    PictureChanged();
}

void TImage::SetStretch(bool stretch)
{
    FStretch = stretch;
    Invalidate();
}

void TImage::SetTransparent(bool transparent)
{
    FTransparent = transparent;
    Invalidate();
}

// ---- TPanel

TPanel::TPanel(TComponent* owner, TWinControl* parent) : TCustomControl(owner, parent)
{
    CreateOwnWindow(parent ? parent->Handle() : nullptr,
                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, FBounds);
}

void TPanel::SetBorderStyle(TControlBorder border)
{
    LONG style = GetWindowLongA(FHandle, GWL_STYLE) & ~WS_BORDER;
    if (border == bsSingleBorder)
        style |= WS_BORDER;
    SetWindowLongA(FHandle, GWL_STYLE, style);
    // Windows caches the frame, so a changed border style takes effect only after
    // SWP_FRAMECHANGED; the other flags leave position, size, order and activation alone.
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TPanel::SetBevelOuter(TPanelBevel bevel)
{
    FBevel = bevel;
    Invalidate();
}

void TPanel::PaintWindow(HDC dc, const RECT& clip)
{
    // The base class paints first so that it cannot cover the edge. The edge follows the whole
    // client area, not clip, which may be just a part of it.
    TCustomControl::PaintWindow(dc, clip);
    if (FBevel != bvNone) {
        RECT r;
        GetClientRect(FHandle, &r);
        DrawEdge(dc, &r, FBevel == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    }
}

// ---- TTimer

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    // The handler captures this, so the timer object must stay at its address as long as the
    // window exists.
    FWindow = std::make_unique<TMessageWindow>(
        [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (msg != WM_TIMER)
                return DefWindowProcA(hwnd, msg, wParam, lParam);
            // An exception must not travel through the system's message dispatch, so it is handed
            // to the application here.
            try {
                // KillTimer does not remove a WM_TIMER already in the queue; the FEnabled test
                // keeps such a late one from reaching OnTimer.
                if (FEnabled && OnTimer)
                    OnTimer(this);
            } catch (...) {
                Application->HandleException(this);
            }
            return 0;
        });
    Restart();
}

TTimer::~TTimer()
{
    KillTimer(FWindow->Handle(), 1);
}

void TTimer::Restart()
{
    // Stops the old timer first, so disabling or an interval of 0 leaves none running. A new timer
    // begins with a full interval.
    KillTimer(FWindow->Handle(), 1);
    if (FEnabled && FInterval > 0 && !SetTimer(FWindow->Handle(), 1, FInterval, nullptr))
        RaiseLastOSError();
}

void TTimer::SetInterval(unsigned ms)
{
    // Setting the same value again returns early and does not restart the period under way.
    if (ms == FInterval)
        return;
    FInterval = ms;
    Restart();
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == FEnabled)
        return;
    FEnabled = enabled;
    Restart();
}
