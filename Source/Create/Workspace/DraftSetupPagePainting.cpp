// Draft mode of the engine workspace: the setup frame (identity row, step
// strip), the placement of every setup control for the current step, and
// the four step pages painted around those controls.
#include "DraftSetupPage.h"

#include "AssetReadiness.h"
#include "CardUtilities.h"
#include "PaintingKit.h"
#include "SetupCards.h"
#include "SetupLayout.h"
#include "SetupReview.h"
#include "WorkspaceControls.h"
#include "Assets/EngineArtwork.h"
#include "Create/Look/CreateStyle.h"
#include "Create/Model/UserCoreLibrary.h"
#include "DSP/ChorusCoreRegistry.h"
#include "Engines/AssetSets.h"
#include "UI/UiFonts.h"

namespace marivolute::create
{
using marivolute::ui::makeUiCondensedBoldFont;
using marivolute::ui::makeUiFont;

namespace
{
// Places the controls of draft mode and paints the frame and the four step pages around them.
// layoutSetupFlow sets visibility and bounds from view.setupStep and view.setupSubStep, and the
// painters then read those bounds back, so a layout has to come before the paint that follows a
// change. Both sides start from computeSetupFrame with the same surface and step, and the Review
// page runs the same row helpers in both, which keeps faces and hit areas together. Empty bounds
// mean that a control has no place now. The painters change neither the draft nor the controls.
constexpr int switchesGroup = 3;

/** The panel art of role the draft shows now: the user's PNG, else the
    supplied panel of its background set. */
PanelArtSource setupPanelArtOf (const EngineDraft& draft, const char* role)
{
    // The asset references and the set are copied into the lambda, so it stays usable after the
    // draft changes or closes. role is kept as a bare pointer, so it has to outlive the lambda;
    // the callers here pass string literals.
    return [refs = draft.assets, set = draft.visual.background_set, role] (int side)
    { return marivolute::resolveShownRoleImage (role, set, refs, side); };
}

// Hiding alone would leave the old rectangle in place, and the painters take positions from
// getBounds. Empty bounds tell them that there is nothing to draw there.
void hideAndEmpty (juce::Component& c)
{
    c.setVisible (false);
    c.setBounds ({});
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, juce::Justification j,
               const juce::Font& font, juce::Colour colour, int lines = 1)
{
    // Pages cut their areas down to the room left, so an empty rectangle is an ordinary case here
    // and simply draws nothing.
    if (r.getWidth() <= 0 || r.getHeight() <= 0 || text.isEmpty())
        return;
    g.setColour (colour);
    g.setFont (font);
    g.drawFittedText (text, r, j, lines);
}

/** One line that ends in "..." when it does not fit. */
void drawTextEllipsed (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, const juce::Font& font,
                       juce::Colour colour)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, r, juce::Justification::centredLeft, true);
}

bool isPointerOn (const juce::Component& c)
{
    // A button at zero alpha still tracks the pointer, so it can be asked for the hover state of
    // the face painted in its place. true counts its child components too.
    return c.isMouseOverOrDragging (true);
}

juce::String coreDisplayName (uint8_t coreId)
{
    return getChorusCoreInfo (coreId).displayName;
}

// Indexed by step, and these are the captions seen on the strip. setUpControls gives the
// transparent buttons the same words in its own list, so a renamed step has to change in both.
const char* const stepChipCaptions[4] { "Setup", "Visuals", "Details", "Review" };
} // namespace

//==============================================================================
// Frame

void DraftSetupPage::paintSetupFlow (juce::Graphics& g)
{
    // Without an open draft there is nothing to show, and the code below relies on the pointer.
    // The review is worked out once and passed on, so the strip and the page agree within one
    // paint.
    const auto* draft = session.getActiveDraft();
    if (draft == nullptr)
        return;
    const auto review = session.reviewDraft();
    const auto frame = computeSetupFrame (context.surface.getLocalBounds(), view.setupStep);

    if (! frame.identityRow.isEmpty())
    {
        const auto row = frame.identityRow;
        // The thumbnail is centred in a column of at most 48 at the row's left end. For a row
        // starting at x = 10, the 40 wide picture starts at x = 14.
        const auto cell = row.withWidth (std::min (row.getWidth(), 48));
        paintFramedArtwork (g, cell.withSizeKeepingCentre (40, 40), "engine_thumbnail", draft->visual.background_set,
                            draft->assets);
        drawText (g, "ENGINE NAME", identityCaptionBounds (row), juce::Justification::centredLeft, makeUiFont (7.6f, true),
                  CreateStyle::textSecondary().withAlpha (0.68f));
    }

    const auto strip = frame.strip;
    if (! strip.isEmpty())
    {
        // Inset by half a pixel so that the thin outline runs along pixel centres: a strip at x =
        // 8, 200 wide, gives a body from 8.5 to 207.5. The max keeps a strip one pixel wide or
        // high from going negative.
        const juce::Rectangle<float> body { (float) strip.getX() + 0.5f, (float) strip.getY() + 0.5f,
                                            (float) std::max (strip.getWidth() - 1, 0),
                                            (float) std::max (strip.getHeight() - 1, 0) };
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff282a2a), body.getX(), body.getY(),
                                                 juce::Colour (0xff101111), body.getX(), body.getBottom(), false));
        g.fillRoundedRectangle (body, 6.0f);
        g.setColour (CreateStyle::borderStrong().withAlpha (0.46f));
        g.drawRoundedRectangle (body, 6.0f, 0.65f);
    }

    // The line joining the steps is drawn before the chips so that their faces cover it. Both ends
    // use the first chip's centre height, which keeps it level.
    const auto first = controls.stepChipButtons[0].getBounds(), last = controls.stepChipButtons[3].getBounds();
    if (! first.isEmpty() && ! last.isEmpty())
    {
        g.setColour (CreateStyle::borderStrong().withAlpha (0.38f));
        g.drawLine ((float) first.getCentreX(), (float) first.getCentreY(), (float) last.getCentreX(),
                    (float) first.getCentreY(), 0.8f);
    }
    for (int i = 0; i < 4; ++i)
    {
        const auto& chip = controls.stepChipButtons[i];
        if (chip.getWidth() <= 0)
            continue;
        const bool selected = i == view.setupStep;
        // The shown step takes the accent colour whatever its review state; the other three show
        // how the review stands for them.
        const auto colour = selected ? CreateStyle::accent() : reviewStateColour (getStepReviewStateOf (review, i));
        paintSelectableChip (g, chip.getBounds().expanded (0, 1), i, stepChipCaptions[i], colour, selected,
                             isPointerOn (chip));
    }

    // A copy, since the page painters cut their pieces off the area they are given.
    auto pageArea = frame.page;
    switch (view.setupStep)
    {
        case 0: paintSetupPage (g, pageArea, *draft, review); break;
        case 1: paintVisualsPage (g, pageArea, *draft); break;
        case 2: paintDetailsPage (g, pageArea, *draft); break;
        case 3: paintReviewPage (g, pageArea, review); break;
        default: break;
    }
}

