#include "JpegImage.h"
#include "PictureWork.h"

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace marivolute
{
namespace
{
// Worst case of the coefficients of a buffered picture at the pixel limit:
// three full-size components, each side padded by up to 31 pixels to whole
// MCUs, two bytes a sample; the rest is libjpeg's tables and row buffers.
constexpr juce::int64 worstBufferedSamples = 3 * (maxBufferedJpegPixels + 31 * (maxDecodedImageSide + maxBufferedJpegPixels / maxDecodedImageSide) + 31 * 31);
static_assert (worstBufferedSamples * 2 + 8 * 1024 * 1024 <= maxJpegDecoderMemory,
               "the decoder's memory bound must hold every picture within the pixel limits");

// Work units, each about half a nanosecond here: a progressive scan's
// entropy-coded bytes cost more to decode than a sequential one's (a
// refinement scan reads bit by bit).
constexpr juce::uint64 workPerBlock = 32, workPerProgressiveByte = 64, workPerSequentialByte = 24;

// libjpeg reports errors by calling error_exit, which must not return: it
// jumps back to the setjmp of the step running. Only plain C data lives in
// the frames it jumps over, so nothing is left undestroyed.
struct JpegErrorJump
{
    jpeg_error_mgr manager {};
    std::jmp_buf jump {};
    ImageFault reason = ImageFault::unreadable;
};

struct JpegDecodeState
{
    jpeg_decompress_struct cinfo {};
    JpegErrorJump errors;
    jpeg_progress_mgr progress {};
    bool created = false;

    // The first Exif segment met before the frame, cut to what a segment holds.
    std::array<juce::uint8, 65536> exif {};
    size_t exifSize = 0;
    bool exifSeen = false, headerRead = false;
    int orientation = 1;

    int scanSeen = 0;
    juce::uint64 work = 0;

    /** Asked each time libjpeg reports progress: a row band read, or a row
        of blocks of a scan taken in. */
    const StillWanted* stillWanted = nullptr;
};

JpegDecodeState& stateOf (j_common_ptr cinfo)
{
    return *static_cast<JpegDecodeState*> (cinfo->client_data);
}

[[noreturn]] void jumpBackOnJpegError (j_common_ptr cinfo)
{
    std::longjmp (reinterpret_cast<JpegErrorJump*> (cinfo->err)->jump, 1);
}

[[noreturn]] void refuse (j_common_ptr cinfo, ImageFault reason)
{
    reinterpret_cast<JpegErrorJump*> (cinfo->err)->reason = reason;
    jumpBackOnJpegError (cinfo);
}

// A warning that the data ran out (the library would go on with grey
// blocks) or that a segment ended early makes the picture a failure: a half
// downloaded file must not be taken as a picture.
void failOnTruncationWarning (j_common_ptr cinfo, int level)
{
    const auto code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        jumpBackOnJpegError (cinfo);
}

void silentJpegOutput (j_common_ptr) {}

juce::uint64 coefficientsPerBlock (int Ss, int Se)
{
    Se = juce::jmin (Se, 63);
    return Se >= Ss && Ss >= 0 ? (juce::uint64) (Se - Ss + 1) : 0;
}

juce::uint64 blockWork (const jpeg_component_info& c, int Ss, int Se)
{
    return (juce::uint64) c.width_in_blocks * (juce::uint64) c.height_in_blocks * (coefficientsPerBlock (Ss, Se) + workPerBlock);
}

// The scans' share of the walk before decoding, counted again as libjpeg
// meets them: a scan the walk did not see (the library reads damaged data
// its own way) still counts, and the decode stops when the budget is spent.
// (Each byte is read once, so the bytes' share needs no second count.)
void watchJpegWork (j_common_ptr common)
{
    if (! common->is_decompressor)
        return;
    auto* cinfo = reinterpret_cast<j_decompress_ptr> (common);
    auto& s = stateOf (common);
    // Called between pieces of a few milliseconds each, so a decode nobody
    // wants any more ends within one of them.
    if (s.stillWanted != nullptr && *s.stillWanted && ! isPieceWanted (*s.stillWanted, PicturePiece::decode))
        refuse (common, ImageFault::cancelled);
    if (cinfo->input_scan_number != s.scanSeen)
    {
        s.scanSeen = cinfo->input_scan_number;
        if (s.scanSeen > maxJpegScans)
            refuse (common, ImageFault::tooMuchWork);
        for (int i = 0; i < cinfo->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
            if (cinfo->cur_comp_info[i] != nullptr)
                s.work += blockWork (*cinfo->cur_comp_info[i], cinfo->Ss, cinfo->Se);
        if (s.work > maxJpegDecodeWork)
            refuse (common, ImageFault::tooMuchWork);
    }
}

bool nextMarkerByte (j_decompress_ptr cinfo, int& value)
{
    auto* src = cinfo->src;
    if (src->bytes_in_buffer == 0 && ! (*src->fill_input_buffer) (cinfo))
        return false;
    value = *src->next_input_byte++;
    --src->bytes_in_buffer;
    return true;
}

// Keeps the payload of the first APP1 segment that starts "Exif\0\0", at
// most one segment's worth, and steps over every other APP1 unread.
boolean keepFirstExifSegment (j_decompress_ptr cinfo)
{
    auto& s = stateOf (reinterpret_cast<j_common_ptr> (cinfo));
    int hi = 0, lo = 0;
    if (! nextMarkerByte (cinfo, hi) || ! nextMarkerByte (cinfo, lo))
        return FALSE;
    long left = ((hi << 8) | lo) - 2;
    if (left < 0)
        left = 0;

    static const juce::uint8 exifHeader[6] = { 'E', 'x', 'i', 'f', 0, 0 };
    if (! s.exifSeen && ! s.headerRead)
    {
        size_t n = 0;
        bool isExif = true;
        for (; n < s.exif.size() && (long) n < left; ++n)
        {
            int b = 0;
            if (! nextMarkerByte (cinfo, b))
                return FALSE;
            s.exif[n] = (juce::uint8) b;
            if (n < 6 && s.exif[n] != exifHeader[n])
            {
                isExif = false;
                ++n;
                break;
            }
        }
        left -= (long) n;
        if (isExif && n >= 6)
        {
            s.exifSeen = true;
            s.exifSize = n;
        }
    }
    if (left > 0)
        (*cinfo->src->skip_input_data) (cinfo, left);
    return TRUE;
}

int jpegBigEndian16 (const juce::uint8* p) { return (p[0] << 8) | p[1]; }

/** The work of every scan in the bytes, walked as libjpeg will read them:
    segments by their length, a scan's entropy-coded data up to the next
    marker that is neither a stuffed byte nor a restart. Stops at the end
    marker, or as soon as the budget or the scan count is passed. */
bool scansFitTheBudget (const juce::uint8* p, size_t n, const jpeg_decompress_struct& cinfo)
{
    juce::uint64 work = 0;
    int scans = 0;
    size_t i = 2;
    while (i + 1 < n)
    {
        if (p[i] != 0xff || p[i + 1] == 0xff)
        {
            ++i;
            continue;
        }
        const int marker = p[i + 1];
        if (marker == 0xd9)
            break;
        if (marker == 0x00 || marker == 0x01 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || i + 4 > n)
        {
            i += 2;
            continue;
        }
        const size_t length = (size_t) jpegBigEndian16 (p + i + 2);
        const size_t end = juce::jmin (n, i + 2 + length);
        if (marker != 0xda)
        {
            i = end;
            continue;
        }

        if (++scans > maxJpegScans)
            return false;
        const size_t inScan = i + 5 <= n ? p[i + 4] : 0;
        if (i + 7 + 2 * inScan <= end)
        {
            const int Ss = p[i + 5 + 2 * inScan], Se = p[i + 6 + 2 * inScan];
            for (size_t k = 0; k < inScan; ++k)
                for (int c = 0; c < cinfo.num_components; ++c)
                    if (cinfo.comp_info[c].component_id == p[i + 5 + 2 * k])
                    {
                        work += blockWork (cinfo.comp_info[c], Ss, Se);
                        break;
                    }
        }

        // The entropy-coded data runs to the next real marker.
        size_t j = end;
        while (j + 1 < n)
        {
            const auto* q = static_cast<const juce::uint8*> (std::memchr (p + j, 0xff, n - j - 1));
            if (q == nullptr)
            {
                j = n;
                break;
            }
            j = (size_t) (q - p);
            const int next = p[j + 1];
            if (next == 0x00 || (next >= 0xd0 && next <= 0xd7))
                j += 2;
            else if (next == 0xff)
                j += 1;
            else
                break;
        }
        work += (juce::uint64) (j - end) * (cinfo.progressive_mode ? workPerProgressiveByte : workPerSequentialByte);
        if (work > maxJpegDecodeWork)
            return false;
        i = j;
    }
    return true;
}

// Header, the checks that need it and the decoder's set-up, which for a
// buffered picture reads every scan. Fills result's fault on refusal.
bool startJpegDecode (JpegDecodeState& s, const void* data, size_t size, int maxSide, juce::int64 maxPixels,
                      long maxDecoderMemory, CheckedImage& result)
{
    auto& cinfo = s.cinfo;
    cinfo.err = jpeg_std_error (&s.errors.manager);
    s.errors.manager.error_exit = jumpBackOnJpegError;
    s.errors.manager.emit_message = failOnTruncationWarning;
    s.errors.manager.output_message = silentJpegOutput;
    if (setjmp (s.errors.jump) != 0)
        return false;

    jpeg_create_decompress (&cinfo);
    s.created = true;
    cinfo.client_data = &s;
    cinfo.mem->max_memory_to_use = maxDecoderMemory;
    jpeg_set_marker_processor (&cinfo, JPEG_APP0 + 1, keepFirstExifSegment);
    jpeg_mem_src (&cinfo, static_cast<const unsigned char*> (data), (unsigned long) size);

    if (jpeg_read_header (&cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    // Only segments before the frame say how it stands.
    s.headerRead = true;
    s.orientation = s.exifSeen ? readExifOrientation (s.exif.data(), s.exifSize) : 1;
    const auto w = (juce::int64) cinfo.image_width, h = (juce::int64) cinfo.image_height;
    result.format = ImageHeaderFormat::jpeg;
    result.width = (int) juce::jmin (w, (juce::int64) std::numeric_limits<int>::max());
    result.height = (int) juce::jmin (h, (juce::int64) std::numeric_limits<int>::max());
    if (w < 1 || h < 1)
        return (result.fault = ImageFault::emptyFrame), false;
    if (w > maxSide || h > maxSide || w * h > maxPixels)
        return (result.fault = ImageFault::tooLarge), false;
    if (cinfo.jpeg_color_space != JCS_GRAYSCALE && cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB)
        return (result.fault = ImageFault::unsupportedColour), false;
    // Every scan but the last leaves its coefficients for the next.
    const bool buffered = cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components;
    if (buffered && w * h > maxBufferedJpegPixels)
        return (result.fault = ImageFault::progressiveTooLarge), false;
    if (! scansFitTheBudget (static_cast<const juce::uint8*> (data), size, cinfo))
        return (result.fault = ImageFault::tooMuchWork), false;

    s.progress.progress_monitor = watchJpegWork;
    cinfo.progress = &s.progress;
    cinfo.out_color_space = JCS_EXT_BGRA; // juce::PixelARGB's byte order in memory, alpha 0xff
    cinfo.scale_num = cinfo.scale_denom = 1;
    jpeg_start_decompress (&cinfo);
    return cinfo.output_width == (JDIMENSION) w && cinfo.output_height == (JDIMENSION) h && cinfo.output_components == 4;
}

// Orientations whose stored rows are rows of the upright picture, left to
// right (only their order may change).
bool rowsLandInPlace (int orientation)
{
    return orientation == 1 || orientation == 4;
}

/** Where a decoded row and column land in the upright picture: the pixel of
    stored row r and column c goes to origin + r * rowStep + c * columnStep. */
struct Placement
{
    juce::uint8* origin = nullptr;
    std::ptrdiff_t rowStep = 0, columnStep = 0;
    bool transposed = false;
    bool rowsInPlace = true;
};

Placement placementFor (int orientation, juce::uint8* base, int lineStride, int outWidth, int outHeight)
{
    // 2, 3, 6, 7 mirror the upright picture left to right, 3, 4, 7, 8 top
    // to bottom; 5 to 8 turn stored rows into columns.
    const bool transposed = orientation >= 5;
    const bool flipX = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
    const bool flipY = orientation == 3 || orientation == 4 || orientation == 7 || orientation == 8;
    const std::ptrdiff_t xStep = flipX ? -4 : 4, yStep = flipY ? -(std::ptrdiff_t) lineStride : lineStride;
    Placement p;
    p.origin = base + (flipY ? (std::ptrdiff_t) (outHeight - 1) * lineStride : 0) + (flipX ? (std::ptrdiff_t) (outWidth - 1) * 4 : 0);
    p.rowStep = transposed ? xStep : yStep;
    p.columnStep = transposed ? yStep : xStep;
    p.transposed = transposed;
    p.rowsInPlace = rowsLandInPlace (orientation);
    return p;
}

constexpr int bandRows = 16;

bool readJpegRows (JpegDecodeState& s, const Placement& place, juce::uint8* band, int bandStride)
{
    if (setjmp (s.errors.jump) != 0)
        return false;

    auto& cinfo = s.cinfo;
    const int width = (int) cinfo.output_width;
    const bool direct = place.rowsInPlace;
    while (cinfo.output_scanline < cinfo.output_height)
    {
        const int first = (int) cinfo.output_scanline;
        const int rows = juce::jmin (bandRows, (int) cinfo.output_height - first);
        JSAMPROW pointers[bandRows];
        for (int i = 0; i < rows; ++i)
            pointers[i] = direct ? place.origin + (std::ptrdiff_t) (first + i) * place.rowStep : band + (size_t) i * (size_t) bandStride;

        for (int got = 0; got < rows;)
        {
            const auto n = (int) jpeg_read_scanlines (&cinfo, pointers + got, (JDIMENSION) (rows - got));
            if (n <= 0)
                return false;
            got += n;
        }
        if (direct)
            continue;

        if (place.transposed)
        {
            // Rows become columns: write each column's run of band rows together.
            for (int c = 0; c < width; ++c)
            {
                auto* out = place.origin + (std::ptrdiff_t) first * place.rowStep + (std::ptrdiff_t) c * place.columnStep;
                for (int i = 0; i < rows; ++i)
                    std::memcpy (out + (std::ptrdiff_t) i * place.rowStep, band + (size_t) i * (size_t) bandStride + (size_t) c * 4, 4);
            }
        }
        else
        {
            for (int i = 0; i < rows; ++i)
            {
                auto* out = place.origin + (std::ptrdiff_t) (first + i) * place.rowStep;
                const auto* in = band + (size_t) i * (size_t) bandStride;
                for (int c = 0; c < width; ++c)
                    std::memcpy (out + (std::ptrdiff_t) c * place.columnStep, in + (size_t) c * 4, 4);
            }
        }
    }
    // Reads on to the end marker: a file cut after its last row fails here.
    return jpeg_finish_decompress (&cinfo) == TRUE;
}

ImageFault faultOfLibraryError (const JpegErrorJump& errors)
{
    if (errors.reason != ImageFault::unreadable)
        return errors.reason;
    switch (errors.manager.msg_code)
    {
        case JERR_EMPTY_IMAGE:       return ImageFault::emptyFrame;
        case JERR_NO_BACKING_STORE:
        case JERR_OUT_OF_MEMORY:     return ImageFault::progressiveTooLarge;
        default:                     return ImageFault::unreadable;
    }
}
} // namespace

int readExifOrientation (const juce::uint8* p, size_t size) noexcept
{
    if (p == nullptr || size < 6 + 8 || std::memcmp (p, "Exif\0\0", 6) != 0)
        return 1;
    const auto* tiff = p + 6;
    const size_t n = size - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (! little && ! (tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
    auto u16 = [&] (size_t at) { return little ? (int) (tiff[at] | (tiff[at + 1] << 8)) : (int) ((tiff[at] << 8) | tiff[at + 1]); };
    auto u32 = [&] (size_t at) {
        return little ? (juce::uint32) tiff[at] | ((juce::uint32) tiff[at + 1] << 8) | ((juce::uint32) tiff[at + 2] << 16) | ((juce::uint32) tiff[at + 3] << 24)
                      : ((juce::uint32) tiff[at] << 24) | ((juce::uint32) tiff[at + 1] << 16) | ((juce::uint32) tiff[at + 2] << 8) | (juce::uint32) tiff[at + 3];
    };
    if (u16 (2) != 42)
        return 1;
    const size_t directory = u32 (4);
    if (directory > n || n - directory < 2)
        return 1;
    const size_t entries = (size_t) u16 (directory);
    for (size_t e = 0; e < entries; ++e)
    {
        const size_t at = directory + 2 + 12 * e;
        if (at > n || n - at < 12)
            return 1;
        // Tag 0x0112, one SHORT, held in the entry itself.
        if (u16 (at) == 0x0112)
        {
            const int value = u16 (at + 2) == 3 && u32 (at + 4) == 1 ? u16 (at + 8) : 1;
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

CheckedImage decodeCheckedJpeg (const void* data, size_t size, int maxSide, juce::int64 maxPixels, long maxDecoderMemory,
                                const StillWanted& stillWanted)
{
    CheckedImage result;
    if (data == nullptr || size < 4 || size > (size_t) std::numeric_limits<unsigned long>::max())
        return result;

    const ScopedPictureDecode running;
    auto state = std::make_unique<JpegDecodeState>();
    state->stillWanted = &stillWanted;
    if (startJpegDecode (*state, data, size, maxSide, maxPixels, maxDecoderMemory, result))
    {
        const int storedWidth = (int) state->cinfo.output_width, storedHeight = (int) state->cinfo.output_height;
        const int orientation = state->orientation;
        const bool transposed = orientation >= 5;
        const int outWidth = transposed ? storedHeight : storedWidth, outHeight = transposed ? storedWidth : storedHeight;

        auto image = juce::Image (juce::Image::ARGB, outWidth, outHeight, false, juce::SoftwareImageType());
        // A band of rows to turn, unless rows land in the picture as they come.
        std::vector<juce::uint8> band (rowsLandInPlace (orientation) ? 0 : (size_t) bandRows * (size_t) storedWidth * 4);
        bool complete = false;
        {
            juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
            complete = bits.pixelStride == 4
                    && readJpegRows (*state, placementFor (orientation, bits.data, bits.lineStride, outWidth, outHeight),
                                     band.data(), storedWidth * 4);
        }
        if (complete)
        {
            result.image = image;
            result.fault = ImageFault::none;
        }
    }
    if (result.fault == ImageFault::unreadable)
    {
        result.fault = faultOfLibraryError (state->errors);
        if (result.fault != ImageFault::unreadable)
            result.format = ImageHeaderFormat::jpeg;
    }
    if (state->created)
        jpeg_destroy_decompress (&state->cinfo);
    return result;
}

juce::Image decodeJpegImage (const void* data, size_t size, int maxSide, juce::int64 maxPixels, long maxDecoderMemory)
{
    return decodeCheckedJpeg (data, size, maxSide, maxPixels, maxDecoderMemory).image;
}
} // namespace marivolute
