/*
 * Reads an image's format and size from its leading bytes and decodes PNG and JPEG within fixed
 * limits. The loadCheckedImage calls pass their bytes to decodeBytes, which reads the header,
 * refuses unsuitable sizes and only then runs a decoder. The outcome travels in a CheckedImage,
 * whose fault, format and declared size describeImageRefusal turns into a message. A GIF gets its
 * format and size filled in but no pixels.
 */
#include "ImageHeader.h"
#include "JpegImage.h"
#include "PngImage.h"
#include "../Platform/Platform.h"

namespace marivolute
{
namespace
{
// A short read counts as failure, so the callers never use a partly filled buffer.
bool readExactly (juce::InputStream& in, void* dest, int n)
{
    return in.read (dest, n) == n;
}

int bigEndian16 (const juce::uint8* p) { return (p[0] << 8) | p[1]; }

// The IHDR size as declared, 0 included, so that an empty picture is told
// apart from a damaged one.
std::optional<ImageHeaderInfo> readPngHeader (juce::InputStream& in, const juce::uint8* first8)
{
    static const juce::uint8 signature[8] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    juce::uint8 head[24];
    std::memcpy (head, first8, 8);
    // The caller has already taken the first 8 bytes from the stream, so 16 more complete the 24:
    // signature at 0, chunk length at 8, chunk type at 12, width at 16, height at 20.
    if (! readExactly (in, head + 8, 16) || std::memcmp (head, signature, 8) != 0 || std::memcmp (head + 12, "IHDR", 4) != 0)
        return {};
    const auto w = juce::ByteOrder::bigEndianInt (head + 16), h = juce::ByteOrder::bigEndianInt (head + 20);
    // Larger values would not fit the int fields of the result.
    if (w > 0x7fffffffu || h > 0x7fffffffu)
        return {};
    return ImageHeaderInfo { ImageHeaderFormat::png, (int) w, (int) h };
}

// 0xc4, 0xc8 and 0xcc lie inside the range but are no frame headers (Huffman tables, a reserved
// code, arithmetic coding conditions), so no size may be read from them.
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
        // 0xff 0x00 is an escaped data byte, not a marker, so no length follows it either.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue;
        if (marker == 0xd8 || marker == 0xd9 || marker == 0xda)
            return {};

        juce::uint8 len[2];
        if (! readExactly (in, len, 2))
            return {};
        const int length = bigEndian16 (len);
        // The length counts its own two bytes; less than 2 is malformed and would make the skip
        // below negative.
        if (length < 2)
            return {};

        if (isFrameHeaderMarker (marker))
        {
            juce::uint8 frame[5];
            // 7 is the two length bytes plus the five read here.
            if (length < 7 || ! readExactly (in, frame, 5))
                return {};
            // Sample precision is at 0, height at 1 and width at 3, so height comes first in the
            // file: 08 01 e0 02 80 gives 640 x 480.
            return ImageHeaderInfo { ImageHeaderFormat::jpeg, bigEndian16 (frame + 3), bigEndian16 (frame + 1) };
        }

        // The two length bytes are already behind the stream's position.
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
    // The 8 bytes from the caller ended with the screen width; its height follows. A zero in
    // either is refused.
    if (! readExactly (in, buf, 2))
        return {};
    if (juce::ByteOrder::littleEndianShort (buf) == 0)
        return {};
    if (! readExactly (in, buf, 3))
        return {};
    // Bit 7 announces a global palette, and the low three bits n give it 2 << n entries of three
    // bytes: n = 7 skips 256 entries, 768 bytes.
    if ((buf[0] & 0x80) != 0)
        in.skipNextBytes (3 * (2 << (buf[0] & 7)));

    // Steps over one data block and gives its length: 0 for the empty block that ends a series, -1
    // when the stream ends first. The length is one byte, so skip holds the longest block.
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
            // The blocks of an extension run up to an empty one; a negative n means that the
            // stream ended among them.
            do { n = readDataBlock(); } while (n > 0);
            if (n >= 0)
                continue;
            return {};
        }

        // A byte that starts neither an extension nor an image is stepped over, and the search
        // goes on at the next one.
        if (buf[0] != ',')
            continue;

        if (! readExactly (in, buf, 9))
            return {};
        // The descriptor holds left, top, width and height as 16-bit values at 0, 2, 4 and 6, then
        // a flag byte.
        return ImageHeaderInfo { ImageHeaderFormat::gif,
                                 (int) juce::ByteOrder::littleEndianShort (buf + 4),
                                 (int) juce::ByteOrder::littleEndianShort (buf + 6) };
    }
}

// Only libpng and libjpeg-turbo ever see the bytes. GIF (and JUCE's own
// JPEG and GIF readers, which crash on damaged files) are never used.
CheckedImage decodeBytes (const void* data, size_t numBytes, const StillWanted& stillWanted)
{
    CheckedImage result;
    if (data == nullptr || numBytes == 0)
        return result;

    // Reads data in place, without a copy. The decoders below get the pointer itself and start
    // again from the first byte, so it does not matter how far the header reader went.
    juce::MemoryInputStream in (data, numBytes, false);
    const auto header = readImageHeader (in);
    if (! header)
        return result;
    result.format = header->format;
    result.width = header->width;
    result.height = header->height;
    if (header->format == ImageHeaderFormat::gif)
        return result;
    // Must come before the size check, which also refuses a side of 0 and would have it reported
    // as too large.
    if (header->width < 1 || header->height < 1)
    {
        result.fault = ImageFault::emptyFrame;
        return result;
    }
    // Judged by the declared size, so a small file that claims a huge picture is refused before a
    // decoder runs.
    if (! isDecodableImageSize (header->width, header->height))
    {
        result.fault = ImageFault::tooLarge;
        return result;
    }

    if (header->format == ImageHeaderFormat::jpeg)
    {
        auto decoded = decodeCheckedJpeg (data, numBytes, maxDecodedImageSide, maxDecodedImagePixels, maxJpegDecoderMemory,
                                          stillWanted);
        result.image = decoded.image;
        result.fault = decoded.fault;
        return result;
    }

    // A null image alone does not say whether the bytes were damaged or the work was called off;
    // this flag does. It is looked at only when there is no image, so a finished picture counts
    // even if it is set.
    bool unwanted = false;
    result.image = decodePngImage (data, numBytes, maxDecodedImageSide, stillWanted, &unwanted);
    if (result.image.isValid())
        result.fault = ImageFault::none;
    else if (unwanted)
        result.fault = ImageFault::cancelled;
    return result;
}

