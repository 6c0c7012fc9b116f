/*
 * Moves a window while its title strip is held, and lays out a picture window that a timer closes.
 */
#include "setupHelp.h"

TfrmVoorbeeld* frmVoorbeeld = nullptr;

void TTitleDrag::Follow(TForm& form) const
{
    if (!Dragging)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    // With the strip grabbed at x = 40 and the pointer at screen x = 500, the left edge goes to
    // 460.
    form.SetLeft(cursor.x - DragX);
    GetCursorPos(&cursor);
    form.SetTop(cursor.y - DragY);
}

const TLayout TfrmVoorbeeld::Layout = {
    TFormDecl("Voorbeeld").Position(637, 128).ClientSize(206, 337).Border(bsToolWindow).StayOnTop(),
    {
        Ctl(&TfrmVoorbeeld::Image1, "Image1").At(0, 0).Set([](TImage& i) { i.LoadPicture("VOORBEELD"); }),
        Ctl(&TfrmVoorbeeld::CloseTimer, "CloseTimer")
            .Set([](TTimer& t) { t.SetInterval(5000); })
            .OnTimer(&TfrmVoorbeeld::CloseTimerTimer),
    }};

void TfrmVoorbeeld::CloseTimerTimer(TObject*)
{
    Close();
}
