// Pictures of the class-library layer: JPEG, bitmap and icon files decoded into one 32-bit
// top-down DIB section that draws stretched, unscaled, colour-keyed or through its alpha channel.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

class TPicture
{
  public:
    TPicture() = default;
    ~TPicture();
    TPicture(TPicture&& other) noexcept;
    TPicture& operator=(TPicture&& other) noexcept;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // Decodes a JPEG (baseline or progressive; colour, grey or CMYK), a bitmap file (.bmp bytes:
    // 1, 4, 8, 16, 24 or 32 bits, uncompressed or with bit fields) or an icon file (.ico bytes: the
    // image nearest the system's icon size; PNG-compressed images are skipped), recognised by their
    // signatures. False when the bytes are none of these or cannot be decoded (corrupt or truncated
    // data included); a failed load leaves the picture as it was.
    bool LoadFromBytes(const void* data, std::size_t size);
    // An RCDATA resource of the running executable, by name (case-blind).
    bool LoadFromResource(const char* name);
    bool LoadFromFile(const std::string& path);
    void Clear();

    bool Empty() const { return FBitmap == nullptr; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // True for pictures with partly transparent pixels (icons); their colours are premultiplied
    // by alpha, as AlphaBlend wants them.
    bool HasAlpha() const { return FHasAlpha; }
    // The picture, owned by this object: do not delete it, do not keep it past the picture, and do
    // not leave it selected into a DC of your own (Draw selects it into its own).
    HBITMAP Bitmap() const { return FBitmap; }
    // The pixel at (x, y) from the top-left corner; CLR_INVALID outside the picture.
    COLORREF Pixel(int x, int y) const;
    // The colour that a transparent Draw leaves out: the bottom-left pixel.
    COLORREF TransparentColor() const { return Pixel(0, FHeight - 1); }

    // stretch: scaled to fill dest; otherwise drawn at its own size at dest's top-left corner,
    // clipped to dest. transparent: pixels of the transparent colour are not drawn. A picture with
    // an alpha channel always draws through it. An empty picture draws nothing.
    void Draw(HDC dc, const RECT& dest, bool stretch, bool transparent) const;

  private:
    HBITMAP FBitmap = nullptr;
    const std::uint32_t* FBits = nullptr;
    int FWidth = 0;
    int FHeight = 0;
    bool FHasAlpha = false;
};

// An icon resource of the running executable at the given size (e.g. "MAINICON", 16), or null when
// there is none. The caller owns the icon (DestroyIcon).
HICON LoadIconResource(const char* name, int size);

// An icon owned by the object (destroyed with it); empty when it has none.
class TIcon
{
  public:
    TIcon() = default;
    ~TIcon();
    TIcon(const TIcon&) = delete;
    TIcon& operator=(const TIcon&) = delete;

    bool Empty() const { return FHandle == nullptr; }
    // The icon, owned by this object: do not destroy it or keep it past the object.
    HICON Handle() const { return FHandle; }
    // Takes ownership of icon (null empties the object).
    void SetHandle(HICON icon);
    // Makes this object hold a copy of source's icon, or nothing when source is empty.
    void Assign(const TIcon& source);
    // An icon resource of the running executable at the given size; false (and the object as it
    // was) when there is none.
    bool LoadFromResource(const char* name, int size);

  private:
    HICON FHandle = nullptr;
};
