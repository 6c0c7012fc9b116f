// A list of small images of one size (rows of list views, menu items, tree nodes).
#pragma once

#include "Controls.h"

#include <commctrl.h>

class TPicture;

class TImageList : public TComponent
{
  public:
    explicit TImageList(TComponent* owner, int width = 16, int height = 16);
    ~TImageList() override;

    HIMAGELIST Handle() const { return FHandle; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const;
    // Re-creates the (empty) list at another size.
    void SetSize(int width, int height);

    // Each returns the new image's index. An icon keeps its alpha channel; a picture is scaled to
    // the list's size, and with transparent its pixels of the transparent colour stay clear.
    int AddIcon(HICON icon);
    int AddPicture(const TPicture& picture, bool transparent);
    // An icon resource of the running module (e.g. "FOLDER"); raises Exception when missing.
    int AddIconResource(const char* name);
    // An image as an icon the caller destroys (DestroyIcon), or null for a bad index.
    HICON GetIcon(int index) const;
    void Clear();

  private:
    HIMAGELIST FHandle = nullptr;
    int FWidth;
    int FHeight;
};
