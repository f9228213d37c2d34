#pragma once

#include "ImageFixtures.h"
#include "PictureFixtures.h"

#include <cstdint>

#include <png.h>

/** The pixels of the pictures users bring, so that file sizes and decode
    work are those of real files: photos with grain, drawn art with smooth
    ramps. The encoders and the hostile shapes are the unit tests' fixtures.
    Deterministic: the same call gives the same bytes. */
namespace picturecontent
{
/** A photo-like pixel: a smooth two-way ramp with a little grain (grainMask
    15: -8..7 on every channel), so that entropy coding has work to do as it
    has on a photograph. Drawn art, kept in PNG, has less: grainMask 0. */
inline void photoPixel (int x, int y, int w, int h, std::uint8_t* rgb, std::uint32_t grainMask = 15)
{
    std::uint32_t n = (std::uint32_t) x * 2654435761u ^ (std::uint32_t) y * 2246822519u;
    n ^= n >> 15;
    n *= 2246822519u;
    n ^= n >> 13;
    const int grain = (int) (n & grainMask) - (int) ((grainMask + 1) / 2);
    const int u = (int) ((std::int64_t) x * 255 / (w > 1 ? w - 1 : 1));
    const int v = (int) ((std::int64_t) y * 255 / (h > 1 ? h - 1 : 1));
    auto clamp = [] (int c) { return (std::uint8_t) (c < 0 ? 0 : c > 255 ? 255 : c); };
    rgb[0] = clamp (u + grain);
    rgb[1] = clamp ((u + v) / 2 + grain);
    rgb[2] = clamp (255 - v + grain);
}

/** A photo as a camera or an editor saves it, at quality 90. */
inline juce::MemoryBlock photoJpeg (int w, int h, bool progressive, bool fullChroma)
{
    imagefixtures::JpegRecipe r { w, h, progressive, fullChroma, JCS_YCbCr, 90 };
    r.row = [w, h] (int y, unsigned char* row) {
        for (int x = 0; x < w; ++x)
            photoPixel (x, y, w, h, row + (size_t) x * 3);
    };
    return imagefixtures::encodeJpeg (r);
}

/** A progressive 4:2:0 picture of one colour, at quality 90: the cheapest
    scans to repeat. */
inline juce::MemoryBlock flatProgressiveJpeg (int w, int h)
{
    const imagefixtures::JpegRecipe r { w, h, true, false, JCS_YCbCr, 90, juce::Colour ((juce::uint8) 40, (juce::uint8) 120, (juce::uint8) 160) };
    return imagefixtures::encodeJpeg (r);
}

namespace detail
{
inline void writeToBlock (png_structp png, png_bytep data, png_size_t size)
{
    static_cast<juce::MemoryBlock*> (png_get_io_ptr (png))->append (data, size);
}

inline void flushNothing (png_structp) {}
} // namespace detail

/** An 8-bit RGBA PNG of a smooth ramp with a smooth alpha, as libpng
    writes it at zlib level 1: drawn art, whose file stays within what the
    store takes even at 8192 x 8192. The decode's cost follows the pixels
    (inflating, unfiltering, premultiplying), not the file size. */
inline juce::MemoryBlock artPng (int w, int h)
{
    juce::MemoryBlock out;
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct (png);
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        return {};
    }
    png_set_write_fn (png, &out, detail::writeToBlock, detail::flushNothing);
    png_set_IHDR (png, info, (png_uint_32) w, (png_uint_32) h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                  PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level (png, 1);
    png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info (png, info);
    std::vector<std::uint8_t> row ((size_t) w * 4);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            auto* p = row.data() + (size_t) x * 4;
            photoPixel (x, y, w, h, p, 0);
            p[3] = (std::uint8_t) (255 - (x + y) / 128 % 128);
        }
        png_write_row (png, row.data());
    }
    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    return out;
}

/** A small drawn PNG with `chunks` zTXt chunks between its header and its
    pixels, each inflating to 7.9 MB of text (just under libpng's 8 MB
    per-chunk allocation default, as a hostile file would choose). */
inline juce::MemoryBlock artPngWithTextChunks (int w, int h, int chunks)
{
    return picturefixtures::withTextChunks (artPng (w, h), chunks, 7900000);
}
} // namespace picturecontent
