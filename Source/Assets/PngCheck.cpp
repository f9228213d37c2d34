#include "PngCheck.h"
#include "AssetRoles.h"
#include "../Util/ImageHeader.h"

namespace marivolute
{
namespace
{
const char* const undecodableMessage = "PNG could not be decoded.";

CheckedImage refusal (ImageFault fault, const ImageHeaderInfo& header)
{
    CheckedImage r;
    r.fault = fault;
    r.format = header.format;
    r.width = header.width;
    r.height = header.height;
    return r;
}

/** The role's size rule applied to a width and height; empty when they pass.
    Fills the sheet geometry of a sized role into result. */
juce::String checkRoleSize (const juce::String& role, int w, int h, int canvasWidth, int canvasHeight,
                            PngCheckResult& result)
{
    const auto rule = getAssetRoleRequirement (role);
    if (rule.matchesCanvas)
    {
        if (w != canvasWidth || h != canvasHeight)
            return "Background PNG must be exactly " + juce::String (canvasWidth) + " x " + juce::String (canvasHeight)
                 + " for the selected body profile.";
        return {};
    }

    if (rule.width > 0 && rule.height > 0)
    {
        if (w != rule.width || h != rule.height)
        {
            auto text = rule.label + " PNG must be " + juce::String (rule.width) + " x " + juce::String (rule.height);
            if (rule.frames > 1)
            {
                text << ": " << rule.frames << " frames, " << rule.frameWidth << " px frame width, "
                     << rule.frameHeight << " px frame height";
                if (rule.padding > 0)
                    text << ", " << rule.padding << " px padding";
            }
            return text + ".";
        }
        result.frames = rule.frames;
        result.frame_width = rule.frameWidth;
        result.frame_height = rule.frameHeight;
        result.padding = rule.padding;
        return {};
    }

    if (rule.squareRequired && w != h)
        return "Engine thumbnail must be square.";
    return {};
}
} // namespace

PngCheckResult failedPngCheck (juce::String message)
{
    PngCheckResult r;
    r.message = std::move (message);
    return r;
}

PngCheckResult validateCustomPng (const juce::String& role, const juce::File& file, int canvasWidth, int canvasHeight)
{
    juce::MemoryBlock bytes;
    juce::Image decoded;
    return validateCustomPng (role, file, canvasWidth, canvasHeight, bytes, decoded);
}

juce::String describeWrongExtension (const juce::File& file)
{
    // Only the header is read: enough to tell a picture the imports take
    // under another name from the other files, which keep the plain refusal.
    const auto header = readImageHeader (file);
    if (! header || (header->format != ImageHeaderFormat::png && header->format != ImageHeaderFormat::jpeg))
        return "Custom assets must be PNG or JPEG files.";
    const bool png = header->format == ImageHeaderFormat::png;
    const juce::String kind (png ? "PNG" : "JPEG"), wanted (png ? ".png" : ".jpg");
    const auto extension = file.getFileExtension();
    if (extension.isEmpty())
        return "This file holds a " + kind + " image named without an extension: rename it to " + file.getFileName() + wanted + ".";
    return "This file holds a " + kind + " image named " + extension + ": rename it to " + wanted + ".";
}

PngCheckResult validateCustomPng (const juce::String& role, const juce::File& file, int canvasWidth, int canvasHeight,
                                  juce::MemoryBlock& bytes, juce::Image& decodedImage, const StillWanted& stillWanted)
{
    bytes.reset();
    decodedImage = {};
    if (! file.existsAsFile())
        return failedPngCheck ("Choose a PNG file that exists on disk.");
    if (! file.hasFileExtension (acceptedPictureExtensions))
        return failedPngCheck (describeWrongExtension (file));

    const auto fileBytes = file.getSize();
    if (fileBytes < 1)
        return failedPngCheck (pngEmptyMessage);
    if (fileBytes > maxUserAssetPngBytes)
        return failedPngCheck (pngTooLargeMessage);

    // One bounded read: the header looked at, the pixels decoded and the
    // bytes a caller stores are the same bytes.
    if (const auto fault = readPictureFile (file, bytes); fault != ImageFault::none)
        return failedPngCheck (fault == ImageFault::unreadable ? undecodableMessage : pngTooLargeMessage);
    if (bytes.getSize() < 1)
        return failedPngCheck (pngEmptyMessage);
    if ((juce::int64) bytes.getSize() > maxUserAssetPngBytes)
        return failedPngCheck (pngTooLargeMessage);

    // The decode step starts from the header: the role's size rule and the
    // decode limits are applied to the size it declares, so an image whose
    // pixels the role cannot take is never allocated.
    juce::MemoryInputStream headerStream (bytes, false);
    const auto header = readImageHeader (headerStream);
    if (! header)
        return failedPngCheck (undecodableMessage);
    // The bytes decide the format, not the name.
    if (auto formatMessage = checkCustomPngFormat (header->format); formatMessage.isNotEmpty())
        return failedPngCheck (formatMessage);

    if (header->width < 1 || header->height < 1)
        return failedPngCheck (describeImageRefusal (refusal (ImageFault::emptyFrame, *header)));

    // A JPEG is turned upright by its EXIF orientation as it is decoded, so
    // its header's width and height may come out swapped: before the decode
    // either way round may pass, and the upright size is checked after it.
    const bool mayTurn = header->format == ImageHeaderFormat::jpeg;
    PngCheckResult result;
    if (auto sizeMessage = checkRoleSize (role, header->width, header->height, canvasWidth, canvasHeight, result);
        sizeMessage.isNotEmpty())
    {
        PngCheckResult turned;
        if (! mayTurn || checkRoleSize (role, header->height, header->width, canvasWidth, canvasHeight, turned).isNotEmpty())
            return failedPngCheck (sizeMessage);
    }
    if (! isDecodableImageSize (header->width, header->height))
        return failedPngCheck (describeImageRefusal (refusal (ImageFault::tooLarge, *header)));

    const auto decoded = loadCheckedImage (bytes.getData(), bytes.getSize(), stillWanted);
    const auto& image = decoded.image;
    if (decoded.fault != ImageFault::none && decoded.fault != ImageFault::unreadable)
        return failedPngCheck (describeImageRefusal (decoded));
    const bool asDeclared = image.getWidth() == header->width && image.getHeight() == header->height;
    const bool turned = mayTurn && image.getWidth() == header->height && image.getHeight() == header->width;
    if (! image.isValid() || ! (asDeclared || turned))
        return failedPngCheck (undecodableMessage);

    result = {};
    if (auto sizeMessage = checkRoleSize (role, image.getWidth(), image.getHeight(), canvasWidth, canvasHeight, result);
        sizeMessage.isNotEmpty())
        return failedPngCheck (sizeMessage);

    result.ok = true;
    result.width = image.getWidth();
    result.height = image.getHeight();
    decodedImage = image;
    return result;
}

juce::String checkCustomPngFormat (ImageHeaderFormat format)
{
    switch (format)
    {
        case ImageHeaderFormat::png:
        case ImageHeaderFormat::jpeg:
            return {};
        case ImageHeaderFormat::gif:
            return "Custom assets must be PNG or JPEG files. This file holds a GIF image.";
    }
    return "Custom assets must be PNG or JPEG files.";
}

juce::String normalizeAssetRole (const juce::String& role)
{
    return role;
}
} // namespace marivolute
