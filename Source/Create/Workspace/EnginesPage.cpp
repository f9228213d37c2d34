// The Engines page: its list and controls, the engine selection, the grid
// and profile rectangles, the owner filter, the delete flow, the advanced
// menu, and the signed export and import.
#include "EnginesPage.h"

#include "EngineProfileLayout.h"
#include "LibraryLists.h"
#include "WorkspaceDialogs.h"
#include "WorkspaceFileChooser.h"
#include "WorkspaceMenus.h"

#include "Engines/AssetSets.h"
#include "Exchange/SigningClient.h"
#include "UI/UiIcons.h"
#include "Util/ThemePreloadOwner.h"

#include <BinaryData.h>
#include <algorithm>
#include <atomic>
#include <system_error>

namespace marivolute::create
{
int indexOfSelectedEngine (const std::vector<int>& visible, const std::vector<CreateEngineListItem>& engines,
                           const juce::Uuid& selected)
{
    if (selected.isNull())
        return -1;
    for (size_t j = 0; j < visible.size(); ++j)
        if (visible[j] >= 0 && visible[j] < (int) engines.size() && engines[(size_t) visible[j]].id == selected)
            return (int) j;
    return -1;
}

namespace
{
std::unique_ptr<juce::Drawable> embeddedIcon (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    return marivolute::ui::createIconFromSvg (data, size);
}

/** Lets a pool go without waiting for its job. An idle pool goes at once
    (its thread wakes and ends). A pool with a job goes to a thread of the
    process's worker owner, which tells the job to stop there, not here:
    telling it cancels its signing request, and the network client's cancel
    may itself wait (for a name lookup under way). That thread destroys the
    pool once the job has ended; the last processor's going tells it to stop
    and waits a moment at most: a request still stuck then is left to end on
    its own (told to stop, it writes nothing). */
void retireExportPool (std::unique_ptr<juce::ThreadPool> pool)
{
    if (pool == nullptr || pool->getNumJobs() == 0)
        return;

    std::shared_ptr<juce::ThreadPool> retired (pool.release());
    auto flag = std::make_shared<std::atomic<bool>> (false);
    try
    {
        marivolute::ThemePreloadOwner::getInstance().start (flag, [retired]() mutable
        {
            retired->removeAllJobs (true, -1);
            retired.reset();
        });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: wait here rather than have a job killed.
        retired->removeAllJobs (true, -1);
    }
}
} // namespace

//==============================================================================
// What the page owns
EnginesPage::EnginesPage (WorkspaceContext& contextToUse, LibraryFrame& frameToUse,
                          const std::shared_ptr<const std::vector<CreateAssetListItem>>& assets)
    : context (contextToUse),
      frame (frameToUse),
      assetRows (assets),
      view (contextToUse.view),
      surface (contextToUse.surface),
      newIcon (embeddedIcon ("header_icon_plus_small_svg")),
      loadIcon (embeddedIcon ("header_icon_received_inbox_svg")),
      editIcon (embeddedIcon ("header_icon_square_pencil_svg"))
{
}

EnginesPage::~EnginesPage()
{
    // A running export is asked to stop at once, in the background (its
    // signing request is cancelled, nothing is written), and its completion
    // finds the page gone.
    retireExportPool (std::move (exportPool));
}

void EnginesPage::reloadItems()
{
    // Every refresh of the workspace reloads the pages: the rows are shared,
    // never copied.
    itemList = context.session->listLibraryEngineRows();
}

const CreateEngineListItem* EnginesPage::getVisibleEngine (int visiblePosition) const
{
    const auto visible = getVisibleEngineIndices();
    if (visiblePosition < 0 || visiblePosition >= (int) visible.size())
        return nullptr;
    return &items()[(size_t) visible[(size_t) visiblePosition]];
}

void EnginesPage::hideControls()
{
    exportButton.setVisible (false);
    for (auto& chip : filterButtons)
    {
        chip.setVisible (false);
        chip.setBounds ({});
    }
}

//==============================================================================
// Engine selection and geometry
std::vector<int> EnginesPage::getVisibleEngineIndices() const
{
    auto indices = filterEngineIndices (items(), view.engineFilter);
    sortEngineIndices (indices, items(), view.engineSort);
    return indices;
}

const CreateEngineListItem* EnginesPage::getSelectedEngineSummary() const
{
    if (view.selectedEngineId.isNull())
        return nullptr;
    for (const auto& e : items())
        if (e.id == view.selectedEngineId)
            return &e;
    return nullptr;
}

bool EnginesPage::isProfileShown() const
{
    return view.page == enginesPage && view.profileOpen && getSelectedEngineSummary() != nullptr;
}

bool EnginesPage::isProfileOpenHome() const
{
    return context.isHomeMode() && view.page == enginesPage && view.profileOpen;
}

GridLayout EnginesPage::getEngineGridLayout() const
{
    return computeLibraryGrid (getInsetContentBounds (surface), frame.getGridCardArea(),
                               (int) getVisibleEngineIndices().size(), -1, view.enginePage, 8, 0);
}

int EnginesPage::getEnginePageCount() const
{
    return getEngineGridLayout().pageCount;
}

void EnginesPage::ensureSelectedEngineVisible (bool clearFilter)
{
    if (view.page != enginesPage || view.selectedEngineId.isNull())
        return;
    auto visible = getVisibleEngineIndices();
    int j = indexOfSelectedEngine (visible, items(), view.selectedEngineId);
    if (j < 0 && clearFilter && view.engineFilter != ownerAll)
    {
        view.engineFilter = ownerAll;
        visible = getVisibleEngineIndices();
        j = indexOfSelectedEngine (visible, items(), view.selectedEngineId);
    }
    view.enginePage = computeLibraryGrid (getInsetContentBounds (surface), frame.getGridCardArea(),
                                          (int) visible.size(), j, view.enginePage, 8, 0)
                          .pageIndex;
}

void EnginesPage::selectFirstEngineOnPage()
{
    if (view.page != enginesPage)
        return;
    const auto visible = getVisibleEngineIndices();
    if (visible.empty())
        view.selectedEngineId = juce::Uuid::null();
    else
    {
        const auto L = getEngineGridLayout();
        view.enginePage = L.pageIndex;
        const int j = juce::jlimit (0, (int) visible.size() - 1, L.pageIndex * L.perPage);
        view.selectedEngineId = items()[(size_t) visible[(size_t) j]].id;
    }
}

void EnginesPage::syncEngineSelection()
{
    if (view.profileOpen)
    {
        if (getSelectedEngineSummary() != nullptr)
        {
            ensureSelectedEngineVisible (true);
            return;
        }
        view.profileOpen = false;
    }
    for (const auto& e : items())
        if (e.isCurrent)
        {
            view.selectedEngineId = e.id;
            break;
        }
    if (getSelectedEngineSummary() == nullptr)
        view.selectedEngineId = items().empty() ? juce::Uuid::null() : items().front().id;
    ensureSelectedEngineVisible (true);
}

void EnginesPage::loadEngineAndShowProfile (juce::Uuid id)
{
    if (id.isNull())
        return;
    view.selectedEngineId = id;
    context.session->loadLibraryEngine (id);
    reloadItems();
    for (const auto& e : items())
        if (e.isCurrent)
        {
            view.selectedEngineId = e.id;
            break;
        }
    view.profileOpen = true;
    frame.resetWheel();
    ensureSelectedEngineVisible (true);
    surface.resized();
    surface.repaint();
}

void EnginesPage::applyEngineFilter (int filter)
{
    view.engineFilter = filter;
    const auto visible = getVisibleEngineIndices();
    const bool shown = std::any_of (visible.begin(), visible.end(), [this] (int i) {
        return i >= 0 && i < (int) items().size() && items()[(size_t) i].id == view.selectedEngineId;
    });
    if (shown)
    {
        ensureSelectedEngineVisible (false);
    }
    else
    {
        view.enginePage = 0;
        selectFirstEngineOnPage();
    }
    surface.resized();
    surface.repaint();
}

juce::Rectangle<int> EnginesPage::getEngineCardBounds (int i) const
{
    return getEngineGridLayout().getCardBounds (i);
}

juce::Rectangle<int> EnginesPage::getProfileViewBounds() const
{
    const auto v = getInsetContentBounds (surface);
    const auto a = frame.getGridCardArea();
    const int top = v.getY() + 42;
    const int bottom = std::min (a.getBottom() + 2, top + std::max (v.getHeight() - 84, 0));
    return { v.getX() + 14, std::min (top, bottom), std::max (v.getWidth() - 28, 0), std::max (bottom - top, 0) };
}

juce::Rectangle<int> EnginesPage::getProfileGroupCardRect (int position) const
{
    return getProfileGroupCardBounds (getProfileLayout (getProfileViewBounds()), position);
}

juce::Rectangle<int> EnginesPage::getProfileActionRect (int index) const
{
    if (index < 0 || index > 1)
        return {};
    return getProfileActionBounds (getProfileLayout (getProfileViewBounds()), index == 1);
}

bool EnginesPage::ownerFiltersCrowdedByArrows (juce::Rectangle<int> content) const
{
    // An open asset group keeps its filters in the header's row or in the
    // actions menu: a row more would push its second row of cards out of
    // the dock's first view.
    const auto firstArrow = frame.getPageArrowBounds (true);
    if (view.page != enginesPage || view.profileOpen || actionWidthClass (content) == 0
        || firstArrow.isEmpty())
        return false;
    const int available = content.getWidth() - 44;
    const int beside = std::min (available, firstArrow.getX() - 6 - (content.getX() + 22));
    return ownerFilterChipWidth (beside) == 0 && ownerFilterChipWidth (available) > 0;
}

//==============================================================================
// Delete, the advanced menu and the choosers
void EnginesPage::confirmDeleteEngine (const juce::Uuid& id)
{
    WorkspaceDialogs::Panel weak (&context);
    // Deleting the engine that plays hands the sound to a factory engine:
    // the question names it, so the change of sound is no surprise.
    const auto fallback = context.session->factoryEngineAfterDeleting (id);
    const auto row = std::find_if (items().begin(), items().end(), [&id] (const CreateEngineListItem& e) { return e.id == id; });
    const auto named = row != items().end() && row->name.trim().isNotEmpty() ? "the custom engine \"" + row->name.trim() + "\""
                                                                           : juce::String ("this custom engine");
    const auto question = fallback.isEmpty() ? "Delete " + named + "?"
                                             : "Delete " + named + "? It is playing now; the faceplate will switch to "
                                                   + fallback + ".";
    context.boxes.showConfirmation ("Delete Engine", question, "Delete",
                                    [weak, id]
                                    {
                                        auto* panel = weak.getComponent();
                                        if (panel == nullptr || panel->session->deleteLibraryEngine (id))
                                            return;
                                        panel->boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Engine Was Not Deleted",
                                                                     "The engine may have changed in another plugin instance, or the "
                                                                     "library could not be written. This delete request made no changes. "
                                                                     "Your current sound and open draft are unchanged.");
                                    },
                                    juce::MessageBoxIconType::WarningIcon);
}

