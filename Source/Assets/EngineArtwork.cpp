/*
 * Finds the picture for an asset role and draws it, either alone or on a miniature faceplate.
 * factorySourceOf maps a role and index to a pack file and a cut, and resolveWith lets a user ref
 * take precedence over that. Two paths share this logic: the resolveRoleImage one loads through
 * the repository and the user image cache, while the "shown" one asks PreviewFrames for a picture
 * near the size on screen and may get nothing yet. Both end in drawRoleImageOnFace, which paints
 * panel, art, highlight and inset in that order and draws nothing for an invalid image.
 */
#include "EngineArtwork.h"

#include "AssetRepository.h"
#include "../Engines/AssetSets.h"
#include "FactoryArt.h"
#include "UserAssetStore.h"

#include <cmath>
#include <limits>

namespace marivolute
{
namespace
{
namespace fa = factoryart;

// The Create palette's accent and bright text colours, which the previews
// share with the Create pages they sit in.
const juce::Colour previewAccent { 0xffc7cbd2 };
const juce::Colour previewBrightText { 0xfff0f0f2 };

bool isSwitchRole (const juce::String& role)
{
    return role == "hq_switch" || role == "hq_switch_off" || role == "hq_switch_on";
}

/** Whether a user ref is a sheet shown by one representative frame. */
bool showsOneUserFrame (const EngineAssetRef& ref)
{
    // A ref with a single frame or without a frame size fails this test, and its picture is then
    // shown whole.
    return ref.frames > 1 && ref.frame_width > 0 && ref.frame_height > 0;
}

/** Where the representative frame of a user sheet lies: the middle one, on a
    square grid guessed from the frame count (the ref's own grid fields are
    not used). Returned as column count and frame index. */
std::pair<int, int> representativeUserCell (const EngineAssetRef& ref)
{
    // For 100 frames this gives 10 columns and frame 50, which is row 5, column 0; for 25 frames
    // it gives 5 columns and frame 12, the exact centre. The lower limit of 1 keeps the column
    // count usable as a divisor.
    const int columns = juce::jmax (1, (int) std::round (std::sqrt ((double) ref.frames)));
    return { columns, juce::jmin (ref.frames - 1, ref.frames / 2) };
}

/** One representative frame of a user sheet (see representativeUserCell). */
juce::Image representativeUserFrame (const juce::Image& image, const EngineAssetRef& ref)
{
    if (! showsOneUserFrame (ref))
        return image;
    const auto [columns, frameIndex] = representativeUserCell (ref);
    // userPreviewRequest works out the same rectangle for the shown path. Change the two together,
    // or the same ref will show different frames in the two paths.
    return extractSheetFrame (image, columns, ref.frame_width, ref.frame_height, ref.padding, ref.frame_width + ref.padding,
                              frameIndex);
}

juce::Rectangle<float> toFloat (juce::Rectangle<int> r) { return r.toFloat(); }
} // namespace

//==============================================================================
juce::Image extractSheetFrame (const juce::Image& sheet, int columns, int frameWidth, int frameHeight, int padding,
                               int stride, int frameIndex)
{
    // The column count has to be checked before the modulo and division below.
    if (! sheet.isValid() || columns <= 0 || frameIndex < 0)
        return {};
    const juce::int64 column = frameIndex % columns, row = frameIndex / columns;
    // Worked in 64 bits, so a large stride or frame index fails the bounds check below instead of
    // wrapping round. With padding 12, stride 312 and 10 columns, frame 50 starts at x = 12 and y
    // = 12 + 312 * 5 = 1572.
    const juce::int64 x = padding + (juce::int64) stride * column, y = padding + (juce::int64) stride * row;
    if (x < 0 || y < 0 || frameWidth <= 0 || frameHeight <= 0 || x + frameWidth > sheet.getWidth() || y + frameHeight > sheet.getHeight())
        return {};
    // The clipped image refers to the sheet's own pixels rather than a copy, so drawing into it
    // would change the sheet too.
    return sheet.getClippedImage ({ (int) x, (int) y, frameWidth, frameHeight });
}

juce::Image loadRepositoryImage (const juce::String& path)
{
    // factorySourceOf gives an empty path for a role it does not know; that ends here as an
    // invalid image.
    if (path.isEmpty())
        return {};
    return AssetRepository::getInstance().getImage (path, true).image;
}

namespace
{
juce::Rectangle<int> frameRect (const fa::SheetGeometry& geo, int frame)
{
    // Frames are counted row by row from the top left. The sheet's real size is not looked at
    // here; getFactoryRoleImage checks the rectangle against the picture before cutting.
    return { geo.padding + geo.stride * (frame % geo.columns), geo.padding + geo.stride * (frame / geo.columns),
             geo.frameWidth, geo.frameHeight };
}

const fa::SheetGeometry& mixGeometryFor (int width, int height)
{
    // Both sides must match exactly for the small sheet. A picture of some other size is read with
    // the large geometry.
    const bool small = width == fa::mixSheet.sheetWidth() && height == fa::mixSheet.sheetHeight();
    return small ? fa::mixSheet : fa::largeMixSheet;
}

/** Where the factory art of a role and index lies: the pack file and which
    part of it (an empty cut name: the whole picture). One table for the
    whole-sheet readers and the previews. */
struct FactorySource
{
    juce::String path;
    juce::String cutName;
    // Null when the whole picture is used; otherwise it gets the picture's width and height and
    // returns the rectangle to take from it.
    PreviewFrames::Cut cut;
};

FactorySource factorySourceOf (const juce::String& role, int index)
{
    // The cut holds the geometry by reference and runs later, so pass only sheets that outlive it,
    // as the namespace-level ones in factoryart do.
    auto frameOfSheet = [] (const fa::SheetGeometry& geo, int frame) {
        return [&geo, frame] (int, int) { return frameRect (geo, frame); };
    };

    // Only a role ending in "_on" asks for the lit art; a bare pair role is treated like its off
    // state.
    if (isKnobAssetRole (role))
        return { fa::knobArtPath (index, role.endsWith ("_on")), "knob", frameOfSheet (fa::knobSheet, fa::knobSheet.previewFrame) };
    if (role == "mix_knob")
        return { fa::mixKnobArtPath (index), "mix", [] (int w, int h) {
                    // The mix sheet exists in two sizes, so the geometry can only be chosen once
                    // the picture's size is known, which is when the cut runs.
                    const auto& geo = mixGeometryFor (w, h);
                    return frameRect (geo, geo.previewFrame);
                } };
    if (role == "slider_thumb")
        return { fa::sliderThumbArtPath (index), {}, {} };
    if (role == "background" || role == "background_off")
        return { fa::backpanelArtPath (index, false), {}, {} };
    if (role == "background_on")
        return { fa::backpanelArtPath (index, true), {}, {} };
    if (role == "engine_thumbnail")
        return { fa::thumbnailArtPath (index), {}, {} };
    if (isSwitchRole (role))
    {
        // The bare "hq_switch" counts as off here, although resolveWith looks for a user ref under
        // "hq_switch_on" for it. Both states come from one file and differ in frame and cut name.
        const bool on = role == "hq_switch_on";
        return { fa::switchArtPath (index), on ? "switch-on" : "switch-off",
                 frameOfSheet (fa::switchSheet, on ? fa::switchOnFrame : fa::switchOffFrame) };
    }
    return {};
}

/** The request of a source's preview at most side pixels across, side
    rounded up to a step of 32 so that sizes a pixel apart share one. */
PreviewFrames::Request previewRequestOf (const FactorySource& source, int side)
{
    // Sides 1 to 32 give 32, 33 gives 64 and 100 gives 128. Zero or less becomes 0.
    return { source.path, source.cutName, source.cut, side <= 0 ? 0 : (side + 31) / 32 * 32 };
}

/** What a user ref's picture gives: the picture, or nothing; pending while
    it is still being made (the art well stays empty meanwhile, rather than
    showing factory art that the user's picture then replaces). */
struct UserPicture
{
    juce::Image image;
    bool pending = false;
};

/** The user picture through the (synchronous) user image cache. */
UserPicture decodedUserPicture (const EngineAssetRef& ref)
{
    const auto image = AssetImageCache::getInstance().getImage (getUserAssetFile (ref));
    // pending stays false, so a user picture that cannot be read makes resolveWith go on to the
    // factory art.
    return { image.isValid() ? representativeUserFrame (image, ref) : juce::Image() };
}

/** resolveRoleImage with the user art from userPicture and the factory art
    from factoryImage. */
template <typename UserImage, typename FactoryImage>
juce::Image resolveWith (const juce::String& role, int index, const std::vector<EngineAssetRef>& refs, UserImage&& userPicture,
                         FactoryImage&& factoryImage)
{
    // A ref for the exact role ends the search whatever its source. If that ref is not a user one,
    // the factory art follows, even when the fallback role has a user picture.
    const auto* ref = findAssetRefByRole (refs, role);
    if (ref == nullptr)
    {
        // Only one other role is tried: the off panel for a bare background, the lit switch for a
        // bare switch, and the base role for the other dual-state roles.
        juce::String fallback;
        if (role == "background")
            fallback = "background_off";
        else if (role == "hq_switch")
            fallback = "hq_switch_on";
        else if (isDualStateAssetRole (role))
            fallback = toBaseAssetRole (role);
        if (fallback.isNotEmpty())
            ref = findAssetRefByRole (refs, fallback);
    }

    if (ref != nullptr && ref->source == "user")
    {
        // Three outcomes: a valid picture is returned, a pending one returns its empty image, and
        // one that is finished but invalid falls through to the factory art.
        const auto picture = userPicture (*ref);
        if (picture.image.isValid() || picture.pending)
            return picture.image;
    }

    // Factory pictures follow the role and index, whatever a factory ref says.
    if (role == "engine_thumbnail" && index >= 5)
        return resolveWith ("background_off", index, refs, userPicture, factoryImage);
    return factoryImage (role, index);
}

int shownSide (juce::Graphics& g, juce::Rectangle<int> area)
{
    return shownPreviewSide (g, area);
}
} // namespace

int shownPreviewSide (juce::Graphics& g, juce::Rectangle<int> area)
{
    // The scale is held at 1 or more, so a shrunken context still asks for the area's full size.
    // An area of 40 x 60 at scale 2 gives 120, from the longer side.
    const float scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    return juce::roundToInt ((float) juce::jmax (area.getWidth(), area.getHeight()) * scale);
}

juce::Image getFactoryRoleImage (const juce::String& role, int index)
{
    const auto source = factorySourceOf (role, index);
    const auto picture = loadRepositoryImage (source.path);
    if (source.cut == nullptr || ! picture.isValid())
        return picture;
    const auto rect = source.cut (picture.getWidth(), picture.getHeight());
    // A cut that reaches past the picture's edge gives an invalid image rather than a partial
    // frame.
    return picture.getBounds().contains (rect) ? picture.getClippedImage (rect) : juce::Image();
}

std::optional<PreviewFrames::Request> factoryPreviewRequest (const juce::String& role, int index, int side)
{
    auto source = factorySourceOf (role, index);
    // Without a path there is nothing to ask for; findFactoryRolePreview then returns an empty
    // image without touching PreviewFrames.
    if (source.path.isEmpty())
        return std::nullopt;
    return previewRequestOf (source, side);
}

juce::Image findFactoryRolePreview (const juce::String& role, int index, int side)
{
    if (const auto request = factoryPreviewRequest (role, index, side))
        return PreviewFrames::getInstance().findOrRequest (*request);
    return {};
}

PreviewFrames::Request userPreviewRequest (const EngineAssetRef& ref, int side)
{
    // The side is rounded up in steps of 32 exactly as in previewRequestOf; keep the two in line.
    PreviewFrames::Request request { getUserAssetFile (ref).getFullPathName(), {}, {}, side <= 0 ? 0 : (side + 31) / 32 * 32, true };
    if (request.path.isEmpty() || ! showsOneUserFrame (ref))
        return request;

    const auto [columns, frameIndex] = representativeUserCell (ref);
    const int fw = ref.frame_width, fh = ref.frame_height, padding = ref.padding;
    // The name spells out the values the cut depends on, so refs to one file with different frame
    // fields get different names. A sheet of 100 frames of 300 x 300 with padding 12 gives "frame
    // 50 of 10 columns, 300x300 pad 12".
    request.cutName = "frame " + juce::String (frameIndex) + " of " + juce::String (columns) + " columns, " + juce::String (fw)
                    + "x" + juce::String (fh) + " pad " + juce::String (padding);
    // The lambda copies the numbers instead of keeping the ref, so it stays valid after the ref is
    // gone. columns and frameIndex are structured bindings, which C++17 cannot capture by plain
    // name, hence the initialised captures.
    request.cut = [columns = columns, frameIndex = frameIndex, fw, fh, padding] (int, int) {
        const juce::int64 stride = (juce::int64) fw + padding;
        const juce::int64 x = padding + stride * (frameIndex % columns), y = padding + stride * (frameIndex / columns);
        // A frame that cannot lie inside any picture gives a cut outside it
        // (never an empty one, which would mean the whole picture).
        if (x < 0 || y < 0 || x + fw > std::numeric_limits<int>::max() || y + fh > std::numeric_limits<int>::max())
            return juce::Rectangle<int> (-1, -1, 1, 1);
        return juce::Rectangle<int> ((int) x, (int) y, fw, fh);
    };
    return request;
}

juce::Image resolveShownRoleImage (const juce::String& role, int index, const std::vector<EngineAssetRef>& refs, int side)
{
    return resolveWith (
        role, index, refs,
        [side] (const EngineAssetRef& ref) {
            // An empty image alone does not tell a picture still being made from one that failed.
            // Only the unanswered case is passed on as pending; an answered but empty one lets
            // resolveWith use the factory art.
            bool answered = false;
            auto image = PreviewFrames::getInstance().findOrRequest (userPreviewRequest (ref, side), &answered);
            return UserPicture { image, ! answered };
        },
        [side] (const juce::String& r, int i) { return findFactoryRolePreview (r, i, side); });
}

juce::Image resolveRoleImage (const juce::String& role, int index, const std::vector<EngineAssetRef>& refs)
{
    return resolveWith (role, index, refs, decodedUserPicture, [] (const juce::String& r, int i) { return getFactoryRoleImage (r, i); });
}

//==============================================================================
juce::Rectangle<int> fitRectToAspect (juce::Rectangle<int> area, float ratio)
{
    const int w = area.getWidth(), h = area.getHeight();
    // An empty area gives an empty rectangle, which drawImageInRect ignores.
    if (w <= 0 || h <= 0)
        return {};
    // The full width is tried first, and the height limits it if the result is too tall. For 200 x
    // 100 at ratio 1.92 the height would be 104, so it becomes 100 with width 192, centred 4
    // pixels in from the left. The floor on the ratio prevents a division by zero.
    int height = juce::roundToInt ((double) w / (double) juce::jmax (ratio, 0.0001f));
    int width = w;
    if (height > h)
    {
        height = h;
        width = juce::roundToInt ((double) h * (double) ratio);
    }
    return { area.getX() + w / 2 - width / 2, area.getY() + h / 2 - height / 2, width, height };
}

void drawImageInRect (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> rect)
{
    if (! image.isValid() || rect.isEmpty())
        return;
    // JUCE draws images with the current opacity, so a translucent colour set earlier would
    // otherwise fade the picture.
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, rect.toFloat(), juce::RectanglePlacement::stretchToFit);
}

