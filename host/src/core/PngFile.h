#pragma once
// 8-bit PNG files for the host's pictures (rendered frames, MImage::writeToFile).
#include <string>
#include <vector>

namespace hostimpl {

// Writes width x height pixels of 3 (RGB) or 4 (RGBA) bytes each, row 0 at the top of the picture.
// False with a reason when the file cannot be written.
bool writePngFile(const std::string& path, int width, int height, int channels, const unsigned char* pixels,
                  std::string* error);
// Reads a PNG as 3 (alpha dropped) or 4 (opaque alpha added where missing) bytes per pixel,
// row 0 at the top.
bool readPngFile(const std::string& path, int channels, int& width, int& height, std::vector<unsigned char>& pixels);

} // namespace hostimpl
