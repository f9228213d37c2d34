#include "LibraryFrame.h"

#include "LibraryLists.h"
#include "LibraryPagePainting.h"
#include "PaintingKit.h"
#include "WorkspaceMenus.h"
#include "Create/Look/CreateStyle.h"
#include "UI/UiFonts.h"

#include <algorithm>
#include <utility>

namespace marivolute::create
{
LibraryFrame::LibraryFrame (juce::Component& surfaceToUse, WorkspaceNavigator& navigatorToUse, Host& hostToUse,
                            std::function<double()> clockToUse)
    : surface (surfaceToUse),
      navigator (navigatorToUse),
      host (hostToUse),
      clock (std::move (clockToUse))
{
    previousPageButton.setButtonText ("Previous page");
    nextPageButton.setButtonText ("Next page");
    for (auto* pageButton : { &previousPageButton, &nextPageButton })
    {
        const bool previous = pageButton == &previousPageButton;
        pageButton->setTooltip (pageButton->getButtonText());
        pageButton->setTitle (pageButton->getButtonText());
        // A transparent hit area: the page indicator paints the arrow.
        pageButton->setAlpha (0.0f);
        pageButton->onClick = [this, previous]
        {
            const auto arrow = getActivePageArrowBounds (previous);
            if (arrow.getWidth() > 0 && arrow.getHeight() > 0)
                handlePageArrowClick (arrow.getCentre());
        };
    }
}

//==============================================================================
// The grid and the page arrows
juce::Rectangle<int> LibraryFrame::getGridBounds() const
{
    const auto content = getInsetContentBounds (surface);
    if (const auto spec = host.getShownGridSpec())
        return computeGridBounds (content, &*spec);
    return computeGridBounds (content, nullptr);
}

juce::Rectangle<int> LibraryFrame::getGridCardArea() const
{
    return marivolute::create::getGridCardArea (getGridBounds());
}

juce::Rectangle<int> LibraryFrame::getPageArrowBounds (bool previous) const
{
    return computePageArrowBounds (getInsetContentBounds (surface), previous);
}

juce::Rectangle<int> LibraryFrame::getActivePageArrowBounds (bool previous) const
{
    const auto grid = host.getArrowGrid();
    return grid.page != nullptr && grid.pageCount > 1 ? getPageArrowBounds (previous) : juce::Rectangle<int>();
}

bool LibraryFrame::hitPageArrow (juce::Point<int> point) const
{
    return getActivePageArrowBounds (true).contains (point) || getActivePageArrowBounds (false).contains (point);
}

bool LibraryFrame::handlePageArrowClick (juce::Point<int> point)
{
    const auto grid = host.getArrowGrid();
    if (grid.page == nullptr || grid.pageCount <= 1)
        return false;

    int step = 0;
    if (getPageArrowBounds (true).contains (point))
        step = -1;
    else if (getPageArrowBounds (false).contains (point))
        step = 1;
    else
        return false;

    const int old = *grid.page;
    *grid.page = juce::jlimit (0, grid.pageCount - 1, old + step);
    startPageSlide (grid.gridId, old, *grid.page);
    updatePageButtons();
    // The selection moves onto the page shown, so the next layout, which
    // brings the page onto the selection, keeps it there.
    host.pageTurned();
    surface.repaint();
    return true;
}

void LibraryFrame::updatePageButtons()
{
    const auto grid = host.getArrowGrid();
    const int pages = grid.page != nullptr ? grid.pageCount : 0;
    const int shownPage = grid.page != nullptr ? *grid.page : 0;

    const auto prev = getActivePageArrowBounds (true), next = getActivePageArrowBounds (false);
    const bool shown = pages >= 2 && ! prev.isEmpty() && ! next.isEmpty();
    previousPageButton.setVisible (shown);
    nextPageButton.setVisible (shown);
    previousPageButton.setBounds (shown ? prev : juce::Rectangle<int>());
    nextPageButton.setBounds (shown ? next : juce::Rectangle<int>());
    previousPageButton.setEnabled (shown && shownPage > 0);
    nextPageButton.setEnabled (shown && shownPage + 1 < pages);
    previousPageButton.setAlpha (0.0f);
    nextPageButton.setAlpha (0.0f);
    if (shown)
    {
        previousPageButton.toFront (false);
        nextPageButton.toFront (false);
    }
}

void LibraryFrame::hideActionBar()
{
    for (auto* b : { &actions.newEngineButton, &actions.loadButton, &actions.editButton, &actions.duplicateButton,
                     &actions.deleteButton, &actions.moreActionsButton })
        b->setVisible (false);
}

void LibraryFrame::hidePageButtons()
{
    for (auto* b : { &previousPageButton, &nextPageButton })
    {
        b->setVisible (false);
        b->setBounds ({});
        b->setAlpha (0.0f);
    }
}

//==============================================================================
// The page slide and the painting
void LibraryFrame::startPageSlide (const juce::String& gridId, int fromPage, int toPage)
{
    if (navigator.startPageSlide (gridId, fromPage, toPage))
        startTimerUnlessRunning (60);
}

bool LibraryFrame::isPageSlideActive() const
{
    return navigator.isPageSlideActive();
}

void LibraryFrame::startTimerUnlessRunning (int timerFrequencyHz)
{
    if (! host.isTimerRunning())
        host.startTimerHz (timerFrequencyHz);
}

void LibraryFrame::paintGridPages (juce::Graphics& g, const juce::String& gridId, juce::Rectangle<int> cardArea,
                                   int& pageMember, const std::function<void (int, int)>& paintPage) const
{
    auto paintOne = [&] (int pageIndex, int offset)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (cardArea);
        g.setOrigin (offset, 0);
        const juce::ScopedValueSetter<int> shown (pageMember, pageIndex);
        paintPage (pageIndex, offset);
    };

