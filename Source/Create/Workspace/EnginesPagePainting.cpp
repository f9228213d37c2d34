// The Engines page's painter: the engine grid or the open engine's profile,
// with the page's filters, tabs, page indicator and Back.
#include "EnginesPage.h"

#include "Create/Look/CreateStyle.h"
#include "EngineProfilePainting.h"
#include "LibraryCards.h"
#include "LibraryPagePainting.h"
#include "PaintingKit.h"
#include "UI/UiFonts.h"

#include <algorithm>

namespace marivolute::create
{
// Paints the profile when it is open and its engine is still listed, and otherwise the grid.
// Painting also writes to the view: it may clear profileOpen and it stores the page that was
// drawn.
void EnginesPage::paintEngineGrid (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    auto& actionBar = frame.getActions();
    using marivolute::ui::makeUiFont;
    if (view.profileOpen)
    {
        if (const auto* engine = getSelectedEngineSummary())
        {
            paintEngineProfileCard (g, getProfileViewBounds(), *engine);
            // The shared backing spans the tabs' joint bounds, so it goes under the tab faces and
            // is skipped when none of them has room.
            if (const auto tabs = tabGroupBounds ({ &actionBar.loadButton, &actionBar.editButton, &exportButton,
                                                    &actionBar.moreActionsButton });
                ! tabs.isEmpty())
                CreateStyle::paintTabButton (g, tabs, false);
            paintTab (g, actionBar.loadButton, "Assets", true);
            paintTab (g, actionBar.editButton, "Cores", false);
            paintTab (g, exportButton, "Review", false);
            paintTab (g, actionBar.moreActionsButton, "...", ! isShown (actionBar.loadButton) || ! isShown (actionBar.editButton));
            if (const auto back = frame.getBackButtonBounds(); ! back.isEmpty())
                paintNavButton (g, back, "BACK");
            return;
        }
        // The profile's engine has left the list. Clearing the flag here lets the same paint go on
        // to draw the grid instead of an empty profile.
        view.profileOpen = false;
    }

    const auto visible = getVisibleEngineIndices();
    const auto area = frame.getGridCardArea();
    const auto L = getEngineGridLayout();
    // Stores the page the layout settled on, so paging starts from the page on screen.
    view.enginePage = L.pageIndex;

    if (L.widthClass != 0)
        for (int i = 0; i < 3; ++i)
            if (! filterButtons[i].getBounds().isEmpty())
                paintFilterSegment (g, filterButtons[i].getBounds(),
                                    i == 0 ? "All" : i == 1 ? "Yours" : "Factory", view.engineFilter == i);

    // The highlight follows the playing engine while one of the visible rows is it. When a filter
    // hides that row, the highlight falls back to view.selectedEngineId.
    bool anyCurrent = false;
    for (const int index : visible)
        anyCurrent = anyCurrent || items()[(size_t) index].isCurrent;

    const auto pointer = context.getPointerPosition();
    // The layout is fetched inside the callback, so each call uses the layout of that moment and
    // not L, which was taken before.
    frame.paintGridPages (g, "engine-grid", area, view.enginePage, [&] (int, int offset)
    {
        const auto layout = getEngineGridLayout();
        for (int i = 0; i < (int) visible.size(); ++i)
        {
            const auto r = layout.getCardBounds (i);
            if (r.isEmpty() || ! r.intersects (area))
                continue;
            const auto& row = items()[(size_t) visible[(size_t) i]];
            const bool selected = anyCurrent ? row.isCurrent : row.id == view.selectedEngineId;
            // The card is tested where it is drawn: a card at x 10 painted with offset 200 is hit
            // from x 210. The area test keeps a card that slides past the grid's edge from
            // lighting up.
            const bool under = area.contains (pointer) && r.translated (offset, 0).contains (pointer);
            paintEngineCard (g, r, row, selected, under, frame.getCardEffectProgress ("engine-card:" + juce::String (i)));
        }
    });

    // Tests the whole library, not the visible rows, so a filter without matches leaves the grid
    // blank rather than claiming there are no engines.
    if (items().empty())
    {
        // The text box leaves 18 px at each side and 82 px above and below: bounds of 300 x 400
        // give it 264 x 236. Smaller bounds stop at 0, not at a negative size.
        g.setColour (CreateStyle::textSecondary().withAlpha (0.78f));
        g.setFont (makeUiFont (9.6f, false));
        g.drawFittedText ("No engines yet. Choose New Engine to build your first sound.",
                          { bounds.getX() + 18, bounds.getY() + 82, std::max (bounds.getWidth() - 36, 0),
                            std::max (bounds.getHeight() - 164, 0) },
                          juce::Justification::centred, 3);
    }

    if (const auto tabs = tabGroupBounds ({ &actionBar.newEngineButton, &actionBar.loadButton, &actionBar.editButton,
                                            &actionBar.moreActionsButton });
        ! tabs.isEmpty())
        CreateStyle::paintTabButton (g, tabs, false);
    frame.paintPageIndicator (g, L, bounds, true);

    const bool allThree = isShown (actionBar.newEngineButton) && isShown (actionBar.loadButton) && isShown (actionBar.editButton);
    paintTab (g, actionBar.newEngineButton, "NEW", true, newIcon.get());
    paintTab (g, actionBar.loadButton, "LOAD", false, loadIcon.get());
    paintTab (g, actionBar.editButton, "EDIT", false, editIcon.get());
    paintTab (g, actionBar.moreActionsButton, "...", ! (allThree && L.widthClass != 0));

    if (const auto back = frame.getBackButtonBounds(); ! back.isEmpty())
        paintNavButton (g, back, "BACK");
}
} // namespace marivolute::create