void DraftSetupPage::paintIntro (juce::Graphics& g, juce::Rectangle<int>& area, const juce::String& title,
                                 const juce::String& text) const
{
    // The reserve is taken from area as it stands before the heading is cut off it; measured
    // afterwards, the buttons would no longer lie in its top row.
    paintSetupIntro (g, area, title, text, undoRedoReserve (area));
}

int DraftSetupPage::undoRedoReserve (juce::Rectangle<int> area) const
{
    // A title stops before Undo and Redo where they share its row.
    const auto undo = controls.undoButton.getBounds();
    // The buttons share the heading row when Undo starts less than 22 below the area's top and
    // ends below that top. With the area's right edge at 500 and Undo at x = 400, the title gives
    // up 108: the 100 they cover and a gap of 8. An area ending at 380 would give -12, which
    // becomes 0.
    const bool shared = controls.undoButton.isVisible() && ! undo.isEmpty() && undo.getY() < area.getY() + 22
                        && undo.getBottom() > area.getY();
    return shared ? std::max (area.getRight() - undo.getX() + 8, 0) : 0;
}

void DraftSetupPage::hideControls()
{
    // The text fields are hidden through DeferredTextField's own hide. The core count and asset
    // group buttons also lose their bounds; the other buttons keep theirs until the next layout.
    // The review fix buttons and the slot chooser's controls are not handled here: they have
    // hideFixButtons and hideSlotCoreControls.
    auto& c = controls;
    for (auto* field : { &c.nameEditor, &c.canvasWidthEditor, &c.canvasHeightEditor, &c.descriptionEditor, &c.tagsEditor })
        field->hide();
    for (auto* control : std::initializer_list<juce::Component*> { &c.saveEngineButton, &c.applyCanvasButton,
                                                                    &c.importCore1Button, &c.importCore2Button })
        control->setVisible (false);
    for (auto& b : c.canvasProfileButtons)
        b.setVisible (false);
    for (auto& b : c.stepChipButtons)
        b.setVisible (false);
    for (auto& b : c.coreCountButtons)
        hideAndEmpty (b);
    for (auto& b : c.assetGroupButtons)
        hideAndEmpty (b);
    c.backStepButton.setVisible (false);
    c.nextStepButton.setVisible (false);
    c.undoButton.setVisible (false);
    c.redoButton.setVisible (false);
}

void DraftSetupPage::hideFixButtons()
{
    for (auto& button : controls.reviewFixButtons)
    {
        button.setVisible (false);
        button.setBounds ({});
    }
}