    if (navigator.isGridSliding (gridId))
    {
        const int span = cardArea.getWidth() + 8;
        const float p = navigator.getPageSlideProgress();
        paintOne (navigator.slideFromPage, -juce::roundToInt (p * (float) span) * navigator.slideDirection);
        paintOne (pageMember, navigator.slideDirection * juce::roundToInt ((1.0f - p) * (float) span));
    }
    else
        paintOne (pageMember, 0);
}

void LibraryFrame::paintPageIndicator (juce::Graphics& g, const GridLayout& L, juce::Rectangle<int> content,
                                       bool withPageText) const
{
    using marivolute::ui::makeUiFont;
    if (L.pageCount <= 1)
        return;
    const auto text = juce::String (L.pageIndex + 1) + "/" + juce::String (L.pageCount);
    if (L.showPageArrows)
    {
        const auto prev = getPageArrowBounds (true), next = getPageArrowBounds (false);
        if (! prev.isEmpty() && ! next.isEmpty())
        {
            paintPageArrowButton (g, prev, true, L.pageIndex > 0, previousPageButton.hasKeyboardFocus (false));
            paintPageArrowButton (g, next, false, L.pageIndex + 1 < L.pageCount, nextPageButton.hasKeyboardFocus (false));
            if (withPageText)
            {
                g.setColour (CreateStyle::textSecondary().withAlpha (0.74f));
                g.setFont (makeUiFont (8.6f, true));
                g.drawFittedText ("PAGE " + text, computePageNumberBounds (prev, next), juce::Justification::centred, 1);
            }
            return;
        }
    }
    const auto row = getPageHeaderTextBounds (content);
    const int w = std::min (48, row.getWidth());
    g.setColour (CreateStyle::textSecondary().withAlpha (0.74f));
    g.setFont (makeUiFont (8.4f, true));
    g.drawFittedText (text, { row.getRight() - w, row.getY(), w, row.getHeight() }, juce::Justification::centredRight, 1);
}

//==============================================================================
// Back, the action bar and menus
juce::Rectangle<int> LibraryFrame::getBackButtonBounds() const
{
    const auto& view = navigator.view;
    const bool innerLevel = (view.page == enginesPage && view.profileOpen) || (view.page == assetsPage && view.assetCategory >= 0)
                            || (view.page == coresPage && view.coreFamily >= 0);
    if (navigator.history.empty() && ! innerLevel)
        return {};

    // Picking an asset for a draft or a profile, Back cancels: a wider button.
    const bool picking = navigator.hasDraftReturnEntry() || findProfileReturnEntry (navigator.history) != nullptr;
    const bool wide = view.page == assetsPage && view.assetCategory >= 0 && picking;
    const int w = wide ? 58 : 44;

    // Over the engine profile or an open core's detail: in the end slot of
    // the header card, so Back stays inside the card it belongs to.
    juce::Rectangle<int> s;
    if (const auto card = host.getHeaderCard())
        s = computeSectionCardLayout (card->bounds, 44, true, true).endAction;
    if (! s.isEmpty())
    {
        const int d = std::min (s.getWidth(), w);
        const int h = std::min (s.getHeight(), 22);
        return { s.getX() + s.getWidth() - d + (d - w) / 2, s.getY() + (s.getHeight() - h) / 2, w, h };
    }

    const auto c = getInsetContentBounds (surface);
    const int cw = std::max (c.getWidth() - 20, 0);
    const int m = std::min (cw, w + 2);
    const int x = c.getX() + 10 + (cw - m) + (m - w) / 2;
    const int y = c.getY() + 8 + (std::min (std::max (c.getHeight() - 16, 0), 20) - 18) / 2;
    return { x, y, w, 18 };
}

