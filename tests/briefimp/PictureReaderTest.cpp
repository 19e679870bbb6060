// The TGA and BMP readers and the choice by extension.
#include "BriefimpTestSupport.h"

#include "briefimp/core/BriefImage.h"

#include <filesystem>

using namespace brieftest;

namespace {

// Four distinct pixels, each with its own alpha byte, so a swapped row, pixel or channel changes
// the compared vectors.
constexpr uint32_t A = 0xFF112233, B = 0x80445566, C = 0x40778899, D = 0x10AABBCC;

// For a refused file only the return, errorCode and the null buffer are checked, so width, height
// and pixels stay zero and empty.
struct TgaCase {
    const char* what;
    Bytes file;
    int result;
    // As the table uses it: 0 on success, 2 for a short header or an unsupported type or depth, 3
    // for a size refused before allocating, 5 for zero height.
    int errorCode;
    int width, height;
    std::vector<uint32_t> pixels;  // row after row from the top
};

TEST(PictureReader, tga_files_as_a_table)
{
    Bytes four = pixelsOf({A, B, C, D});
    // The last tgaHeader argument is 5 here, and the five bytes "IDIDI" must be stepped over to
    // reach A and B.
    Bytes id5 = tgaHeader(2, 2, 1, 32, 0, 5) + "IDIDI" + pixelsOf({A, B});
    // Row order follows the 8 bit of the descriptor alone: 0 and 32 keep file order, 8 and 40 flip
    // it. In type 10 a packet byte's top bit marks a run and its low seven bits plus one give the
    // count: 0x83 gives 3 + 1 = 4 copies, 0x02 three raw pixels, and 0xFF asks for 128 but is cut
    // at width 2. 65535 x 65535 x 4 bytes is about 17 GB, so that size is refused first.
    std::vector<TgaCase> cases = {
        {"descriptor 8 stores the bottom row first", tgaHeader(2, 2, 2, 32, 8) + four, 1, 0, 2, 2, {C, D, A, B}},
        {"descriptor 0 stores the top row first", tgaHeader(2, 2, 2, 32, 0) + four, 1, 0, 2, 2, {A, B, C, D}},
        {"descriptor 32 is read top-down", tgaHeader(2, 2, 2, 32, 32) + four, 1, 0, 2, 2, {A, B, C, D}},
        {"descriptor 40 is read bottom-up", tgaHeader(2, 2, 2, 32, 40) + four, 1, 0, 2, 2, {C, D, A, B}},
        {"run packet 0x83 repeats one pixel four times", tgaHeader(10, 4, 1, 32, 0) + "\x83" + pixelsOf({B}), 1, 0, 4, 1,
         {B, B, B, B}},
        {"raw packet 0x02 copies three pixels", tgaHeader(10, 3, 1, 32, 0) + Bytes(1, '\x02') + pixelsOf({A, B, C}), 1, 0,
         3, 1, {A, B, C}},
        {"a run past the image is cut at its end", tgaHeader(10, 2, 1, 32, 0) + "\xFF" + pixelsOf({C}), 1, 0, 2, 1, {C, C}},
        {"a raw packet past the bytes read leaves the rest clear",
         tgaHeader(10, 4, 1, 32, 0) + Bytes(1, '\x03') + pixelsOf({A, B}), 1, 0, 4, 1, {A, B, 0, 0}},
        {"a file cut mid-pixel leaves that pixel clear", tgaHeader(2, 2, 1, 32, 0) + pixelsOf({A}) + "\x01\x02", 1, 0, 2,
         1, {A, 0}},
        {"an image ID of 5 bytes is skipped", id5, 1, 0, 2, 1, {A, B}},
        {"24 bits a pixel is refused", tgaHeader(2, 2, 2, 24, 0) + four, 0, 2, 0, 0, {}},
        {"a file under 18 bytes is refused", tgaHeader(2, 2, 2, 32, 0).substr(0, 17), 0, 2, 0, 0, {}},
        {"height 0 has no rows", tgaHeader(2, 2, 0, 32, 0), 0, 5, 0, 0, {}},
        {"type 3 is refused", tgaHeader(3, 2, 2, 32, 0) + four, 0, 2, 0, 0, {}},
        {"65535 x 65535 is refused before any allocation", tgaHeader(2, 65535, 65535, 32, 0) + four, 0, 3, 0, 0, {}},
    };
    // One folder and one name for every case: each write replaces the previous case's file.
    TempFolder folder;
    for (const TgaCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = folder.file("p.tga");
        TempFolder::write(path, c.file);
        BriefImage image;
        // ASSERT, so a wrong return stops the case before the checks below read a buffer that may
        // be null.
        ASSERT_EQ(image.loadTga(path.c_str()), c.result);
        EXPECT_EQ(image.errorCode, c.errorCode);
        if (!c.result) {
            EXPECT_EQ(image.pixels, nullptr);
            continue;
        }
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        // After loading, right, fileHeight and clipRight equal the picture's size, so the clip
        // spans the whole width.
        EXPECT_EQ(image.right, c.width);
        EXPECT_EQ(image.fileHeight, c.height);
        EXPECT_EQ(image.bitsPerPixel, 32);
        EXPECT_EQ(image.clipRight, c.width);
        // Read as one block of width x height values, top row first, the order the expected
        // vectors use.
        std::vector<uint32_t> got(image.pixels, image.pixels + c.width * c.height);
        EXPECT_EQ(got, c.pixels);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(image.pixels) % 8, 0u);
        // rows[y] points at row y inside the same buffer: for 2 x 2, rows[1] is pixels + 2.
        EXPECT_EQ(image.rows[c.height - 1], image.pixels + (c.height - 1) * c.width);
    }
}

