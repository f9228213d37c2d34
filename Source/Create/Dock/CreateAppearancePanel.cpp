/*
 * Keeps the art controls in step with the session: user actions call the session, and
 * refreshFromSession reads it back with updating set, so that loading a control is not taken for
 * an edit. An import runs from openChooser through chooserFinished to the worker and ends in
 * importFinished, with the draft checked again after each wait. resized and paint compute the same
 * layout from the same inputs, so the painted card lines up with the child controls.
 */
#include "CreateAppearancePanel.h"

#include "InspectorStyling.h"

#include "Assets/EngineArtwork.h"
#include "Assets/PngCheck.h"
#include "Create/Look/CreateStyle.h"
#include "Create/Model/CreateSession.h"
#include "Engines/EngineAssetRef.h"
#include "UI/UiFonts.h"

namespace marivolute::create
{
namespace
{
// JUCE applies a radio group among sibling buttons and takes 0 as no group, so the id must be
// non-zero and differ from that of any other group in this panel.
constexpr int appearanceCoreRadioGroup = 901;

// The call returns at once, so the chooser must stay alive until the answer comes; the panel keeps
// it in fileChooser. On cancel the result is an empty File, which is passed on like any other
// answer.
void launchFileChooser (juce::FileChooser& chooser, std::function<void (const juce::File&)> done)
{
    chooser.launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         [done = std::move (done)] (const juce::FileChooser& fc) { done (fc.getResult()); });
}

// Moves the edges to pixel centres so that thin outlines stay inside the integer area: x 10 with
// width 100 becomes 10.5 to 109.5. An empty side stays at 0 and does not turn negative.
juce::Rectangle<float> innerRect (juce::Rectangle<int> r)
{
    return { r.getX() + 0.5f, r.getY() + 0.5f, (float) juce::jmax (r.getWidth() - 1, 0),
             (float) juce::jmax (r.getHeight() - 1, 0) };
}
} // namespace

// The plate keeps 10 px free below it and 14 px on both sides. A card 160 x 150 at the origin
// gives a plate at (14, 120) of 132 x 20; under 140 px of width the plate is 16 px high. A card 15
// px high leaves only 5 px for it, and one of 10 px or less gives height 0.
juce::Rectangle<int> CreateAppearancePanel::namePlateArea (juce::Rectangle<int> card)
{
    const int bottom = card.getY() + juce::jmax (card.getHeight() - 10, 0);
    const int height = juce::jmin (bottom - card.getY(), card.getWidth() < 140 ? 16 : 20);
    return { card.getX() + 14, bottom - height, juce::jmax (card.getWidth() - 28, 0), height };
}

juce::String CreateAppearancePanel::requirementHintFor (const juce::String& role)
{
    if (role == "background_off" || role == "background_on")
        return "PNG 1400 x 725";
    // Tested before the general knob roles, so this sheet size wins whatever isKnobAssetRole
    // answers for it.
    if (role == "mix_knob")
        return "PNG sheet 1632 x 1632";
    if (marivolute::isKnobAssetRole (role))
        return "PNG sheet 3132 x 3132";
    return "PNG asset";
}

CreateAppearancePanel::CreateAppearancePanel (CreateSession& s) : session (s), launchChooser (&launchFileChooser)
{
    titleLabel.setText ("Appearance", juce::dontSendNotification);
    CreateStyle::styleValueLabel (titleLabel, 13.8f);
    assetLabel.setText ("Asset", juce::dontSendNotification);
    CreateStyle::styleTitleLabel (assetLabel, 11.5f);
    visualStateLabel.setText ("Visual State", juce::dontSendNotification);
    CreateStyle::styleTitleLabel (visualStateLabel, 11.5f);
    CreateStyle::styleCaptionLabel (hintLabel, 9.5f);

    for (auto* button : { &core1Button, &core2Button })
    {
        button->setClickingTogglesState (true);
        button->setRadioGroupId (appearanceCoreRadioGroup, juce::dontSendNotification);
    }
    inspectors::styleInspectorComboBox (variantBox);

    for (auto* c : std::initializer_list<juce::Component*> { &titleLabel, &assetLabel, &variantBox, &replaceButton,
                                                             &resetButton, &applyAllButton, &hintLabel })
        addAndMakeVisible (c);
    // Added hidden: refreshFromSession shows them only for a role that has panel states.
    for (auto* c : std::initializer_list<juce::Component*> { &visualStateLabel, &core1Button, &core2Button })
        addChildComponent (c);

    core1Button.onClick = [this]
    {
        if (! updating)
            session.setHqAudition (false);
    };
    core2Button.onClick = [this]
    {
        if (! updating)
            session.setHqAudition (true);
    };
    variantBox.onChange = [this]
    {
        if (updating)
            return;
        // Item ids are the sprite index plus 1, because a JUCE combo box uses id 0 for "nothing
        // selected". Id 3 therefore selects sprite 2, and 0 is ignored.
        const int id = variantBox.getSelectedId();
        if (id > 0)
            session.setSelectedSpriteIndex (id - 1);
    };
    replaceButton.onClick = [this] { openChooser(); };
    resetButton.onClick = [this] { session.resetSelectedRoleAsset(); };
    applyAllButton.onClick = [this] { session.applySelectedKnobArtToAllKnobs(); };
    // The start and the end of an import both change the hint and whether the replace button is
    // enabled, so the whole panel is reloaded.
    imports.onRunningChanged = [this] { refreshFromSession(); };
}

