/*
 * Holds an 8-bit, four-channel image in one byte vector and saves it as PNG. create() must succeed
 * first, since until then pixels() returns null and writeToFile() fails.
 */
#include <maya/MImage.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "core/PngFile.h"

namespace {
const unsigned int kChannels = 4;
}

MImage::MImage() = default;
MImage::~MImage() = default;

MStatus MImage::create(unsigned int width, unsigned int height, unsigned int channels, MPixelType type)
{
    // Any other layout is refused before the members change, so a failed call keeps the earlier
    // image.
    if (width == 0 || height == 0 || channels != kChannels || type != kByte) return MS::kInvalidParameter;
    // Widened before multiplying so that large sizes do not wrap in 32 bits.
    const size_t count = static_cast<size_t>(width) * height;
    m_pixels.assign(count * kChannels, 0);
    // Pixels start opaque black: a 2x1 image gets 255 at bytes 3 and 7.
    for (size_t i = 0; i < count; ++i) m_pixels[i * kChannels + 3] = 255;
    m_width = width;
    m_height = height;
    return MS::kSuccess;
}

unsigned char* MImage::pixels() const
{
    return m_pixels.empty() ? nullptr : m_pixels.data();
}

MStatus MImage::writeToFile(MString pathname, MString outputFormat) const
{
    std::string format = outputFormat.asChar();
    std::transform(format.begin(), format.end(), format.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (format != "png" || m_pixels.empty()) return MS::kFailure;
    // Files list their rows from the top; the image keeps them from the bottom.
    const size_t rowBytes = static_cast<size_t>(m_width) * kChannels;
    std::vector<unsigned char> topFirst(m_pixels.size());
    // With a height of 3, row 0 is copied to row 2 and row 2 to row 0.
    for (unsigned int y = 0; y < m_height; ++y)
        std::copy_n(m_pixels.data() + rowBytes * y, rowBytes, topFirst.data() + rowBytes * (m_height - 1 - y));
    return hostimpl::writePngFile(pathname.asChar(), static_cast<int>(m_width), static_cast<int>(m_height),
                                  static_cast<int>(kChannels), topFirst.data(), nullptr)
               ? MS::kSuccess
               : MS::kFailure;
}