void DraftSetupPage::layoutSetupFlow()
{
    const auto* draft = session.getActiveDraft();
    if (draft == nullptr)
        return;
    // The commit methods do nothing while syncing is set, so callbacks that an editor fires as it
    // is hidden or moved below do not write into the draft. The setter puts the earlier value back
    // on leaving, so a layout run inside a wider sync does not end that sync.
    const juce::ScopedValueSetter<bool> writing (context.syncing, true);
    const bool oneCore = isOneCoreDraft (*draft);
    const bool customCanvas = draft->visual.canvas_custom;
    const int step = view.setupStep, sub = view.setupSubStep;
    // The step has to be tested as well, because the sub-step holds a value on the other steps
    // too: a library engine's walk starts at step 3 with sub-step 1.
    const bool sizePage = step == 0 && sub == choosePanelSize;

    // Visibility first (the library pages' own controls and the action bar
    // are hidden by the panel).
    slotChooser.hideSlotCoreControls();

    controls.nameEditor->setVisible (step == 1 || step == 2);
    controls.saveEngineButton.setVisible (step == 3);
    for (auto* c : std::initializer_list<juce::Component*> { &controls.canvasWidthEditor.get(), &controls.canvasHeightEditor.get(),
                                                             &controls.applyCanvasButton })
        c->setVisible (sizePage && customCanvas);
    controls.descriptionEditor->setVisible (step == 2);
    controls.tagsEditor->setVisible (step == 2);
    controls.importCore1Button.setVisible (step == 0 && sub == importPanelArt);
    controls.importCore2Button.setVisible (step == 0 && sub == importCore2Art);
    for (auto& b : controls.canvasProfileButtons)
        b.setVisible (sizePage);
    for (auto& b : controls.coreCountButtons)
    {
        // The enumerator needs its SetupSubStep qualifier in this class: the plain name would find
        // the method chooseCoreCount instead.
        b.setVisible (step == 0 && sub == SetupSubStep::chooseCoreCount);
        b.setAlpha (0.0f);
    }
    for (int s = 0; s < 2; ++s)
        slotChooser.getControls (s).card.setAlpha (0.0f);
    for (int k = 0; k < marivolute::assetRoleGroupCount; ++k)
    {
        const int group = marivolute::assetRoleGroupDisplayOrder[(size_t) k];
        auto& b = controls.assetGroupButtons[k];
        b.setAlpha (0.0f);
        b.setTooltip ("Open " + juce::String (marivolute::assetRoleGroups[(size_t) group].title) + " in the Assets bay");
        // A one-core draft has no core switch to dress, so the switches card is left out. The
        // visibility set here decides which cards enter the grid further down and which ones
        // paintVisualsPage draws.
        if (step == 1 && ! (oneCore && group == switchesGroup))
            b.setVisible (true);
        else
            hideAndEmpty (b);
    }
    for (int i = 0; i < 4; ++i)
    {
        controls.stepChipButtons[i].setVisible (true);
        controls.stepChipButtons[i].setAlpha (0.0f);
        // Mirrors the step without a notification; with one, the chip's onClick would call
        // setSetupStep from inside the layout.
        controls.stepChipButtons[i].setToggleState (i == step, juce::dontSendNotification);
    }
    controls.backStepButton.setVisible (true);
    controls.nextStepButton.setVisible (step != 3);
    controls.undoButton.setVisible (true);
    controls.redoButton.setVisible (true);

    // Chip tooltips.
    juce::String firstTip = "Step 1 - Setup: choose the sound recipe, panel size, and panel art.";
    // On the Setup step the first chip's tip names the current sub-step; on the other steps it
    // keeps the general text set above.
    if (step == 0)
    {
        switch (sub)
        {
            case SetupSubStep::chooseCoreCount: firstTip = "Setup, 1 of 5 - Choose one core or two switchable cores."; break;
            case chooseSound: firstTip = "Setup, 2 of 5 - Choose the sound recipe for each core."; break;
            case choosePanelSize: firstTip = "Setup, 3 of 5 - Choose the panel size before importing art."; break;
            case importPanelArt: firstTip = "Setup - Keep the supplied panel or import your own artwork."; break;
            case importCore2Art: firstTip = "Setup - Keep the second supplied panel or import your own artwork."; break;
            default: break;
        }
    }
    controls.stepChipButtons[0].setTooltip (firstTip);
    controls.stepChipButtons[1].setTooltip ("Step 2 - Visuals: choose the knobs, switches, slider, and thumbnail.");
    controls.stepChipButtons[2].setTooltip ("Step 3 - Details: set the engine name, thumbnail, description, and tags.");
    controls.stepChipButtons[3].setTooltip ("Step 4 - Review: fix anything required, then save the engine.");

    // Identity row, step strip, page.
    const auto frame = computeSetupFrame (context.surface.getLocalBounds(), step);
    // The frame may come without an identity row; the name editor then gets empty bounds, even on
    // a step where it is visible.
    controls.nameEditor->setBounds (frame.identityRow.isEmpty() ? juce::Rectangle<int>()
                                                              : identityNameEditorBounds (frame.identityRow));
    // The second argument repeats the condition that shows Next, so change the two together: the
    // strip is laid out with or without room for that button.
    const auto strip = layoutStepStrip (frame.strip, step != 3);
    controls.backStepButton.setBounds (strip.back);
    for (int i = 0; i < 4; ++i)
        controls.stepChipButtons[i].setBounds (strip.chips[(size_t) i]);
    controls.nextStepButton.setBounds (strip.next);
    // Undo and Redo stand inside the page itself, which is why headings ask undoRedoReserve for
    // the room to leave.
    const auto undoRedo = undoRedoBounds (frame.page);
    controls.undoButton.setBounds (undoRedo[0]);
    controls.redoButton.setBounds (undoRedo[1]);
    const auto p = frame.controls;

    // Clears what belongs to the Setup step, so none of its rectangles remain while another step
    // shows.
    if (step != 0)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &controls.coreCountButtons[0], &controls.coreCountButtons[1],
                                                                 &slotChooser.getControls (0).card, &slotChooser.getControls (1).card,
                                                                 &controls.applyCanvasButton, &controls.canvasWidthEditor.get(),
                                                                 &controls.canvasHeightEditor.get() })
            c->setBounds ({});
        for (auto& b : controls.canvasProfileButtons)
            b.setBounds ({});
    }

    if (step == 1)
    {
        // The grid is built from the visible cards, not from the positions, so the card a one-core
        // draft lacks leaves no hole. Cell k belongs to the k-th visible button and not to
        // assetGroupButtons[k].
        std::vector<juce::TextButton*> shown;
        for (auto& b : controls.assetGroupButtons)
            if (b.isVisible())
                shown.push_back (&b);
        const auto cells = layoutAssetGroupGrid (p, (int) shown.size());
        for (size_t k = 0; k < shown.size(); ++k)
            shown[k]->setBounds (cells[k]);
        controls.importCore1Button.setBounds ({});
        controls.importCore2Button.setBounds ({});
    }
    else if (step == 2)
    {
        controls.importCore1Button.setBounds ({});
        controls.importCore2Button.setBounds ({});
        const auto editors = layoutDetailsEditors (p);
        controls.descriptionEditor->setBounds (editors.description);
        controls.tagsEditor->setBounds (editors.tags);
    }
    else if (step == 3)
    {
        controls.descriptionEditor->setBounds ({});
        controls.tagsEditor->setBounds ({});
        controls.importCore1Button.setBounds ({});
        controls.importCore2Button.setBounds ({});
        layoutReviewRowButtons (p, session.reviewDraft());
    }
    else
    {
        // The Setup step first empties the controls of its sub-steps, and the switch below then
        // gives bounds back to those of the current one.
        for (auto& b : controls.canvasProfileButtons)
            b.setBounds ({});
        for (auto* c : std::initializer_list<juce::Component*> { &controls.applyCanvasButton, &controls.canvasWidthEditor.get(),
                                                                 &controls.canvasHeightEditor.get() })
            c->setBounds ({});
        if (sub != SetupSubStep::chooseCoreCount)
            for (auto& b : controls.coreCountButtons)
                b.setBounds ({});

        switch (sub)
        {
            case SetupSubStep::chooseCoreCount:
            {
                const auto cards = splitCoreCountCards (p);
                for (int i = 0; i < 2; ++i)
                    controls.coreCountButtons[i].setBounds (cards[(size_t) i].reduced (1));
                break;
            }
            // The slot controls were hidden at the start of this layout, and this is the one
            // sub-step that places them again.
            case chooseSound:
                slotChooser.layoutSlotCoreRows (p);
                break;
            case importPanelArt:
            case importCore2Art:
            {
                // Both import buttons use the same card rectangle, one per sub-step. The one not
                // shown is emptied so that the two do not lie on top of each other.
                auto& shown = sub == importPanelArt ? controls.importCore1Button : controls.importCore2Button;
                auto& other = sub == importPanelArt ? controls.importCore2Button : controls.importCore1Button;
                shown.setBounds (panelImportCardBounds (p));
                shown.setAlpha (0.0f);
                other.setBounds ({});
                break;
            }
            case choosePanelSize:
            {
                const auto canvas = layoutCanvasSizePage (p, customCanvas);
                for (int k = 0; k < canvasProfileCount; ++k)
                    controls.canvasProfileButtons[k].setBounds (canvas.profiles[(size_t) k]);
                controls.canvasWidthEditor->setBounds (canvas.widthEditor);
                controls.canvasHeightEditor->setBounds (canvas.heightEditor);
                controls.applyCanvasButton.setBounds (canvas.applyButton);
                break;
            }
            default:
                break;
        }
        if (sub != importPanelArt && sub != importCore2Art)
        {
            controls.importCore1Button.setBounds ({});
            controls.importCore2Button.setBounds ({});
        }
    }
}

