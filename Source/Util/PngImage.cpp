#include "PngImage.h"
#include "PngChunkFilter.h"

#include <cstdio>
#include <png.h>

namespace marivolute
{
namespace
{
// The simplified reader takes its bytes from a stdio stream here, one that
// serves them through the chunk filter: libpng never meets a text chunk, so
// it neither inflates nor keeps one. A read refused because nobody wants
// the picture any more is a read error: libpng stops with it.
struct FilteredSource
{
    PngChunkFilter filter;
    const StillWanted& stillWanted;
    bool unwanted = false;
};

ssize_t readFiltered (void* cookie, char* out, size_t count)
{
    auto& source = *static_cast<FilteredSource*> (cookie);
    if (source.unwanted || (source.stillWanted && ! isPieceWanted (source.stillWanted, PicturePiece::decode)))
    {
        source.unwanted = true;
        return -1;
    }
    return (ssize_t) source.filter.read (out, count);
}

struct FilteredStream
{
    explicit FilteredStream (FilteredSource& source)
    {
        cookie_io_functions_t io {};
        io.read = readFiltered;
        stream = fopencookie (&source, "r", io);
    }
    ~FilteredStream()
    {
        if (stream != nullptr)
            std::fclose (stream);
    }
    FilteredStream (const FilteredStream&) = delete;
    FilteredStream& operator= (const FilteredStream&) = delete;

    FILE* stream = nullptr;
};
} // namespace

bool readPngDimensions (const void* data, size_t size, int& width, int& height)
{
    static const unsigned char signature[8] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    width = height = 0;
    // Signature, IHDR length and type, width, height.
    if (data == nullptr || size < 24)
        return false;
    auto* p = static_cast<const unsigned char*> (data);
    if (std::memcmp (p, signature, 8) != 0 || std::memcmp (p + 12, "IHDR", 4) != 0)
        return false;
    auto be32 = [] (const unsigned char* q) {
        return ((uint32_t) q[0] << 24) | ((uint32_t) q[1] << 16) | ((uint32_t) q[2] << 8) | (uint32_t) q[3];
    };
    const uint32_t w = be32 (p + 16), h = be32 (p + 20);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu)
        return false;
    width = (int) w;
    height = (int) h;
    return true;
}

juce::Image decodePngImage (const void* data, size_t size, int maxSide, const StillWanted& stillWanted, bool* unwanted)
{
    if (unwanted != nullptr)
        *unwanted = false;
    int w = 0, h = 0;
    if (! readPngDimensions (data, size, w, h) || w > maxSide || h > maxSide)
        return {};

    const ScopedPictureDecode running;
    // libpng's simplified reader keeps its error jumps to itself and reports
    // failure by its result.
    FilteredSource source { PngChunkFilter (data, size), stillWanted };
    FilteredStream in (source);
    if (in.stream == nullptr)
        return {};
    const auto stopped = [&source, unwanted] {
        if (unwanted != nullptr)
            *unwanted = source.unwanted;
        return juce::Image();
    };

    png_image png;
    std::memset (&png, 0, sizeof (png));
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_stdio (&png, in.stream) == 0)
        return stopped();
    if ((int) png.width != w || (int) png.height != h)
    {
        png_image_free (&png);
        return {};
    }

    png.format = PNG_FORMAT_BGRA; // the byte order of juce::PixelARGB in memory
    juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    {
        juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
        if (bits.pixelStride != 4 || png_image_finish_read (&png, nullptr, bits.data, (png_int_32) bits.lineStride, nullptr) == 0)
        {
            png_image_free (&png);
            return stopped();
        }
        for (int y = 0; y < h; ++y)
        {
            if (y % 64 == 0 && stillWanted && ! isPieceWanted (stillWanted, PicturePiece::decode))
            {
                png_image_free (&png);
                source.unwanted = true;
                return stopped();
            }
            auto* px = reinterpret_cast<juce::PixelARGB*> (bits.getLinePointer (y));
            for (int x = 0; x < w; ++x)
                px[x].premultiply();
        }
    }
    png_image_free (&png);
    return image;
}
} // namespace marivolute