TEST(PictureReader, tga_missing_file_is_code_1)
{
    TempFolder folder;
    BriefImage image;
    EXPECT_EQ(image.loadTga(folder.file("none.tga").c_str()), 0);
    EXPECT_EQ(image.errorCode, 1);
}

// No error code here: the BMP table checks only the return, the size and the pixels.
struct BmpCase {
    const char* what;
    Bytes file;
    int result;
    int width, height;
    std::vector<uint32_t> pixels;
};

// Two rows of width 3: stored bottom row (blue 1 / black / 0x030201), padding,
// then top row (white, red, green), padding.
Bytes widthThreeRows()
{
    // Each stored row is 3 pixels of 3 bytes in blue, green, red order, 9 bytes padded with 0x7F
    // to 12, a multiple of 4; a misread padding byte would show as 0x7F. Literals holding a zero
    // byte need the explicit length 3.
    Bytes bottom = Bytes("\x01\x00\x00", 3) + Bytes("\x00\x00\x00", 3) + "\x01\x02\x03" + Bytes(3, '\x7F');
    Bytes top = Bytes("\xFF\xFF\xFF") + Bytes("\x00\x00\xFF", 3) + Bytes("\x00\xFF\x00", 3) + Bytes(3, '\x7F');
    return bottom + top;
}

TEST(PictureReader, bmp_files_as_a_table)
{
    Bytes rows = widthThreeRows();
    // Top row first, then the bottom row; visible pixels take the alpha 0x80 passed to loadBmp,
    // while black becomes 0, fully clear.
    std::vector<uint32_t> expected = {0x80FFFFFF, 0x80FF0000, 0x8000FF00, 0x80000001, 0, 0x80030201};
    // The 84 extra bytes move pixel data from 54 to 138, and 53 bytes cut the headers one byte
    // short of 54. The short file keeps only the first 12 bytes, the bottom row, so the top row
    // stays clear.
    std::vector<BmpCase> cases = {
        {"width 3: padding skipped, last stored row on top, black clear", bmpFile(3, 2, 24, 0, rows), 1, 3, 2, expected},
        {"30 bits a pixel read as 3 bytes", bmpFile(3, 2, 30, 0, rows), 1, 3, 2, expected},
        {"pixel data at offset 138", bmpFile(3, 2, 24, 0, rows, 84), 1, 3, 2, expected},
        {"a short file leaves missing pixels clear", bmpFile(3, 2, 24, 0, rows.substr(0, 12)), 1, 3, 2,
         {0, 0, 0, 0x80000001, 0, 0x80030201}},
        {"16 bits refused", bmpFile(3, 2, 16, 0, rows), 0, 0, 0, {}},
        {"32 bits refused", bmpFile(3, 2, 32, 0, rows), 0, 0, 0, {}},
        {"negative height refused", bmpFile(3, -2, 24, 0, rows), 0, 0, 0, {}},
        {"zero width refused", bmpFile(0, 2, 24, 0, rows), 0, 0, 0, {}},
        {"beyond 4096 refused", bmpFile(5000, 2, 24, 0, rows), 0, 0, 0, {}},
        {"compressed refused", bmpFile(3, 2, 24, 1, rows), 0, 0, 0, {}},
        {"no BM signature refused", "XY" + bmpFile(3, 2, 24, 0, rows).substr(2), 0, 0, 0, {}},
        {"headers cut short refused", bmpFile(3, 2, 24, 0, rows).substr(0, 53), 0, 0, 0, {}},
    };
    TempFolder folder;
    for (const BmpCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = folder.file("p.bmp");
        TempFolder::write(path, c.file);
        BriefImage image;
        ASSERT_EQ(image.loadBmp(path.c_str(), 0x80), c.result);
        if (!c.result) {
            EXPECT_EQ(image.pixels, nullptr);
            continue;
        }
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        std::vector<uint32_t> got(image.pixels, image.pixels + c.width * c.height);
        EXPECT_EQ(got, c.pixels);
    }
}