void EnginesPage::showAdvancedMenu()
{
    if (view.selectedEngineId.isNull())
        return;
    const auto* engine = getSelectedEngineSummary();
    const uint8_t core1 = engine != nullptr ? engine->core1 : 0;
    const auto id = view.selectedEngineId;

    auto menu = makePopupMenu (buildAdvancedMenuEntries());
    menu.setLookAndFeel (&surface.getLookAndFeel());
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (&frame.getActions().moreActionsButton)
                       .withTargetScreenArea (frame.getMenuAnchorOnScreen())
                       .withParentComponent (surface.getTopLevelComponent())
                       .withMinimumWidth (154);
    // The page lives as long as the surface it paints on.
    juce::Component::SafePointer<juce::Component> weak (&surface);
    menu.showMenuAsync (options, [weak, page = this, id, core1] (int result) {
        if (weak.getComponent() != nullptr)
            page->handleAdvancedMenuResult (result, id, core1);
    });
}

void EnginesPage::handleAdvancedMenuResult (int result, const juce::Uuid& engineId, uint8_t core1)
{
    if (result == 0 || engineId.isNull())
        return;
    if (result == 2)
        return context.navigator.selectFactoryCore (core1);

    context.session->openLibraryEngineAsDraft (engineId);
    context.navigator.enterDraft (-1);
    if (result == 1)
        context.shell->showVisualEditor();
}

