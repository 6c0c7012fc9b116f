/*
 * Keeps the items of a popup menu and shows them through a native Windows menu that is built
 * afresh for each showing. Items and menu point at each other, and whichever is destroyed first
 * cuts the link on the other side. Choosing an item in Popup and pressing its key in IsShortCut
 * both call OnPopup before they end in the item's Click, which does nothing for a disabled item.
 */
#include "Menus.h"

#include "Application.h"
#include "ImgList.h"

#include <algorithm>
#include <memory>

std::function<TMenuItem*(TPopupMenu& menu)> TPopupMenu::PopupHook;

TShortCut ShortCut(WORD key, TShiftState shift)
{
    // The key stays in the low byte and the modifiers sit above it: VK_DELETE (0x2E) with ssShift
    // gives 0x202E.
    TShortCut s = key;
    if (shift & ssShift)
        s |= scShift;
    if (shift & ssCtrl)
        s |= scCtrl;
    if (shift & ssAlt)
        s |= scAlt;
    return s;
}

std::string ShortCutToText(TShortCut shortCut)
{
    std::string text;
    if (shortCut & scCtrl)
        text += "Ctrl+";
    if (shortCut & scShift)
        text += "Shift+";
    if (shortCut & scAlt)
        text += "Alt+";
    WORD key = shortCut & 0xFF;
    switch (key) {
    case VK_DELETE:
        return text + "Del";
    case VK_INSERT:
        return text + "Ins";
    case VK_RETURN:
        return text + "Enter";
    case VK_ESCAPE:
        return text + "Esc";
    case VK_BACK:
        return text + "BkSp";
    default:
        break;
    }
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return text + static_cast<char>(key);
    // The function keys have consecutive codes: F5 is 0x74, and 0x74 - 0x70 + 1 gives 5.
    if (key >= VK_F1 && key <= VK_F24)
        return text + "F" + std::to_string(key - VK_F1 + 1);
    char name[64] = {};
    UINT scan = MapVirtualKeyA(key, 0);
    // GetKeyNameText expects the scan code from bit 16 up. When it finds no name, only the
    // modifiers are returned.
    if (GetKeyNameTextA(static_cast<LONG>(scan << 16), name, sizeof(name)) > 0)
        return text + name;
    return text;
}

// ---- TMenuItem

TMenuItem::TMenuItem(TComponent* owner, TPopupMenu* menu) : TComponent(owner), FMenu(menu)
{
    if (FMenu)
        FMenu->FItems.push_back(this);
}

TMenuItem::~TMenuItem()
{
    if (FMenu) {
        auto& items = FMenu->FItems;
        items.erase(std::remove(items.begin(), items.end(), this), items.end());
    }
}

void TMenuItem::Click()
{
    if (Enabled && OnClick)
        OnClick(this);
}

// ---- TPopupMenu

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner) {}

TPopupMenu::~TPopupMenu()
{
    // Items may outlive the menu; with FMenu cleared, their destructors do not reach into the
    // destroyed list.
    for (TMenuItem* item : FItems)
        item->FMenu = nullptr;
}

namespace
{

struct TBitmapDeleter {
    void operator()(HBITMAP b) const { DeleteObject(b); }
};

// A menu image: the list's icon drawn over the menu colour.
HBITMAP MenuImage(TImageList& images, int index)
{
    HICON icon = images.GetIcon(index);
    if (!icon)
        return nullptr;
    HDC screen = GetDC(nullptr);
    // Made from the screen's context: a new memory context holds a monochrome bitmap and would
    // give one without colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, images.Width(), images.Height());
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, images.Width(), images.Height()};
    FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
    DrawIconEx(dc, 0, 0, icon, images.Width(), images.Height(), 0, nullptr, DI_NORMAL);
    // The bitmap has to leave the context before it can be used elsewhere, here by the menu.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    DestroyIcon(icon);
    return bmp;
}

} // namespace

void TPopupMenu::Popup(int x, int y)
{
    if (OnPopup)
        OnPopup(this);
    TMenuItem* chosen = nullptr;
    if (PopupHook) {
        chosen = PopupHook(*this);
    } else {
        HMENU menu = CreatePopupMenu();
        // DestroyMenu does not free item bitmaps, so they are held here until the menu has closed.
        std::vector<std::unique_ptr<std::remove_pointer<HBITMAP>::type, TBitmapDeleter>> images;
        UINT id = 1;
        for (TMenuItem* item : FItems) {
            if (item->Visible) {
                std::string text = item->Caption;
                if (item->ShortCut)
                    text += "\t" + ShortCutToText(item->ShortCut);
                MENUITEMINFOA mi{};
                mi.cbSize = sizeof(mi);
                mi.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_FTYPE;
                mi.fType = text == "-" ? MFT_SEPARATOR : MFT_STRING;
                mi.fState = (item->Enabled ? MFS_ENABLED : MFS_DISABLED) | (item->Checked ? MFS_CHECKED : 0u);
                mi.wID = id;
                mi.dwTypeData = const_cast<char*>(text.c_str());
                if (Images && item->ImageIndex >= 0) {
                    if (HBITMAP b = MenuImage(*Images, item->ImageIndex)) {
                        images.emplace_back(b);
                        mi.fMask |= MIIM_BITMAP;
                        mi.hbmpItem = b;
                    }
                }
                InsertMenuItemA(menu, id - 1, TRUE, &mi);
            }
            // Hidden items use up an id too, so that an id leads back to its place in FItems: with
            // the second of three items hidden, the third has id 3 and is found at FItems[2].
            ++id;
        }
        HWND owner = Application->Handle();
        if (auto* control = dynamic_cast<TWinControl*>(PopupComponent))
            owner = control->Handle();
        if (!owner)
            owner = GetActiveWindow();
        UINT picked = static_cast<UINT>(
            TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, 0, owner, nullptr));
        DestroyMenu(menu);
        // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu closed without a
        // choice.
        if (picked >= 1 && picked <= FItems.size())
            chosen = FItems[picked - 1];
    }
    if (chosen)
        chosen->Click();
}

bool TPopupMenu::IsShortCut(TShortCut shortCut)
{
    // Items without a shortcut hold 0, so 0 must not count as a match.
    if (!shortCut)
        return false;
    auto has = [shortCut](const TMenuItem* item) { return item->ShortCut == shortCut; };
    // Checked before OnPopup, so that a key that belongs to no item does not run the handler.
    if (std::none_of(FItems.begin(), FItems.end(), has))
        return false;
    if (OnPopup)
        OnPopup(this);
    // OnPopup may have changed the items: look again.
    auto it = std::find_if(FItems.begin(), FItems.end(), has);
    if (it != FItems.end() && (*it)->Visible)
        (*it)->Click();
    return true;
}
