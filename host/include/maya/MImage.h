#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <vector>

#define kIffStringDefault MString("iff")

MAYA_NAMESPACE_OPEN

// An image in memory. The stand-in holds 8-bit RGBA pixels only (4 bytes each, as Maya keeps
// them), stored row by row from the bottom of the picture up, and writes them as PNG files.
class MImage
{
public:
    enum MPixelType
    {
        kUnknown,
        kByte,
        kFloat
    };

    MImage();
    virtual ~MImage();
    MImage(const MImage&) = delete;
    MImage& operator=(const MImage&) = delete;

    // A width x height image of opaque black pixels. The stand-in takes 4 channels of kByte only.
    MStatus create(unsigned int width, unsigned int height, unsigned int channels = 4, MPixelType type = kByte);
    // The first pixel's first byte (null before create); width * height * 4 bytes follow.
    unsigned char* pixels() const;
    // Writes the image in the named format. The stand-in writes "png" (in any case) and fails for
    // any other format, for an image without pixels and for a path it cannot write.
    MStatus writeToFile(MString pathname, MString outputFormat = kIffStringDefault) const;

private:
    unsigned int m_width = 0;
    unsigned int m_height = 0;
    mutable std::vector<unsigned char> m_pixels;
};

MAYA_NAMESPACE_CLOSE
