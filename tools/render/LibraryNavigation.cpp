/*
 * Turns command-line words into positions in the Create workspace and brings a panel there. The
 * two parsers map a title or a number to an index, and assetGroupCardId maps a group back to the
 * id of its card. openCoresView sends its steps through clickHitTarget, which feeds mouse events
 * to the panel and turns grid pages as needed. openDraftView instead calls the session and the
 * setup page directly. Both give back an error text, where empty means success, and a failure can
 * leave the panel part of the way there.
 */
#include "LibraryNavigation.h"

#include "Assets/AssetLibraryModel.h"
#include "Create/Model/CreateSession.h"
#include "Create/Workspace/CoreFamilies.h"
#include "Create/Workspace/CoreRecipes.h"
#include "Create/Workspace/SetupFlow.h"
#include "Create/Workspace/WorkspaceControls.h"

namespace marivolute::render
{
using namespace marivolute::create;

/** A group by its title ("knobs", "slider thumb", any case) or table index. */
int parseGroup (const juce::String& text)
{
    // Titles are tried before numbers, so a title made of digits would win over an index.
    for (int i = 0; i < assetRoleGroupCount; ++i)
        if (text.equalsIgnoreCase (marivolute::assetRoleGroups[(size_t) i].title))
            return i;
    // The digit test is needed because getIntValue gives 0 for plain words, which would otherwise
    // open group 0. It also turns away "-1".
    if (text.containsOnly ("0123456789") && text.isNotEmpty() && text.getIntValue() < assetRoleGroupCount)
        return text.getIntValue();
    return -1;
}

/** A family by its table name ("density", any case), 0..4, or "your" / 5
    for Your Cores; -1 for none. */
int parseFamily (const juce::String& text)
{
    for (int i = 0; i < getFactoryCoreFamilyCount(); ++i)
        if (text.equalsIgnoreCase (coreFamilyTable[(size_t) i].name))
            return i;
    if (text.equalsIgnoreCase ("your") || text.equalsIgnoreCase ("your cores"))
        return yourCoresFamily;
    // The bound is inclusive here because Your Cores follows the factory families as the last
    // valid number.
    if (text.containsOnly ("0123456789") && text.isNotEmpty() && text.getIntValue() <= yourCoresFamily)
        return text.getIntValue();
    return -1;
}

// Looks the target up by id and clicks its centre, first paging forward up to eight times while it
// has no bounds. It never pages back, so a target on an earlier page is not found.
juce::String clickHitTarget (CreateEnginePanel& panel, const juce::String& id)
{
    const auto clickAt = [&panel] (juce::Point<int> at)
    {
        panel.mouseDown (mouseEventAt (panel, at));
        panel.mouseUp (mouseEventAt (panel, at));
    };
    // A card on a later page of the grid: the next page's arrow first, as
    // the user turns the pages.
    for (int page = 0; page < 8 && panel.getHitTargetBounds (id).isEmpty(); ++page)
    {
        // An empty arrow means there is no further page; the search stops and the check below
        // reports the missing card.
        const auto next = panel.getFrame().getActivePageArrowBounds (false);
        if (next.isEmpty())
            break;
        // After the click the loop below waits at most about a second (100 times 10 ms) for the
        // slide to end, then goes on regardless.
        clickAt (next.getCentre());
        // The cards of the new page are clicked where they come to rest.
        for (int wait = 0; wait < 100 && panel.getFrame().isPageSlideActive(); ++wait)
            juce::Thread::sleep (10);
    }
    // Read again after paging, since the target may have appeared only on the page now shown.
    const auto r = panel.getHitTargetBounds (id);
    if (r.isEmpty())
        return "no card \"" + id + "\" on any page";
    clickAt (r.getCentre());
    return {};
}

// Settles the family first, then clicks its card and, if a core was named, that core's card. With
// none of the three options it clicks nothing and reports success.
juce::String openCoresView (CreateEnginePanel& panel, const Options& options)
{
    // -1 stands both for no option and for an unknown name, so the next check asks has() again to
    // tell them apart.
    int family = options.has ("family") ? parseFamily (options.get ("family")) : -1;
    if (options.has ("family") && family < 0)
        return "--family is a family name, 0..4, or your";
    if (options.has ("core") && options.has ("user-core"))
        return "--core and --user-core exclude each other";

    int core = -1;
    if (options.has ("core"))
    {
        const auto text = options.get ("core");
        // At most two digits are accepted: "16" passes, "007" becomes -1, and "17" is caught by
        // the range check.
        core = text.containsOnly ("0123456789") && text.isNotEmpty() && text.length() < 3 ? text.getIntValue() : -1;
        if (core < 0 || core > 16)
            return "--core is a factory core id 0..16";
        // Only fills in a family that was not given. A family that does not hold the core is kept
        // and leads to the error further down.
        if (family < 0)
            family = coreFamilyOfCore (core);
    }
    // Replaces a family given with --family, since user cores are found only under Your Cores.
    if (options.has ("user-core"))
        family = yourCoresFamily;
    if (family < 0)
        return {};

    // Has to come before getFamilyCoreIds below, which lists the cores of the family that is open.
    if (const auto error = clickHitTarget (panel, "core-family:" + juce::String (family)); error.isNotEmpty())
        return error;
    juce::String card;
    if (core >= 0)
    {
        const auto ids = panel.getCoresPage().getFamilyCoreIds ();
        const auto it = std::find (ids.begin(), ids.end(), (uint8_t) core);
        if (it == ids.end())
            return "core " + juce::String (core) + " is not in that family";
        // Cards are numbered by position in the family, not by core id: in a family listing 4, 7
        // and 9, core 9 is "core-card:2".
        card = "core-card:" + juce::String ((int) (it - ids.begin()));
    }
    else if (options.has ("user-core"))
        card = "core-card:" + options.get ("user-core");
    if (card.isEmpty())
        return {};

    return clickHitTarget (panel, card);
}

// Cards are numbered in display order, so this searches for the position that holds the group.
// With an order of 2, 0, 1, group 0 is on "asset-category:1". A group not in the order gives an
// empty id.
juce::String assetGroupCardId (int group)
{
    for (int i = 0; i < assetRoleGroupCount; ++i)
        if (marivolute::assetRoleGroupDisplayOrder[(size_t) i] == group)
            return "asset-category:" + juce::String (i);
    return {};
}

namespace
{
/** The first child button of the panel captioned text; null when none. */
juce::Button* findPanelButtonCaptioned (CreateEnginePanel& panel, const juce::String& text)
{
    // Looks at direct children only and needs the exact caption, including case.
    for (auto* child : panel.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}
} // namespace

// Checks the options, opens a blank or library draft, makes the choices that the wanted page
// builds on, then moves to that step or sub-step.
juce::String openDraftView (CreateSession& session, CreateEnginePanel& panel, const Options& options,
                            const WorkspaceFixture* fixture)
{
    const auto kind = options.get ("draft");
    if (kind != "blank" && kind != "library")
        return "--draft is blank or library";
    const auto cores = options.has ("cores") ? options.getInt ("cores", 1, 2) : std::optional<int> (2);
    const auto step = options.has ("step") ? options.getInt ("step", 0, 3) : std::optional<int> (0);
    const auto sub = options.has ("substep") ? options.getInt ("substep", 0, 4) : std::optional<int> (0);
    if (! cores || ! step || ! sub)
        return "--cores is 1 or 2, --step 0..3, --substep 0..4";
    if (*step != 0 && options.has ("substep"))
        return "--substep belongs to step 0";
    if (*cores == 1 && *step == 0 && *sub == importCore2Art)
        return "a one-core engine has no sub-step 3 (core 2 art)";
    const bool two = *cores == 2;

    if (kind == "blank")
    {
        session.newEngineDraft();
        // Sub-step 0 is the core count choice itself, so the count is left open when that is the
        // page to show.
        if (*step > 0 || *sub > 0)
            panel.getSetupPage().chooseCoreCount (two);
        // Past the sound sub-step each slot has its recipe: the lane's core.
        if (*step > 0 || (*sub != chooseCoreCount && *sub != chooseSound))
            for (int slot = 0; slot < (two ? 2 : 1); ++slot)
                panel.getSlotCoreChooser().applySlotCoreChoice (slot, 100 + session.getLaneCore (slot));
        // True for pages that come after the size choice: a later step or one of the two art
        // sub-steps.
        const bool pastSize = *step > 0 || *sub == importPanelArt || *sub == importCore2Art;
        if (pastSize || *sub == choosePanelSize)
            panel.getSetupPage().openReviewItem ("canvas");
        if (pastSize || options.has ("canvas"))
        {
            // The size card clicked: the standard one unless --canvas names another.
            const auto canvas = options.has ("canvas") ? options.getInt ("canvas", 0, canvasProfileCount - 2) : std::optional<int> (0);
            // The upper limit leaves out the last profile: with four profiles the accepted numbers
            // would be 0 to 2.
            if (! canvas)
                return "--canvas is a size card 0.." + juce::String (canvasProfileCount - 2);
            // The card is found by the profile's label, so the caption on the button and the label
            // must stay identical.
            auto* card = findPanelButtonCaptioned (panel, getCanvasProfile (*canvas)->label);
            if (card == nullptr || card->onClick == nullptr)
                return "the panel size cards are missing";
            card->onClick();
        }
    }
    else
    {
        juce::Uuid id;
        if (fixture != nullptr)
            id = two ? fixture->twoCoreEngine : fixture->oneCoreEngine;
        else if (const auto engines = session.listLibraryEngines(); ! engines.empty())
            id = engines.front().id;
        if (id.isNull())
            return "the library has no engine to open";
        session.openLibraryEngineAsDraft (id);
        if (session.getActiveDraft() == nullptr)
            return "the engine could not be opened as a draft";
        // True when the draft and the request disagree: a one-core draft with two cores wanted, or
        // the reverse. A matching draft is left untouched.
        if (isOneCoreDraft (*session.getActiveDraft()) == two)
            session.setTwoCoreEngine (two);
    }

    if (*step > 0)
    {
        panel.getSetupPage().setSetupStep (*step);
        return {};
    }
    panel.getSetupPage().setSetupStep (0);
    switch (*sub)
    {
        case choosePanelSize: panel.getSetupPage().openReviewItem ("canvas"); break;
        case chooseSound: panel.getSetupPage().openReviewItem ("lanes"); break;
        case importPanelArt: panel.getSetupPage().openReviewItem ("backpanels"); break;
        // Reached by opening the panel art sub-step and advancing once from there.
        case importCore2Art:
            panel.getSetupPage().openReviewItem ("backpanels");
            panel.getSetupPage().advanceSetup ();
            break;
        default:
            if (kind == "library")
                return "a library draft has chosen its core count; sub-step 0 shows only on a blank draft";
            break;
    }
    // A review item of the step shown moves the sub-step without a layout.
    panel.resized();
    return {};
}
} // namespace marivolute::render