//==============================================================================
// Review row buttons

void DraftSetupPage::layoutReviewRowButtons (juce::Rectangle<int> area, const ReviewSummary& review)
{
    // Starts from a clean slate, hiding each button and dropping its key, since the rows that need
    // action may have changed since the last layout.
    for (int i = 0; i < 6; ++i)
    {
        auto& fix = controls.reviewFixButtons[i];
        hideAndEmpty (fix);
        reviewFixKeys[i].clear();
        // Wired once: a click reads the key of the row the button stands on
        // now, so a layout run from inside the click never replaces the
        // function that is running.
        if (fix.onClick == nullptr)
            fix.onClick = [this, i]
            {
                // A copy, not a reference: openReviewItem can lead to another layout, which clears
                // reviewFixKeys while the key is still in use.
                const auto key = reviewFixKeys[i];
                if (key.isNotEmpty())
                    openReviewItem (key);
            };
    }

    auto rest = area;
    const auto l = computeReviewLayout (rest);
    controls.saveEngineButton.setBounds (l.saveButton);
    controls.saveEngineButton.setVisible (true);

    // Order and row count have to match paintReviewPage, which makes these same two calls;
    // otherwise a button would stand on one row and open the item of another.
    const auto items = getOrderedReviewItems (review, l.wide);
    const auto rows = layoutReviewRows (l.rows, (int) items.size());
    int used = 0;
    // i walks the rows while used counts the buttons handed out. With the statuses ready, blocker,
    // ready, blocker, buttons 0 and 1 land on rows 1 and 3. Once six are used, further rows that
    // need action go without a button.
    for (size_t i = 0; i < items.size() && used < 6; ++i)
    {
        const auto& item = *items[i];
        if (item.status == ReviewStatus::ready)
            continue;
        auto& fix = controls.reviewFixButtons[used];
        reviewFixKeys[used] = item.key;
        ++used;
        // A blocker says "Fix"; an item that is neither ready nor a blocker says "Edit".
        fix.setButtonText (item.status == ReviewStatus::blocker ? "Fix" : "Edit");
        fix.setTooltip ("Open " + item.title);
        // The title is what assistive technology reads, so buttons that share the caption "Fix"
        // can be told apart.
        fix.setTitle ("Review: " + item.title);
        fix.setBounds (reviewFixButtonBounds (rows[i]));
        fix.setVisible (true);
    }
}

//==============================================================================
// "1 Setup"

