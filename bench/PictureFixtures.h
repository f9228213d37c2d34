#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

/** Pictures of the classes users bring, written by libjpeg-turbo and libpng
    as an image editor or a camera would write them, plus the hostile shapes
    an ordinary file can take (text chunks before the pixels, a scan written
    again and again). Deterministic: the same call gives the same bytes. */
namespace picturefixtures
{
using Bytes = std::vector<std::uint8_t>;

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

struct JpegStyle
{
    bool progressive = false;
    bool fullChroma = false; // 4:4:4, else 4:2:0
    bool flat = false;       // one colour, else photoPixel
    int quality = 90;
};

inline Bytes jpeg (int w, int h, JpegStyle style)
{
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr errors {};
    cinfo.err = jpeg_std_error (&errors);
    jpeg_create_compress (&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest (&cinfo, &out, &outSize);
    cinfo.image_width = (JDIMENSION) w;
    cinfo.image_height = (JDIMENSION) h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults (&cinfo);
    jpeg_set_quality (&cinfo, style.quality, TRUE);
    if (style.fullChroma)
        cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    if (style.progressive)
        jpeg_simple_progression (&cinfo);
    jpeg_start_compress (&cinfo, TRUE);

    std::vector<std::uint8_t> row ((size_t) w * 3);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        const int y = (int) cinfo.next_scanline;
        for (int x = 0; x < w; ++x)
        {
            if (style.flat)
            {
                row[(size_t) x * 3] = 40;
                row[(size_t) x * 3 + 1] = 120;
                row[(size_t) x * 3 + 2] = 160;
            }
            else
                photoPixel (x, y, w, h, row.data() + (size_t) x * 3);
        }
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines (&cinfo, rows, 1);
    }
    jpeg_finish_compress (&cinfo);
    Bytes bytes (out, out + outSize);
    jpeg_destroy_compress (&cinfo);
    std::free (out);
    return bytes;
}

/** A progressive JPEG with its last scan (its SOS segment and entropy data)
    written extraCopies more times before the end marker. Every copy is a
    valid scan the decoder must walk over the whole frame. */
inline Bytes withLastScanRepeated (const Bytes& progressive, int extraCopies)
{
    const size_t n = progressive.size();
    if (n < 4 || progressive[n - 2] != 0xff || progressive[n - 1] != 0xd9)
        return {};
    size_t lastScan = 0;
    for (size_t i = n - 2; i-- > 2;)
        if (progressive[i] == 0xff && progressive[i + 1] == 0xda) // stuffed data never holds 0xff 0xda
        {
            lastScan = i;
            break;
        }
    if (lastScan == 0)
        return {};
    Bytes out (progressive.begin(), progressive.end() - 2);
    for (int c = 0; c < extraCopies; ++c)
        out.insert (out.end(), progressive.begin() + (std::ptrdiff_t) lastScan, progressive.end() - 2);
    out.push_back (0xff);
    out.push_back (0xd9);
    return out;
}

namespace detail
{
inline void writeToBytes (png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<Bytes*> (png_get_io_ptr (png));
    out->insert (out->end(), data, data + size);
}

inline void flushNothing (png_structp) {}

inline void putBE32 (Bytes& out, std::uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back ((std::uint8_t) (v >> s));
}
} // namespace detail

/** An 8-bit RGBA PNG of a smooth ramp with a smooth alpha, as libpng
    writes it at zlib level 1: drawn art, whose file stays within what the
    store takes even at 8192 x 8192. The decode's cost follows the pixels
    (inflating, unfiltering, premultiplying), not the file size. */
inline Bytes png (int w, int h)
{
    Bytes out;
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct (png);
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        return {};
    }
    png_set_write_fn (png, &out, detail::writeToBytes, detail::flushNothing);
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

/** A small PNG with `chunks` zTXt chunks between its header and its pixels,
    each inflating to inflatedBytes of text (just under libpng's 8 MB
    per-chunk allocation default, as a hostile file would choose). */
inline Bytes pngWithTextChunks (int w, int h, int chunks, size_t inflatedBytes = 7900000)
{
    const auto plain = png (w, h);
    if (plain.size() < 33)
        return {};

    const std::vector<std::uint8_t> text (inflatedBytes, 'A');
    uLongf packedSize = compressBound ((uLong) text.size());
    std::vector<std::uint8_t> packed (packedSize);
    if (compress2 (packed.data(), &packedSize, text.data(), (uLong) text.size(), 9) != Z_OK)
        return {};
    packed.resize (packedSize);

    Bytes chunk;
    const char keyword[] = "Comment";
    detail::putBE32 (chunk, (std::uint32_t) (sizeof (keyword) + 1 + packed.size()));
    const size_t typeAt = chunk.size();
    chunk.insert (chunk.end(), { 'z', 'T', 'X', 't' });
    chunk.insert (chunk.end(), keyword, keyword + sizeof (keyword)); // with its terminating 0
    chunk.push_back (0);                                             // deflate
    chunk.insert (chunk.end(), packed.begin(), packed.end());
    detail::putBE32 (chunk, (std::uint32_t) crc32 (0, chunk.data() + typeAt, (uInt) (chunk.size() - typeAt)));

    // Signature (8) and IHDR (25), then the text, then the rest as written.
    Bytes out (plain.begin(), plain.begin() + 33);
    out.reserve (plain.size() + (size_t) chunks * chunk.size());
    for (int c = 0; c < chunks; ++c)
        out.insert (out.end(), chunk.begin(), chunk.end());
    out.insert (out.end(), plain.begin() + 33, plain.end());
    return out;
}
} // namespace picturefixtures
