#include "PackedImage.h"
#include "PageImage.h"

#include <zstd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace marivolute
{
namespace
{
/** How a row is stored: as it is, as the difference to the pixel on its
    left, or to the pixel above. */
enum RowFilter : std::uint8_t
{
    plainRow = 0,
    leftDifference = 1,
    upperDifference = 2
};

/** zstd's level: unpacking costs about the same whatever the level; this
    one packs a 15 MiB sheet in some 40 ms, to a twelfth of its size. */
constexpr int packLevel = 3;
constexpr size_t outputPiece = 256 * 1024;


unsigned long costOf (const std::uint8_t* bytes, size_t n)
{
    unsigned long sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += (unsigned long) std::abs ((int) (std::int8_t) bytes[i]);
    return sum;
}

/** Writes the filtered form of row (with its filter byte first) into out. */
void filterRow (const std::uint8_t* row, const std::uint8_t* above, size_t rowBytes, std::uint8_t* out,
                std::vector<std::uint8_t>& scratch)
{
    scratch.resize (rowBytes);
    auto* left = scratch.data();
    for (size_t i = 0; i < rowBytes; ++i)
        left[i] = (std::uint8_t) (row[i] - (i >= 4 ? row[i - 4] : 0));

    const unsigned long plainCost = costOf (row, rowBytes);
    const unsigned long leftCost = costOf (left, rowBytes);
    unsigned long upperCost = ~0ul;
    if (above != nullptr)
    {
        for (size_t i = 0; i < rowBytes; ++i)
            out[1 + i] = (std::uint8_t) (row[i] - above[i]);
        upperCost = costOf (out + 1, rowBytes);
    }

    if (upperCost <= leftCost && upperCost <= plainCost)
    {
        out[0] = upperDifference;
        return;
    }
    if (leftCost <= plainCost)
    {
        out[0] = leftDifference;
        std::memcpy (out + 1, left, rowBytes);
        return;
    }
    out[0] = plainRow;
    std::memcpy (out + 1, row, rowBytes);
}

/** Turns a filtered row, unpacked straight into place, back into pixels. */
bool unfilterRow (std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, size_t rowBytes)
{
    switch (filter)
    {
        case plainRow:
            return true;
        case leftDifference:
        {
            // Four lanes a pixel, each added without carrying into the next.
            std::uint32_t previous = 0;
            for (size_t i = 0; i + 4 <= rowBytes; i += 4)
            {
                std::uint32_t d;
                std::memcpy (&d, row + i, 4);
                const std::uint32_t sum = ((d & 0x7f7f7f7fu) + (previous & 0x7f7f7f7fu)) ^ ((d ^ previous) & 0x80808080u);
                std::memcpy (row + i, &sum, 4);
                previous = sum;
            }
            return true;
        }
        case upperDifference:
            if (above == nullptr)
                return false;
            for (size_t i = 0; i < rowBytes; ++i)
                row[i] = (std::uint8_t) (row[i] + above[i]);
            return true;
        default:
            return false;
    }
}

} // namespace

std::shared_ptr<const PackedImage> PackedImage::pack (const juce::Image& source, const std::atomic<bool>* cancel)
{
    if (! source.isValid())
        return nullptr;
    const auto image = source.getFormat() == juce::Image::ARGB ? source : source.convertedToFormat (juce::Image::ARGB);
    const int w = image.getWidth(), h = image.getHeight();
    const size_t rowBytes = (size_t) w * 4;

    auto* stream = ZSTD_createCCtx();
    if (stream == nullptr)
        return nullptr;
    ZSTD_CCtx_setParameter (stream, ZSTD_c_compressionLevel, packLevel);
    ZSTD_CCtx_setPledgedSrcSize (stream, (unsigned long long) rowBytes * (unsigned long long) h);

    std::vector<std::vector<std::uint8_t>> pieces;
    std::vector<std::uint8_t> filtered (rowBytes + 1), scratch, filters;
    filters.reserve ((size_t) h);
    size_t total = 0;
    bool ok = true;
    {
        const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
        // Feeds input (all of it) and collects what comes out, in pieces.
        auto addOutput = [&] (const std::uint8_t* data, size_t size, ZSTD_EndDirective mode)
        {
            ZSTD_inBuffer in { data, size, 0 };
            for (;;)
            {
                if (pieces.empty() || pieces.back().size() == outputPiece)
                {
                    pieces.emplace_back();
                    pieces.back().reserve (outputPiece);
                }
                auto& piece = pieces.back();
                const size_t used = piece.size();
                piece.resize (outputPiece);
                ZSTD_outBuffer out { piece.data(), outputPiece, used };
                const size_t left = ZSTD_compressStream2 (stream, &out, &in, mode);
                piece.resize (out.pos);
                total += out.pos - used;
                if (ZSTD_isError (left))
                    return false;
                const bool done = mode == ZSTD_e_end ? left == 0 : in.pos == in.size;
                if (done)
                    return true;
            }
        };

        for (int y = 0; y < h && ok; ++y)
        {
            if (cancel != nullptr && cancel->load())
            {
                ok = false;
                break;
            }
            const auto* row = bits.getLinePointer (y);
            filterRow (row, y > 0 ? bits.getLinePointer (y - 1) : nullptr, rowBytes, filtered.data(), scratch);
            // The filter kinds are kept apart, so that the rows unpack in
            // one pass straight into the picture's memory.
            filters.push_back (filtered[0]);
            ok = addOutput (filtered.data() + 1, rowBytes, ZSTD_e_continue);
        }
        ok = ok && addOutput (nullptr, 0, ZSTD_e_end);
    }
    ZSTD_freeCCtx (stream);
    if (! ok)
        return nullptr;

    std::shared_ptr<PackedImage> packed (new PackedImage());
    packed->width = w;
    packed->height = h;
    packed->rowFilters = std::move (filters);
    if (const auto* props = source.getProperties())
        packed->properties = *props;
    packed->data.setSize (total);
    size_t at = 0;
    for (const auto& piece : pieces)
    {
        const size_t n = juce::jmin (piece.size(), total - at);
        packed->data.copyFrom (piece.data(), at, n);
        at += n;
    }
    return packed;
}

juce::Image PackedImage::unpack() const
{
    auto image = makePageImage (width, height);
    if (! image.isValid())
        return {};

    // The rows unpack in one pass straight into the picture's memory and
    // are turned back into pixels there, top to bottom.
    const size_t rowBytes = (size_t) width * 4;
    bool ok = rowFilters.size() == (size_t) height;
    {
        juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
        ok = ok && (size_t) bits.lineStride == rowBytes;
        if (ok)
        {
            const size_t size = rowBytes * (size_t) height;
            const size_t got = ZSTD_decompress (bits.getLinePointer (0), size, data.getData(), data.getSize());
            ok = ! ZSTD_isError (got) && got == size;
        }
        for (int y = 0; y < height && ok; ++y)
            ok = unfilterRow (rowFilters[(size_t) y], bits.getLinePointer (y), y > 0 ? bits.getLinePointer (y - 1) : nullptr, rowBytes);
    }
    if (! ok)
        return {};

    if (auto* props = image.getProperties())
        *props = properties;
    return image;
}
} // namespace marivolute
