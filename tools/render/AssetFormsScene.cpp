// marivolute-render asset-forms: the forms of the workspace's asset import
// dialogs as the dialogs show them: the role and type form for three roles,
// and the grid form over a generated 3132 x 3132 knob sheet, once fitting
// and once with a margin that makes the grid too large.

#include "RenderCommands.h"
#include "RenderSupport.h"

#include "Assets/AssetLibraryModel.h"
#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Create/Look/CreateStyle.h"
#include "Create/Workspace/AssetImportForms.h"
#include "UI/UiFonts.h"

namespace marivolute::render
{
using namespace marivolute::create;

namespace
{
/** A knob sheet laid out exactly as the knob roles expect: 10 x 10 frames of
    300 px, 12 px padding and margin, the pointer turning frame by frame. */
juce::Image makeKnobSheet()
{
    // The side follows from the layout: 12 px of margin plus ten steps of 312 px (frame and gap)
    // make 12 + 3120 = 3132. The last frame ends at 3120, which leaves the same 12 px at the right
    // and bottom. Change one of the three numbers and the others have to follow.
    constexpr int frame = 300, gap = 12, side = 3132;
    juce::Image sheet (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff101114));
    for (int i = 0; i < 100; ++i)
    {
        // Frames run row by row. Frame 37 has column 7 and row 3, so it starts at x = 12 + 7 x 312
        // = 2196 and y = 12 + 3 x 312 = 948.
        const auto cell = juce::Rectangle<int> (gap + (i % 10) * (frame + gap), gap + (i / 10) * (frame + gap), frame, frame)
                              .toFloat();
        g.setColour (juce::Colour (0xff2b2d34));
        g.fillRect (cell);
        const auto knob = cell.reduced (40.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd8dbe2), knob.getTopLeft(), juce::Colour (0xff4a4d56),
                                                 knob.getBottomRight(), false));
        g.fillEllipse (knob);
        // Angles are radians clockwise from twelve o'clock. Frame 0 points to -2.4 and frame 99 to
        // 2.4; mapping to 99 rather than 100 lets the last frame reach the end of the turn.
        const float angle = juce::jmap ((float) i, 0.0f, 99.0f, -2.4f, 2.4f);
        const auto c = knob.getCentre();
        g.setColour (juce::Colour (0xfff05a28));
        // The knob is 220 px wide, so the pointer is 0.42 x 220 = 92.4 px long and stays inside
        // the rim at 110 px.
        g.drawLine ({ c, c.getPointOnCircumference (knob.getWidth() * 0.42f, angle) }, 14.0f);
    }
    return sheet;
}

/** A dialog's frame around a form: the window colours, its title and message. */
void paintDialog (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& message)
{
    g.setColour (CreateStyle::panelBase());
    g.fillRect (area);
    g.setColour (CreateStyle::borderMuted());
    g.drawRect (area);
    g.setColour (CreateStyle::textPrimary());
    g.setFont (marivolute::ui::makeUiFont (15.0f, true));
    g.drawText (title, area.reduced (16, 10).removeFromTop (22), juce::Justification::centredLeft);
    g.setFont (marivolute::ui::makeUiFont (11.0f, false));
    g.setColour (CreateStyle::textSecondary());
    // removeFromTop for the title worked on a temporary copy of the rectangle, so the title's
    // space is skipped again here. The title covers 10 to 32 px below the window's top and the
    // message 34 to 64, which keeps both clear of the forms placed at 76.
    g.drawFittedText (message, area.reduced (16, 10).withTrimmedTop (24).removeFromTop (30), juce::Justification::topLeft, 2);
}

void styleCombo (juce::ComboBox& box)
{
    box.setColour (juce::ComboBox::backgroundColourId, CreateStyle::cardFillDark());
    box.setColour (juce::ComboBox::textColourId, CreateStyle::textPrimary());
    box.setColour (juce::ComboBox::outlineColourId, CreateStyle::borderMuted());
}

void styleLabel (juce::Label& label, float alpha, float height)
{
    // withAlpha replaces the alpha of the text colour, it does not multiply it.
    label.setColour (juce::Label::textColourId, CreateStyle::textPrimary().withAlpha (alpha));
    label.setFont (marivolute::ui::makeUiFont (height, true));
}

