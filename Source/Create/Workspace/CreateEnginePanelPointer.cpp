// The pointer on the painted library pages of CreateEnginePanel: hit ids,
// their rectangles and tooltips, the cursor, presses, the wheel, the hover
// animation and the timer that drives it and the page slide.

#include "CreateEnginePanel.h"

#include "Assets/AssetRoles.h"
#include "DSP/ChorusCoreRegistry.h"
#include "CoreFamilies.h"
#include "CoreDetailLayout.h"
#include "CoreRecipes.h"
#include "EngineProfileLayout.h"

namespace marivolute::create
{
namespace
{
constexpr const char* stageNames[] = { "Movement", "Voice", "Character", "Tone", "Output" };
constexpr const char* stageBlurbs[] = { "modulation motion and time-varying control",
                                        "delay taps, pitch offsets, and voice spacing",
                                        "feedback, drive, diffusion, and nonlinear response",
                                        "spectral shaping and brightness balance",
                                        "wet blend, output trim, and safety" };

/** Where the shown page of a sliding grid is drawn now. */
int currentPageOffset (const WorkspaceNavigator& navigator, const juce::String& gridId, int cardAreaWidth, int direction)
{
    if (! navigator.isGridSliding (gridId))
        return 0;
    return direction * juce::roundToInt ((1.0f - navigator.getPageSlideProgress()) * (float) (cardAreaWidth + 8));
}
} // namespace

//==============================================================================
juce::Rectangle<int> CreateEnginePanel::getHitTargetBounds (const juce::String& id) const
{
    const int i = parseHitIndex (id);
    if (i < 0)
        return {};

    juce::Rectangle<int> r;
    juce::String gridId;
    if (id.startsWith ("engine-card:") && context.view.page == enginesPage && ! context.view.profileOpen)
    {
        r = enginesPageView.getEngineCardBounds (i);
        gridId = "engine-grid";
    }
    else if (id.startsWith ("asset-category:") && context.view.page == assetsPage && context.view.assetCategory < 0)
    {
        r = assetsPageView.getAssetCategoryCardBounds (i);
        gridId = "asset-categories";
    }
    else if (id.startsWith ("asset-card:") && context.view.page == assetsPage && context.view.assetCategory >= 0)
    {
        r = assetsPageView.getAssetCardBounds (i);
        gridId = "asset-grid";
    }
    else if (id.startsWith ("core-family:") && context.view.page == coresPage && context.view.coreFamily < 0)
    {
        r = coresPageView.getCoreFamilyCardBounds (i);
        gridId = "core-families";
    }
    else if (id.startsWith ("core-card:") && context.view.page == coresPage && context.view.coreFamily >= 0
             && ! coreDetail->isCoreDetailOpen())
    {
        r = coresPageView.computeCoreGridLayout (i);
        gridId = "core-grid";
    }
    else if (id.startsWith ("core-stage:") && coreDetail->isCoreDetailOpen())
    {
        // The detail scrolls under the inset content's clip.
        const auto* core = context.userCores.getSelected();
        const int cards = core != nullptr ? juce::jmax (juce::jmin ((int) core->recipe.components.size(), 5), 1) : 5;
        const auto detail = coreDetail->getScrolledCoreDetailBounds();
        if (i >= cards || isCompactWidth (detail))
            return {};
        return getRecipeStageCardBounds (detail, i).getIntersection (getInsetContentBounds (*this));
    }
    if (r.isEmpty())
        return {};

    // What is clicked is what is painted: the page as it stands mid-slide,
    // clipped to the card area like the painter.
    const auto area = frame.getGridCardArea();
    const int offset = currentPageOffset (context.navigator, gridId, area.getWidth(), context.navigator.slideDirection);
    return r.translated (offset, 0).getIntersection (area);
}

juce::String CreateEnginePanel::getHitIdAt (juce::Point<int> p) const
{
    if (! isHomeMode() || ! getLocalBounds().contains (p))
        return {};

    auto firstHit = [&] (const char* prefix, int count, const GridLayout& layout) -> juce::String
    {
        const int first = layout.pageIndex * layout.perPage;
        for (int i = std::max (first, 0); i < std::min (count, first + layout.perPage); ++i)
        {
            const auto id = prefix + juce::String (i);
            if (getHitTargetBounds (id).contains (p))
                return id;
        }
        return {};
    };
    if (context.view.page == enginesPage)
        return context.view.profileOpen ? juce::String()
                                        : firstHit ("engine-card:", (int) enginesPageView.getVisibleEngineIndices().size(),
                                                    enginesPageView.getEngineGridLayout());
    if (context.view.page == assetsPage)
    {
        if (context.view.assetCategory < 0)
            return firstHit ("asset-category:", assetRoleGroupCount, assetsPageView.getAssetOverviewLayout());
        return firstHit ("asset-card:", (int) assetsPageView.getCategoryAssetIndices().size(), assetsPageView.getAssetGridLayout (-1));
    }
    if (context.view.page == coresPage)
    {
        if (context.view.coreFamily < 0)
            return firstHit ("core-family:", getFactoryCoreFamilyCount() + 1,
                             coresPageView.getCoreGridLayout (getFactoryCoreFamilyCount() + 1));
        if (! coreDetail->isCoreDetailOpen())
            return firstHit ("core-card:", coresPageView.getCoreGridItemCount(),
                             coresPageView.getCoreGridLayout (coresPageView.getCoreGridItemCount()));
        if (const int stage = coreDetail->findDetailStageCard (p); stage >= 0)
            return "core-stage:" + juce::String (stage);
    }
    return {};
}

juce::String CreateEnginePanel::describeHitTarget (const juce::String& id) const
{
    const int i = parseHitIndex (id);
    if (i < 0)
        return {};

    if (id.startsWith ("engine-card:"))
    {
        const auto* e = enginesPageView.getVisibleEngine (i);
        if (e == nullptr)
            return {};
        return joinTooltipParts (e->name, e->oneCore ? "1 Core" : "2 Cores");
    }
    if (id.startsWith ("asset-category:"))
    {
        if (i >= assetRoleGroupCount)
            return {};
        const auto& group = marivolute::assetRoleGroups[(size_t) marivolute::assetRoleGroupDisplayOrder[(size_t) i]];
        return joinTooltipParts (group.title, group.formatHint);
    }
    if (id.startsWith ("asset-card:"))
    {
        const auto items = assetsPageView.getCategoryAssetIndices();
        if (i >= (int) items.size())
            return {};
        const auto ref = assetsPageView.getFactoryAssetAt (items[(size_t) i]);
        const auto role = marivolute::getAssetRoleDisplayName (ref.role);
        return joinTooltipParts (ref.name.isNotEmpty() ? ref.name : role, role);
    }
    if (id.startsWith ("core-family:"))
    {
        if (i == getFactoryCoreFamilyCount())
            return joinTooltipParts ("Your Cores", juce::String ((int) context.userCores.size()) + " recipes");
        if (i > getFactoryCoreFamilyCount())
            return {};
        const auto& family = coreFamilyTable[(size_t) i];
        return joinTooltipParts (family.name, juce::String (family.count) + " cores");
    }
    if (id.startsWith ("core-card:"))
    {
        if (context.view.coreFamily == 5)
            return i < (int) context.userCores.size() ? joinTooltipParts (context.userCores[(size_t) i].name, "User core") : juce::String();
        const auto ids = coresPageView.getFamilyCoreIds();
        if (i >= (int) ids.size())
            return {};
        const auto& info = getChorusCoreInfo (ids[(size_t) i]);
        return joinTooltipParts (info.displayName, info.macrosLabel);
    }
    if (id.startsWith ("core-stage:"))
    {
        if (i >= 5)
            return {};
        return i == context.view.stageIndex ? juce::String (stageNames[i]) : joinTooltipParts (stageNames[i], stageBlurbs[i]);
    }
    return {};
}

//==============================================================================
// Hover
void CreateEnginePanel::repaintHoverCards (const juce::String& id)
{
    juce::Rectangle<int> u;
    const juce::String cards[] { frame.getHover().hoverEffectId, frame.getHover().fadeId, id };
    for (const auto& card : cards)
        if (const auto r = getHitTargetBounds (card); ! r.isEmpty())
            u = u.isEmpty() ? r : u.getUnion (r);
    if (u.isEmpty())
        repaint();
    else
        repaint (u.expanded (14));
}

void CreateEnginePanel::setHoverTarget (juce::Point<int> p)
{
    const auto id = getHitIdAt (p);
    const auto left = frame.moveHover (id);
    if (! left.has_value())
        return;
    const auto old = *left;
    setTooltip (describeHitTarget (id));

    if (frame.getHover().hasAnimatedSlots())
        frame.startTimerUnlessRunning (60);
    else if (isTimerRunning() && ! frame.isPageSlideActive() && ! coreDetail->isLiveCoreDetailShown())
        stopTimer();

    repaintHoverCards (old);

    if (isCardHitId (id) || isCardHitId (old))
    {
        // The header names the card under the pointer.
        const auto c = getInsetContentBounds (*this);
        const int hd = c.getHeight() < 150 ? 46 : c.getHeight() < 230 ? 54 : c.getHeight() < 310 ? 64 : 74;
        repaint (c.getX() + 2, c.getY(), std::max (c.getWidth() - 4, 12),
                 std::min (std::max (c.getHeight() - 12, 0), hd) + 12);
    }
}

void CreateEnginePanel::timerCallback()
{
    juce::String previous;
    const bool animating = frame.tickAnimations (previous);

    const bool live = coreDetail->isLiveCoreDetailShown();
    if (animating)
        repaintHoverCards (previous);
    else
    {
        if (! live)
            stopTimer();
        if (previous.isNotEmpty())
            repaintHoverCards (previous);
    }

    if (live)
    {
        // The live parts of the open recipe: its stage picture, else the
        // whole detail (the macro LFO editor has no picture rectangle).
        const auto bounds = coreDetail->getScrolledCoreDetailBounds();
        if (const auto visual = coreDetail->getStageVisualBounds (bounds, *context.userCores.getSelected(), context.view.stageIndex);
            ! visual.isEmpty())
            repaint (visual.expanded (20));
        else
            repaint (bounds.expanded (2));
    }
}

//==============================================================================
// Cursor and presses
juce::MouseCursor CreateEnginePanel::getMouseCursor()
{
    if (! isHomeMode())
        return juce::Component::getMouseCursor();
    const auto p = context.getPointerPosition();
    if (! getLocalBounds().contains (p))
        return juce::MouseCursor::NormalCursor;

    const juce::MouseCursor hand (juce::MouseCursor::PointingHandCursor);
    if (frame.getBackButtonBounds().contains (p) || frame.hitPageArrow (p))
        return hand;

    if (context.view.page == enginesPage && context.view.profileOpen)
    {
        const auto* engine = enginesPageView.getSelectedEngineSummary();
        if (engine == nullptr)
            return juce::MouseCursor::NormalCursor;
        const auto layout = getProfileLayout (enginesPageView.getProfileViewBounds());
        const bool overCore = engine->oneCore ? layout.band.contains (p)
                                              : enginesPageView.getProfileActionRect (0).contains (p)
                                                    || enginesPageView.getProfileActionRect (1).contains (p);
        if (overCore)
            return hand;
        for (int position = 0; position < assetRoleGroupCount; ++position)
            if (! (engine->oneCore && position == 2) && enginesPageView.getProfileGroupCardRect (position).contains (p))
                return hand;
        return juce::MouseCursor::NormalCursor;
    }
    if (context.view.page == coresPage && coreDetail->isCoreDetailOpen())
        return coreDetail->getCoreDetailCursor (p);
    return getHitIdAt (p).isNotEmpty() ? hand : juce::MouseCursor (juce::MouseCursor::NormalCursor);
}

void CreateEnginePanel::mouseDown (const juce::MouseEvent& e)
{
    if (! isHomeMode())
        return;
    const auto p = e.getPosition();

    if (frame.getBackButtonBounds().contains (p))
        return goBack();
    if (frame.handlePageArrowClick (p))
        return;

    if (context.view.page == enginesPage && ! context.view.profileOpen)
    {
        const auto id = getHitIdAt (p);
        if (const auto* engine = id.startsWith ("engine-card:") ? enginesPageView.getVisibleEngine (parseHitIndex (id)) : nullptr)
            enginesPageView.loadEngineAndShowProfile (engine->id);
        return;
    }

    if (context.view.page == enginesPage)
    {
        const auto* engine = enginesPageView.getSelectedEngineSummary();
        if (engine == nullptr)
            return;
        // Copies: the jumps below refresh the caches.
        const uint8_t core1 = engine->core1, core2 = engine->core2;
        const bool oneCore = engine->oneCore;
        if (oneCore ? getProfileLayout (enginesPageView.getProfileViewBounds()).band.contains (p)
                    : enginesPageView.getProfileActionRect (0).contains (p))
            return context.navigator.selectFactoryCore (core1);
        if (! oneCore && enginesPageView.getProfileActionRect (1).contains (p))
            return context.navigator.selectFactoryCore (core2);
        for (int position = 0; position < assetRoleGroupCount; ++position)
            if (! (oneCore && position == 2) && enginesPageView.getProfileGroupCardRect (position).contains (p))
                return enginesPageView.openProfileAssetCategory (marivolute::assetRoleGroupDisplayOrder[(size_t) position]);
        return;
    }

    const auto id = getHitIdAt (p);
    const int i = parseHitIndex (id);
    if (context.view.page == assetsPage)
    {
        if (id.startsWith ("asset-category:") && i < assetRoleGroupCount)
            assetsPageView.openAssetCategory (marivolute::assetRoleGroupDisplayOrder[(size_t) i]);
        else if (id.startsWith ("asset-card:"))
        {
            const auto items = assetsPageView.getCategoryAssetIndices();
            if (i < (int) items.size())
            {
                context.view.selectedAssetKey = assetsPageView.getAssetKeyAt (items[(size_t) i]);
                assetsPageView.previewSelectedAsset();
                resized();
                repaint();
            }
        }
        return;
    }

    if (context.view.page != coresPage)
        return;
    if (coreDetail->isCoreDetailOpen())
        return coreDetail->pressCoreDetail (e);
    if (id.startsWith ("core-family:") && i <= getFactoryCoreFamilyCount())
        return coresPageView.selectCoreFamily (i);
    if (id.startsWith ("core-card:"))
        coresPageView.pressCoreCard (i);
}

void CreateEnginePanel::mouseMove (const juce::MouseEvent& e)
{
    if (isHomeMode())
        setHoverTarget (e.getPosition());
}

void CreateEnginePanel::mouseExit (const juce::MouseEvent&)
{
    if (isHomeMode())
        setHoverTarget ({ -1, -1 });
}

// The core detail's editors take drags on the Cores page; nothing else drags.
void CreateEnginePanel::mouseDrag (const juce::MouseEvent& e)
{
    if (isHomeMode() && context.view.page == coresPage && getInsetContentBounds (*this).getWidth() >= 220)
        if (! coreDetail->dragMacroLfoNode (e.getPosition()))
            coreDetail->dragTuningControl (e.getPosition());
}

void CreateEnginePanel::mouseUp (const juce::MouseEvent&)
{
    if (isHomeMode() && context.view.page == coresPage)
    {
        // A gesture's end saves an LFO edit, or retries one whose save failed.
        if (coreDetail->isLfoDragActive() || coreDetail->isLfoEditPending())
            coreDetail->endLfoDrag();
        coreDetail->finishTuningDrag();
    }
}

//==============================================================================
// Wheel
void CreateEnginePanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isHomeMode())
        return juce::Component::mouseWheelMove (e, wheel);

    const int n = frame.takeWheelSteps (wheel);
    if (n == 0)
        return;

    // The open detail scrolls when it is taller than the page shows.
    const auto inset = getInsetContentBounds (*this);
    if (const int range = coreDetail->getCoreDetailScrollRange(); range > 0 && inset.contains (e.getPosition()))
    {
        const int old = coreDetail->getDetailScroll();
        coreDetail->setDetailScroll (juce::jlimit (0, range, coreDetail->getDetailScroll() + 24 * n));
        if (coreDetail->getDetailScroll() != old)
        {
            // Back and the action bar ride in the detail's header card.
            layoutLibraryActions();
            repaint (inset);
        }
        return;
    }

    if (frame.turnPageByWheel (e.getPosition(), n))
    {
        resized();
        repaint();
    }
}
} // namespace marivolute::create
