// The library pages' header and action bar on CreateEnginePanel: the header
// text and its limits, and the layout of the bar and the filter chips around
// what the page shown places itself.

#include "CreateEnginePanel.h"

#include "CardUtilities.h"
#include "LibraryActionLayout.h"
#include "LibraryPagePainting.h"

namespace marivolute::create
{
namespace
{
/** The grid header height of a content height. */
int gridHeaderHeight (int h)
{
    return h <= 149 ? 42 : h <= 229 ? 50 : h <= 309 ? 60 : 70;
}
} // namespace

//==============================================================================
std::pair<juce::String, juce::String> CreateEnginePanel::getLibraryHeaderText (const juce::String& id) const
{
    if (const int i = parseHitIndex (id); i >= 0)
        for (const auto* page : getLibraryPages())
            if (auto card = page->getCardHeaderText (id, i))
                return *card;
    return getShownPage().getHeaderText();
}

void CreateEnginePanel::paintLibraryBrowser (juce::Graphics& g)
{
    const auto content = getInsetContentBounds (*this);
    const auto [title, blurb] = getLibraryHeaderText (getHitIdAt (context.getPointerPosition()));
    paintLibraryPageFrame (g, content, title, blurb, true, frame.getGridBounds(), getPageHeaderLimits());
    getShownPage().paintPage (g, content);
}

PageHeaderLimits CreateEnginePanel::getPageHeaderLimits() const
{
    const auto content = getInsetContentBounds (*this);
    PageHeaderLimits limits;

    // The action bar's tab group reaches 4 px past its buttons; keep 6 px more.
    const auto& exportButton = enginesPageView.getExportButton();
    const auto& engineFilterButtons = enginesPageView.getFilterButtons();
    for (const auto* c : std::initializer_list<const juce::Component*> { &actionBar.newEngineButton, &actionBar.loadButton,
                                                                         &actionBar.editButton, &exportButton, &actionBar.duplicateButton,
                                                                         &actionBar.deleteButton, &actionBar.moreActionsButton,
                                                                         &assetsPageView.getImportButton() })
        if (c->isVisible() && ! c->getBounds().isEmpty())
            limits.right = std::min (limits.right, c->getX() - 10);
    if (const auto back = frame.getBackButtonBounds(); ! back.isEmpty())
        limits.right = std::min (limits.right, back.getX() - 6);

    // Below the title: the header row of filter chips, the open group's or
    // family's title and the page count, or the engine profile.
    const auto& assetFilterButtons = assetsPageView.getFilterButtons();
    const bool chips = std::any_of (std::begin (engineFilterButtons), std::end (engineFilterButtons),
                                    [] (const juce::TextButton& b) { return b.isVisible() && ! b.getBounds().isEmpty(); })
                       || std::any_of (std::begin (assetFilterButtons), std::end (assetFilterButtons),
                                       [] (const juce::TextButton& b) { return b.isVisible() && ! b.getBounds().isEmpty(); });
    const bool arrows = ! frame.getActivePageArrowBounds (true).isEmpty() || ! frame.getActivePageArrowBounds (false).isEmpty();
    const auto& page = getShownPage();
    if (chips || arrows || page.hasSubHeader())
        limits.bottom = getPageHeaderTextBounds (content).getY();
    page.limitHeaderText (limits, content, getHitIdAt (context.getPointerPosition()));
    if (! coreDetail->isCoreDetailOpen() && getShownGridSpec().headerBottom > 0)
        limits.separator = frame.getGridBounds().getY() - 5; // between the header's rows and the grid
    return limits;
}

//==============================================================================
void CreateEnginePanel::layoutLibraryActions()
{
    const juce::ScopedValueSetter<bool> writing (context.syncing, true);
    auto& shown = getShownPage();
    auto& more = actionBar.moreActionsButton;

    // Nothing of the setup shows on a library page, nor another page's controls.
    setupPage.hideControls();
    setupPage.getSlotCoreChooser().hideSlotCoreControls();
    for (auto* page : getLibraryPages())
        page->prepareActions (page == &shown);
    hideAndEmptyAction (more);
    more.setAlpha (0.0f);

    // The page keeps its grid's page in range; the bar is laid out afresh.
    const auto content = getInsetContentBounds (*this);
    LibraryActionLayout layout { frame, actionBar, actionWidthClass (content) };
    if (! context.view.profileOpen)
        enginesPageView.ensureSelectedEngineVisible (false);
    shown.keepPageInRange();
    for (auto* b : { &actionBar.newEngineButton, &actionBar.loadButton, &actionBar.editButton, &actionBar.duplicateButton,
                     &actionBar.deleteButton })
        b->setBounds ({});
    shown.layoutActions (layout);
    more.setTooltip (shown.getActionsMenuName());
    more.setTitle (shown.getActionsMenuName());

    // Filter chips in the header row, clear of the page arrows, or on a row
    // of their own under it where the arrows leave them no room.
    const int hh = std::min (content.getHeight() - 16, gridHeaderHeight (content.getHeight()));
    const int m = std::min (hh, 27);
    const bool ownRow = getShownGridSpec().filterRow;
    const bool arrows = ! frame.getActivePageArrowBounds (true).isEmpty() || ! frame.getActivePageArrowBounds (false).isEmpty();
    const auto firstArrow = frame.getPageArrowBounds (true);
    FilterChipRow row { content.getX() + 22, ownRow ? getPageFilterRowBounds (content).getY() : content.getY() + 8 + hh - m + (m - 24) / 2,
                        layout.widthClass > 0 ? content.getWidth() - 44 : 0, arrows && ! firstArrow.isEmpty() && ! ownRow, firstArrow.getX() };
    for (auto* page : getLibraryPages())
        page->placeFilterChips (row, page == &shown);

    // What the page cannot show goes into the actions menu.
    if (shown.needsActionsMenu (layout.widthClass, frame.getActivePageArrowBounds (true).isEmpty()))
    {
        if (more.getWidth() == 0 || more.getHeight() == 0)
        {
            auto bar = frame.getActionBarBounds (36);
            placeActionButtonRight (more, bar, 36);
        }
        more.setVisible (true);
        more.setEnabled (true);
    }
    if (more.isVisible())
        more.toFront (false);
    frame.updatePageButtons();
}
} // namespace marivolute::create