void DraftSetupPage::paintSetupPage (juce::Graphics& g, juce::Rectangle<int>& area, const EngineDraft& draft,
                                     const ReviewSummary& review)
{
    const bool oneCore = isOneCoreDraft (draft);
    const int width = draft.visual.canvas_width, height = draft.visual.canvas_height;
    const auto sizeText = juce::String (width) + " x " + juce::String (height);

    switch (view.setupSubStep)
    {
        case SetupSubStep::chooseCoreCount:
        {
            paintIntro (g, area, "One sound or two?", "A core creates the chorus sound. Choose how yours will work.");
            // The draft holds a core count from the start, so a card is marked as selected only
            // once coreCountChosen says that the user has picked one. Before that, both cards stay
            // unmarked.
            paintCoreCountCard (g, controls.coreCountButtons[0].getBounds(), "One Core", "One chorus sound, always active",
                                flags.coreCountChosen && oneCore, isPointerOn (controls.coreCountButtons[0]));
            paintCoreCountCard (g, controls.coreCountButtons[1].getBounds(), "Two Cores", "Switch between two chorus sounds",
                                flags.coreCountChosen && ! oneCore, isPointerOn (controls.coreCountButtons[1]));
            return;
        }

        case chooseSound:
        {
            if (oneCore)
                paintIntro (g, area, "Choose your chorus sound", "Choose a core below, then preview it or continue.");
            else
                paintIntro (g, area, "Choose your two chorus sounds",
                                 "Choose a sound for each position of the core switch.");

            const auto* user0 = context.userCores.getSlotCore (0);
            const auto* user1 = context.userCores.getSlotCore (1);
            // Two slots are the same when both are chosen and hold either equal built-in ids or
            // the same user recipe. nqCore and hqCore both 3 without user recipes count as the
            // same; a user recipe based on core 3 beside the built-in core 3 does not.
            const bool same = slotChooser.isSlotCoreChosen (0) && slotChooser.isSlotCoreChosen (1)
                              && ((user0 == nullptr && user1 == nullptr && draft.nqCore == draft.hqCore)
                                  || (user0 != nullptr && user1 != nullptr && user0->id == user1->id));
            const int slots = oneCore ? 1 : 2;
            juce::Rectangle<int> cards;
            for (int s = 0; s < slots; ++s)
            {
                const bool chosen = slotChooser.isSlotCoreChosen (s);
                const auto* user = context.userCores.getSlotCore (s);
                const uint8_t coreId = s == 0 ? draft.nqCore : draft.hqCore;
                const juce::String label = oneCore ? "Core" : s == 0 ? "Core 1" : "Core 2";
                juce::String name = "Choose from dropdown", detail = "Selection required";
                if (chosen)
                {
                    // A user recipe takes precedence over the slot's built-in id: the card shows
                    // the recipe's name and mentions its base core in the detail line.
                    name = user != nullptr ? user->name : coreDisplayName (coreId);
                    detail = user != nullptr ? "User recipe / base " + coreDisplayName (user->baseCore)
                                             : juce::String (getChorusCoreInfo (coreId).macrosLabel);
                }
                const auto r = slotChooser.getControls (s).card.getBounds();
                // Only the second card gets the mark for a repeated recipe, as the first one has
                // nothing before it to repeat.
                paintCoreSlotCard (g, r, label, name, detail, chosen, s == 1 && same);
                if (! r.isEmpty())
                    cards = cards.isEmpty() ? r : cards.getUnion (r);
            }

            const int y = cards.getBottom() + 8;
            // The status strip fills what is left under the cards, 62 at most. With the cards
            // ending at 300 and the area at 400, y is 308 and 92 remain, so d is 62. With the area
            // ending at 330, 22 remain and the strip is dropped.
            const int d = std::min (area.getBottom() - y, 62);
            if (d <= 25)
                return;
            const bool ready = areAllSlotCoresChosen();
            CreateStyle::paintToggleChipF (g, { area.getX(), y, area.getWidth(), d }, ready);
            const int m = std::min (std::max (area.getWidth() - 20, 0), 18);
            const int blockY = d < 40 ? y + 5 : y + 8;
            const int blockH = d < 40 ? std::max (d - 10, 0) : std::max (d - 16, 0);
            const auto stateColour = ready ? CreateStyle::success() : CreateStyle::warning();
            CreateStyle::paintColourOrb (g,
                                         { (float) (area.getX() + 10 + (m - 9) / 2), (float) blockY + (float) (blockH - 9) / 2.0f,
                                           9.0f, 9.0f },
                                         stateColour, true);
            // The widths leave room for the orb on the left and the pill on the right. For an area
            // at x = 0, 300 wide: m is 18, the text runs from 30 to 216, and the pill from 226 to
            // 292. On a narrow area the max brings the text width to 0, and drawText then skips
            // it.
            auto block = juce::Rectangle<int> (area.getX() + m + 12, blockY,
                                               std::max (std::max (area.getWidth() - 20, 0) - m - 76, 0), blockH);
            drawText (g, ready ? "SELECTED FOR DRAFT" : "SELECTION REQUIRED",
                      block.removeFromTop (std::min (block.getHeight(), 10)), juce::Justification::centredLeft,
                      makeUiFont (7.2f, true), stateColour.withAlpha (0.92f));
            // The message needs 10 below its heading. At d = 40 the block is 24 high and 14
            // remain; at d = 26 it is 16 high, 6 remain, and the heading stands alone.
            if (block.getHeight() > 9)
            {
                juce::String message;
                if (ready)
                    message = same ? "Same recipe on both states; switch either dropdown anytime before continuing."
                                   : "Preview, inspect, modify, or switch before continuing.";
                else if (slotChooser.isSlotCoreChosen (0))
                    message = "Choose Core 2 from its dropdown before continuing.";
                else
                    message = oneCore ? "Choose a core from the dropdown before continuing."
                                      : "Choose Core 1 from its dropdown before continuing.";
                drawText (g, message, block, juce::Justification::centredLeft, makeUiFont (7.4f, false),
                          CreateStyle::textSecondary().withAlpha (0.82f), 2);
            }
            const int p = std::min (std::max (area.getWidth() - 16, 0), 66);
            const juce::Rectangle<int> pill { area.getX() + std::max (area.getWidth() - 16, 0) - p + 8, y + 8, p,
                                              std::max (d - 16, 0) };
            CreateStyle::paintSelectionCard (g, pill, ready, CreateStyle::accent().withAlpha (0.0f), 0.0f);
            drawText (g, ready ? "READY" : "CHOOSE CORE", pill.reduced (4, 0), juce::Justification::centred,
                      makeUiFont (7.0f, true),
                      ready ? CreateStyle::textPrimary().withAlpha (0.86f) : CreateStyle::textSecondary().withAlpha (0.46f));
            return;
        }

        case choosePanelSize:
        {
            paintIntro (g, area, "Canvas size", "Choose the window size and layout before importing core panel art.");
            juce::Rectangle<int> profiles;
            for (int k = 0; k < canvasProfileCount; ++k)
            {
                const auto* profile = getCanvasProfile (k);
                if (profile == nullptr)
                    continue;
                const auto& button = controls.canvasProfileButtons[k];
                // The custom card is matched by the draft's custom flag as well as by id.
                // Selection shows the size the draft has now, even a default; whether the user
                // chose it is told by the row below.
                const bool selected = draft.visual.canvas_shape_id == profile->id
                                      || (profile->custom && draft.visual.canvas_custom);
                paintCanvasProfileCard (g, button.getBounds(), *profile, selected, isPointerOn (button));
                if (! button.getBounds().isEmpty())
                    profiles = profiles.isEmpty() ? button.getBounds() : profiles.getUnion (button.getBounds());
            }

            juce::Rectangle<int> editors;
            for (const auto& bounds : { controls.canvasWidthEditor.getBounds(), controls.canvasHeightEditor.getBounds(),
                                        controls.applyCanvasButton.getBounds() })
                if (! bounds.isEmpty())
                    editors = editors.isEmpty() ? bounds : editors.getUnion (bounds);

            // The info row goes under the profile cards, or 103 below the area's top when none of
            // them has a place.
            int rowY = profiles.isEmpty() ? area.getY() + 103 : profiles.getBottom() + 7;
            if (draft.visual.canvas_custom && ! editors.isEmpty())
            {
                // The box extends 5 above and below the union of the two editors and Apply, so it
                // follows wherever the layout put them.
                const juce::Rectangle<int> customBox { area.getX(), editors.getY() - 5, area.getWidth(), editors.getHeight() + 10 };
                g.setColour (juce::Colours::black.withAlpha (0.32f));
                g.fillRoundedRectangle (customBox.toFloat(), 5.0f);
                g.setColour (CreateStyle::borderStrong().withAlpha (0.55f));
                g.drawRoundedRectangle ((float) customBox.getX() + 0.5f, (float) customBox.getY() + 0.5f,
                                        (float) std::max (customBox.getWidth() - 1, 0),
                                        (float) std::max (customBox.getHeight() - 1, 0), 5.0f, 0.65f);
                // Under 300 wide the label moves to a band of 24 above the box; from 300 on it
                // takes a column of up to 82 inside it. At 280 it is 262 wide and above; at 320 it
                // is 82 wide and beside the editors.
                const auto labelArea = area.getWidth() < 300
                                           ? juce::Rectangle<int> (area.getX() + 9, customBox.getY() - 24,
                                                                   std::max (area.getWidth() - 18, 0), 24)
                                           : juce::Rectangle<int> (area.getX() + 9, customBox.getY(),
                                                                   std::max (std::min (area.getWidth() - 18, 82), 0),
                                                                   customBox.getHeight());
                drawText (g, "Custom size", labelArea, juce::Justification::centredLeft, makeUiFont (8.2f, true),
                          CreateStyle::textSecondary().withAlpha (0.8f));
                rowY = customBox.getBottom() + 7;
            }
            // Until the canvas is chosen the state is held at 1, so a default size that the review
            // accepts does not show as done.
            paintSizeInfoRow (g, { area.getX(), rowY, area.getWidth(), 30 }, flags.canvasChosen ? "Selected" : "Required",
                              getPanelLayoutText (draft) + " / " + sizeText,
                              flags.canvasChosen ? getAssetReadiness (review, "canvas") : 1);
            return;
        }

        case importPanelArt:
        case importCore2Art:
        {
            const bool core2 = view.setupSubStep == importCore2Art;
            juce::Rectangle<int> card;
            if (! core2)
            {
                if (oneCore)
                    paintIntro (g, area, "Core panel", "Keep the supplied artwork with Next, or import your own PNG or JPEG.");
                else
                    paintIntro (g, area, "Core 1 panel",
                                     "Keep the supplied first panel with Next, or import your own PNG or JPEG.");
                card = controls.importCore1Button.getBounds();
                // A running import's status comes before everything else. Without a chosen canvas
                // the card asks for the size first, which agrees with the click handler of
                // importCore1Button going back a sub-step.
                paintPanelImportCard (g, card, oneCore ? "Core Panel" : "Core 1 Panel",
                                      "PNG or JPEG panel, " + sizeText + " or fitted to it.",
                                      pictureWorker.isRunning() ? pictureWorker.getStatus()
                                      : flags.canvasChosen ? getPanelRoleStatus (draft, "background_off")
                                                             : juce::String ("Choose size first"),
                                      flags.canvasChosen ? getAssetReadiness (review, "backpanels") : 1, ! oneCore,
                                      flags.canvasChosen,
                                      setupPanelArtOf (draft, "background_off"));
            }
            else
            {
                paintIntro (g, area, "Core 2 panel", "Keep the supplied second panel with Next, or import your own PNG or JPEG.");
                card = controls.importCore2Button.getBounds();
                paintPanelImportCard (g, card, "Core 2 Panel",
                                      "Light-on artwork for the second core, canvas size or fitted to it.",
                                      pictureWorker.isRunning() ? pictureWorker.getStatus()
                                                                : getPanelRoleStatus (draft, "background_on"),
                                      getAssetReadiness (review, "backpanels"),
                                      true, true, setupPanelArtOf (draft, "background_on"));
            }

            // The size row is placed from the card's real bounds, 8 below it and as wide, so it
            // moves with the card.
            auto below = juce::Rectangle<int> (card.getX(), card.getBottom() + 8, card.getWidth(), area.getHeight());
            const auto row = below.removeFromTop (std::min (below.getHeight(), 30));
            juce::String label = flags.canvasChosen ? "Selected size" : "Current default";
            juce::String value = draft.visual.canvas_shape_label + " / " + sizeText;
            if (core2)
            {
                label = "Required size";
                value = sizeText;
            }
            paintSizeInfoRow (g, row, label, value, getAssetReadiness (review, "canvas"));
            return;
        }

        default:
            return;
    }
}

