// Popup menus: items with caption, shortcut, image and enabled state. A control with a popup
// menu shows it on a right click (or the menu key) and runs its items' shortcuts when it has the
// focus; OnPopup runs before the menu shows and before a shortcut acts, so it can set the items.
#pragma once

#include "Controls.h"

#include <string>
#include <vector>

class TImageList;

// A key with its modifiers, as scShift | scCtrl | scAlt | virtual key.
using TShortCut = unsigned;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
TShortCut ShortCut(WORD key, TShiftState shift);
// The shortcut as a menu shows it, e.g. "Shift+Del".
std::string ShortCutToText(TShortCut shortCut);

class TPopupMenu;

class TMenuItem : public TComponent
{
  public:
    // Adds itself to the menu's items.
    TMenuItem(TComponent* owner, TPopupMenu* menu);
    ~TMenuItem() override;

    std::string Caption;
    TShortCut ShortCut = 0;
    int ImageIndex = -1;
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;
    TNotifyEvent OnClick;

    TPopupMenu* Menu() const { return FMenu; }
    // Runs OnClick when the item is enabled.
    virtual void Click();

    // Property setters in the form the layout uses.
    void SetCaption(const std::string& caption) { Caption = caption; }
    void SetShortCut(TShortCut shortCut) { ShortCut = shortCut; }
    void SetImageIndex(int index) { ImageIndex = index; }
    void SetEnabled(bool enabled) { Enabled = enabled; }
    void SetVisible(bool visible) { Visible = visible; }

  private:
    TPopupMenu* FMenu;
    friend class TPopupMenu;
};

class TPopupMenu : public TComponent
{
  public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;

    const std::vector<TMenuItem*>& Items() const { return FItems; }
    TImageList* Images = nullptr;
    void SetImages(TImageList* images) { Images = images; }
    // The control whose right click or key opened the menu last.
    TComponent* PopupComponent = nullptr;
    TNotifyEvent OnPopup;

    // Shows the menu at a screen point; returns when it has closed (after the chosen item's
    // OnClick). A test hook (PopupHook) may choose instead of a person.
    void Popup(int x, int y);
    // When set, Popup calls it with the menu instead of showing it; it returns the chosen item or null.
    static std::function<TMenuItem*(TPopupMenu& menu)> PopupHook;

    // Runs the item with this shortcut, if any: OnPopup first, then the item's click when it is
    // enabled. True when an item has the shortcut (the key is then used up).
    bool IsShortCut(TShortCut shortCut);

  private:
    std::vector<TMenuItem*> FItems;
    friend class TMenuItem;
};