bool isBackgroundAssetRole (const juce::String& role)
{
    return role == "background" || role == "background_off" || role == "background_on";
}

juce::Rectangle<int> getRoleRectInFaceplate (juce::Rectangle<int> face, const juce::String& role, const juce::Image& image)
{
    const float x = (float) face.getX(), y = (float) face.getY(), w = (float) face.getWidth(), h = (float) face.getHeight();
    const auto base = toBaseAssetRole (role);

    auto centred = [] (float cx, float cy, float width, float height) {
        return juce::Rectangle<int> (juce::roundToInt (cx - width * 0.5f), juce::roundToInt (cy - height * 0.5f),
                                     juce::roundToInt (width), juce::roundToInt (height));
    };

    struct Spot
    {
        const char* role;
        // The centre is a fraction of the face's width and height, but the side is a fraction of
        // the height alone, which keeps the spot square. On a 192 x 100 face at the origin, the
        // rate knob is 24 pixels wide, centred near (31, 36).
        float cx, cy, side;
    };
    static const Spot spots[] = { { "rate_knob", 0.16f, 0.36f, 0.24f }, { "depth_knob", 0.38f, 0.36f, 0.24f },
                                  { "offset_knob", 0.64f, 0.36f, 0.24f }, { "width_knob", 0.84f, 0.36f, 0.24f },
                                  { "mix_knob", 0.83f, 0.78f, 0.19f }, { "hq_switch", 0.52f, 0.55f, 0.145f } };
    for (const auto& s : spots)
        if (base == s.role)
            return centred (x + s.cx * w, y + s.cy * h, s.side * h, s.side * h);

    if (role == "slider_thumb" && image.isValid())
    {
        // The thumb is 23% of the face high and takes its width from the picture's shape, held
        // between 5% and 18% of the face width. On a 192 x 100 face a 200 x 400 picture gives 23 x
        // 11.5, within the limits of 9.6 and 34.56. Where a limit applies, drawImageInRect
        // stretches the picture to fit.
        const float height = 0.23f * h;
        float width = (float) image.getWidth() / (float) juce::jmax (image.getHeight(), 1) * height;
        if (width < 0.05f * w)
            width = 0.05f * w;
        else if (width > 0.18f * w)
            width = 0.18f * w;
        return centred (x + 0.5f * w, y + 0.73f * h, width, height);
    }

    // Reached by roles without a spot, such as backgrounds and thumbnails, and by a slider thumb
    // with no valid image. They are fitted inside a 10 pixel margin.
    return fitRectToAspect ({ face.getX() + 10, face.getY() + 10, juce::jmax (face.getWidth() - 20, 0), juce::jmax (face.getHeight() - 20, 0) },
                            getRoleAspectRatio (role));
}

