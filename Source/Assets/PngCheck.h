#pragma once

#include "../Util/ImageHeader.h"
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace marivolute
{
/** What the check of a PNG for one place on a faceplate found: the image size
    and, for a sprite-sheet role, the role's sheet geometry (zero otherwise). */
struct PngCheckResult
{
    bool ok = false;
    juce::String message;
    int width = 0;
    int height = 0;
    int frames = 0;
    int frame_width = 0;
    int frame_height = 0;
    int padding = 0;
};

/** A failed check carrying only its message. */
PngCheckResult failedPngCheck (juce::String message);

/** The answer for a picture beyond the size rules, whatever path brought it. */
inline constexpr const char* pngTooLargeMessage = "PNG is too large for a real-time plugin asset.";

/** The answer for a file of no bytes at all. */
inline constexpr const char* pngEmptyMessage = "That file is empty: it holds no picture.";

/** Largest PNG the store takes from a faceplate import or a bundle. */
constexpr juce::int64 maxUserAssetPngBytes = 25165824;

/** The file names every picture import of the faceplate takes, as a file
    chooser's patterns (also what File::hasFileExtension reads). */
inline constexpr const char* acceptedPictureExtensions = "png;jpg;jpeg";
inline constexpr const char* acceptedPicturePatterns = "*.png;*.jpg;*.jpeg";

/** Checks a PNG or JPEG for a faceplate role: existence, extension (a
    picture named otherwise is told to be renamed), 1 byte .. 24 MiB,
    the format its bytes hold (checkCustomPngFormat), the size its header
    declares against the role's size rule (the canvas for panels, the sheet
    size for knobs, switch and thumb, a square thumbnail) and the decode
    limits, and only then a decode. An image is never decoded when its header
    shows a size the role cannot take. */
PngCheckResult validateCustomPng (const juce::String& role, const juce::File& file, int canvasWidth, int canvasHeight);

/** validateCustomPng, handing back what it read and decoded: the file's
    bytes (one bounded read of a regular file) and, when the check passed,
    the decoded picture, so that a caller stores exactly the bytes that were
    checked, whatever happens to the file meanwhile. stillWanted is asked
    between pieces of the decode; a no fails the check with "The import was
    cancelled.". */
PngCheckResult validateCustomPng (const juce::String& role, const juce::File& file, int canvasWidth, int canvasHeight,
                                  juce::MemoryBlock& bytes, juce::Image& decoded, const StillWanted& stillWanted = {});

/** The refusal of a file whose name is none of acceptedPictureExtensions:
    a PNG or JPEG under another name is told to be renamed; anything else
    "Custom assets must be PNG or JPEG files.". */
juce::String describeWrongExtension (const juce::File& file);

/** Empty when a picture whose bytes hold this format can become faceplate
    art: a PNG, or a JPEG the store converts to PNG. Otherwise why not, naming
    the format the bytes hold, whatever the file is called. */
juce::String checkCustomPngFormat (ImageHeaderFormat format);

/** The role under which an imported PNG is stored; every role is kept as it is. */
juce::String normalizeAssetRole (const juce::String& role);
} // namespace marivolute