CreateAppearancePanel::~CreateAppearancePanel() = default;

void CreateAppearancePanel::setChooserLauncher (ChooserLauncher launcher)
{
    // Passing null brings back the default launcher, so launchChooser can be called without a
    // check.
    launchChooser = launcher != nullptr ? std::move (launcher) : ChooserLauncher (&launchFileChooser);
}

// Only the kind of the stored target is used here, for layout and painting; role, sprite index and
// draft are read from the session each time.
void CreateAppearancePanel::setTarget (const CreateSelectedTarget& newTarget)
{
    target = newTarget;
    refreshFromSession();
}

void CreateAppearancePanel::refreshFromSession()
{
    // Restores the old value on leaving the scope. Until then the handlers of the core buttons and
    // the variant box return without writing to the session.
    const juce::ScopedValueSetter<bool> flag (updating, true);

    const auto role = session.getSelectedAssetRole();
    const int count = marivolute::factoryAssetCountForRole (role);
    variantBox.clear (juce::dontSendNotification);
    // A role without factory variants leaves the box empty and disabled.
    variantBox.setEnabled (count > 0);
    for (int i = 0; i < count; ++i)
        variantBox.addItem (marivolute::factoryAssetNameForRole (role, i), i + 1);

    // A role with a single factory variant (the core switch) keeps no index
    // of its own: that variant is the one shown, so the box names it.
    const int index = session.getSelectedSpriteIndex();
    // Sprite 2 selects item id 3. With a negative index and several variants neither branch runs,
    // and the box stays blank after the clear above.
    if (index >= 0)
        variantBox.setSelectedId (index + 1, juce::dontSendNotification);
    else if (count == 1)
        variantBox.setSelectedId (1, juce::dontSendNotification);

    // Must be settled before resized() below, since the layout asks core1Button whether it is
    // visible.
    const bool states = session.selectedRoleHasPanelStates();
    for (auto* c : std::initializer_list<juce::Component*> { &core1Button, &core2Button, &visualStateLabel })
        c->setVisible (states);
    if (states)
    {
        const bool core2 = session.getHqAudition();
        core1Button.setToggleState (! core2, juce::dontSendNotification);
        core2Button.setToggleState (core2, juce::dontSendNotification);
    }

    // Every refresh rewrites the hint, so the result or error text of an import stays only until
    // the next one.
    hintLabel.setText (imports.isRunning() ? imports.getStatus() : requirementHintFor (role), juce::dontSendNotification);
    replaceButton.setEnabled (! imports.isRunning());
    applyAllButton.setVisible (marivolute::isKnobAssetRole (role));

    // Called by hand: showing or hiding children does not change the panel's size, so JUCE would
    // not lay it out again.
    resized();
    repaint();
}

// Without an active draft the id is the null Uuid, so such a snapshot matches only while there is
// still no draft.
CreateAppearancePanel::ImportTarget CreateAppearancePanel::currentImportTarget() const
{
    const auto* draft = session.getActiveDraft();
    return { draft != nullptr ? draft->draftId : juce::Uuid::null(), session.getSelection().id,
             session.getSelectedAssetRole() };
}

