#pragma once

#include "ImageHeader.h"
#include "PictureWork.h"

namespace marivolute
{
/** A JPEG whose scans each carry part of every pixel (progressive, or its
    colours in separate scans) is decoded by keeping all of its coefficients,
    two bytes a sample, until the last scan: at most this many pixels, so
    that its coefficients and the picture fit the decode's peak below. */
constexpr juce::int64 maxBufferedJpegPixels = 40000000;

/** What libjpeg may allocate for one decode besides the picture itself. It
    holds the coefficients of every picture the limits let through (40 MP in
    4:4:4, padded to whole blocks: about 243 MB), so no picture within the
    size limits is refused for memory; a few hundred bytes declaring a larger
    frame are refused from the header before any of it is allocated.

    Peak of one decode: a baseline picture, its ARGB pixels (at most 268 MB
    at 67,108,864 pixels) and a few row buffers; a buffered one, its pixels
    (at most 160 MB) and its coefficients (at most 243 MB), about 385 MiB in
    all. The caller's file bytes come on top. */
constexpr long maxJpegDecoderMemory = 256L * 1024 * 1024;

/** More scans than any encoder writes; each scan has a fixed cost however
    small, so a file of many tiny scans is refused by their number. */
constexpr int maxJpegScans = 200;

/** The decoding work a picture may ask for, counted from its scan headers
    before any scan is decoded: every scan costs 1 per coefficient it
    refines in each block it covers and 32 per block, and each byte of its
    data 64 in a progressive picture, 24 in a sequential one (a unit is
    about half a nanosecond on a desktop core). An ordinary 40 MP
    progressive photo costs about 1,400 million, a 67 MP baseline photo of
    41 MB about 1,300 million; a small file repeating one scan over a large
    frame is refused before it is decoded, and no picture within the limits
    takes more than about two seconds. */
constexpr juce::uint64 maxJpegDecodeWork = 2500000000ull;

/** Decodes JPEG bytes with libjpeg-turbo into an opaque ARGB software image,
    turned upright by its EXIF orientation (the first APP1 "Exif" segment;
    orientations 5 to 8 swap width and height). Refused with its reason,
    before any pixel is allocated: a frame beyond maxSide or maxPixels
    (tooLarge), a buffered frame beyond maxBufferedJpegPixels
    (progressiveTooLarge), CMYK, YCCK or other colour models
    (unsupportedColour), more work than maxJpegDecodeWork or more than
    maxJpegScans scans (tooMuchWork), an empty frame; damaged data or data
    that ends before the picture does is unreadable. Errors return here: the
    library never ends the process. format, width and height are those of the
    frame header when it was read. stillWanted is asked between pieces of a
    few milliseconds (each band of rows, each row of blocks of a scan); a no
    ends the decode there (cancelled). */
CheckedImage decodeCheckedJpeg (const void* data, size_t size, int maxSide, juce::int64 maxPixels,
                                long maxDecoderMemory = maxJpegDecoderMemory, const StillWanted& stillWanted = {});

/** decodeCheckedJpeg's picture: null for any refusal. */
juce::Image decodeJpegImage (const void* data, size_t size, int maxSide, juce::int64 maxPixels,
                             long maxDecoderMemory = maxJpegDecoderMemory);

/** The orientation tag (1 to 8) of an APP1 segment's payload ("Exif", two
    zero bytes, then a TIFF header and its first directory); 1 when there is
    none or the bytes are damaged. */
int readExifOrientation (const juce::uint8* payload, size_t size) noexcept;
} // namespace marivolute
