/*
 * Keeps equally sized images in a common-controls image list. Icons go in directly, while pictures
 * are first drawn into a temporary 32-bit bitmap of the list's size. SetSize creates the list,
 * also for the constructor, and the other methods work on that handle. Failures to create or add
 * raise Exception.
 */
#include "ImgList.h"

#include "Graphics.h"
#include "SysUtils.h"

#include <cstdint>

TImageList::TImageList(TComponent* owner, int width, int height)
    : TComponent(owner), FWidth(width), FHeight(height)
{
    SetSize(width, height);
}

TImageList::~TImageList()
{
    if (FHandle)
        ImageList_Destroy(FHandle);
}

void TImageList::SetSize(int width, int height)
{
    // The old list and its images are lost even if creating the new one fails. FHandle is then
    // null, so the destructor has nothing to destroy.
    if (FHandle)
        ImageList_Destroy(FHandle);
    FWidth = width;
    FHeight = height;
    FHandle = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 8, 8);
    if (!FHandle)
        throw Exception("Cannot create an image list");
}

int TImageList::Count() const
{
    return ImageList_GetImageCount(FHandle);
}

int TImageList::AddIcon(HICON icon)
{
    int index = ImageList_AddIcon(FHandle, icon);
    if (index < 0)
        throw Exception("Cannot add an icon to an image list");
    return index;
}

int TImageList::AddIconResource(const char* name)
{
    HICON icon = LoadIconResource(name, FWidth);
    if (!icon)
        throw Exception(Format("Icon resource %s not found", name));
    int index = -1;
    try {
        index = AddIcon(icon);
    } catch (...) {
        // The list keeps its own copy of the image, so the loaded icon is destroyed whether or not
        // adding it worked.
        DestroyIcon(icon);
        throw;
    }
    DestroyIcon(icon);
    return index;
}

int TImageList::AddPicture(const TPicture& picture, bool transparent)
{
    // Drawn over a key colour that no picture pixel has after drawing; what stays the key colour is
    // clear, the rest opaque. The list then takes the image through its alpha channel.
    const std::uint32_t key = 0x00FE01FE;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = FWidth;
    bi.bmiHeader.biHeight = -FHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib)
        throw Exception("Cannot create an image");
    auto* pixels = static_cast<std::uint32_t*>(bits);
    const int count = FWidth * FHeight;
    for (int i = 0; i < count; ++i)
        pixels[i] = key;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    RECT dest{0, 0, FWidth, FHeight};
    picture.Draw(dc, dest, true, transparent);
    // GDI may batch its drawing, so it has to finish before the pixels are read directly.
    GdiFlush();
    // The bitmap must leave the DC before the list can use it and before it can be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    for (int i = 0; i < count; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFF) == key ? 0u : (pixels[i] | 0xFF000000u);
    int index = ImageList_Add(FHandle, dib, nullptr);
    // Freed before the result is checked, so the exception leaks nothing.
    DeleteObject(dib);
    if (index < 0)
        throw Exception("Cannot add a picture to an image list");
    return index;
}

HICON TImageList::GetIcon(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return ImageList_GetIcon(FHandle, index, ILD_TRANSPARENT);
}

void TImageList::Clear()
{
    ImageList_RemoveAll(FHandle);
}