juce::Rectangle<int> LibraryFrame::getActionBarBounds (int width) const
{
    const auto v = getInsetContentBounds (surface);
    juce::Rectangle<int> row { v.getX() + 14, v.getY() + 12, std::max (v.getWidth() - 28, 0),
                               std::max (std::min (v.getHeight() - 18, 34) - 6, 0) };
    if (const auto card = host.getHeaderCard())
    {
        // A detail's actions sit in its header card: the strip, and when the
        // card gives its actions a row of their own under the text, that
        // whole row beside the art (a narrow card's strip would leave no
        // room for Swap beside Back and More).
        const auto S = computeSectionCardLayout (card->bounds, 44, true, true);
        row = card->actionsMayTakeRow && S.actionsBelow ? S.actions.withLeft (std::min (S.text.getX(), S.actions.getX()))
                                                        : S.actions;
    }

    const auto back = getBackButtonBounds();
    if (back.getWidth() > 0 && back.getHeight() > 0)
        row.setWidth (row.getWidth() - std::min (row.getWidth(), back.getWidth() + 8));

    const int w = std::min (std::max (width, 0), row.getWidth());
    return { row.getRight() - w, row.getY(), w, row.getHeight() };
}

juce::Rectangle<int> LibraryFrame::getShownScreenArea (const juce::Component& control) const
{
    if (! control.isVisible() || control.getBounds().isEmpty())
        return {};
    auto area = control.getScreenBounds();
    // The panel scrolls in the dock's view: what lies outside it is off screen.
    if (const auto* view = surface.findParentComponentOfClass<juce::Viewport>())
        area = area.getIntersection (view->getScreenBounds());
    return area;
}

juce::Rectangle<int> LibraryFrame::getMenuAnchorOnScreen() const
{
    if (const auto shown = getShownScreenArea (actions.moreActionsButton); ! shown.isEmpty())
        return shown;
    auto local = surface.getLocalBounds();
    if (const auto* view = surface.findParentComponentOfClass<juce::Viewport>())
        local = surface.getLocalArea (view, view->getLocalBounds()).getIntersection (local);
    return surface.localAreaToGlobal (fallbackMenuAnchor (local));
}

//==============================================================================
// The pointer
std::optional<juce::String> LibraryFrame::moveHover (const juce::String& id)
{
    return hover.moveTo (id, clock());
}

float LibraryFrame::getCardEffectProgress (const juce::String& id) const
{
    return hover.getEffectProgress (id, clock());
}

bool LibraryFrame::tickAnimations (juce::String& fadedId)
{
    const double t = clock();
    bool sliding = false;
    if (navigator.slideGridId.isNotEmpty())
    {
        surface.repaint();
        sliding = navigator.tickPageSlide();
    }
    const bool hovering = hover.isEffectRunning (t);
    const bool fading = hover.isFadeRunning (t);
    fadedId = hover.tick (t);
    return hovering || fading || sliding;
}

int LibraryFrame::takeWheelSteps (const juce::MouseWheelDetails& wheel)
{
    return marivolute::create::takeWheelSteps (wheelAccumulator, wheel);
}

bool LibraryFrame::turnPageByWheel (juce::Point<int> point, int steps)
{
    if (! getGridCardArea().contains (point))
        return false;
    const auto grid = host.getArrowGrid();
    if (grid.page == nullptr || ! grid.wheelPages || grid.pageCount < 2)
        return false;

    const int old = *grid.page;
    *grid.page = juce::jlimit (0, grid.pageCount - 1, old + steps);
    if (*grid.page == old)
        return false;
    startPageSlide (grid.gridId, old, *grid.page);
    host.pageTurned();
    return true;
}
} // namespace marivolute::create
