// The notification-area icon of the main window. For now it only holds what the layout gives it;
// it does nothing with it yet.
#pragma once

#include "Controls.h"
#include "Menus.h"

#include <string>

class TSystray : public TComponent
{
  public:
    using TComponent::TComponent;
    std::string Hint;
    TPopupMenu* PopupMenu = nullptr;
    void SetHint(const std::string& hint) { Hint = hint; }
    void SetPopupMenu(TPopupMenu* menu) { PopupMenu = menu; }
};
