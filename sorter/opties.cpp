#include "opties.h"

TfrmOpties* frmOpties = nullptr;

const TLayout TfrmOpties::Layout = {
    TFormDecl("Settings").Position(214, 160).ClientSize(418, 259).Border(bsNone).Icon("SETTINGSICON"),
    {
        Ctl(&TfrmOpties::Image1, "Image1").Bounds(0, 0, 418, 259).Set([](TImage& i) {
            i.LoadPicture("OPTIESSKIN");
            i.SetStretch(true);
        }),
        Ctl(&TfrmOpties::imgCloseNieuwe, "imgCloseNieuwe")
            .Bounds(392, -3, 29, 28)
            .Hint("Close")
            .Cursor(crHandPoint)
            .OnClick(&TfrmOpties::imgCloseNieuweClick),
    }};

void TfrmOpties::imgCloseNieuweClick(TObject*)
{
    Close();
}
