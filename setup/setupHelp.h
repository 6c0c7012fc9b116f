// Helpers of Setup's windows: the drag of a skinned window by its title strip, and the preview
// window (a picture of a start menu with Kadrelle's entry circled, which nothing shows).
#pragma once

#include "ExtCtrls.h"
#include "Forms.h"

// Where a skinned window's title strip was grabbed and whether it is held. The strip lies at the
// window's top-left corner, so the grab point is also a point inside the window.
struct TTitleDrag {
    int DragX = 0;
    int DragY = 0;
    bool Dragging = false;

    void Grab(int x, int y)
    {
        DragX = x;
        DragY = y;
        Dragging = true;
    }
    void Release() { Dragging = false; }
    // While the strip is held, moves the window so that the grabbed point follows the mouse
    // pointer. Called on every tick of the window's drag timer.
    void Follow(TForm& form) const;
};

class TfrmVoorbeeld : public TForm
{
  public:
    using TForm::TForm;
    static const TLayout Layout;

    TImage* Image1 = nullptr;
    TTimer* CloseTimer = nullptr;

    void CloseTimerTimer(TObject* Sender);
};

extern TfrmVoorbeeld* frmVoorbeeld;