TEST(PictureReader, load_chooses_the_reader_by_extension)
{
    TempFolder folder;
    Bytes tga = tgaHeader(2, 1, 1, 32, 0) + pixelsOf({A});
    TempFolder::write(folder.file("X.TGA"), tga);
    // TGA bytes under .png are refused: the extension, not the contents, chooses the reader.
    TempFolder::write(folder.file("x.png"), tga);
    TempFolder::write(folder.file("b.bmp"), bmpFile(1, 1, 24, 0, Bytes("\x01\x00\x00\x00", 4)));
    // A folder named a.tga holding b: the extension comes from the last name only, so a.tga/b is
    // refused.
    std::filesystem::create_directories(folder.path() / "a.tga");
    TempFolder::write(folder.file("a.tga/b"), tga);
    struct Case {
        std::string path;
        int result;
        uint32_t pixel;
    };
    // Upper-case .TGA is accepted; load gives BMP pixels alpha 0xFF, not the 0x80 used in the
    // table above.
    std::vector<Case> cases = {
        {folder.file("X.TGA"), 1, A},
        {folder.file("b.bmp"), 1, 0xFF000001},  // BMPs come in opaque
        {folder.file("x.png"), 0, 0},
        {"", 0, 0},
        {folder.path().string() + "/", 0, 0},
        {folder.file("a.tga/b"), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        BriefImage image;
        ASSERT_EQ(image.load(c.path.c_str()), c.result);
        if (c.result) {
            EXPECT_EQ(image.pixel(0, 0), c.pixel);
        }
    }
    BriefImage image;
    EXPECT_EQ(image.load(nullptr), 0);
}

TEST(PictureReader, create_makes_a_clear_image_with_its_drawing_header)
{
    BriefImage image;
    // The size goes in the first two arguments here; the pixels come back as 0 and the drawing
    // header is built.
    ASSERT_TRUE(image.create(428, 388, 0, 0));
    EXPECT_EQ(image.width, 428);
    EXPECT_EQ(image.height, 388);
    EXPECT_EQ(image.clipBottom, 388);
    for (int y : {0, 387})
        EXPECT_EQ(image.pixel(427, y), 0u);
    ASSERT_NE(image.bitmapInfo, nullptr);
    // Reads a little-endian 32-bit value at a byte offset of the header.
    auto u32 = [&](int at) {
        const uint8_t* p = image.bitmapInfo + at;
        return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
    };
    EXPECT_EQ(u32(0), 40u);
    // In the Windows bitmap-info layout this header follows, a negative height at offset 8 marks
    // rows stored top-down.
    EXPECT_EQ(int32_t(u32(8)), -388);
    // Offset 16 is the compression field; offset 20 the pixel bytes: 428 x 388 x 4 = 664,256.
    EXPECT_EQ(u32(16), 3u);
    EXPECT_EQ(u32(20), 428u * 388u * 4u);
    // Offset 52 holds 0xFF000000, the byte the pixels use for alpha.
    EXPECT_EQ(u32(52), 0xFF000000u);
    EXPECT_EQ(u32(56), 0x57696E20u);
}

} // namespace
