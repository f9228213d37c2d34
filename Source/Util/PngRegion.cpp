#include "PngRegion.h"
#include "PngImage.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace marivolute
{
namespace
{
// libpng reports errors by longjmp. Every function below that calls into it
// sets its jump point first and holds nothing with a destructor, so the jump
// skips no C++ clean-up; buffers and the image live in the caller.

struct MemoryReader
{
    const unsigned char* data = nullptr;
    size_t size = 0, position = 0;
};

void readFromMemory (png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<MemoryReader*> (png_get_io_ptr (png));
    if (reader == nullptr || count > reader->size - reader->position)
        png_error (png, "truncated");
    std::memcpy (out, reader->data + reader->position, count);
    reader->position += count;
}

void ignoreWarning (png_structp, png_const_charp) {}

/** Reads the header and sets the transforms that give 8-bit B, G, R, A in
    memory order (juce::PixelARGB's). False on damage; interlaced is true for
    a picture whose rows cannot be read in one pass. */
bool readHeader (png_structp png, png_infop info, int& width, int& height, bool& interlaced, size_t& rowBytes)
{
    if (setjmp (png_jmpbuf (png)))
        return false;

    png_read_info (png, info);
    width = (int) png_get_image_width (png, info);
    height = (int) png_get_image_height (png, info);
    interlaced = png_get_interlace_type (png, info) != PNG_INTERLACE_NONE;

    const int colourType = png_get_color_type (png, info);
    const int bitDepth = png_get_bit_depth (png, info);
    if (bitDepth == 16)
        png_set_strip_16 (png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb (png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8 (png);
    if (png_get_valid (png, info, PNG_INFO_tRNS) != 0)
        png_set_tRNS_to_alpha (png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);
    png_set_bgr (png);
    png_set_filler (png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info (png, info);
    rowBytes = png_get_rowbytes (png, info);
    return true;
}

/** Reads rows 0 to area's bottom, copying area's columns of each row inside
    it into out (4 bytes a pixel, lineStride apart). */
bool readRows (png_structp png, unsigned char* row, juce::Rectangle<int> area, unsigned char* out, int lineStride)
{
    if (setjmp (png_jmpbuf (png)))
        return false;

    for (int y = 0; y < area.getBottom(); ++y)
    {
        png_read_row (png, row, nullptr);
        if (y >= area.getY())
            std::memcpy (out + (size_t) (y - area.getY()) * (size_t) lineStride, row + (size_t) area.getX() * 4,
                         (size_t) area.getWidth() * 4);
    }
    return true;
}

juce::Image cropOfWholeDecode (const void* data, size_t size, juce::Rectangle<int> area, int maxSide)
{
    const auto whole = decodePngImage (data, size, maxSide);
    if (! whole.isValid() || ! whole.getBounds().contains (area))
        return {};
    // A copy, so the whole picture is freed on return.
    juce::Image copy (juce::Image::ARGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
    copy.clear (copy.getBounds());
    juce::Graphics (copy).drawImageAt (whole.getClippedImage (area), 0, 0);
    return copy;
}
} // namespace

juce::Image decodePngRegion (const void* data, size_t size, juce::Rectangle<int> area, int maxSide)
{
    int w = 0, h = 0;
    if (! readPngDimensions (data, size, w, h) || w > maxSide || h > maxSide)
        return {};
    if (area.isEmpty())
        area = { 0, 0, w, h };
    if (area.getX() < 0 || area.getY() < 0 || area.getRight() > w || area.getBottom() > h)
        return {};

    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
    if (png == nullptr)
        return {};
    png_infop info = png_create_info_struct (png);
    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        return {};
    }

    MemoryReader reader { static_cast<const unsigned char*> (data), size, 0 };
    png_set_read_fn (png, &reader, readFromMemory);

    int width = 0, height = 0;
    bool interlaced = false;
    size_t rowBytes = 0;
    const bool headerRead = readHeader (png, info, width, height, interlaced, rowBytes);

    juce::Image image;
    if (headerRead && ! interlaced && width == w && height == h && rowBytes == (size_t) w * 4)
    {
        std::vector<unsigned char> row (rowBytes);
        image = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
        bool ok = false;
        {
            juce::Image::BitmapData bits (image, juce::Image::BitmapData::readWrite);
            ok = bits.pixelStride == 4 && readRows (png, row.data(), area, bits.data, bits.lineStride);
            if (ok)
                for (int y = 0; y < bits.height; ++y)
                {
                    auto* px = reinterpret_cast<juce::PixelARGB*> (bits.getLinePointer (y));
                    for (int x = 0; x < bits.width; ++x)
                        px[x].premultiply();
                }
        }
        if (! ok)
            image = {};
    }
    png_destroy_read_struct (&png, &info, nullptr);

    // Interlaced rows come in passes over the whole picture: decode it whole.
    if (headerRead && interlaced)
        return cropOfWholeDecode (data, size, area, maxSide);
    return image;
}
} // namespace marivolute
