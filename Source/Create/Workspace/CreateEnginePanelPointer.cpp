// The pointer on the painted library pages of CreateEnginePanel: hit ids,
// their rectangles and tooltips, the cursor, presses, the wheel, the hover
// animation and the timer that drives it and the page slide.

#include "CreateEnginePanel.h"

#include "CardHover.h"
#include "CardUtilities.h"

namespace marivolute::create
{
namespace
{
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
    const auto card = getShownPage().getCardBounds (id, i);
    if (card.bounds.isEmpty() || card.gridId.isEmpty())
        return card.bounds;

    // What is clicked is what is painted: the page as it stands mid-slide,
    // clipped to the card area like the painter.
    const auto area = frame.getGridCardArea();
    const int offset = currentPageOffset (context.navigator, card.gridId, area.getWidth(), context.navigator.slideDirection);
    return card.bounds.translated (offset, 0).getIntersection (area);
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
    const auto& page = getShownPage();
    if (const auto grid = page.getHitGrid())
        return firstHit (grid->prefix, grid->count, grid->layout);
    return page.getDetailHitIdAt (p);
}

juce::String CreateEnginePanel::describeHitTarget (const juce::String& id) const
{
    if (const int i = parseHitIndex (id); i >= 0)
        for (const auto* page : getLibraryPages())
            if (auto text = page->describeCard (id, i))
                return *text;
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

    if (const auto detailCursor = getShownPage().getDetailCursor (p))
        return *detailCursor;
    return getHitIdAt (p).isNotEmpty() ? hand : juce::MouseCursor (juce::MouseCursor::NormalCursor);
}

void CreateEnginePanel::mouseDown (const juce::MouseEvent& e)
{
    if (! isHomeMode())
        return;
    const auto p = e.getPosition();
    // A press beside the search's open list closes it, and acts as well.
    if (finder != nullptr && finder->isOpen())
        finder->close();

    if (frame.getBackButtonBounds().contains (p))
        return goBack();
    if (frame.handlePageArrowClick (p))
        return;

    getShownPage().press (e, getHitIdAt (p));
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

// The page shown takes drags (the core detail's editors).
void CreateEnginePanel::mouseDrag (const juce::MouseEvent& e)
{
    if (isHomeMode())
        getShownPage().drag (e.getPosition());
}

void CreateEnginePanel::mouseUp (const juce::MouseEvent&)
{
    if (isHomeMode())
        getShownPage().release();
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
