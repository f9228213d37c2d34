/*
 * Turns edits on a font box, a size slider and colour buttons into session calls for the selected
 * readout, and paints the result over a checkered well. Data runs in a circle: refreshFromSession
 * pulls the stored style into the controls while updating is set, the handlers push user changes
 * back to the session, and updatePreview reads the session again, so the sample shows what was
 * stored rather than what a control holds. The colour picker runs asynchronously and reports
 * through pickerColourChanged, possibly after the selection or the panel has gone.
 */
#include "CreateValueTextPanel.h"

#include "InspectorStyling.h"

#include "Create/Look/CreateStyle.h"
#include "Create/Model/CreateSession.h"
#include "UI/UiFonts.h"

#include <cmath>

namespace marivolute::create
{
namespace
{
// The preview height at scale 1; previewFontHeight multiplies it by the stored scale.
constexpr float sampleFontHeight = 14.0f;

// The call-out box takes ownership of the picker and deletes itself once dismissed, so the
// returned pointer may only be kept weakly, as pickerHolder does. The null parent puts the box on
// the desktop, which is why the area must be in screen coordinates.
juce::Component* launchCallOutBox (std::unique_ptr<ColourPickerPanel> picker, juce::Rectangle<int> screenArea)
{
    return &juce::CallOutBox::launchAsynchronously (std::move (picker), screenArea, nullptr);
}
} // namespace

// Matches parts of the name in any case, and the first match wins: a name holding both "rate" and
// "offset" gives "0.65 Hz". An empty name falls through to "50%".
juce::String CreateValueTextPanel::sampleTextFor (const juce::String& parameter)
{
    if (parameter.containsIgnoreCase ("rate"))
        return "0.65 Hz";
    // The degree sign is built from its code point, so the text does not depend on the encoding of
    // the source file.
    if (parameter.containsIgnoreCase ("offset"))
        return juce::String ("90") + juce::String::charToString ((juce::juce_wchar) 0x00b0);
    return "50%";
}

float CreateValueTextPanel::previewFontHeight (float sizeScale)
{
    // A stored scale is untrusted: a non-finite one draws at the plain size.
    const float scale = std::isfinite (sizeScale) ? sizeScale : 1.0f;
    // The slider's lowest scale, 0.75, gives 10.5 and is kept, while its highest, 1.35, gives 18.9
    // and is cut to 18. Scales above about 1.28 therefore look alike in the preview, though the
    // session stores them as they are.
    return juce::jlimit (9.5f, 18.0f, sampleFontHeight * scale);
}

// The item numbers must agree with the ids added to fontBox in the constructor. An unknown id
// shows as item 1, but the stored id stays until the user picks a font.
int CreateValueTextPanel::fontItemForId (const juce::String& fontId)
{
    const auto id = fontId.trim().toLowerCase();
    if (id == "dorvan")
        return 2;
    if (id == "system")
        return 3;
    return 1;
}

// Inverse of fontItemForId for items 1 to 3. "technology" has no test of its own there and comes
// back as 1 through the fallback.
juce::String CreateValueTextPanel::fontIdForItem (int itemId)
{
    if (itemId == 2)
        return "dorvan";
    if (itemId == 3)
        return "system";
    return "technology";
}

// Items and ranges are set before refreshFromSession runs at the end, since a font id can only be
// selected once its item exists. The shared pointer keeps the typefaces alive as long as the
// panel.
CreateValueTextPanel::CreateValueTextPanel (CreateSession& s)
    : session (s),
      typefaces (marivolute::ui::ProductTypefaceResources::getShared()),
      launchPicker (&launchCallOutBox)
{
    titleLabel.setText ("Value Text", juce::dontSendNotification);
    CreateStyle::styleValueLabel (titleLabel, 12.5f);

    previewLabel.setName ("Value text preview");
    CreateStyle::styleCaptionLabel (previewLabel, 11.0f);
    previewLabel.setJustificationType (juce::Justification::centred);

    fontLabel.setText ("Font", juce::dontSendNotification);
    sizeLabel.setText ("Size", juce::dontSendNotification);
    colourLabel.setText ("Colour", juce::dontSendNotification);
    for (auto* label : { &fontLabel, &sizeLabel, &colourLabel })
        CreateStyle::styleTitleLabel (*label, 11.5f);

    fontBox.setName ("Value text font");
    fontBox.addItem ("Digital", 1);
    fontBox.addItem ("Dorvan", 2);
    fontBox.addItem ("System", 3);
    inspectors::styleInspectorComboBox (fontBox);

    inspectors::styleInspectorSlider (sizeSlider, 44, 18);
    // A stored scale outside this range is shown at the nearer end, for instance 2.0 at 1.35,
    // without changing the session.
    sizeSlider.setRange (0.75, 1.35, 0.01);
    sizeSlider.setNumDecimalPlacesToDisplay (2);

    baseButton.setTooltip ("Use the engine value text colour");
    pickButton.setTooltip ("Open the full colour picker for this value readout");
    resetStyleButton.setTooltip ("Reset this selected value readout to the global font, size, and colour");

    for (auto* c : std::initializer_list<juce::Component*> { &titleLabel, &previewLabel, &fontLabel, &sizeLabel,
                                                             &colourLabel, &fontBox, &sizeSlider, &baseButton,
                                                             &pickButton, &resetStyleButton })
        addAndMakeVisible (c);

    fontBox.onChange = [this]
    {
        if (updating)
            return;
        // The id is 0 when nothing is selected. It must not reach fontIdForItem, which would turn
        // it into "technology" and store that.
        const int id = fontBox.getSelectedId();
        if (id > 0)
        {
            session.setSelectedValueFont (fontIdForItem (id));
            updatePreview();
        }
    };

    sizeSlider.onValueChange = [this]
    {
        // A refresh only shows the stored scale; it never writes it back.
        if (! updating)
            session.setSelectedValueSizeScale ((float) sizeSlider.getValue());
        // Comes after the store because updatePreview takes the scale from the session, not from
        // the slider.
        updatePreview();
    };

    baseButton.onClick = [this]
    {
        if (! updating)
            session.clearSelectedValueColour();
    };

    pickButton.onClick = [this] { openPicker(); };

    // The reset can change the font, size and colour together, so every control is read again
    // instead of the preview alone.
    resetStyleButton.onClick = [this]
    {
        if (updating)
            return;
        session.resetSelectedReadoutStyle();
        refreshFromSession();
    };

    refreshFromSession();
}

// The pointer reads as null if the user has already dismissed the box and it was deleted, so
// nothing is closed twice.
CreateValueTextPanel::~CreateValueTextPanel()
{
    // An open picker must not outlive the panel its colours are meant for:
    // its callback checks for the panel, and the box is closed here.
    if (auto* holder = pickerHolder.getComponent())
        holder->exitModalState (0);
}

// Null restores the default launcher. This keeps launchPicker callable, as openPicker invokes it
// without a check.
void CreateValueTextPanel::setPickerLauncher (PickerLauncher launcher)
{
    launchPicker = launcher != nullptr ? std::move (launcher) : PickerLauncher (&launchCallOutBox);
}

void CreateValueTextPanel::setTarget (const CreateSelectedTarget& newTarget)
{
    // Stored before the refresh, because updatePreview looks up the sample text by
    // target.parameter.
    target = newTarget;
    refreshFromSession();
}

void CreateValueTextPanel::refreshFromSession()
{
    // Restores the previous value on leaving the function. It backs up dontSendNotification: a
    // handler that ran during the refresh would see the flag and store nothing.
    const juce::ScopedValueSetter<bool> flag (updating, true);
    const bool hasReadout = session.selectionHasValueReadout();

    fontBox.setSelectedId (fontItemForId (session.getSelectedValueFontId()), juce::dontSendNotification);
    sizeSlider.setValue (session.getSelectedValueSizeScale(), juce::dontSendNotification);

    for (auto* c : std::initializer_list<juce::Component*> { &fontBox, &sizeSlider, &baseButton, &pickButton,
                                                             &resetStyleButton })
        c->setEnabled (hasReadout);

    // "Base" is lit while the readout has no colour of its own and so follows the global one.
    baseButton.setToggleState (! session.selectedHasCustomValueColour(), juce::dontSendNotification);
    updatePreview();
    repaint();
}

void CreateValueTextPanel::updatePreview()
{
    // What the control reads now, so the style is judged on its own value.
    auto text = valueTextFor != nullptr && target.parameter.isNotEmpty() ? valueTextFor (target.parameter) : juce::String();
    // Covers an unset callback, an empty parameter and a callback that answers with nothing.
    if (text.isEmpty())
        text = sampleTextFor (target.parameter);
    previewLabel.setText (text, juce::dontSendNotification);
    previewLabel.setColour (juce::Label::textColourId, session.getSelectedValueColour());
    previewLabel.setFont (marivolute::ui::makeValueTextFont (typefaces.get(),
                                                             previewFontHeight (session.getSelectedValueSizeScale()),
                                                             session.getSelectedValueFontId(),
                                                             session.isGlobalValueTextBold()));
}

void CreateValueTextPanel::openPicker()
{
    // The picker can outlive the panel, so its callback holds this weak pointer instead of a raw
    // one.
    const juce::Component::SafePointer<CreateValueTextPanel> self (this);
    auto picker = std::make_unique<ColourPickerPanel> (session.getSelectedValueColour(), [self] (juce::Colour colour)
    {
        if (auto* panel = self.getComponent())
            panel->pickerColourChanged (colour);
    });
    pickerHolder = launchPicker (std::move (picker), pickButton.getScreenBounds());
}

// The session is written first because both the preview and the swatches read the colour from it.
// The repaint is needed as the swatches are drawn by this panel, not by a child.
void CreateValueTextPanel::pickerColourChanged (juce::Colour colour)
{
    session.setSelectedValueColour (colour);
    updatePreview();
    repaint();
}

// Read at paint time, so the text changes with the repaint at the end of refreshFromSession.
juce::String CreateValueTextPanel::getFootnote() const
{
    return session.selectionHasValueReadout() ? "Local style for selected value only. Position is edited in Placement."
                                              : "Select a value readout-capable control to edit local text.";
}

// The paint methods place the well and the swatches by the bounds set here, so a change to the
// layout moves them too.
void CreateValueTextPanel::resized()
{
    const auto layout = inspectors::layoutValueText (getWidth(), getHeight());
    titleLabel.setBounds (layout.title);
    previewLabel.setBounds (layout.previewLabel);
    fontLabel.setBounds (layout.fontLabel);
    fontBox.setBounds (layout.fontBox);
    sizeLabel.setBounds (layout.sizeLabel);
    sizeSlider.setBounds (layout.sizeSlider);
    colourLabel.setBounds (layout.colourLabel);
    baseButton.setBounds (layout.base);
    pickButton.setBounds (layout.pick);
    resetStyleButton.setBounds (layout.resetStyle);
}

void CreateValueTextPanel::paintOverChildren (juce::Graphics& g)
{
    // The swatches at the buttons' left edges go over the buttons' faces,
    // which would hide them if painted with the panel.
    auto buttonSwatch = [] (juce::Rectangle<int> b)
    {
        // A button 60 wide and 28 high gets a swatch 11 by 14, inset 1 px from the left and 7 px
        // from the top. Smaller buttons shrink it down to zero, not below.
        return juce::Rectangle<int> (b.getX() + 1, b.getY() + 7, juce::jmax (juce::jmin (b.getWidth(), 13) - 2, 0),
                                     juce::jmax (b.getHeight() - 14, 0));
    };
    // Exactly one of the two swatches is drawn as active: "Pick" with a custom colour, "Base"
    // without.
    const bool custom = session.selectedHasCustomValueColour();
    paintSwatch (g, buttonSwatch (baseButton.getBounds()), session.getGlobalValueTextColour(), ! custom);
    paintSwatch (g, buttonSwatch (pickButton.getBounds()), session.getSelectedValueColour(), custom);
}

void CreateValueTextPanel::paintSwatch (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour,
                                        bool active) const
{
    // Half a pixel in and one pixel smaller, so the thin outline runs along pixel centres inside
    // the area: 38 by 12 becomes 37 by 11.
    const juce::Rectangle<float> r (area.getX() + 0.5f, area.getY() + 0.5f, (float) juce::jmax (area.getWidth() - 1, 0),
                                    (float) juce::jmax (area.getHeight() - 1, 0));
    // Replaces the colour's own alpha, so a translucent colour shows at one of these two
    // opacities.
    g.setColour (colour.withAlpha (active ? 0.95f : 0.54f));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (active ? CreateStyle::accent().withAlpha (0.82f) : CreateStyle::borderStrong().withAlpha (0.55f));
    g.drawRoundedRectangle (r, 3.0f, 0.5f);
}

void CreateValueTextPanel::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    CreateStyle::fillHeaderBand (g, getLocalBounds());
    CreateStyle::drawEtchedSeparator (g, { 12, 36, juce::jmax (W - 24, 0), 4 });

