// MImage: RGBA bytes kept from the bottom row up, written as PNG.
#include <gtest/gtest.h>

#include <maya/MImage.h>

#include <cstdio>
#include <string>
#include <vector>

#include "HostTesting.h"
#include "core/PngFile.h"

class ImageTest : public hosttest::HostTest {};

TEST_F(ImageTest, WritesTheRgbaPixelsAsPngWithTheFirstRowAtTheBottom)
{
    MImage image;
    EXPECT_EQ(image.pixels(), nullptr);
    ASSERT_TRUE(image.create(3, 2));
    unsigned char* p = image.pixels();
    ASSERT_NE(p, nullptr);
    // A new image is opaque black.
    for (int i = 0; i < 3 * 2 * 4; ++i) EXPECT_EQ(p[i], i % 4 == 3 ? 255 : 0) << i;
    // Gives each pixel its own colour, so mixed-up rows or columns show. x = 2, y = 1 sits at byte
    // 4 * (1 * 3 + 2) = 20 and holds 200, 200, 7, 130; every value fits a byte.
    for (unsigned char x = 0; x < 3; ++x)
        for (unsigned char y = 0; y < 2; ++y)
        {
            unsigned char* px = p + 4 * (y * 3 + x);
            px[0] = static_cast<unsigned char>(100 * x);
            px[1] = static_cast<unsigned char>(200 * y);
            px[2] = 7;
            px[3] = static_cast<unsigned char>(128 + x);
        }

    const std::string path = ::testing::TempDir() + "image_test.png";
    // A file left from an earlier run could otherwise be read in place of a new one.
    std::remove(path.c_str());
    ASSERT_TRUE(image.writeToFile(path.c_str(), "png"));
    // The format name is accepted in either case; this second write replaces the file that is read
    // back.
    ASSERT_TRUE(image.writeToFile(path.c_str(), "PNG"));

    int w = 0, h = 0;
    std::vector<unsigned char> file;
    ASSERT_TRUE(hostimpl::readPngFile(path, 4, w, h, file));
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
        {
            // With 2 rows, 1 - y flips them: image row 0, the bottom one, starts at byte 12 of the
            // file data.
            const unsigned char* px = &file[static_cast<size_t>(4 * ((1 - y) * 3 + x))];  // file rows top first
            EXPECT_EQ(px[0], 100 * x);
            EXPECT_EQ(px[1], 200 * y);
            EXPECT_EQ(px[2], 7);
            EXPECT_EQ(px[3], 128 + x);
        }
    std::remove(path.c_str());
}

TEST_F(ImageTest, RefusedImagesAndFiles)
{
    MImage empty;
    EXPECT_FALSE(empty.writeToFile((::testing::TempDir() + "never.png").c_str(), "png"));
    EXPECT_FALSE(empty.create(0, 4));
    EXPECT_FALSE(empty.create(4, 4, 3));
    EXPECT_FALSE(empty.create(4, 4, 4, MImage::kFloat));
    // A refused create leaves the image without pixels.
    EXPECT_EQ(empty.pixels(), nullptr);

    MImage image;
    ASSERT_TRUE(image.create(2, 2));
    const std::string path = ::testing::TempDir() + "image_formats.png";
    EXPECT_FALSE(image.writeToFile(path.c_str()));  // Maya's default format, iff, is not written here
    EXPECT_FALSE(image.writeToFile(path.c_str(), "jpg"));
    EXPECT_FALSE(image.writeToFile("/no/such/folder/image.png", "png"));
    // The refused formats must not leave a file behind, not even an empty one.
    FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(f, nullptr);
    if (f) std::fclose(f);
}
