// Pictures, panels and timers.
#pragma once

#include "Application.h"
#include "Controls.h"
#include "Graphics.h"

#include <memory>
#include <string>

// A picture painted by its parent: JPEG, bitmap or icon, stretched or not, drawn transparent
// (leaving out the transparent colour) when asked. Without a picture it is an invisible hot
// spot that still takes clicks and shows its cursor and hint.
class TImage : public TGraphicControl
{
  public:
    TImage(TComponent* owner, TWinControl* parent);
    void Paint(HDC dc, const RECT& rect) override;

    // The picture; call PictureChanged after changing it in place.
    TPicture& Picture() { return FPicture; }
    void PictureChanged();
    // Loads an RCDATA resource of the running module; raises Exception when it is missing or
    // cannot be decoded. A control without a size yet takes the picture's size.
    void LoadPicture(const char* resource);
    void LoadPictureFromFile(const std::string& path);

    bool Stretch() const { return FStretch; }
    void SetStretch(bool stretch);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool transparent);

  private:
    TPicture FPicture;
    bool FStretch = false;
    bool FTransparent = false;
};

enum TPanelBevel { bvNone, bvRaised, bvLowered };
enum TControlBorder { bsNoBorder, bsSingleBorder };

// A windowed container: its colour, an optional single border or bevel, and child controls.
class TPanel : public TCustomControl
{
  public:
    TPanel(TComponent* owner, TWinControl* parent);
    void SetBorderStyle(TControlBorder border);
    void SetBevelOuter(TPanelBevel bevel);

  protected:
    void PaintWindow(HDC dc, const RECT& clip) override;

  private:
    TPanelBevel FBevel = bvNone;
};

// Calls OnTimer every Interval ms while enabled, on the thread that made it, through the message
// loop. It runs from its creation when enabled (the default).
class TTimer : public TComponent
{
  public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned ms);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    TNotifyEvent OnTimer;

  private:
    void Restart();
    std::unique_ptr<TMessageWindow> FWindow;
    unsigned FInterval = 1000;
    bool FEnabled = true;
};
