/*
 * Turns a picture into PNG bytes and passes them to the caller's sink as libpng makes them.
 * encodePng checks the picture, picks a row form from its pixel format and opacity, and owns the
 * libpng structs, the row buffer and the sink state. writeRows then drives libpng through header,
 * rows and end, and brings its errors back as an outcome. This split lets encodePng clean up the
 * same way after success, cancellation or failure.
 */
#include "PngEncoder.h"

#include <csetjmp>
#include <vector>

#include <png.h>
#include <zlib.h>

namespace marivolute
{
namespace
{
// libpng's errors jump back to the setjmp of encodePng; its messages are
// not printed.
[[noreturn]] void jumpBackOnPngError (png_structp png, png_const_charp)
{
    png_longjmp (png, 1);
}

void ignorePngWarning (png_structp, png_const_charp) {}

struct SinkState
{
    const PngByteSink* sink = nullptr;
};

void writeToSink (png_structp png, png_bytep data, png_size_t size)
{
    auto* state = static_cast<SinkState*> (png_get_io_ptr (png));
    // png_error does not return: it jumps to the setjmp in writeRows, so a refused block ends the
    // encode as failed and no later block is offered.
    if (! (*state->sink) (data, size))
        png_error (png, "the sink refused the bytes");
}

void flushNothing (png_structp) {}

// Stops at the first pixel that is not fully opaque, so only an opaque picture pays for a whole
// pass.
bool everyPixelOpaque (const juce::Image::BitmapData& bits)
{
    for (int y = 0; y < bits.height; ++y)
    {
        const auto* row = bits.getLinePointer (y);
        for (int x = 0; x < bits.width; ++x)
            if (reinterpret_cast<const juce::PixelARGB*> (row + (size_t) x * (size_t) bits.pixelStride)->getAlpha() != 0xff)
                return false;
    }
    return true;
}

enum class RowForm
{
    bgrx, // ARGB pixels, all opaque: the alpha byte is dropped by libpng
    bgr,  // RGB pixels
    rgba  // ARGB pixels with transparency: made straight into a row buffer
};

/** The encode itself; setjmp lives here and nothing with a destructor is
    created between it and the jumps. */
PngEncodeOutcome writeRows (png_structp png, png_infop info, SinkState& state, const juce::Image::BitmapData& bits,
                            RowForm form, juce::uint8* rowBuffer, const StillWanted& stillWanted)
{
    // Must come before the libpng calls below, as each may jump back here on an error.
    if (setjmp (png_jmpbuf (png)) != 0)
        return PngEncodeOutcome::failed;

    png_set_write_fn (png, &state, writeToSink, flushNothing);
    png_set_IHDR (png, info, (png_uint_32) bits.width, (png_uint_32) bits.height, 8,
                  form == RowForm::rgba ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                  PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_compression_level (png, 1);
    png_set_compression_strategy (png, Z_DEFAULT_STRATEGY);
    png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    // Fewer, larger IDAT chunks.
    png_set_compression_buffer_size (png, 1 << 17);
    png_write_info (png, info);

    if (form != RowForm::rgba)
        png_set_bgr (png);
    // Set after png_write_info, since libpng checks the filler against the colour type that the
    // header has set.
    if (form == RowForm::bgrx)
        png_set_filler (png, 0, PNG_FILLER_AFTER);

    for (int y = 0; y < bits.height; ++y)
    {
        // Asked at rows 0, 32, 64 and so on, so an unwanted picture can stop before its first row.
        if (y % pngEncodeBandRows == 0 && stillWanted && ! isPieceWanted (stillWanted, PicturePiece::encode))
            return PngEncodeOutcome::cancelled;

        const auto* source = bits.getLinePointer (y);
        if (form == RowForm::rgba)
        {
            for (int x = 0; x < bits.width; ++x)
            {
                // A copy, so the source picture keeps its premultiplied pixels. Red 64 at alpha
                // 128 becomes 64 * 255 / 128 = 127.
                auto p = *reinterpret_cast<const juce::PixelARGB*> (source + (size_t) x * (size_t) bits.pixelStride);
                p.unpremultiply();
                auto* out = rowBuffer + (size_t) x * 4;
                out[0] = p.getRed();
                out[1] = p.getGreen();
                out[2] = p.getBlue();
                out[3] = p.getAlpha();
            }
            png_write_row (png, rowBuffer);
        }
        else
        {
            png_write_row (png, const_cast<png_bytep> (source));
        }
    }
    png_write_end (png, info);
    return PngEncodeOutcome::written;
}
} // namespace

PngEncodeOutcome encodePng (const juce::Image& picture, const PngByteSink& sink, const StillWanted& stillWanted)
{
    if (! picture.isValid() || sink == nullptr)
        return PngEncodeOutcome::failed;

    const auto image = picture.getFormat() == juce::Image::SingleChannel ? picture.convertedToFormat (juce::Image::ARGB) : picture;
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
    const bool argb = image.getFormat() == juce::Image::ARGB;
    // The row forms assume tightly packed pixels of 4 or 3 bytes; with another stride libpng would
    // read colours from the wrong bytes.
    if (bits.pixelStride != (argb ? 4 : 3))
        return PngEncodeOutcome::failed;

    const auto form = ! argb ? RowForm::bgr : everyPixelOpaque (bits) ? RowForm::bgrx : RowForm::rgba;
    // Stays empty for the other two forms, whose rows go to libpng directly from the picture.
    std::vector<juce::uint8> rowBuffer (form == RowForm::rgba ? (size_t) bits.width * 4 : 0);

    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, jumpBackOnPngError, ignorePngWarning);
    if (png == nullptr)
        return PngEncodeOutcome::failed;
    png_infop info = png_create_info_struct (png);
    if (info == nullptr)
    {
        png_destroy_write_struct (&png, nullptr);
        return PngEncodeOutcome::failed;
    }

    SinkState state { &sink };
    const auto outcome = writeRows (png, info, state, bits, form, rowBuffer.data(), stillWanted);
    // Reached after each outcome, because writeRows turns libpng's jumps into a normal return.
    png_destroy_write_struct (&png, &info);
    return outcome;
}
} // namespace marivolute
