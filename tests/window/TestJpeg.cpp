/*
 * Compresses a picture computed pixel by pixel into JPEG bytes held in memory. The colour callback
 * fills one row at a time, libjpeg takes each row in turn, and the finished buffer is copied into
 * the returned string.
 */
#include "TestJpeg.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

std::string MakeJpeg(int width, int height, const RgbAt& colour, JpegKind kind)
{
    const int components = kind == JpegKind::Grey ? 1 : kind == JpegKind::Rgb ? 3 : 4;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    // The error handler must be in place before the compressor is created, since creation already
    // reports through it.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = kind == JpegKind::Grey  ? JCS_GRAYSCALE
                           : kind == JpegKind::Rgb ? JCS_RGB
                                                   : JCS_CMYK;
    // The defaults depend on in_color_space, so that is set before; they also reset the quality,
    // so that is set after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(std::size_t(width) * components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF c = colour(x, y);
            unsigned char* p = &row[std::size_t(x) * components];
            p[0] = GetRValue(c);
            if (kind != JpegKind::Grey) {
                p[1] = GetGValue(c);
                p[2] = GetBValue(c);
            }
            // Adobe's writers store CMYK inverted: with no black ink the stored inks equal RGB.
            if (kind == JpegKind::AdobeCmyk)
                p[3] = 255;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Buffer and size are final only after jpeg_finish_compress. The library allocated the buffer
    // with malloc and leaves it to the caller to free.
    std::string result(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return result;
}
