#pragma once

#include "PictureWork.h"

#include <juce_graphics/juce_graphics.h>
#include <cstddef>
#include <functional>

namespace marivolute
{
/** Takes the PNG's bytes in order as they are made; false stops the encode
    (a full volume, say). */
using PngByteSink = std::function<bool (const void* data, size_t size)>;

enum class PngEncodeOutcome
{
    written,
    /** stillWanted said no between two bands of rows: the bytes given to the
        sink so far are not a PNG. */
    cancelled,
    /** An invalid picture, a sink that refused bytes, or an error of libpng. */
    failed
};

/** Rows handed to libpng between two questions of stillWanted. */
constexpr int pngEncodeBandRows = 32;

/** Writes a picture as an 8-bit PNG with libpng, row by row, straight from
    its pixels: RGB when every pixel is opaque (a photo), else RGBA with its
    alpha made straight again. Deflate runs at level 1 over rows filtered by
    the row above (the "up" filter): for photos, a small part of the time of
    the default level with adaptive filters, for files a few percent larger
    (figures in bench/README.md, Pictures). Peak
    memory beyond the picture: a row or two and zlib's state, about 300 KB;
    the output goes to sink as it is made. stillWanted is asked before every
    band of pngEncodeBandRows rows. Deterministic: the same pixels give the
    same bytes. Any thread. */
PngEncodeOutcome encodePng (const juce::Image& image, const PngByteSink& sink, const StillWanted& stillWanted = {});
} // namespace marivolute
