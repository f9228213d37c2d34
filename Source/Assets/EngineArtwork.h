#pragma once

#include "AssetRoles.h"
#include "PreviewFrames.h"

#include <optional>

#include <juce_graphics/juce_graphics.h>
#include <vector>

/** Which picture stands for a role of an engine, and the small previews that
    show it alone or on a miniature faceplate. Message thread only (the
    synchronous forms read user art through the unlocked user image cache;
    the shown forms through PreviewFrames). */
namespace marivolute
{
/** The engine's user art for the role (one representative frame of a sheet),
    else that of a related role, else the factory art of role and index;
    null when nothing is found. */
juce::Image resolveRoleImage (const juce::String& role, int index, const std::vector<EngineAssetRef>& refs);

/** The factory art of a role and variant index from the asset pack (a frame
    of a sheet, or the whole image); null when the pack has none. */
juce::Image getFactoryRoleImage (const juce::String& role, int index);

/** The preview of the factory art of role and index at most side pixels
    across (side rounded up to a step of 32): the frame alone, decoded on a
    worker, never the whole sheet. Nothing for a role without factory art. */
std::optional<PreviewFrames::Request> factoryPreviewRequest (const juce::String& role, int index, int side);

/** The factory art of role and index as a preview at most side pixels
    across when it is ready (or a ready one of another size standing in);
    else null while it is made on a worker, and the PreviewFrames listeners
    hear when it arrives. Never waits: what pages of cards paint. */
juce::Image findFactoryRolePreview (const juce::String& role, int index, int side);

/** The preview of a user ref's picture at most side pixels across (side
    rounded up to a step of 32), read from its file in the user asset store:
    the representative frame of a sheet, else the whole picture. */
PreviewFrames::Request userPreviewRequest (const EngineAssetRef& ref, int side);

/** resolveRoleImage with the user's art through userPreviewRequest and the
    factory art through findFactoryRolePreview: never waits. While the user's
    picture is made it gives null (an empty art well, not the factory art);
    a missing or unreadable user file gives the factory art, as in
    resolveRoleImage. */
juce::Image resolveShownRoleImage (const juce::String& role, int index, const std::vector<EngineAssetRef>& refs, int side);

/** The side in physical pixels of an area painted through g: the side a
    preview shown there is asked for at. */
int shownPreviewSide (juce::Graphics& g, juce::Rectangle<int> area);

/** Frame frameIndex of a sheet, a view sharing the sheet's pixels; null for a
    null sheet or a frame that does not lie wholly inside it. */
juce::Image extractSheetFrame (const juce::Image& sheet, int columns, int frameWidth, int frameHeight, int padding,
                               int stride, int frameIndex);

/** The software image of a pack path through the asset repository. */
juce::Image loadRepositoryImage (const juce::String& path);

void drawRolePreview (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& role, int index,
                      const std::vector<EngineAssetRef>& refs, bool inFaceplate);
void drawFactoryRolePreview (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& role, int index, bool inFaceplate);
/** drawRolePreview and drawFactoryRolePreview with the factory art and the
    miniature faceplate's panel as previews at the size drawn: they never wait,
    and draw what has arrived (nothing for an image still being made). */
void drawShownRolePreview (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& role, int index,
                           const std::vector<EngineAssetRef>& refs, bool inFaceplate);
void drawShownFactoryRolePreview (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& role, int index,
                                  bool inFaceplate);
/** Draws image alone (fitted to the role's aspect) or placed on a miniature
    faceplate with its highlight and sample inset. Nothing for a null image. */
void drawRoleImageInFaceplate (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& role,
                               const juce::Image& image, bool inFaceplate);

/** The largest rectangle of the width-to-height ratio centred in area. */
juce::Rectangle<int> fitRectToAspect (juce::Rectangle<int> area, float ratio);
void drawImageInRect (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> rect);
bool isBackgroundAssetRole (const juce::String& role);

juce::Rectangle<int> getRoleRectInFaceplate (juce::Rectangle<int> face, const juce::String& role, const juce::Image& image);
void drawRoleHighlight (juce::Graphics& g, juce::Rectangle<int> face, juce::Rectangle<int> roleRect, const juce::String& role);
void drawRoleSampleInset (juce::Graphics& g, juce::Rectangle<int> face, const juce::Image& image, const juce::String& role,
                          juce::Rectangle<int> roleRect);
} // namespace marivolute