void CreateAppearancePanel::openChooser()
{
    // The earlier chooser is destroyed before the next one is built, so the panel never holds two.
    fileChooser.reset();
    fileChooser = std::make_unique<juce::FileChooser> (
        "Choose a PNG or JPEG picture", juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
        marivolute::acceptedPicturePatterns, true, false,
        nullptr);

    // The answer may come after the panel has been deleted; the SafePointer is null by then and
    // the file is dropped. The target is captured now, at launch, to be compared with the one
    // current when the answer arrives.
    const juce::Component::SafePointer<CreateAppearancePanel> self (this);
    launchChooser (*fileChooser, [self, launchedFor = currentImportTarget()] (const juce::File& file)
    {
        if (auto* panel = self.getComponent())
            panel->chooserFinished (file, launchedFor);
    });
}

void CreateAppearancePanel::chooserFinished (const juce::File& file, const ImportTarget& launchedFor)
{
    // An empty file means the user cancelled, and the hint and the art stay as they are.
    if (file == juce::File())
        return;
    // The chooser does not block the editor: the user may have picked
    // another element or opened another draft meanwhile, and the file was
    // chosen for the one shown when it opened.
    if (! (currentImportTarget() == launchedFor) || imports.isRunning())
        return;

    CreateSession::ArtImport import;
    // A non-empty message is a refusal: it is shown and no worker is started. Otherwise import
    // describes the job for the steps that follow.
    if (const auto message = session.beginSelectedRoleImport (import); message.isNotEmpty())
    {
        hintLabel.setText (message, juce::dontSendNotification);
        // The label repaints itself, but the requirements card repeats its text and is painted by
        // the panel.
        repaint();
        return;
    }

    // Read, decoded, checked and stored on the worker; only the binding of
    // the stored picture to the draft runs here.
    const juce::Component::SafePointer<CreateAppearancePanel> self (this);
    // The outer function does the file work on its own copy of import, which is why it is mutable.
    // The function it returns copies import after storeArtImport has run, so it carries what that
    // step wrote there, and only then is the panel looked up.
    imports.start ("Importing " + file.getFileName() + "...",
                   [self, file, import] (const AssetImportWorker::StillWanted& stillWanted) mutable -> std::function<void()>
                   {
                       CreateSession::storeArtImport (import, file, stillWanted);
                       return [self, file, import]
                       {
                           if (auto* panel = self.getComponent())
                               panel->importFinished (file, import);
                       };
                   });
}

void CreateAppearancePanel::importFinished (const juce::File& file, const CreateSession::ArtImport& import)
{
    // A draft closed or replaced meanwhile takes nothing.
    if (! session.isArtImportCurrent (import))
        return;
    // An empty message means the picture was bound; anything else is the reason it was not, and is
    // shown as it is.
    const auto message = session.finishArtImport (import);
    hintLabel.setText (message.isEmpty() ? "Imported " + file.getFileName() : message, juce::dontSendNotification);
    repaint();
}

void CreateAppearancePanel::resized()
{
    // Depends on core1Button's visibility as well as on the size, so it must run again when either
    // changes.
    const auto layout = inspectors::layoutAppearance (getWidth(), getHeight(), target.kind, core1Button.isVisible());
    titleLabel.setBounds (layout.title);
    assetLabel.setBounds (layout.assetLabel);
    visualStateLabel.setBounds (layout.visualStateLabel);
    core1Button.setBounds (layout.core1);
    core2Button.setBounds (layout.core2);
    variantBox.setBounds (layout.variantBox);
    replaceButton.setBounds (layout.replace);
    resetButton.setBounds (layout.reset);
    applyAllButton.setBounds (layout.applyAll);
    hintLabel.setBounds (layout.hint);
}