void drawRoleHighlight (juce::Graphics& g, juce::Rectangle<int> face, juce::Rectangle<int> roleRect, const juce::String& role)
{
    const bool circular = isKnobAssetRole (role) || role == "mix_knob";
    // The gap between art and ring grows with the face: a height of 200 gives 4.4 pixels, while
    // 100 would give 2.2 and is raised to 3.
    const float pad = juce::jlimit (3.0f, 8.0f, (float) face.getHeight() * 0.022f);
    const auto r = toFloat (roleRect);
    const juce::Rectangle<float> ring (r.getX() - pad, r.getY() - pad, juce::jmax (r.getWidth() + 2.0f * pad, 0.0f),
                                       juce::jmax (r.getHeight() + 2.0f * pad, 0.0f));

    // The dark ring goes first and one pixel lower, so that it reads as a shadow under the accent
    // ring.
    g.setColour (juce::Colours::black.withAlpha (0.34f));
    if (circular)
        g.drawEllipse (ring.translated (0.0f, 1.0f), 1.7f);
    else
        g.drawRoundedRectangle (ring.translated (0.0f, 1.0f), 6.0f, 1.5f);

    g.setColour (previewAccent.withAlpha (0.76f));
    if (circular)
        g.drawEllipse (ring, 1.45f);
    else
        g.drawRoundedRectangle (ring, 6.0f, 1.35f);

    const float m = juce::jlimit (4.0f, 9.0f, ring.getWidth() * 0.1f);
    const float left = ring.getX(), top = ring.getY(), right = ring.getRight(), bottom = ring.getBottom();
    // Four separate corner strokes with arms of length m, drawn on the ring's bounding box even
    // when the ring itself is an ellipse.
    juce::Path brackets;
    brackets.startNewSubPath (left, top + m);
    brackets.lineTo (left, top);
    brackets.lineTo (left + m, top);
    brackets.startNewSubPath (right - m, top);
    brackets.lineTo (right, top);
    brackets.lineTo (right, top + m);
    brackets.startNewSubPath (right, bottom - m);
    brackets.lineTo (right, bottom);
    brackets.lineTo (right - m, bottom);
    brackets.startNewSubPath (left + m, bottom);
    brackets.lineTo (left, bottom);
    brackets.lineTo (left, bottom - m);
    g.setColour (previewBrightText.withAlpha (0.7f));
    g.strokePath (brackets, juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawRoleSampleInset (juce::Graphics& g, juce::Rectangle<int> face, const juce::Image& image, const juce::String& role,
                          juce::Rectangle<int> roleRect)
{
    if (! (role == "slider_thumb" || role == "mix_knob" || isSwitchRole (role)) || ! image.isValid()
        || face.getWidth() < 92 || face.getHeight() < 56)
        return;

    // A 192 x 100 face gives a box of 58 x 33 whose top is at 100 - 33 - 8 = 59.
    const int boxH = juce::jmin (face.getHeight() / 3, 46);
    const int boxW = juce::jmin (face.getWidth() / 3, 58);
    const int boxY = face.getY() + face.getHeight() - boxH - 8;
    // The box goes to the side opposite the role, so that it does not cover the art it enlarges.
    // The mix knob, at 83% of the width, puts it on the left.
    const bool roleLeftOfCentre = roleRect.getX() + roleRect.getWidth() / 2 < face.getX() + face.getWidth() / 2;
    const int boxX = roleLeftOfCentre ? face.getX() + face.getWidth() - boxW - 8 : face.getX() + 8;
    const juce::Rectangle<float> box ((float) boxX, (float) boxY, (float) boxW, (float) boxH);

    g.setColour (juce::Colours::black.withAlpha (0.42f));
    g.fillRoundedRectangle (box.translated (0.0f, 1.0f), 5.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff303232), box.getX(), box.getY(),
                                             juce::Colour (0xff111212), box.getX(), box.getBottom(), false));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (previewAccent.withAlpha (0.6f));
    // The half-pixel inset keeps the thin outline within the filled box.
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, juce::jmax (box.getWidth() - 1.0f, 0.0f),
                            juce::jmax (box.getHeight() - 1.0f, 0.0f), 5.0f, 0.75f);

    juce::Rectangle<int> content (boxX + 6, boxY + 5, juce::jmax (boxW - 12, 0), juce::jmax (boxH - 10, 0));
    if (role == "slider_thumb")
    {
        g.setColour (juce::Colours::black.withAlpha (0.72f));
        g.fillRoundedRectangle ((float) (boxX + 6), (float) (content.getY() + content.getHeight() / 2 - 2),
                                (float) content.getWidth(), 4.0f, 2.0f);
        // Narrows the content by 10 pixels at both ends, so the bar just drawn stays visible on
        // either side of the thumb.
        content = { boxX + 16, content.getY(), juce::jmax (content.getWidth() - 20, 0), content.getHeight() };
    }
    // The slider's narrowing can use up a small box: a 92 pixel face leaves 18 pixels, less than
    // the 20 taken off. The box and its bar are then shown without a picture.
    if (content.isEmpty())
        return;
    const float aspect = juce::jmax (0.001f, (float) image.getWidth() / (float) juce::jmax (image.getHeight(), 1));
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, fitRectToAspect (content, aspect).toFloat(), juce::RectanglePlacement::stretchToFit);
}

