#pragma once

#include "ImageFixtures.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>
#include <zlib.h>

/** Pictures shaped as cameras, editors and hostile files shape them, from
    pictures imagefixtures::encodeJpeg and a PNG encoder wrote: EXIF
    orientation segments, repeated scans and PNGs full of text zlib
    compressed. */
namespace picturefixtures
{
/** The JPEG with an APP1 Exif segment right after its start marker, whose
    first directory holds the orientation tag (a SHORT) after another tag, in
    the byte order asked for. */
inline juce::MemoryBlock withExifOrientation (const juce::MemoryBlock& jpeg, int orientation, bool bigEndian = false)
{
    std::vector<juce::uint8> tiff;
    auto put16 = [&] (int v) {
        if (bigEndian) { tiff.push_back ((juce::uint8) (v >> 8)); tiff.push_back ((juce::uint8) v); }
        else { tiff.push_back ((juce::uint8) v); tiff.push_back ((juce::uint8) (v >> 8)); }
    };
    auto put32 = [&] (juce::uint32 v) {
        if (bigEndian) { put16 ((int) (v >> 16)); put16 ((int) (v & 0xffff)); }
        else { put16 ((int) (v & 0xffff)); put16 ((int) (v >> 16)); }
    };
    tiff.push_back (bigEndian ? 'M' : 'I');
    tiff.push_back (bigEndian ? 'M' : 'I');
    put16 (42);
    put32 (8);
    put16 (2);                                   // entries
    put16 (0x010f); put16 (2); put32 (4); put32 (0x00414243); // Make, ASCII in place
    put16 (0x0112); put16 (3); put32 (1); put16 (orientation); put16 (0);
    put32 (0);                                   // no next directory

    juce::MemoryBlock out (jpeg.getData(), 2);
    const int length = 2 + 6 + (int) tiff.size();
    const juce::uint8 head[] = { 0xff, 0xe1, (juce::uint8) (length >> 8), (juce::uint8) length, 'E', 'x', 'i', 'f', 0, 0 };
    out.append (head, sizeof (head));
    out.append (tiff.data(), tiff.size());
    out.append (static_cast<const char*> (jpeg.getData()) + 2, jpeg.getSize() - 2);
    return out;
}

/** A progressive picture with its last scan repeated: each repeat only
    refines again what is there, so the file stays a readable picture. */
inline juce::MemoryBlock withRepeatedLastScan (const juce::MemoryBlock& jpeg, int repeats)
{
    const auto* p = static_cast<const juce::uint8*> (jpeg.getData());
    size_t lastScan = 0;
    for (size_t i = 0; i + 1 < jpeg.getSize(); ++i)
        if (p[i] == 0xff && p[i + 1] == 0xda)
            lastScan = i;
    const auto end = jpeg.getSize() - 2; // the end marker
    juce::MemoryBlock out (p, end);
    for (int r = 0; r < repeats; ++r)
        out.append (p + lastScan, end - lastScan);
    out.append (p + end, 2);
    return out;
}

inline void appendPngChunk (juce::MemoryBlock& out, const char* type, const void* data, size_t size)
{
    const juce::uint8 length[] = { (juce::uint8) (size >> 24), (juce::uint8) (size >> 16), (juce::uint8) (size >> 8), (juce::uint8) size };
    out.append (length, 4);
    const auto typeAt = out.getSize();
    out.append (type, 4);
    out.append (data, size);
    const auto crc = (juce::uint32) crc32 (0, reinterpret_cast<const Bytef*> (out.begin()) + typeAt, (uInt) (size + 4));
    const juce::uint8 crcBytes[] = { (juce::uint8) (crc >> 24), (juce::uint8) (crc >> 16), (juce::uint8) (crc >> 8), (juce::uint8) crc };
    out.append (crcBytes, 4);
}

/** The PNG with chunks zTXt chunks inserted before its image data, each
    inflating to inflatedBytes of text (all compressed once, so a file of
    hundreds of them is quick to make). */
inline juce::MemoryBlock withTextChunks (const juce::MemoryBlock& png, int chunks, size_t inflatedBytes)
{
    std::vector<juce::uint8> text (inflatedBytes, 'a');
    uLongf packedSize = compressBound ((uLong) text.size());
    std::vector<juce::uint8> packed (packedSize);
    compress2 (packed.data(), &packedSize, text.data(), (uLong) text.size(), 9);

    juce::MemoryBlock data ("Comment\0\0", 9); // keyword, its end, compression method 0
    data.append (packed.data(), packedSize);

    const auto* p = static_cast<const char*> (png.getData());
    const size_t afterHeader = 8 + 25; // signature, IHDR
    juce::MemoryBlock out (p, afterHeader);
    for (int i = 0; i < chunks; ++i)
        appendPngChunk (out, "zTXt", data.getData(), data.getSize());
    out.append (p + afterHeader, png.getSize() - afterHeader);
    return out;
}
} // namespace picturefixtures