void CreateAppearancePanel::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    CreateStyle::fillHeaderBand (g, getLocalBounds());
    // The line sits 50 px down in a panel at least 58 px high and moves up in a lower one: at
    // height 40 it is at y 32.
    CreateStyle::drawEtchedSeparator (g, { 16, 16 + juce::jmin (juce::jmax (H - 24, 0), 34), juce::jmax (W - 32, 0), 2 });

    const auto layout = inspectors::layoutAppearance (W, H, target.kind, core1Button.isVisible());
    const auto p = layout.preview;
    const auto card = innerRect (p);
    g.setColour (juce::Colour (0xff101114u));
    g.fillRoundedRectangle (card, 6.0f);
    g.setColour (CreateStyle::borderMuted().withAlpha (0.34f));
    g.drawRoundedRectangle (card, 6.0f, 0.5f);

    const bool narrow = p.getWidth() < 140;
    auto image = narrow ? p.reduced (6, 10) : p.reduced (18, 18);
    // Keeps the art clear of the name plate. In a wide card it ends 18 + 28 = 46 px above the
    // bottom, while the plate reaches up to 30; in a narrow one 10 + 20 = 30 against 26. A
    // background gives up no strip and runs on under the plate.
    if (target.kind != CreateElementKind::background)
        image.removeFromBottom (juce::jmin (image.getHeight(), narrow ? 20 : 28));

    const auto role = session.getSelectedAssetRole();
    const int index = session.getSelectedSpriteIndex();
    const bool inFaceplate = inspectors::appearancePreviewShowsFaceplate (p.getWidth(), target.kind);
    // The draft's own assets take part in the preview; with no draft open only factory art can be
    // drawn.
    if (const auto* draft = session.getActiveDraft())
        marivolute::drawShownRolePreview (g, image, role, index, draft->assets, inFaceplate);
    else
        marivolute::drawShownFactoryRolePreview (g, image, role, index, inFaceplate);

    // The name plate sits in the strip under the art, its bottom 10 px above
    // the card's: laid over the whole card it would black out the art.
    const auto plate = innerRect (namePlateArea (p));
    g.setColour (juce::Colours::black.withAlpha (0.62f));
    g.fillRoundedRectangle (plate, 4.0f);
    g.setColour (CreateStyle::borderStrong().withAlpha (0.48f));
    g.drawRoundedRectangle (plate, 4.0f, 0.5f);
    g.setColour (CreateStyle::textSecondary().withAlpha (0.96f));
    g.setFont (marivolute::ui::makeUiFont (9.4f, true));
    // The whole name, narrowed or on two lines where the plate is narrow:
    // "Black ..." names no asset.
    g.drawFittedText (marivolute::factoryAssetNameForRole (role, index), plate.reduced (4.0f, 1.0f).toNearestInt(),
                      juce::Justification::centred, plate.getHeight() >= 24.0f ? 2 : 1, 0.6f);

    paintRequirementsCard (g, layout);
}

// Fills what is left of the column below the hint, and draws nothing when that is too little to
// read. It takes its top from the hint label's bounds, so resized must have placed that label
// first.
void CreateAppearancePanel::paintRequirementsCard (juce::Graphics& g, const inspectors::AppearanceLayout& layout) const
{
    const auto column = layout.column.area;
    if (column.getWidth() <= 0 || column.getHeight() <= 0)
        return;
    const bool compact = layout.column.compact;
    const int top = hintLabel.getBottom() + (compact ? 6 : 16);
    const int room = column.getBottom() - top;
    // The least height is 32 px when compact and 74 otherwise: a full-size column with 70 px left
    // shows no card.
    if (room < (compact ? 32 : 74))
        return;

    // Uses the room up to a limit: 80 px left gives a card of 80, 200 px left gives one of 86, or
    // 52 when compact.
    const juce::Rectangle<int> card (column.getX(), top, column.getWidth(), juce::jmin (room, compact ? 52 : 86));
    CreateStyle::paintToggleChipF (g, card, false);
    auto inner = card.reduced (compact ? 7 : 14, compact ? 6 : 12);

    g.setColour (CreateStyle::textSecondary().withAlpha (0.78f));
    g.setFont (marivolute::ui::makeUiFont (compact ? 7.2f : 11.5f, true));
    g.drawText ("ASSET REQUIREMENTS", inner.removeFromTop (juce::jmin (inner.getHeight(), compact ? 12 : 18)),
                juce::Justification::centredLeft, true);

    g.setColour (CreateStyle::textPrimary().withAlpha (0.9f));
    g.setFont (marivolute::ui::makeUiFont (compact ? 7.4f : 12.0f, false));
    // Repeats the live hint and not the fixed size rule, so import progress and errors appear here
    // too.
    g.drawFittedText (hintLabel.getText() + "  /  replacement remains local to this visual target", inner,
                      juce::Justification::topLeft, 3, 1.0f);
}
} // namespace marivolute::create