namespace
{
/** The faceplate a role's image sits on: the neutral panel's face rectangle. */
juce::Rectangle<int> miniatureFace (juce::Rectangle<int> area)
{
    const juce::Rectangle<int> inner (area.getX() + 2, area.getY() + 2, juce::jmax (area.getWidth() - 4, 0), juce::jmax (area.getHeight() - 4, 0));
    // The same ratio as getRoleAspectRatio gives for backgrounds, so a panel picture drawn into
    // the face and one shown alone have the same shape.
    return fitRectToAspect (inner, 1.92f);
}

void drawRoleImageOnFace (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& role, const juce::Image& image,
                          bool inFaceplate, const std::function<juce::Image (juce::Rectangle<int> face)>& neutralPanel);
} // namespace

void drawRoleImageInFaceplate (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& role,
                               const juce::Image& image, bool inFaceplate)
{
    // The face is ignored because this path loads the whole panel picture whatever size it is
    // drawn at.
    drawRoleImageOnFace (g, area, role, image, inFaceplate,
                         [] (juce::Rectangle<int>) { return loadRepositoryImage (factoryart::neutralBackpanelArtPath); });
}

namespace
{
juce::Image shownNeutralPanel (juce::Graphics& g, juce::Rectangle<int> face)
{
    return PreviewFrames::getInstance().findOrRequest (previewRequestOf ({ factoryart::neutralBackpanelArtPath, {}, {} },
                                                                         shownSide (g, face)));
}

/** Asks for the miniature faceplate's panel together with the role's art, so
    both arrive at about the same time rather than one after the other. */
void askForNeutralPanel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& role, bool inFaceplate)
{
    // These conditions mirror the cases in which drawRoleImageOnFace draws the panel, so change
    // them together. The returned image is dropped; only the request counts.
    if (inFaceplate && role != "engine_thumbnail" && ! isBackgroundAssetRole (role) && ! area.isEmpty())
        shownNeutralPanel (g, miniatureFace (area));
}
} // namespace

