#pragma once

#include "PictureWork.h"
#include <juce_graphics/juce_graphics.h>
#include <optional>

namespace marivolute
{
/** The largest image any part of the plug-in decodes: 8,192 pixels a side
    and 67,108,864 pixels (256 MiB as ARGB) in all. */
constexpr int maxDecodedImageSide = 8192;
constexpr juce::int64 maxDecodedImagePixels = 67108864;

enum class ImageHeaderFormat { png, jpeg, gif };

struct ImageHeaderInfo
{
    ImageHeaderFormat format = ImageHeaderFormat::png;
    int width = 0;
    int height = 0;
};

/** Reads the format and pixel size an image decoder would allocate for,
    without decoding: the PNG IHDR chunk, the JPEG frame header (SOFn, its
    markers walked as libjpeg walks them) or the first GIF image descriptor
    (so a check can name a GIF; no GIF is ever decoded), as declared: 0 rows
    or columns included. Empty for anything else or a header cut short. The
    stream is read from its current position. */
std::optional<ImageHeaderInfo> readImageHeader (juce::InputStream& in);
std::optional<ImageHeaderInfo> readImageHeader (const juce::File& file);

/** 1..8192 pixels each way and at most 67,108,864 pixels. */
bool isDecodableImageSize (int width, int height) noexcept;

/** The largest picture file the loader reads into memory. */
constexpr juce::int64 maxDecodedImageFileBytes = 64 * 1024 * 1024;

/** Why a picture was refused. */
enum class ImageFault
{
    none,
    /** A missing or irregular file, another format (GIF included), damaged
        or cut-short data. */
    unreadable,
    /** A file above maxDecodedImageFileBytes, refused before it is read. */
    fileTooLarge,
    /** A header declaring more than maxDecodedImageSide a side or
        maxDecodedImagePixels in all. */
    tooLarge,
    /** A JPEG whose scans each carry part of every pixel (progressive), above
        maxBufferedJpegPixels (JpegImage.h): its coefficients are kept whole. */
    progressiveTooLarge,
    /** A header declaring 0 rows or columns. */
    emptyFrame,
    /** A JPEG in CMYK, YCCK or another colour model than RGB or grey. */
    unsupportedColour,
    /** A JPEG whose scans ask for more decoding work than maxJpegDecodeWork
        (JpegImage.h), or more scans than any encoder writes. */
    tooMuchWork,
    /** Stopped part-way: whoever asked for the picture no longer wants it. */
    cancelled,
};

struct CheckedImage
{
    juce::Image image;
    ImageFault fault = ImageFault::unreadable;
    /** The format the bytes showed, when they were read far enough to tell. */
    std::optional<ImageHeaderFormat> format;
    /** The size the header declared (before any EXIF turn). */
    int width = 0;
    int height = 0;
};

/** The one text a user sees for a refused picture: its reason, naming the
    format that was given and the limit it broke. Empty for none. A PNG beyond
    the size limits reads "PNG is too large for a real-time plugin asset."
    and anything unreadable "That image could not be read.". */
juce::String describeImageRefusal (const CheckedImage& refused);

/** The one way user and embedded picture bytes are decoded: the format is
    chosen by the bytes, never by a file name; PNG goes to libpng and JPEG to
    libjpeg-turbo, each only after its header showed a size within the
    limits; everything else is refused. A JPEG comes upright by its EXIF
    orientation. Peak memory: the picture's ARGB pixels (4 bytes a pixel),
    for a progressive JPEG its coefficients too (see JpegImage.h), and the
    file's bytes while it decodes; a PNG's text and other ancillary chunks
    are never inflated. stillWanted, when given, is asked between pieces of
    the decode (bands of rows, a JPEG's rows of blocks, a PNG's reads of
    compressed data); a no ends it there with the fault cancelled. */
CheckedImage loadCheckedImage (const juce::File& file);
CheckedImage loadCheckedImage (const void* data, size_t numBytes, const StillWanted& stillWanted = {});

/** The file loadCheckedImage (file) reads, as it reads it (a regular file of
    at most maxDecodedImageFileBytes, its size read first): none with bytes
    filled, fileTooLarge or unreadable with bytes empty. For a caller that keeps
    the bytes it had decoded, so that one read serves both. */
ImageFault readPictureFile (const juce::File& file, juce::MemoryBlock& bytes);

/** loadCheckedImage's picture: null for any refusal. */
juce::Image loadImageWithinLimits (const juce::File& file);
juce::Image loadImageWithinLimits (const void* data, size_t numBytes);
} // namespace marivolute