void EnginesPage::openSelectedEngineAtStep (int step)
{
    if (view.selectedEngineId.isNull())
        return;
    context.session->openLibraryEngineAsDraft (view.selectedEngineId);
    context.navigator.enterDraft (step);
}

void EnginesPage::openProfileAssetCategory (int group)
{
    if (group < 0 || group >= assetRoleGroupCount)
        return;

    // The first of the engine's assets in the group that the group lists;
    // the refresh after the jump brings its page into view.
    const auto& roles = marivolute::assetRoleGroups[(size_t) group];
    const auto groupItems = listAssetGridItems (group, ownerAll, *assetRows);
    juce::String key;
    if (const auto* engine = getSelectedEngineSummary())
        for (const auto& ref : engine->assets)
        {
            if (! roles.containsRole (ref.role))
                continue;
            const auto candidate = marivolute::getAssetKey (ref);
            for (const int item : groupItems)
                if (assetKeyOfItem (item, group, *assetRows) == candidate)
                {
                    key = candidate;
                    break;
                }
            if (key.isNotEmpty())
                break;
        }

    auto target = view;
    target.showLibraryPage (assetsPage);
    target.assetOwnerFilter = ownerAll;
    target.openAssetCategory (group, key);
    context.navigator.goTo (target, WorkspaceNavigator::Jump::remember);
}

