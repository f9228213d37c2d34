/*
 * Paints a core's detail straight from its recipe. Both full painters clamp the selected stage,
 * look up its sound module, take their areas from computeCoreDetailLayout and draw back to front:
 * background and frame, header and art, stage strip, then the selected stage's content.
 * paintLockedFactoryCore builds a default lane and goes through paintCoreRecipeView, while
 * paintUserCoreRecipe runs the same steps with banner, picture and tuning cards. Bounds that
 * isCompactWidth reports as compact get only the notice card. Nothing is kept between calls:
 * selection, hover and drag state arrive as arguments, and bounds are the scrolled ones
 * CoreDetailView uses for its hit tests.
 */
#include "CoreDetailPainting.h"

#include "CoreStageGraphs.h"
#include "MacroLfoEditor.h"
#include "StageDetailPainters.h"

#include "Create/Look/CreateIcons.h"
#include "Create/Look/CreateStyle.h"
#include "Create/Workspace/CoreCards.h"
#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/PaintingKit.h"
#include "DSP/ChorusCoreRegistry.h"
#include "UI/UiFonts.h"

namespace marivolute::create
{
namespace
{
// Bitmap id the compact notice tries first; when drawCoreIcon draws nothing, the notice falls back
// to a CreateIcons drawing.
constexpr int expandPanelIconId = 9;

juce::Colour accentOf (int coreId)
{
    return colourFamilyAccent (getChorusCoreInfo (coreId));
}

// Joins the areas that are shown and skips empty ones, because getUnion counts an empty
// rectangle's position too: an empty one at 0,0 joined with 50 x 50 at 100,200 would give 150 x
// 250 from the origin. The result is empty when no part is shown.
juce::Rectangle<int> unionOfShown (std::initializer_list<juce::Rectangle<int>> parts)
{
    juce::Rectangle<int> u;
    for (const auto& r : parts)
        if (! r.isEmpty())
            u = u.isEmpty() ? r : u.getUnion (r);
    return u;
}

/** The core's art in the leading column of the header. */
void paintHeaderArt (juce::Graphics& g, juce::Rectangle<int> header, int coreId)
{
    // From 54 px up the header gets 30 px art in a 40 px column, below that 32 px art in a 44 px
    // column. A 54 px header thus places the art 5 px from the left and 12 px from the top. The
    // same threshold picks the 38 or 40 passed to paintSectionCard, so change them together.
    const bool tall = header.getHeight() >= 54;
    const int side = tall ? 30 : 32;
    const int column = juce::jmin (header.getWidth(), tall ? 40 : 44);
    const juce::Rectangle<float> art ((float) header.getX() + (float) (column - side) * 0.5f,
                                      (float) header.getY() + (float) (header.getHeight() - side) * 0.5f, (float) side,
                                      (float) side);
    paintCoreArt (g, art, getChorusCoreInfo (coreId));
}

/** A stage card's chip and, on cards at least 104 px wide, its icon: the
    bitmap in iconBox px when there is one, else the stage's SVG icon. */
void paintStageChip (juce::Graphics& g, juce::Rectangle<int> card, const SoundModule* module, juce::Colour accent,
                     int index, bool selected, bool hovered, int iconBox, float bitmapAlpha, float svgAlpha)
{
    const auto stageAccent = module != nullptr ? stageKindAccent ((int) module->stage, accent) : accent;
    const juce::String label = module != nullptr ? juce::String (stageDisplayName (module->stage)) : juce::String ("Stage");
    paintSelectableChip (g, card, index, label, stageAccent, selected, hovered);
    if (module == nullptr || card.getWidth() < 104)
        return;

    const int kind = (int) module->stage;
    // The icon slot is 14 px, starting 21 px inside the right edge and centred in the card's
    // height less 3 px above and below. The bitmap starts 2 px further up and left, so an 18 px
    // box shares the slot's centre.
    const float x = (float) card.getRight() - 21.0f;
    const float y = (float) card.getY() + 3.0f + (float) (juce::jmax (card.getHeight() - 6, 0) - 14) * 0.5f;
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    if (drawCoreIcon (g, stageIconId (kind), { x - 2.0f, y - 2.0f, (float) iconBox, (float) iconBox }, bitmapAlpha))
        return;
    CreateIcons::drawIcon (g, CreateIcons::iconForStage (kind), { x, y, 14.0f, 14.0f }, stageAccent, svgAlpha);
}

/** The line and arrow from one stage card to the next. */
void paintStageConnector (juce::Graphics& g, juce::Rectangle<int> from, juce::Rectangle<int> to, juce::Colour accent)
{
    // Cards on different rows, or with a gap of 2 px or less, get no connector.
    if (from.getY() != to.getY() || to.getX() - from.getRight() <= 2)
        return;
    const float mid = (float) from.getCentreY() + 0.5f;
    // A dark line spans the gap and a thinner accent line lies on it, stopping short for the arrow
    // head. For a gap from 100 to 110 the accent runs from 101 to 108 and the tip sits at 109.4.
    const float a = (float) from.getRight(), b = (float) to.getX();
    g.setColour (juce::Colour (0xff3a3a40).withAlpha (0.42f));
    g.drawLine (a, mid, b, mid, 2.1f);
    g.setColour (accent.withAlpha (0.58f));
    g.drawLine (a + 1.0f, mid, b - 2.0f, mid, 0.9f);
    juce::Path head;
    head.startNewSubPath (b - 3.0f, mid - 2.4f);
    head.lineTo (b - 0.6f, mid);
    head.lineTo (b - 3.0f, mid + 2.4f);
    g.strokePath (head, juce::PathStrokeType (0.75f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void paintTagChip (juce::Graphics& g, juce::Rectangle<int> header, const char* tag, juce::Colour accent, bool highlighted)
{
    const auto slot = computeSectionCardLayout (header, 44, false, true).badge;
    // The chip is the badge slot less 4 px above and below, so a 24 px slot gives a 16 px chip. A
    // slot of 8 px or less leaves no height and nothing is drawn.
    const auto chip = juce::Rectangle<int> (slot.getX(), slot.getY() + 4, slot.getWidth(), juce::jmax (slot.getHeight() - 8, 0));
    if (chip.isEmpty())
        return;
    const auto r = chip.toFloat().reduced (0.5f);
    g.setColour (juce::Colour (0xff1a1a1c).withAlpha (0.92f));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (accent.withAlpha (highlighted ? 0.8f : 0.56f));
    g.drawRoundedRectangle (r, 4.0f, 0.5f);
    g.setColour (CreateStyle::textPrimary().withAlpha (0.88f));
    g.setFont (marivolute::ui::makeUiFontForRole (0));
    g.drawFittedText (tag, chip.reduced (4, 0), juce::Justification::centred, 1);
}
} // namespace

//==============================================================================
void paintLockedFactoryCore (juce::Graphics& g, juce::Rectangle<int> bounds, int coreId, int selectedStage, int hoveredStage)
{
    const auto& info = getChorusCoreInfo (coreId);
    // The id is limited to 0..16 before it is narrowed to uint8_t, where -1 would wrap to 255.
    const auto recipe = makeDefaultLane ((uint8_t) juce::jlimit (0, 16, coreId), false);
    paintCoreRecipeView (g, bounds, coreId, recipe, selectedStage, "", info.displayName, info.description, "LOCKED", false,
                         true, hoveredStage);
}

void paintCoreRecipeView (juce::Graphics& g, juce::Rectangle<int> bounds, int coreId, const LaneRecipe& recipe,
                          int selectedStage, const char* eyebrow, const juce::String& title,
                          const juce::String& description, const char* tag, bool highlighted, bool showDuplicateTab,
                          int hoveredStage)
{
    const auto accent = accentOf (coreId);
    if (isCompactWidth (bounds))
        return paintCompactCoreNotice (g, bounds, accent);

    const int n = (int) recipe.components.size();
    // An empty recipe gives index 0, and the s < n test then leaves module null; limiting to n - 1
    // would otherwise use an upper bound of -1. With five stages a selection of 7 becomes 4.
    const int s = n > 0 ? juce::jlimit (0, n - 1, selectedStage) : 0;
    const auto* module = s < n ? findSoundModule (recipe.components[(size_t) s].component) : nullptr;

    const auto L = computeCoreDetailLayout (bounds);
    fillWorkspaceBackground (g, bounds);
    paintCardFrame (g, L.frame, accent, false);

    const auto tabArea = showDuplicateTab ? getFactoryCoreDuplicateTabBounds (bounds) : juce::Rectangle<int>();
    const bool tall = L.header.getHeight() >= 54;
    const bool wide = L.header.getWidth() >= 500;
    const juce::String subtitle = module != nullptr ? stageDisplayName (module->stage) + juce::String (" / ") + module->name
                                                    : description;
    // The tab's own width is added to a fixed amount: a 120 px tab gives 304 on a header at least
    // 500 px wide and 218 on a narrower one. Without a tab the values are 176 and 90.
    const int wideAction = ! tabArea.isEmpty() ? tabArea.getWidth() + (wide ? 184 : 98) : (wide ? 176 : 90);
    paintSectionCard (g, L.header, tall ? 38 : 40, eyebrow, title, subtitle, {}, accent, highlighted, wideAction);
    paintHeaderArt (g, L.header, coreId);

    // The tab wins over the tag, so a tag passed along with a shown tab is not drawn.
    if (! tabArea.isEmpty())
        paintWorkspaceTabs (g, tabArea, "Duplicate to edit", true, nullptr, true, false);
    else if (tag != nullptr && *tag != 0 && ! tall)
        paintTagChip (g, L.header, tag, accent, highlighted);

    for (int i = 0; i < 5; ++i)
    {
        // The strip has five places whatever the recipe holds; places past its last stage get a
        // null module and show the plain "Stage" chip. The last card has no neighbour to connect
        // to.
        const auto card = getStageCardBounds (L.stageStrip, i);
        const auto* m = i < n ? findSoundModule (recipe.components[(size_t) i].component) : nullptr;
        paintRecipeStageCard (g, card, m, accent, i, i == s, i == hoveredStage);
        if (i < 4)
            paintStageConnector (g, card, getStageCardBounds (L.stageStrip, i + 1), accent);
    }

    paintFactoryStageDetail (g, unionOfShown ({ L.stageBanner, L.visual, L.captionRow, L.controls }), module, accent,
                             ! tabArea.isEmpty());
}

void paintRecipeStageCard (juce::Graphics& g, juce::Rectangle<int> card, const SoundModule* module, juce::Colour accent,
                           int index, bool selected, bool hovered)
{
    paintStageChip (g, card, module, accent, index, selected, hovered, 18, selected ? 0.9f : 0.68f, selected ? 0.9f : 0.62f);
}

void paintUserStageCard (juce::Graphics& g, juce::Rectangle<int> card, const LaneComponent* stage, juce::Colour accent,
                         int index, bool selected, bool hovered)
{
    const auto* module = stage != nullptr ? findSoundModule (stage->component) : nullptr;
    // Hover raises the icon's opacity here, which the factory card leaves alone; selection takes
    // precedence when both apply.
    paintStageChip (g, card, module, accent, index, selected, hovered, 14, selected ? 0.9f : hovered ? 0.78f : 0.68f,
                    selected ? 0.9f : hovered ? 0.76f : 0.62f);
}

juce::String makeUserStageSummary (const SoundModule* module)
{
    // The empty result makes paintUserCoreRecipe show the core's description as the subtitle
    // instead.
    if (module == nullptr)
        return {};
    const juce::String hint = module->stage == SoundStage::movement
                                  ? "Rate moves playhead; Depth sets range; Width offsets stereo."
                              : module->stage == SoundStage::output
                                  ? "Input, wet, output and limiter activity follow the live analyzer."
                                  : module->detail;
    return stageDisplayName (module->stage) + juce::String (" / ") + module->name + " - " + hint;
}

void paintUserCoreRecipe (juce::Graphics& g, juce::Rectangle<int> bounds, const UserCoreEntry& core, int selectedStage,
                          int lfoDragNode, bool lfoDragActive, bool visualDragActive, const juce::String& dragKey,
                          const CreateLiveAnalysis* analysis, int hoveredStage)
{
    const auto accent = accentOf (core.baseCore);
    if (isCompactWidth (bounds))
        return paintCompactCoreNotice (g, bounds, accent);

    const int n = (int) core.recipe.components.size();
    const int s = n > 0 ? juce::jlimit (0, n - 1, selectedStage) : 0;
    const auto* stage = s < n ? &core.recipe.components[(size_t) s] : nullptr;
    const auto* module = stage != nullptr ? findSoundModule (stage->component) : nullptr;
    const auto stageAccent = module != nullptr ? stageKindAccent ((int) module->stage, accent) : accent;

    const auto L = computeCoreDetailLayout (bounds);
    fillWorkspaceBackground (g, bounds);
    paintCardFrame (g, L.frame, accent, true);

    const bool tall = L.header.getHeight() >= 54;
    const auto summary = makeUserStageSummary (module);
    paintSectionCard (g, L.header, tall ? 38 : 40, "YOUR CORE", core.name, summary.isNotEmpty() ? summary : core.description,
                      {}, accent, true, tall ? 0 : (L.header.getWidth() >= 500 ? 176 : 90));
    paintHeaderArt (g, L.header, core.baseCore);

    // Draws one card per stage, at least one and at most five: none gives a single "Stage" card,
    // three give three. CoreDetailView::findDetailStageCard counts the same way, and the two must
    // stay equal or presses would hit cards that are not painted.
    for (int i = 0; i < juce::jmax (juce::jmin (n, 5), 1); ++i)
        paintUserStageCard (g, getStageCardBounds (L.stageStrip, i), i < n ? &core.recipe.components[(size_t) i] : nullptr,
                            accent, i, i == s, i == hoveredStage);

    paintUserStageBanner (g, L.stageBanner, module, accent);

    if (module == nullptr || stage == nullptr)
        return;
    if (module->id == macroLfoModuleId)
    {
        // The macro LFO replaces picture, caption and tuning cards with one editor, so it gets
        // their joined area and the steps below are skipped.
        paintMotionPreview (g, unionOfShown ({ L.visual, L.captionRow, L.controls }), core, *stage, *module, stageAccent,
                            lfoDragNode, lfoDragActive);
        return;
    }
    // When no picture is painted for the stage, its header fills that area; the tuning cards
    // follow in both cases.
    if (! paintCoreStageVisual (g, L.visual.toFloat(), core, *stage, *module, stageAccent, visualDragActive, dragKey, analysis))
        paintUserStageHeader (g, L.visual, module, stageAccent);
    paintUserStageTuning (g, bounds, core, *stage, *module, stageAccent);
}

void paintCompactCoreNotice (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour accent)
{
    const int w = bounds.getWidth(), h = bounds.getHeight();
    // The card is at most 292 x 210 and keeps 18 px at the sides and 22 px above and below. Bounds
    // of 200 x 300 give a 164 x 210 card, offset by 18 and 45. Bounds no wider than 36 px or no
    // higher than 44 px leave it empty.
    const int cardW = juce::jmin (juce::jmax (w - 36, 0), 292), cardH = juce::jmin (juce::jmax (h - 44, 0), 210);
    const juce::Rectangle<int> card (bounds.getX() + (juce::jmax (w - 36, 0) - cardW) / 2 + 18,
                                     bounds.getY() + (juce::jmax (h - 44, 0) - cardH) / 2 + 22, cardW, cardH);
    if (card.isEmpty())
        return;
    paintToggleChipRect (g, card, true);

    const int innerX = card.getX() + 18, innerW = juce::jmax (card.getWidth() - 36, 0);
    const int iconRow = juce::jmin (juce::jmax (card.getHeight() - 36, 0), 70);
    int y = card.getY() + 18;
    int rest = juce::jmax (card.getBottom() - 18 - y, 0);

    // Placed from y before the first advance moves it past the icon row.
    const juce::Rectangle<int> box (innerX + (innerW - 58) / 2, y + (iconRow - 58) / 2, 58, 58);
    paintSelectionCardRect (g, box.expanded (5), false, accent, 0.18f);
    if (! drawCoreIcon (g, expandPanelIconId, box.reduced (2).toFloat(), 0.92f))
        CreateIcons::drawIcon (g, 7, box.reduced (4).toFloat(), accent, 0.92f);

    // Takes the next row off the top of the remaining height and moves y and rest together. A row
    // gets no more than what is left, so on a short card the later rows shrink to nothing instead
    // of running over the card's edge.
    const auto advance = [&] (int size)
    {
        const int got = juce::jmin (juce::jmax (rest, 0), size);
        const int top = y;
        y += got;
        rest -= got;
        return juce::Rectangle<int> (innerX, top, innerW, got);
    };
    advance (iconRow);
    advance (9);
    g.setColour (CreateStyle::textPrimary().withAlpha (0.94f));
    g.setFont (marivolute::ui::makeUiFontForRole (6));
    g.drawFittedText ("Larger panel needed", advance (18), juce::Justification::centred, 1);
    advance (8);
    const auto divider = advance (2);
    g.setColour (CreateStyle::textSecondary().withAlpha (0.34f));
    g.fillRoundedRectangle (juce::Rectangle<float> ((float) (innerX + (innerW - 46) / 2), (float) divider.getY(), 46.0f,
                                                    (float) divider.getHeight()),
                            1.0f);
    advance (8);
    g.setColour (CreateStyle::textSecondary().withAlpha (0.86f));
    g.setFont (marivolute::ui::makeUiFontForRole (1));
    // The text takes all the height that is left: on a full 210 px card, 174 px inside the margins
    // less 115 px of rows above gives 59 px.
    g.drawFittedText ("Expand the window to edit sound stages.", { innerX, y, innerW, juce::jmax (rest, 0) },
                      juce::Justification::centredTop, 2);
}
} // namespace marivolute::create
