/*
 * Writes and reads whole PNG images through libpng, between a file on disk and a tightly packed
 * buffer of 8-bit pixels. The public functions check arguments and own the FILE handle, while the
 * helpers own the libpng structs, so each side frees its own resources on success and on failure.
 * Writing reports a reason through an optional string; reading reports just true or false.
 */
#include "core/PngFile.h"

#include <cstdio>

#include <png.h>

namespace hostimpl {

namespace {
// libpng reports errors by longjmp: keep these frames free of objects with destructors.
bool writeRows(FILE* fp, int width, int height, int channels, const unsigned char* pixels)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info)
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // Must come before the first call that can fail: a libpng error jumps back here, setjmp then
    // returns nonzero, and the structs are freed.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, width, height, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The cast comes first so the offset is computed in size_t: row 30000 of a 30000-wide RGBA
    // image starts at byte 3,600,000,000, beyond a 32-bit int.
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * width * channels));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool readRows(FILE* fp, int channels, int* width, int* height, std::vector<unsigned char>* pixels)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, fp);
    png_read_info(png, info);
    // These transforms turn palette, gray, low-bit and 16-bit input into 8-bit RGB or RGBA. They
    // must be set before png_read_update_info, which applies them to the row layout.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (channels == 4)
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    else
        png_set_strip_alpha(png);
    png_read_update_info(png, info);
    *width = static_cast<int>(png_get_image_width(png, info));
    *height = static_cast<int>(png_get_image_height(png, info));
    const size_t rowBytes = static_cast<size_t>(*width) * channels;
    // Sized from the converted layout: a 5 x 2 RGB image needs 15 bytes per row and 30 in total.
    pixels->assign(rowBytes * static_cast<size_t>(*height), 0);
    for (int y = 0; y < *height; ++y) png_read_row(png, pixels->data() + rowBytes * static_cast<size_t>(y), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
} // namespace

bool writePngFile(const std::string& path, int width, int height, int channels, const unsigned char* pixels,
                  std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Bad arguments are refused before fopen, because mode "wb" would already have emptied an
    // existing file.
    if (width <= 0 || height <= 0 || !pixels) return fail("empty image");
    if (channels != 3 && channels != 4) return fail("unsupported channel count");
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return fail("cannot open " + path);
    const bool written = writeRows(fp, width, height, channels, pixels);
    // Closing flushes buffered bytes, so a full disk may show up only here; the result therefore
    // counts towards success.
    const bool closed = std::fclose(fp) == 0;
    if (!written) return fail("libpng failed writing " + path);
    return closed ? true : fail("cannot write " + path);
}

bool readPngFile(const std::string& path, int channels, int& width, int& height, std::vector<unsigned char>& pixels)
{
    if (channels != 3 && channels != 4) return false;
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return false;
    // A failure part way can leave the size and pixels already changed, so callers should use them
    // only after true.
    const bool ok = readRows(fp, channels, &width, &height, &pixels);
    std::fclose(fp);
    return ok;
}

} // namespace hostimpl
