#include "ImageHeader.h"
#include "PngImage.h"

namespace marivolute
{
namespace
{
bool readExactly (juce::InputStream& in, void* dest, int n)
{
    return in.read (dest, n) == n;
}

int bigEndian16 (const juce::uint8* p) { return (p[0] << 8) | p[1]; }

std::optional<ImageHeaderInfo> readPngHeader (juce::InputStream& in, const juce::uint8* first8)
{
    juce::uint8 head[24];
    std::memcpy (head, first8, 8);
    int w = 0, h = 0;
    if (! readExactly (in, head + 8, 16) || ! readPngDimensions (head, sizeof (head), w, h))
        return {};
    return ImageHeaderInfo { ImageHeaderFormat::png, w, h };
}

bool isFrameHeaderMarker (int m)
{
    return m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
}

// Markers are read as the JPEG library reads them: bytes before a 0xff are
// skipped, fill bytes 0xff are skipped, markers without a length (RSTn, TEM)
// are stepped over, and the scan may not start before a frame header.
std::optional<ImageHeaderInfo> readJpegHeader (juce::InputStream& in)
{
    for (;;)
    {
        juce::uint8 b = 0;
        do
        {
            if (! readExactly (in, &b, 1))
                return {};
        } while (b != 0xff);

        do
        {
            if (! readExactly (in, &b, 1))
                return {};
        } while (b == 0xff);

        const int marker = b;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue;
        if (marker == 0xd8 || marker == 0xd9 || marker == 0xda)
            return {};

        juce::uint8 len[2];
        if (! readExactly (in, len, 2))
            return {};
        const int length = bigEndian16 (len);
        if (length < 2)
            return {};

        if (isFrameHeaderMarker (marker))
        {
            juce::uint8 frame[5];
            if (length < 7 || ! readExactly (in, frame, 5))
                return {};
            return ImageHeaderInfo { ImageHeaderFormat::jpeg, bigEndian16 (frame + 3), bigEndian16 (frame + 1) };
        }

        in.skipNextBytes (length - 2);
        if (in.isExhausted())
            return {};
    }
}

// The same walk as JUCE's GIF loader: palette, then blocks until the first
// image descriptor, whose size is the one the loader allocates.
std::optional<ImageHeaderInfo> readGifHeader (juce::InputStream& in, const juce::uint8* first8)
{
    if (std::memcmp (first8, "GIF87a", 6) != 0 && std::memcmp (first8, "GIF89a", 6) != 0)
        return {};

    juce::uint8 buf[16];
    if (juce::ByteOrder::littleEndianShort (first8 + 6) == 0)
        return {};
    if (! readExactly (in, buf, 2))
        return {};
    if (juce::ByteOrder::littleEndianShort (buf) == 0)
        return {};
    if (! readExactly (in, buf, 3))
        return {};
    if ((buf[0] & 0x80) != 0)
        in.skipNextBytes (3 * (2 << (buf[0] & 7)));

    auto readDataBlock = [&in]
    {
        juce::uint8 n = 0, skip[256];
        if (! readExactly (in, &n, 1))
            return -1;
        if (n == 0 || readExactly (in, skip, n))
            return (int) n;
        return -1;
    };

    for (;;)
    {
        if (! readExactly (in, buf, 1) || buf[0] == ';')
            return {};

        if (buf[0] == '!')
        {
            juce::uint8 type = 0;
            if (! readExactly (in, &type, 1))
                return {};
            if (type == 0xf9 && readDataBlock() < 0)
                continue;
            int n = 0;
            do { n = readDataBlock(); } while (n > 0);
            if (n >= 0)
                continue;
            return {};
        }

        if (buf[0] != ',')
            continue;

        if (! readExactly (in, buf, 9))
            return {};
        return ImageHeaderInfo { ImageHeaderFormat::gif,
                                 (int) juce::ByteOrder::littleEndianShort (buf + 4),
                                 (int) juce::ByteOrder::littleEndianShort (buf + 6) };
    }
}

juce::Image decodeWith (ImageHeaderFormat format, juce::InputStream& in)
{
    switch (format)
    {
        case ImageHeaderFormat::png:
        {
            // JUCE's own PNG reader can crash on damaged data with the system
            // libpng; the project's decoder reports failure instead.
            juce::MemoryBlock bytes;
            in.readIntoMemoryBlock (bytes);
            return decodePngImage (bytes.getData(), bytes.getSize(), maxDecodedImageSide);
        }
        case ImageHeaderFormat::jpeg: { juce::JPEGImageFormat f; return f.decodeImage (in); }
        case ImageHeaderFormat::gif:  { juce::GIFImageFormat f;  return f.decodeImage (in); }
    }
    return {};
}

juce::Image loadFromStream (juce::InputStream& in)
{
    const auto start = in.getPosition();
    const auto header = readImageHeader (in);
    if (! header || ! isDecodableImageSize (header->width, header->height))
        return {};

    if (! in.setPosition (start))
        return {};
    return decodeWith (header->format, in);
}
} // namespace

std::optional<ImageHeaderInfo> readImageHeader (juce::InputStream& in)
{
    juce::uint8 first[8];
    if (! readExactly (in, first, 2))
        return {};

    if (first[0] == 0xff && first[1] == 0xd8)
        return readJpegHeader (in);

    if (! readExactly (in, first + 2, 6))
        return {};

    if (first[0] == 0x89)
        return readPngHeader (in, first);
    if (first[0] == 'G')
        return readGifHeader (in, first);
    return {};
}

std::optional<ImageHeaderInfo> readImageHeader (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    return readImageHeader (in);
}

bool isDecodableImageSize (int width, int height) noexcept
{
    return width >= 1 && height >= 1
        && width <= maxDecodedImageSide && height <= maxDecodedImageSide
        && (juce::int64) width * (juce::int64) height <= maxDecodedImagePixels;
}

juce::Image loadImageWithinLimits (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    return loadFromStream (in);
}

juce::Image loadImageWithinLimits (const void* data, size_t numBytes)
{
    juce::MemoryInputStream in (data, numBytes, false);
    return loadFromStream (in);
}
} // namespace marivolute
