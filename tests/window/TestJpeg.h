// JPEG pictures for the window tests, made with libjpeg's compressor at quality 95.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

using RgbAt = std::function<COLORREF(int x, int y)>;

enum class JpegKind { Rgb, Grey, AdobeCmyk };

// A width x height picture whose pixel at (x, y) has colour(x, y) (its red only, for Grey).
std::string MakeJpeg(int width, int height, const RgbAt& colour, JpegKind kind = JpegKind::Rgb);
