#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <jpeglib.h>
#include <vector>

/** Small encoded images for tests (PNG by JUCE's encoder, JPEG by
    libjpeg-turbo's), and helpers that rewrite the size a header announces. */
namespace imagefixtures
{
inline juce::MemoryBlock encode (juce::ImageFileFormat& format, int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock png (int w, int h, juce::Colour colour = juce::Colours::orange)
{
    juce::PNGImageFormat f;
    return encode (f, w, h, colour);
}

/** A JPEG as libjpeg-turbo writes it: baseline or progressive, 4:2:0 or
    4:4:4, stored as colour, grey, CMYK or YCCK. */
struct JpegRecipe
{
    int width = 64;
    int height = 48;
    bool progressive = false;
    bool fullChroma = false; // 4:4:4, else the encoder's 4:2:0
    J_COLOR_SPACE stored = JCS_YCbCr; // JCS_GRAYSCALE for one channel, JCS_CMYK or JCS_YCCK for four
    int quality = 75;
    /** Every pixel, unless pixel or row is given. */
    juce::Colour colour = juce::Colours::teal;
    /** The pixel at (x, y); a grey picture takes its red. */
    std::function<juce::Colour (int, int)> pixel;
    /** Fills row y as the encoder takes it (1, 3 or 4 bytes a pixel): one
        call a row, for pictures of tens of megapixels. */
    std::function<void (int y, unsigned char* row)> row;
};

inline juce::MemoryBlock encodeJpeg (const JpegRecipe& r)
{
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr errors {};
    cinfo.err = jpeg_std_error (&errors);
    jpeg_create_compress (&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest (&cinfo, &out, &outSize);
    const bool grey = r.stored == JCS_GRAYSCALE;
    const bool four = r.stored == JCS_CMYK || r.stored == JCS_YCCK;
    cinfo.image_width = (JDIMENSION) r.width;
    cinfo.image_height = (JDIMENSION) r.height;
    cinfo.input_components = grey ? 1 : four ? 4 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : four ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults (&cinfo);
    jpeg_set_colorspace (&cinfo, r.stored);
    jpeg_set_quality (&cinfo, r.quality, TRUE);
    if (r.fullChroma)
        for (int c = 0; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    if (r.progressive)
        jpeg_simple_progression (&cinfo);
    jpeg_start_compress (&cinfo, TRUE);

    const auto components = (size_t) cinfo.input_components;
    std::vector<unsigned char> row ((size_t) r.width * components);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        const int y = (int) cinfo.next_scanline;
        if (r.row)
            r.row (y, row.data());
        else
            for (int x = 0; x < r.width; ++x)
            {
                const auto c = r.pixel ? r.pixel (x, y) : r.colour;
                auto* px = row.data() + (size_t) x * components;
                px[0] = c.getRed();
                if (grey)
                    continue;
                px[1] = c.getGreen();
                px[2] = c.getBlue();
                if (four)
                    px[3] = 0;
            }
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines (&cinfo, rows, 1);
    }
    jpeg_finish_compress (&cinfo);
    juce::MemoryBlock bytes (out, (size_t) outSize);
    jpeg_destroy_compress (&cinfo);
    std::free (out);
    return bytes;
}

struct JpegStyle
{
    bool progressive = false;
    bool grey = false;
    bool gradient = false; // a diagonal ramp, else the colour alone
    int quality = 85;
};

/** A small JPEG: baseline or progressive, colour or grey. */
inline juce::MemoryBlock libjpeg (int w, int h, JpegStyle style, juce::Colour colour = juce::Colours::teal)
{
    JpegRecipe r;
    r.width = w;
    r.height = h;
    r.progressive = style.progressive;
    r.stored = style.grey ? JCS_GRAYSCALE : JCS_YCbCr;
    r.quality = style.quality;
    r.colour = colour;
    if (style.gradient)
        r.pixel = [w, h] (int x, int y) {
            const auto ramp = (juce::uint8) ((x + y) * 255 / juce::jmax (1, w + h - 2));
            return juce::Colour (ramp, (juce::uint8) (255 - ramp), (juce::uint8) (ramp / 2 + 40));
        };
    return encodeJpeg (r);
}

inline juce::MemoryBlock jpeg (int w, int h, juce::Colour colour = juce::Colours::teal)
{
    return libjpeg (w, h, {}, colour);
}

/** A 1 x 1 GIF89a with a graphic-control extension before its image. */
inline juce::MemoryBlock gif1x1()
{
    static const unsigned char bytes[] = {
        'G','I','F','8','9','a', 1,0, 1,0, 0x80, 0, 0,   0xff,0xff,0xff, 0,0,0,
        '!', 0xf9, 4, 1, 0, 0, 0, 0,
        ',', 0,0, 0,0, 1,0, 1,0, 0,
        2, 2, 0x44, 0x01, 0,
        ';' };
    return { bytes, sizeof (bytes) };
}

inline juce::uint32 crc32 (const juce::uint8* data, size_t n)
{
    juce::uint32 c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i)
    {
        c ^= data[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

/** Rewrites the IHDR size of a PNG and its checksum, so the decoder itself
    would believe the new size. */
inline juce::MemoryBlock withPngSize (juce::MemoryBlock bytes, juce::uint32 w, juce::uint32 h)
{
    auto* p = static_cast<juce::uint8*> (bytes.getData());
    auto putBE = [] (juce::uint8* d, juce::uint32 v) { d[0] = (juce::uint8) (v >> 24); d[1] = (juce::uint8) (v >> 16); d[2] = (juce::uint8) (v >> 8); d[3] = (juce::uint8) v; };
    putBE (p + 16, w);
    putBE (p + 20, h);
    putBE (p + 29, crc32 (p + 12, 17));
    return bytes;
}

/** Rewrites the frame size of a baseline JPEG's first SOF marker. */
inline juce::MemoryBlock withJpegSize (juce::MemoryBlock bytes, int w, int h)
{
    auto* p = static_cast<juce::uint8*> (bytes.getData());
    for (size_t i = 2; i + 9 < bytes.getSize(); ++i)
        if (p[i] == 0xff && (p[i + 1] == 0xc0 || p[i + 1] == 0xc2))
        {
            p[i + 5] = (juce::uint8) (h >> 8); p[i + 6] = (juce::uint8) h;
            p[i + 7] = (juce::uint8) (w >> 8); p[i + 8] = (juce::uint8) w;
            break;
        }
    return bytes;
}

inline juce::File write (const juce::File& f, const juce::MemoryBlock& bytes)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithData (bytes.getData(), bytes.getSize());
    if (bytes.isEmpty())
        f.create(); // replaceWithData removes the file for no bytes
    return f;
}
} // namespace imagefixtures
