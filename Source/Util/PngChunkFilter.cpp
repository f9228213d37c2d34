#include "PngChunkFilter.h"

#include <cstring>
#include <initializer_list>

namespace marivolute
{
bool isPngChunkDecoded (const unsigned char* type) noexcept
{
    // Bit 5 of the first letter marks an ancillary chunk.
    if ((type[0] & 0x20) == 0)
        return true;
    for (const char* kept : { "tRNS", "gAMA", "cHRM", "sRGB", "sBIT" })
        if (std::memcmp (type, kept, 4) == 0)
            return true;
    return false;
}

PngChunkFilter::PngChunkFilter (const void* d, size_t n) noexcept
    : data (static_cast<const unsigned char*> (d)), size (d != nullptr ? n : 0)
{
}

void PngChunkFilter::startNextPiece() noexcept
{
    if (! signatureDone)
    {
        signatureDone = true;
        leftInPiece = size < 8 ? size : 8;
        return;
    }

    while (position < size)
    {
        const size_t left = size - position;
        if (left < 8)
        {
            leftInPiece = left; // not even a chunk header: libpng refuses it
            return;
        }
        const auto* p = data + position;
        const size_t length = ((size_t) p[0] << 24) | ((size_t) p[1] << 16) | ((size_t) p[2] << 8) | (size_t) p[3];
        if (isPngChunkDecoded (p + 4))
        {
            // Whole, or as much as there is for libpng to refuse.
            leftInPiece = left < 12 || length > left - 12 ? left : length + 12;
            return;
        }
        ++skipped;
        // One that runs past the end ends the stream here: libpng would
        // allocate what its length claims before finding the data missing.
        if (left < 12 || length > left - 12)
        {
            position = size;
            break;
        }
        position += length + 12;
    }
    leftInPiece = 0;
}

size_t PngChunkFilter::read (void* dest, size_t count) noexcept
{
    auto* out = static_cast<unsigned char*> (dest);
    size_t done = 0;
    while (done < count)
    {
        if (leftInPiece == 0)
        {
            startNextPiece();
            if (leftInPiece == 0)
                break;
        }
        const size_t n = count - done < leftInPiece ? count - done : leftInPiece;
        std::memcpy (out + done, data + position, n);
        done += n;
        position += n;
        leftInPiece -= n;
    }
    return done;
}
} // namespace marivolute