//==============================================================================
// "2 Visuals"

void DraftSetupPage::paintVisualsPage (juce::Graphics& g, juce::Rectangle<int>& area, const EngineDraft& draft)
{
    const bool oneCore = isOneCoreDraft (draft);
    int considered = 0, ready = 0;
    for (const int group : marivolute::assetRoleGroupDisplayOrder)
    {
        // The same exclusion as in layoutSetupFlow: counting a group that has no card would keep a
        // one-core draft from reaching a full count in the heading.
        if (oneCore && group == switchesGroup)
            continue;
        ++considered;
        // Ready as its card says READY: a group whose file is gone is not.
        if (computeAssetGroupReadiness (draft, group).state == 0)
            ++ready;
    }
    paintIntro (g, area, "Visual parts",
                     juce::String (ready) + "/" + juce::String (considered)
                         + " groups ready. Open a group and choose the visual you want.");

    for (int k = 0; k < marivolute::assetRoleGroupCount; ++k)
    {
        // Button k and display position k belong together, and visibility was settled by the
        // layout, so the rule for one-core drafts is not repeated here.
        const auto& button = controls.assetGroupButtons[k];
        if (! button.isVisible())
            continue;
        const int group = marivolute::assetRoleGroupDisplayOrder[(size_t) k];
        paintAssetGroupReadinessCard (g, button.getBounds(), marivolute::assetRoleGroups[(size_t) group], draft, group);
    }
}

