#include "PngRegion.h"
#include "PngChunkFilter.h"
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

// The bytes come through the chunk filter, so text and other ancillary
// chunks are never inflated or kept.
void readFromMemory (png_structp png, png_bytep out, png_size_t count)
{
    auto* filter = static_cast<PngChunkFilter*> (png_get_io_ptr (png));
    if (filter == nullptr || filter->read (out, count) != count)
        png_error (png, "truncated");
}

void ignoreWarning (png_structp, png_const_charp) {}

/** Reads the header and sets the transforms that give 8-bit B, G, R, A in
    memory order (juce::PixelARGB's). False on damage; interlaced is true for
    a picture whose rows cannot be read in one pass. */
bool readHeader (png_structp png, png_infop info, int& width, int& height, bool& interlaced, bool& plain, size_t& rowBytes)
{
    if (setjmp (png_jmpbuf (png)))
        return false;

    png_read_info (png, info);
    width = (int) png_get_image_width (png, info);
    height = (int) png_get_image_height (png, info);
    interlaced = png_get_interlace_type (png, info) != PNG_INTERLACE_NONE;

    const int colourType = png_get_color_type (png, info);
    const int bitDepth = png_get_bit_depth (png, info);
    plain = bitDepth <= 8 && png_get_valid (png, info, PNG_INFO_gAMA | PNG_INFO_cHRM | PNG_INFO_iCCP) == 0;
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

/** Reads count rows into row, copying bytes [offset, offset + bytes) of each
    into out (lineStride apart) when out is set. */
bool readRowsInto (png_structp png, unsigned char* row, int count, unsigned char* out, int lineStride, size_t offset, size_t bytes)
{
    if (setjmp (png_jmpbuf (png)))
        return false;

    for (int y = 0; y < count; ++y)
    {
        png_read_row (png, row, nullptr);
        if (out != nullptr)
            std::memcpy (out + (size_t) y * (size_t) lineStride, row + offset, bytes);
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

struct PngRowReader::State
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::unique_ptr<PngChunkFilter> filter;
    std::vector<unsigned char> row;
    int width = 0, height = 0, nextRow = 0;
    bool ready = false, interlaced = false, plain = false;
};

PngRowReader::PngRowReader (const void* data, size_t size, int maxSide)
    : state (std::make_unique<State>())
{
    int w = 0, h = 0;
    if (! readPngDimensions (data, size, w, h) || w > maxSide || h > maxSide)
        return;

    auto& s = *state;
    s.png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
    if (s.png == nullptr)
        return;
    s.info = png_create_info_struct (s.png);
    if (s.info == nullptr)
        return;

    s.filter = std::make_unique<PngChunkFilter> (data, size);
    png_set_read_fn (s.png, s.filter.get(), readFromMemory);

    size_t rowBytes = 0;
    if (! readHeader (s.png, s.info, s.width, s.height, s.interlaced, s.plain, rowBytes))
        return;
    s.row.resize (rowBytes);
    s.ready = ! s.interlaced && s.width == w && s.height == h && rowBytes == (size_t) w * 4;
}

PngRowReader::~PngRowReader()
{
    if (state->png != nullptr)
        png_destroy_read_struct (&state->png, state->info != nullptr ? &state->info : nullptr, nullptr);
}

bool PngRowReader::isReady() const noexcept { return state->ready; }
bool PngRowReader::isInterlaced() const noexcept { return state->interlaced; }
int PngRowReader::getWidth() const noexcept { return state->width; }
int PngRowReader::getHeight() const noexcept { return state->height; }
int PngRowReader::getNextRow() const noexcept { return state->nextRow; }
bool PngRowReader::matchesWholeDecode() const noexcept { return state->ready && state->plain; }

bool PngRowReader::readRows (int count, unsigned char* out, int lineStride, int firstColumn, int columns)
{
    auto& s = *state;
    if (! s.ready || count < 0 || count > s.height - s.nextRow || firstColumn < 0 || columns < 0
        || columns > s.width - firstColumn)
    {
        s.ready = false;
        return false;
    }

    if (! readRowsInto (s.png, s.row.data(), count, out, lineStride, (size_t) firstColumn * 4, (size_t) columns * 4))
    {
        s.ready = false;
        return false;
    }
    s.nextRow += count;

    if (out != nullptr)
        for (int y = 0; y < count; ++y)
        {
            auto* px = reinterpret_cast<juce::PixelARGB*> (out + (size_t) y * (size_t) lineStride);
            for (int x = 0; x < columns; ++x)
                px[x].premultiply();
        }
    return true;
}

juce::Image decodePngRegion (const void* data, size_t size, juce::Rectangle<int> area, int maxSide)
{
    PngRowReader reader (data, size, maxSide);
    // Interlaced rows come in passes over the whole picture: decode it whole.
    if (reader.isInterlaced())
        return cropOfWholeDecode (data, size, area.isEmpty() ? juce::Rectangle<int> (0, 0, reader.getWidth(), reader.getHeight()) : area,
                                  maxSide);
    if (! reader.isReady())
        return {};
    if (area.isEmpty())
        area = { 0, 0, reader.getWidth(), reader.getHeight() };
    if (area.getX() < 0 || area.getY() < 0 || area.getRight() > reader.getWidth() || area.getBottom() > reader.getHeight())
        return {};

    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
    bool ok = false;
    {
        juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
        ok = bits.pixelStride == 4 && reader.readRows (area.getY(), nullptr, 0, 0, 0)
             && reader.readRows (area.getHeight(), bits.data, bits.lineStride, area.getX(), area.getWidth());
    }
    return ok ? image : juce::Image();
}
std::optional<juce::PixelARGB> readPngPixel (const void* data, size_t size, int x, int y, int maxSide)
{
    PngRowReader reader (data, size, maxSide);
    if (! reader.isReady() || x < 0 || y < 0 || x >= reader.getWidth() || y >= reader.getHeight())
        return std::nullopt;
    juce::PixelARGB pixel;
    if (! reader.readRows (y, nullptr, 0, 0, 0)
        || ! reader.readRows (1, reinterpret_cast<unsigned char*> (&pixel), 4, x, 1))
        return std::nullopt;
    return pixel;
}
} // namespace marivolute