void paintImportForm (juce::Graphics& g, juce::LookAndFeel& lookAndFeel, juce::Point<int> at, const juce::String& role)
{
    // names and choices are filled by one call, and findAssetRoleChoice then turns the role's id
    // into the choice the form opens with.
    juce::StringArray names;
    std::vector<AssetRoleChoice> choices;
    buildAssetRoleChoices (names, choices);
    AssetImportForm form (names, choices, findAssetRoleChoice (choices, role));
    form.setLookAndFeel (&lookAndFeel);
    styleCombo (form.getRoleBox());
    styleCombo (form.getTypeBox());
    styleLabel (form.getRoleLabel(), 0.88f, 10.0f);
    styleLabel (form.getTypeLabel(), 0.88f, 10.0f);

    const juce::Rectangle<int> window (at.x, at.y, 460, 248);
    paintDialog (g, window, "Import Asset",
                 "Choose the role and source type. Spritesheets and filmstrips open a live grid preview after you pick "
                 "the image.");
    form.setTopLeftPosition (window.getX() + 52, window.getY() + 76);
    paintComponent (g, form);
    // The look-and-feel belongs to the caller and serves several forms in turn; each form only
    // borrows it and lets it go before it is destroyed.
    form.setLookAndFeel (nullptr);
}

void paintGridForm (juce::Graphics& g, juce::LookAndFeel& lookAndFeel, juce::Point<int> at, const juce::Image& sheet,
                    const juce::String& margin)
{
    AssetSheetGridPreviewForm form (sheet, makeDefaultImportRef ("rate_knob"));
    form.setLookAndFeel (&lookAndFeel);
    for (int f = 0; f < AssetSheetGridPreviewForm::fieldCount; ++f)
    {
        auto& editor = form.getEditor (f);
        editor.setColour (juce::TextEditor::backgroundColourId, CreateStyle::cardFillDark());
        editor.setColour (juce::TextEditor::textColourId, CreateStyle::textPrimary());
        editor.setColour (juce::TextEditor::outlineColourId, CreateStyle::borderMuted());
        styleLabel (form.getFieldLabel (f), 0.86f, 8.3f);
    }
    // An empty margin keeps the value the form took from the default import reference, which is
    // the fitting case.
    if (margin.isNotEmpty())
    {
        auto& editor = form.getEditor (AssetSheetGridPreviewForm::marginField);
        // With false, setText sends no change notice, so the callback is called by hand. That way
        // the form has reacted to the new margin before it is painted, without a running message
        // loop. The call needs a callback set by the form, as an empty std::function throws.
        editor.setText (margin, false);
        editor.onTextChange();
    }

    const juce::Rectangle<int> window (at.x, at.y, 610, 520);
    paintDialog (g, window, "Spritesheet Grid", "Adjust the live grid over the image, then import when the frames line up.");
    form.setTopLeftPosition (window.getX() + 52, window.getY() + 76);
    paintComponent (g, form);
    form.setLookAndFeel (nullptr);
}
} // namespace

// Returns 2 for unusable arguments, 1 when the picture cannot be written and 0 on success.
int runAssetForms (const juce::StringArray& args)
{
    Options options;
    if (! options.parse (args, { "png" }))
        return 2;
    // The comma operator runs fail for its message, drops its result and returns 2.
    if (options.get ("png").isEmpty())
        return fail ("--png needs a file name"), 2;

    TemporaryUserFolders folders ("marivolute-render-asset-forms");
    CreatePanelLookAndFeel lookAndFeel;
    const auto sheet = makeKnobSheet();

    // The lower forms end at 288 + 520 = 808 and the rightmost upper one at 980 + 460 = 1440, so
    // both rows fit with a small border.
    juce::Image image (juce::Image::ARGB, 1460, 820, true, juce::SoftwareImageType());
    {
        // The graphics context lives in its own block, so drawing is finished before the image is
        // written.
        juce::Graphics g (image);
        g.fillAll (CreateStyle::surfaceDeep());
        paintImportForm (g, lookAndFeel, { 20, 20 }, "background_off");
        paintImportForm (g, lookAndFeel, { 500, 20 }, "rate_knob");
        paintImportForm (g, lookAndFeel, { 980, 20 }, "slider_thumb");
        paintGridForm (g, lookAndFeel, { 20, 288 }, sheet, {});
        // With a margin on both sides the grid takes 2 x 13 + 10 x 300 + 9 x 12 = 3134 px, two
        // more than the sheet has; with 12 it takes exactly 3132.
        paintGridForm (g, lookAndFeel, { 650, 288 }, sheet, "13");
    }
    return writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
}
} // namespace marivolute::render