//==============================================================================
// "3 Details"

void DraftSetupPage::paintDetailsPage (juce::Graphics& g, juce::Rectangle<int>& area, const EngineDraft& draft)
{
    paintIntro (g, area, "Name and details", "Add a clear name, short description, and searchable tags.");
    // Measured after the heading has been taken off, so it is the room for the card and its rows
    // that decides between the two sizes.
    const bool compact = area.getHeight() < 188;
    const int editorsBottom = std::max (controls.descriptionEditor.getBounds().getBottom(), controls.tagsEditor.getBounds().getBottom());
    // The card reaches 12 below the lower editor but is at least 188 high and no higher than the
    // area. With the area at y = 100 and 400 high, editors ending at 310 give 222; ending at 250
    // they give 162, raised to 188.
    const int cardH = compact ? area.getHeight()
                              : std::min (area.getHeight(), std::max (188, editorsBottom - area.getY() + 12));
    const auto card = area.removeFromTop (cardH);
    CreateStyle::paintSelectionCard (g, card, false, juce::Colours::transparentBlack, 0.0f);

    const int side = compact ? 48 : 68;
    // The thumbnail is centred in a left column of 86, or 64 when compact: (86 - 68) / 2 puts it 9
    // from the card's edge.
    const int thumbX = card.getX() + (std::min (card.getWidth(), compact ? 64 : 86) - side) / 2;
    // A compact card centres the thumbnail vertically, so at 150 high it starts 51 down; a full
    // card sets it 12 below the top.
    const int thumbY = card.getY() + (compact ? card.getHeight() - 48 : card.getHeight() < 92 ? card.getHeight() - 68 : 24) / 2;
    paintFramedArtwork (g, { thumbX, thumbY, side, side }, "engine_thumbnail", draft.visual.background_set, draft.assets);

    const auto labelFont = makeUiFont (compact ? 6.8f : 11.5f, true);
    const auto labelColour = CreateStyle::textSecondary().withAlpha (0.76f);
    const int labelH = compact ? 6 : 16;
    const auto labelRow = [&] (const DeferredTextField& editor, int captionWidth, const juce::String& caption,
                               const juce::String& note)
    {
        const auto e = editor.getBounds();
        if (e.isEmpty())
            return;
        // The caption sits in the gap above its editor: 16 high and ending 4 above it, or 6 high
        // and ending 1 above it when compact. layoutDetailsEditors has to leave that gap free.
        auto row = juce::Rectangle<int> (e.getX(), e.getY() - 20 + (compact ? 13 : 0), e.getWidth(), labelH);
        drawText (g, caption, row.removeFromLeft (std::min (e.getWidth(), captionWidth)), juce::Justification::centredLeft,
                  labelFont, labelColour);
        drawText (g, note, row, juce::Justification::centredRight, labelFont, labelColour);
    };
    // Counts the description held by the draft, not the text in the editor, so the number moves
    // when the editor commits.
    labelRow (controls.descriptionEditor, 82, "DESCRIPTION", juce::String (draft.description.length()) + " / 120");
    labelRow (controls.tagsEditor, 44, "TAGS",
              draft.tags.empty() ? juce::String ("comma separated") : juce::String ((int) draft.tags.size()) + " tags");

    if (compact)
        return;
    // The three size steps are cut so that their rows just fit at each threshold: 128 takes 10 + 3
    // * 34 + 2 * 8 = 128, and 94 takes 6 + 3 * 26 + 2 * 5 = 94. The smallest set needs 66; below
    // that the three rows are left out together rather than cut off.
    const int j = area.getHeight();
    const int gapBefore = j > 127 ? 10 : j > 93 ? 6 : 2;
    const int rowH = j > 127 ? 34 : j > 93 ? 26 : 20;
    const int between = j > 127 ? 8 : j > 93 ? 5 : 2;
    if (j < gapBefore + 3 * rowH + 2 * between)
        return;

    auto rows = area;
    rows.removeFromTop (gapBefore);
    const bool defaultName = isDefaultEngineName (draft.name);
    // A default name gets state 2, the strongest of the states used here, as it must be replaced.
    // A thumbnail or tags left out get 1.
    paintSizeInfoRow (g, rows.removeFromTop (rowH), "Name",
                      defaultName ? juce::String ("Required - replace the default name") : draft.name.trim(),
                      defaultName ? 2 : 0);
    rows.removeFromTop (between);
    const bool linked = marivolute::findAssetRefByRole (draft.assets, "engine_thumbnail") != nullptr;
    paintSizeInfoRow (g, rows.removeFromTop (rowH), "Thumbnail",
                      linked ? "Profile image linked" : "Using source engine thumbnail", linked ? 0 : 1);
    rows.removeFromTop (between);
    const auto tags = juce::StringArray (draft.tags.data(), (int) draft.tags.size()).joinIntoString (" / ");
    paintSizeInfoRow (g, rows.removeFromTop (rowH), "Tags", tags.isEmpty() ? juce::String ("No profile tags yet") : tags,
                      tags.isEmpty() ? 1 : 0);
}

//==============================================================================
// "4 Review"