void drawShownRolePreview (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& role, int index,
                           const std::vector<EngineAssetRef>& refs, bool inFaceplate)
{
    // This has to come before the drawing call, which returns early while the role's art is still
    // empty and would not get as far as asking for the panel.
    askForNeutralPanel (g, area, role, inFaceplate);
    drawRoleImageOnFace (g, area, role, resolveShownRoleImage (role, index, refs, shownSide (g, area)), inFaceplate,
                         [&g] (juce::Rectangle<int> face) { return shownNeutralPanel (g, face); });
}

void drawShownFactoryRolePreview (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& role, int index,
                                  bool inFaceplate)
{
    askForNeutralPanel (g, area, role, inFaceplate);
    // No refs are consulted here, so a user's own art does not appear in this preview.
    drawRoleImageOnFace (g, area, role, findFactoryRolePreview (role, index, shownSide (g, area)), inFaceplate,
                         [&g] (juce::Rectangle<int> face) { return shownNeutralPanel (g, face); });
}

namespace
{
void drawRoleImageOnFace (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& role, const juce::Image& image,
                          bool inFaceplate, const std::function<juce::Image (juce::Rectangle<int> face)>& neutralPanel)
{
    // Without valid art not even the panel is drawn, so an empty miniature is never shown while a
    // picture is pending.
    if (! image.isValid() || area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    // Restores clip, colour and opacity on the early returns below as well as at the end.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (area);
    g.setOpacity (1.0f);

    if (! inFaceplate || role == "engine_thumbnail")
    {
        // Thumbnails take this branch even when a faceplate is asked for.
        drawImageInRect (g, image, fitRectToAspect (area, getRoleAspectRatio (role)));
        return;
    }

    const auto face = miniatureFace (area);
    if (isBackgroundAssetRole (role))
    {
        drawImageInRect (g, image, face);
        return;
    }

    // A panel that has not arrived is skipped by drawImageInRect, and the role's art is still
    // drawn in its place on the face.
    drawImageInRect (g, neutralPanel (face), face);

    if (role == "slider_thumb")
    {
        const auto f = toFloat (face);
        const float trackH = juce::jmax (f.getHeight() * 0.028f, 3.0f);
        const float trackW = f.getWidth() * 0.4f;
        const float trackX = f.getX() + f.getWidth() * 0.5f - trackW * 0.5f;
        // The 0.73 matches the height at which getRoleRectInFaceplate centres the thumb; moving
        // one without the other would take the thumb off its track.
        const float trackY = f.getY() + f.getHeight() * 0.73f - trackH * 0.5f;
        g.setColour (juce::Colours::black.withAlpha (0.62f));
        g.fillRoundedRectangle (trackX - 2.0f, trackY - 1.0f, juce::jmax (trackW + 4.0f, 0.0f), juce::jmax (trackH + 2.0f, 0.0f), 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.38f));
        g.drawRoundedRectangle (trackX - 1.0f, trackY - 0.5f, juce::jmax (trackW + 2.0f, 0.0f), juce::jmax (trackH + 1.0f, 0.0f), 4.0f, 0.65f);
        g.setColour (juce::Colours::black.withAlpha (0.88f));
        g.fillRoundedRectangle (trackX, trackY, trackW, trackH, 3.0f);
    }

    const auto r = getRoleRectInFaceplate (face, role, image);
    const auto rf = toFloat (r);
    // The soft shadow has to be painted before the art that covers it. The highlight and inset
    // come after the art so that they stay on top.
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    if (role == "slider_thumb" || isSwitchRole (role))
        g.fillRoundedRectangle (rf.getX() - 1.0f, rf.getY(), juce::jmax (rf.getWidth() + 2.0f, 0.0f), juce::jmax (rf.getHeight() + 2.0f, 0.0f), 4.0f);
    else
        g.fillEllipse (rf.getX(), rf.getY() + 1.0f, rf.getWidth(), rf.getHeight());

    drawImageInRect (g, image, r);
    drawRoleHighlight (g, face, r, role);
    drawRoleSampleInset (g, face, image, role, r);
}
} // namespace

void drawRolePreview (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& role, int index,
                      const std::vector<EngineAssetRef>& refs, bool inFaceplate)
{
    // Takes the repository and cache path, so unlike drawShownRolePreview it does not ask
    // PreviewFrames for the art or the panel.
    drawRoleImageInFaceplate (g, area, role, resolveRoleImage (role, index, refs), inFaceplate);
}

void drawFactoryRolePreview (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& role, int index, bool inFaceplate)
{
    drawRoleImageInFaceplate (g, area, role, getFactoryRoleImage (role, index), inFaceplate);
}
} // namespace marivolute
