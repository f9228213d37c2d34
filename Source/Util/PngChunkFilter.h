#pragma once

#include <cstddef>
#include <cstdint>

namespace marivolute
{
/** Whether the PNG decoders read a chunk of this type: the critical chunks
    (IHDR, PLTE, IDAT, IEND and any unknown critical chunk, which libpng then
    refuses) and the small ancillary chunks that describe the pixels (tRNS,
    gAMA, cHRM, sRGB, sBIT). Every other ancillary chunk (text, ICC profile, EXIF and
    unknown ones) is stepped over unread: libpng would inflate and keep each
    text chunk, so their memory and time would follow the file's chunks rather
    than its pixels. */
bool isPngChunkDecoded (const unsigned char* type) noexcept;

/** PNG bytes as the decoders see them: the signature, then the chunks that
    isPngChunkDecoded keeps, whole and in order; the others are skipped by
    their length, never copied or inflated; one that runs past the end of the
    bytes ends them there. A kept chunk cut short, or a tail too short for a
    chunk header, is passed on as it is, so libpng sees and refuses it. Nothing is allocated: time follows the number of chunks
    and the bytes of those kept. */
class PngChunkFilter
{
public:
    PngChunkFilter (const void* data, size_t size) noexcept;

    /** Copies up to count bytes into dest; fewer only at the end. */
    size_t read (void* dest, size_t count) noexcept;

    /** Chunks stepped over so far. */
    int getSkippedChunks() const noexcept { return skipped; }

private:
    const unsigned char* data;
    size_t size, position = 0, leftInPiece = 0;
    bool signatureDone = false;
    int skipped = 0;

    void startNextPiece() noexcept;
};
} // namespace marivolute