void DraftSetupPage::paintReviewPage (juce::Graphics& g, juce::Rectangle<int>& area, const ReviewSummary& review)
{
    // Kept because area is cut down below, while the rule above the footer spans the full page
    // width.
    const auto entry = area;
    const bool blockers = ! review.canSave;
    // Blockers win over saved: a draft that cannot be saved reads as unfinished even when it has
    // no unsaved changes.
    const bool saved = ! blockers && ! session.hasUnsavedChanges();

    // This heading is drawn here and not through paintIntro, so it has to leave room for Undo and
    // Redo itself. Only the title row gives way; the line under it keeps the full width.
    const int reserve = undoRedoReserve (area);
    auto top = area.removeFromTop (std::min (area.getHeight(), 44));
    drawText (g, saved ? "Your engine is saved" : ! blockers ? "Ready to make it yours" : "Finish your engine",
              top.removeFromTop (std::min (top.getHeight(), 28)).withTrimmedRight (reserve), juce::Justification::centredLeft,
              makeUiCondensedBoldFont (25.0f), CreateStyle::textPrimary());
    drawText (g,
              saved       ? "Find it in your library whenever you want to play or edit it."
              : ! blockers ? "Everything needed is in place. Save it to your engine library."
                           : "Resolve the required items below, then save your engine.",
              top, juce::Justification::centredLeft, makeUiFont (12.0f, false), CreateStyle::textSecondary());
    area.removeFromTop (std::min (area.getHeight(), 10));

    // The same layout call as in layoutReviewRowButtons. The rows meet their buttons only if this
    // area, the page less 44 of heading and a gap of 10, equals the frame.controls given to the
    // layout, so a change of heading height concerns both.
    const auto l = computeReviewLayout (area);
    const auto* draft = session.getActiveDraft();

    if (l.wide)
    {
        const auto art = l.art;
        g.setColour (juce::Colour (0xff111416));
        g.fillRoundedRectangle (art.toFloat(), 9.0f);
        g.setColour (CreateStyle::borderStrong().withAlpha (0.45f));
        g.drawRoundedRectangle (art.toFloat().reduced (0.5f), 9.0f, 1.0f);
        auto inner = art.reduced (20);
        // The caption gives way first when the panel is low: an inner height of 50 leaves it 10,
        // and at 40 or less it is not drawn.
        drawTextEllipsed (g, "ENGINE ARTWORK", inner.removeFromTop (std::max (std::min (inner.getHeight() - 40, 18), 0)),
                          makeUiFont (11.0f, true), CreateStyle::textSecondary());
        if (draft != nullptr)
        {
            // The name block is cut from the bottom before the artwork is painted, so the picture
            // gets what remains in between.
            auto nameBlock = inner.removeFromBottom (std::min (inner.getHeight(), 80));
            paintRoleArtwork (g, inner.reduced (8), "engine_thumbnail", draft->visual.background_set, draft->assets);
            drawText (g, draft->name, nameBlock.removeFromTop (std::min (nameBlock.getHeight(), 34)),
                      juce::Justification::centredLeft, makeUiFont (23.0f, true), CreateStyle::textPrimary());
            drawText (g,
                      isOneCoreDraft (*draft) ? "One core / Your custom instrument"
                                              : "Two switchable cores / Your custom instrument",
                      nameBlock, juce::Justification::topLeft, makeUiFont (13.0f, false), CreateStyle::textSecondary(), 2);
        }
    }

    drawTextEllipsed (g, "ENGINE SUMMARY", l.rows.withHeight (std::min (l.rows.getHeight(), 32)), makeUiFont (11.0f, true),
                      CreateStyle::textSecondary());
    const auto items = getOrderedReviewItems (review, l.wide);
    const auto rows = layoutReviewRows (l.rows, (int) items.size());
    // This height picks fonts and title size; the rows themselves come from layoutReviewRows. The
    // first 32 belong to the summary heading. With 332 high and 6 items it gives 50, kept within
    // 30 to 60. The max avoids a division by zero when there are no items.
    const int rowH = std::clamp ((l.rows.getHeight() - 32) / std::max ((int) items.size(), 1), 30, 60);
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = *items[i];
        const auto row = rows[i];
        // A row without height ends the list; the items after it are not drawn.
        if (row.getHeight() <= 0)
            break;
        g.setColour (CreateStyle::borderStrong().withAlpha (0.38f));
        g.fillRect (l.rows.getX(), row.getBottom() - 1, l.rows.getWidth(), 1);

        auto text = row.withTrimmedTop (6);
        // Room for the Fix or Edit button, which shows on rows that are not ready. Text of a ready
        // row uses the full width.
        if (item.status != ReviewStatus::ready)
            text.removeFromRight (std::min (text.getWidth(), 62));
        // Leaves 6 free above and below the text. A row of 50 has a body of 38: 20 for the title
        // and 18 for the detail. When rowH is below 42, the title takes 13.
        const int body = std::max (row.getHeight() - 12, 0);
        const int titleH = std::min (body, rowH < 42 ? 13 : 20);
        text.setHeight (body);
        drawText (g, reviewRowTitle (item), text.removeFromTop (titleH), juce::Justification::centredLeft,
                  makeUiFont (rowH > 41 ? 14.0f : 11.5f, true),
                  item.status == ReviewStatus::blocker ? CreateStyle::danger() : CreateStyle::textPrimary());
        drawText (g, reviewRowDetail (item), text, juce::Justification::centredLeft, makeUiFont (rowH > 41 ? 12.5f : 10.0f, false),
                  CreateStyle::textSecondary(), 2);
    }

    g.setColour (CreateStyle::borderStrong().withAlpha (0.55f));
    // The rule runs 7 above the footer and across the whole page, even where the footer itself is
    // narrower.
    g.fillRect (entry.getX(), l.footer.getY() - 7, entry.getWidth(), 1);
    auto footer = l.footer;
    drawText (g, saved ? "Saved to your library" : ! blockers ? "No required changes" : "Required changes remain",
              footer.removeFromTop (std::min (footer.getHeight(), 26)).withWidth (std::max (l.footer.getWidth() - 12, 0)),
              juce::Justification::centredLeft, makeUiFont (12.5f, true),
              blockers ? CreateStyle::danger() : CreateStyle::textPrimary());
    drawText (g, saved ? "Select your engine, then choose Load." : "You can keep refining it after saving.", footer,
              juce::Justification::centredLeft, makeUiFont (11.0f, false), CreateStyle::textSecondary());
}
} // namespace marivolute::create