// Puts commas in from the right, so the positions still to come stay valid: 16777216 becomes
// 16777,216 at i = 5, then 16,777,216 at i = 2.
juce::String withThousands (juce::int64 n)
{
    auto digits = juce::String (n);
    for (int i = digits.length() - 3; i > 0; i -= 3)
        digits = digits.substring (0, i) + "," + digits.substring (i);
    return digits;
}

juce::String formatName (const CheckedImage& c)
{
    // There is no format when the file was refused before its header was read, or when the header
    // was not recognised.
    if (! c.format.has_value())
        return "That image";
    switch (*c.format)
    {
        case ImageHeaderFormat::png:  return "PNG";
        case ImageHeaderFormat::jpeg: return "JPEG";
        case ImageHeaderFormat::gif:  return "GIF";
    }
    return "That image";
}
} // namespace

// Leaves the stream somewhere after the header, so a caller that wants the whole picture must go
// back itself. Two bytes settle JPEG, and its reader has to go on right behind them; the other
// formats need the full eight.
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
    // Opening a FIFO would block the caller for ever.
    if (! platform::getFileStamp (file).exists)
        return {};
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    return readImageHeader (in);
}

bool isDecodableImageSize (int width, int height) noexcept
{
    // Widened before multiplying, so the product cannot overflow an int.
    return width >= 1 && height >= 1
        && width <= maxDecodedImageSide && height <= maxDecodedImageSide
        && (juce::int64) width * (juce::int64) height <= maxDecodedImagePixels;
}

// bytes is emptied first and filled only on success, so after a fault it holds nothing from an
// earlier call.
ImageFault readPictureFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    bytes.reset();
    // A regular file only (a FIFO would block the open for ever), its size
    // read from the opened file before a byte of it is.
    auto read = platform::readRegularFile (file, maxDecodedImageFileBytes);
    switch (read.status)
    {
        case platform::BoundedFileRead::Status::ok:
            bytes = std::move (read.bytes);
            return ImageFault::none;
        case platform::BoundedFileRead::Status::tooLarge:
            return ImageFault::fileTooLarge;
        // These three are listed instead of using a default, so that a compiler that checks
        // switches can point here when a status is added.
        case platform::BoundedFileRead::Status::missing:
        case platform::BoundedFileRead::Status::notRegular:
        case platform::BoundedFileRead::Status::unreadable:
            break;
    }
    return ImageFault::unreadable;
}

CheckedImage loadCheckedImage (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // A fault at this stage leaves the result without a format, and its message then speaks of
    // "That image".
    if (const auto fault = readPictureFile (file, bytes); fault != ImageFault::none)
    {
        CheckedImage refused;
        refused.fault = fault;
        return refused;
    }
    return decodeBytes (bytes.getData(), bytes.getSize(), {});
}

CheckedImage loadCheckedImage (const void* data, size_t numBytes, const StillWanted& stillWanted)
{
    return decodeBytes (data, numBytes, stillWanted);
}

// The limits in the texts come from the constants themselves, so the messages follow when a limit
// changes. ImageFault::none gives an empty text.
juce::String describeImageRefusal (const CheckedImage& refused)
{
    const auto name = formatName (refused);
    switch (refused.fault)
    {
        case ImageFault::none:
            return {};
        case ImageFault::unreadable:
            return "That image could not be read.";
        case ImageFault::fileTooLarge:
            return "That image file is too large: at most " + juce::String (maxDecodedImageFileBytes / (1024 * 1024)) + " MiB.";
        case ImageFault::tooLarge:
            if (refused.format == ImageHeaderFormat::png)
                return "PNG is too large for a real-time plugin asset.";
            return name + " is too large for a real-time plugin asset: at most " + juce::String (maxDecodedImageSide) + " x "
                 + juce::String (maxDecodedImageSide) + " and " + withThousands (maxDecodedImagePixels) + " pixels.";
        case ImageFault::progressiveTooLarge:
            return "Progressive JPEG is too large for a real-time plugin asset: at most " + withThousands (maxBufferedJpegPixels)
                 + " pixels.";
        case ImageFault::emptyFrame:
            return name + " holds no pixels: it declares " + juce::String (refused.width) + " x " + juce::String (refused.height) + ".";
        case ImageFault::unsupportedColour:
            return "JPEG is in CMYK or another colour model that cannot be imported: save it as RGB or greyscale.";
        case ImageFault::tooMuchWork:
            return "JPEG has too many scans to decode in time for its size: save it again as a standard JPEG.";
        case ImageFault::cancelled:
            return "The import was cancelled.";
    }
    return "That image could not be read.";
}

// Drops the fault: a null image is all the caller learns, so code that has to say why uses
// loadCheckedImage.
juce::Image loadImageWithinLimits (const juce::File& file)
{
    return loadCheckedImage (file).image;
}

juce::Image loadImageWithinLimits (const void* data, size_t numBytes)
{
    return loadCheckedImage (data, numBytes).image;
}
} // namespace marivolute
