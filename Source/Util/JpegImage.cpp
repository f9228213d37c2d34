#include "JpegImage.h"

#include <csetjmp>
#include <cstdio>
#include <limits>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace marivolute
{
namespace
{
// libjpeg reports errors by calling error_exit, which must not return: it
// jumps back to the setjmp of the step running. Only plain C data lives in
// the frames it jumps over, so nothing is left undestroyed.
struct JpegErrorJump
{
    jpeg_error_mgr manager {};
    std::jmp_buf jump {};
};

struct JpegDecodeState
{
    jpeg_decompress_struct cinfo {};
    JpegErrorJump errors;
    jpeg_progress_mgr progress {};
    bool created = false;
};

[[noreturn]] void jumpBackOnJpegError (j_common_ptr cinfo)
{
    std::longjmp (reinterpret_cast<JpegErrorJump*> (cinfo->err)->jump, 1);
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

void limitJpegScans (j_common_ptr cinfo)
{
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr> (cinfo)->input_scan_number > maxJpegScans)
        jumpBackOnJpegError (cinfo);
}

// Header, size checks and the decoder's set-up, which for a progressive
// picture reads every scan. False on any error.
bool startJpegDecode (JpegDecodeState& s, const void* data, size_t size, int maxSide, juce::int64 maxPixels,
                      long maxDecoderMemory)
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
    cinfo.mem->max_memory_to_use = maxDecoderMemory;
    s.progress.progress_monitor = limitJpegScans;
    cinfo.progress = &s.progress;
    jpeg_mem_src (&cinfo, static_cast<const unsigned char*> (data), (unsigned long) size);

    if (jpeg_read_header (&cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    const auto w = (juce::int64) cinfo.image_width, h = (juce::int64) cinfo.image_height;
    if (w < 1 || h < 1 || w > maxSide || h > maxSide || w * h > maxPixels)
        return false;
    if (cinfo.jpeg_color_space != JCS_GRAYSCALE && cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB)
        return false;

    cinfo.out_color_space = JCS_EXT_BGRA; // juce::PixelARGB's byte order in memory, alpha 0xff
    cinfo.scale_num = cinfo.scale_denom = 1;
    jpeg_start_decompress (&cinfo);
    return cinfo.output_width == (JDIMENSION) w && cinfo.output_height == (JDIMENSION) h && cinfo.output_components == 4;
}

bool readJpegRows (JpegDecodeState& s, juce::uint8* firstRow, int lineStride)
{
    if (setjmp (s.errors.jump) != 0)
        return false;

    auto& cinfo = s.cinfo;
    while (cinfo.output_scanline < cinfo.output_height)
    {
        JSAMPROW row = firstRow + (size_t) cinfo.output_scanline * (size_t) lineStride;
        if (jpeg_read_scanlines (&cinfo, &row, 1) != 1)
            return false;
    }
    // Reads on to the end marker: a file cut after its last row fails here.
    return jpeg_finish_decompress (&cinfo) == TRUE;
}
} // namespace

juce::Image decodeJpegImage (const void* data, size_t size, int maxSide, juce::int64 maxPixels, long maxDecoderMemory)
{
    if (data == nullptr || size < 4 || size > (size_t) std::numeric_limits<unsigned long>::max())
        return {};

    auto state = std::make_unique<JpegDecodeState>();
    juce::Image image;
    if (startJpegDecode (*state, data, size, maxSide, maxPixels, maxDecoderMemory))
    {
        image = juce::Image (juce::Image::ARGB, (int) state->cinfo.output_width, (int) state->cinfo.output_height,
                             false, juce::SoftwareImageType());
        bool complete = false;
        {
            juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
            complete = bits.pixelStride == 4 && readJpegRows (*state, bits.data, bits.lineStride);
        }
        if (! complete)
            image = {};
    }
    if (state->created)
        jpeg_destroy_decompress (&state->cinfo);
    return image;
}
} // namespace marivolute
