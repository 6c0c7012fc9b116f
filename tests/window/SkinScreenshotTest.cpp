// A small form built from a declared layout with a JPEG skin: its screenshot shows the skin, a
// white label drawn transparent over the title strip, an edit box, and an invisible hot spot.
#include "WindowTestSupport.h"

#include "ExtCtrls.h"
#include "Graphics.h"
#include "ImgList.h"
#include "StdCtrls.h"
#include "TempDir.h"
#include "TestJpeg.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

// The skin has the size of the form's client area, so a pixel of the skin lands on the same pixel
// of the form.
const int SkinWidth = 200, SkinHeight = 100, StripHeight = 25;
const COLORREF StripColor = RGB(20, 40, 120), BodyColor = RGB(200, 210, 230);

// A skin as the program's pictures are made: a dark title strip over a light body.
std::string EncodeSkin()
{
    // Rows 0 to 24 are strip and rows 25 to 99 are body; x plays no part.
    return MakeJpeg(SkinWidth, SkinHeight,
                    [](int, int y) { return y < StripHeight ? StripColor : BodyColor; });
}

// The pointers stay null until Build creates the controls that Layout ties to them.
class TSkinForm : public TForm
{
  public:
    using TForm::TForm;
    static const TLayout Layout;
    TImage* imgBack = nullptr;
    TImage* imgClose = nullptr;
    TLabel* lblTitle = nullptr;
    TEdit* edtName = nullptr;
};

// Placed where no other test's window goes: tests run side by side on one screen, and the
// capture takes what the screen shows.
const TLayout TSkinForm::Layout = {
    TFormDecl("Skin")
        .Position(1040, 860)
        .ClientSize(SkinWidth, SkinHeight)
        .Border(bsNone)
        .StayOnTop()
        .Visible(),
    {
        Ctl(&TSkinForm::imgBack, "imgBack").Bounds(0, 0, SkinWidth, SkinHeight).Set([](TImage& i) {
            i.SetStretch(true);
        }),
        Ctl(&TSkinForm::lblTitle, "lblTitle")
            .At(8, 5)
            .Caption("Skin")
            .Font(TFont{"Arial", 9, fsBold, clWhite})
            .Set([](TLabel& l) { l.SetTransparent(true); }),
        Ctl(&TSkinForm::imgClose, "imgClose").Bounds(170, 0, 30, 25).Cursor(crHandPoint).Hint("Close"),
        Ctl(&TSkinForm::edtName, "edtName").Bounds(10, 50, 150, 21).Text("Hi"),
    }};

// The whole window as the screen shows it.
Screenshot Capture(HWND hwnd)
{
    // The form has no border, so its window rectangle equals its client area and layout
    // coordinates index the screenshot directly.
    RECT r;
    GetWindowRect(hwnd, &r);
    HDC screen = GetDC(nullptr);
    Screenshot shot = CaptureFrom(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ReleaseDC(nullptr, screen);
    return shot;
}

class SkinScreenshot : public WindowTest
{
};

TEST_F(SkinScreenshot, FormFromLayoutShowsItsJpegSkinAndControls)
{
    const std::string jpeg = EncodeSkin();
    auto form = std::make_unique<TSkinForm>(Application);
    form->Build(TSkinForm::Layout);
    ASSERT_TRUE(form->imgBack->Picture().LoadFromBytes(jpeg.data(), jpeg.size()));
    // The picture was loaded in place through Picture(), so the control is told of the new content
    // before the repaint.
    form->imgBack->PictureChanged();
    form->Repaint();
    Pump(100);
    Screenshot shot = Capture(form->Handle());
    ASSERT_EQ(shot.Width, SkinWidth);
    ASSERT_EQ(shot.Height, SkinHeight);

    TempDir dir;
    std::string saved = dir / "skin-form.bmp";
    shot.SaveBmp(saved);
    if (const char* keep = std::getenv("KADRELLE_SCREENSHOTS"))
        shot.SaveBmp(std::string(keep) + "\\skin-form.bmp");
    // The headers take 14 + 40 = 54 bytes and the pixels 200 * 100 * 4 = 80000, 80054 in all. Rows
    // of 32-bit pixels need no padding.
    EXPECT_EQ(TempDir::ReadFile(saved).size(), 54u + SkinWidth * SkinHeight * 4);

    // The sample points keep away from the edge at row 25, where JPEG compression blurs the two
    // colours, and Near's default tolerance takes up the small loss elsewhere.
    EXPECT_TRUE(Near(shot.At(100, 12), StripColor)) << std::hex << shot.At(100, 12);
    EXPECT_TRUE(Near(shot.At(100, 90), BodyColor)) << std::hex << shot.At(100, 90);
    // Column 185 lies within imgClose, which covers columns 170 to 199 of the strip.
    EXPECT_TRUE(Near(shot.At(185, 12), StripColor)) << "the hot spot without a picture draws nothing";
    int white = 0;
    RECT label = form->lblTitle->BoundsRect();
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x) {
            COLORREF p = shot.At(x, y);
            // The tolerance of 40 also counts the nearly white pixels of smoothed letter edges.
            // Any other pixel must differ from the button face colour, which an opaque label would
            // show.
            if (Near(p, RGB(255, 255, 255), 40))
                ++white;
            else
                EXPECT_FALSE(Near(p, GetSysColor(COLOR_BTNFACE), 4))
                    << "the label's background is transparent";
        }
    EXPECT_GT(white, 10) << "white text on the strip";
    // The point is inside the edit box, which spans columns 10 to 159 and rows 50 to 70, and well
    // right of its short text. A system colour passes through no JPEG, so it must match exactly.
    EXPECT_TRUE(Near(shot.At(150, 60), GetSysColor(COLOR_WINDOW), 0)) << "the edit box's own background";
    EXPECT_TRUE(Near(shot.At(5, 60), BodyColor)) << "the skin beside the edit box";

    form->edtName->Hide();
    form->Repaint();
    Pump(50);
    // Captured afresh, since the earlier screenshot is a copy of the pixels from before the edit
    // box was hidden.
    EXPECT_TRUE(Near(Capture(form->Handle()).At(150, 60), BodyColor)) << "a hidden control covers nothing";
}

TEST_F(SkinScreenshot, ImageListTakesAPictureScaledWithItsTransparentColourClear)
{
    const std::string jpeg = EncodeSkin();
    TPicture picture;
    ASSERT_TRUE(picture.LoadFromBytes(jpeg.data(), jpeg.size()));
    TImageList images(nullptr, 16, 16);
    EXPECT_EQ(images.AddPicture(picture, true), 0);
    // The second picture gets index 1, so each call adds a single image. Cutting the 200 pixel
    // wide skin into 16 pixel cells would have added several.
    EXPECT_EQ(images.AddPicture(picture, false), 1);
    EXPECT_EQ(images.Count(), 2);
    IMAGEINFO info{};
    ASSERT_TRUE(ImageList_GetImageInfo(images.Handle(), 0, &info));
    EXPECT_EQ(info.rcImage.right - info.rcImage.left, 16);
}

} // namespace