void EnginesPage::chooseExportFile()
{
    if (exportRunning)
        return;
    const auto* row = getSelectedEngineSummary();
    if (row == nullptr || row->isFactory)
        return;
    if (! marivolute::isSignedExportConfigured())
    {
        // Said before the chooser: no file is picked for an export that cannot run.
        context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Signed Export Unavailable",
                                      "Signed DVN export is not configured in this build. Nothing was exported.");
        return;
    }

    FileChooserRequest request;
    request.title = "Export Engine";
    request.initialLocation = suggestedExportFile (juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
                                                   row->name, marivolute::hasUserAssetRefs (row->assets));
    request.patterns = "*.dvn;*.dvn.zip";
    request.save = true;
    request.folderKind = "engines";
    // Replacing a file the user already has is theirs to confirm.
    request.warnAboutOverwriting = true;
    launchFileChooser (request, context.fileChooser, answerWhileShown (&EnginesPage::exportToFile));
}

FileChosenCallback EnginesPage::answerWhileShown (void (EnginesPage::*member) (const juce::File&))
{
    // The page lives as long as the surface it paints on.
    juce::Component::SafePointer<juce::Component> weak (&surface);
    return [weak, page = this, member] (const juce::File& file) {
        if (weak.getComponent() != nullptr)
            (page->*member) (file);
    };
}

void EnginesPage::exportToFile (const juce::File& file)
{
    if (file == juce::File())
        return;
    if (exportPool == nullptr)
        exportPool = std::make_unique<juce::ThreadPool> (1);
    exportRunning = true;
    surface.setEnabled (false);
    juce::Component::SafePointer<juce::Component> weak (&surface);
    context.session->exportLibraryEngine (*exportPool, view.selectedEngineId, file,
                                          [weak, page = this, file] (juce::String error) {
                                              if (weak.getComponent() != nullptr)
                                                  page->exportFinished (file, error);
                                          });
}

void EnginesPage::exportFinished (const juce::File& file, const juce::String& error)
{
    exportRunning = false;
    surface.setEnabled (true);
    if (error.isNotEmpty())
        context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Signed Export Failed", error);
    else
        context.boxes.showMessageBox (juce::MessageBoxIconType::InfoIcon, "Signed Engine Exported",
                                      "Created " + file.getFileName() + ". It can now be shared with another Marivolute user.");
}

void EnginesPage::chooseSignedEngineToImport()
{
    if (exportRunning)
        return;
    FileChooserRequest request;
    request.title = "Import Signed Marivolute Engine";
    request.initialLocation = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    request.folderKind = "engines";
    request.patterns = "*.dvn;*.dvn.zip;*.zip";
    launchFileChooser (request, context.fileChooser, answerWhileShown (&EnginesPage::importSignedEngine));
}

void EnginesPage::importSignedEngine (const juce::File& file)
{
    if (file == juce::File())
        return;
    const auto error = context.session->importEngineFile (file);
    if (error.isNotEmpty())
        return context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Signed Import Failed", error);
    context.shell->refreshFromSession();
    context.boxes.showMessageBox (juce::MessageBoxIconType::InfoIcon, "Signed Engine Imported",
                                  importedEngineLabel (file) + " is now available in My Engines.");
}
} // namespace marivolute::create