    // The well behind the sample readout.
    const auto l = previewLabel.getBounds();
    // Works out as the label's height plus 14. Starting 6 px above the label, a label 30 px high
    // gets a well of 44 that ends 8 px below it.
    const int wellH = juce::jmax (juce::jmax (l.getHeight() + 16, 0) - 2, 0);
    const juce::Rectangle<int> well (l.getX(), l.getY() - 6, l.getWidth(), wellH);
    const juce::Rectangle<float> r (well.getX() + 0.5f, well.getY() + 0.5f, (float) juce::jmax (well.getWidth() - 1, 0),
                                    (float) juce::jmax (wellH - 1, 0));
    if (! well.isEmpty())
    {
        g.setColour (juce::Colours::black.withAlpha (0.28f));
        g.drawRoundedRectangle ({ r.getX() - 1.5f, r.getY() - 0.3f, r.getWidth() + 3.0f, r.getHeight() + 3.0f }, 6.0f, 1.0f);
        g.setColour (juce::Colour (0xff666970u));
        g.fillRoundedRectangle (r, 4.0f);
        {
            // The square tiles would spill over the rounded corners and the far edges, so they are
            // clipped to the outline. The saved state lifts the clip before the border is drawn.
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path outline;
            outline.addRoundedRectangle (r, 4.0f);
            g.reduceClipRegion (outline);
            constexpr int tile = 28;
            // Runs while a tile still starts inside the well: a height of 44 takes two rows, the
            // second cut off by the clip.
            for (int j = 0; j * tile < well.getHeight(); ++j)
                for (int i = 0; i * tile < well.getWidth(); ++i)
                {
                    g.setColour (juce::Colours::white.withAlpha ((i + j) % 2 == 1 ? 0.035f : 0.012f));
                    g.fillRect (well.getX() + i * tile, well.getY() + j * tile, tile, tile);
                }
        }
        g.setColour (CreateStyle::borderStrong().withAlpha (0.58f));
        g.drawRoundedRectangle (r, 4.0f, 0.5f);

        const int wellBottom = well.getBottom();
        g.setColour (juce::Colours::black.withAlpha (0.58f));
        g.fillRoundedRectangle (juce::Rectangle<int> (l.getX() + 5, wellBottom - 20, juce::jmax (l.getWidth() - 10, 0), 14).toFloat(),
                                3.0f);
        g.setColour (CreateStyle::textSecondary().withAlpha (0.86f));
        g.setFont (marivolute::ui::makeUiFont (8.2f, true));
        // This box is taller than the dark strip but shares its centre, 13 px above the well's
        // bottom, so the caption sits in the strip's middle.
        g.drawText ("READOUT", juce::Rectangle<int> (l.getX() + 7, wellBottom - 22, juce::jmax (l.getWidth() - 14, 0), 18),
                    juce::Justification::centred, true);
    }

    const bool custom = session.selectedHasCustomValueColour();
    const auto selected = session.getSelectedValueColour();
    {
        const auto c = colourLabel.getBounds();
        // Skips the label's first 54 px and centres the swatch in the rest: at a width of 130, 76
        // px remain and it starts 73 px in.
        if (! c.isEmpty())
            paintSwatch (g, { c.getX() + 54 + (juce::jmax (c.getWidth() - 54, 0) - 38) / 2, c.getY() + (c.getHeight() - 12) / 2, 38, 12 },
                         selected, custom);
    }

    // A lower panel has no footnote; at exactly 20 px its row starts at y 4.
    if (H >= 20)
    {
        g.setColour (CreateStyle::textSecondary().withAlpha (0.76f));
        g.setFont (marivolute::ui::makeUiFont (8.4f, false));
        g.drawText (getFootnote(), juce::Rectangle<int> (12, H - 16, juce::jmax (W - 24, 0), 6),
                    juce::Justification::centredLeft, true);
    }
}
} // namespace marivolute::create
