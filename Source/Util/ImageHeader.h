#pragma once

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
    (so a check can name a GIF; no GIF is ever decoded). Empty for anything
    else or a header cut short. The stream is read from its current position. */
std::optional<ImageHeaderInfo> readImageHeader (juce::InputStream& in);
std::optional<ImageHeaderInfo> readImageHeader (const juce::File& file);

/** 1..8192 pixels each way and at most 67,108,864 pixels. */
bool isDecodableImageSize (int width, int height) noexcept;

/** The largest picture file the loader reads into memory. */
constexpr juce::int64 maxDecodedImageFileBytes = 64 * 1024 * 1024;

enum class ImageFault { none, unreadable, tooLarge };

struct CheckedImage
{
    juce::Image image;
    /** tooLarge when a PNG or JPEG header (or the file) is beyond the limits;
        unreadable for a missing or irregular file, another format (GIF
        included), damaged or cut-short data. */
    ImageFault fault = ImageFault::unreadable;
};

/** The one way user and embedded picture bytes are decoded: the format is
    chosen by the bytes, never by a file name; PNG goes to libpng and JPEG to
    libjpeg-turbo, each only after its header showed a size within the
    limits; everything else is refused. */
CheckedImage loadCheckedImage (const juce::File& file);
CheckedImage loadCheckedImage (const void* data, size_t numBytes);

/** The file loadCheckedImage (file) reads, as it reads it (a regular file of
    at most maxDecodedImageFileBytes, its size read first): none with bytes
    filled, tooLarge or unreadable with bytes empty. For a caller that keeps
    the bytes it had decoded, so that one read serves both. */
ImageFault readPictureFile (const juce::File& file, juce::MemoryBlock& bytes);

/** loadCheckedImage's picture: null for any refusal. */
juce::Image loadImageWithinLimits (const juce::File& file);
juce::Image loadImageWithinLimits (const void* data, size_t numBytes);
} // namespace marivolute
