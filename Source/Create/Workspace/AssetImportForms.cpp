/*
 * Builds the asset records behind the import dialogs and checks frame grids against a picture. A
 * role's requirement gives a default layout, which AssetImportForm preselects and then reconciles
 * with the type the user picks. AssetSheetGridPreviewForm takes such a record together with an
 * image, fills in missing frame sizes and lets the grid be edited; its summary text and its
 * painted overlay both go through readGrid and measureSheetGrid, so they agree on whether the grid
 * fits. The two style functions at the end colour the alert windows, looking their controls up by
 * name.
 */
#include "AssetImportForms.h"
#include "WorkspaceMessageBoxes.h"

#include "Assets/AssetLibraryModel.h"
#include "Assets/AssetRoles.h"
#include "Create/Look/CreateStyle.h"
#include "UI/UiFonts.h"

#include <cmath>
#include <limits>

namespace marivolute::create
{
namespace
{
// Clamps instead of wrapping: 99999 x 99999 = 9,999,800,001 comes out as 2,147,483,647. A plain
// cast could turn such a product into a small, plausible number.
int saturatedInt (juce::int64 value)
{
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
}

// The search starts at 1 because index 0, "single", is also the answer for an unknown layout.
int typeIndexOfLayout (const juce::String& layout)
{
    for (int i = 1; i < 4; ++i)
        if (layout == assetImportTypeLayouts[i])
            return i;
    return 0;
}

// Indexed by AssetSheetGridPreviewForm::Field, so the order here has to follow that enum.
const char* const fieldNames[AssetSheetGridPreviewForm::fieldCount] { "Columns", "Rows", "Frame W", "Frame H", "Padding",
                                                                      "Margin" };

// Returns a reference so that the same mapping serves the constructor, which reads the values, and
// readGrid, which writes them. The default branch stands for marginField.
int& fieldOf (marivolute::EngineAssetRef& ref, int field)
{
    switch (field)
    {
        case AssetSheetGridPreviewForm::columnsField: return ref.columns;
        case AssetSheetGridPreviewForm::rowsField: return ref.rows;
        case AssetSheetGridPreviewForm::frameWidthField: return ref.frame_width;
        case AssetSheetGridPreviewForm::frameHeightField: return ref.frame_height;
        case AssetSheetGridPreviewForm::paddingField: return ref.padding;
        default: return ref.margin;
    }
}

/** One side of a frame size the picture suggests: what is left of the side
    after the margins and paddings, shared by the cells (at least 1). */
int suggestedFrameSide (int imageSide, int cells, int margin, int padding)
{
    // For a 512 px side with 4 cells, margin 4 and padding 2, 512 - 8 - 6 leaves 498, and 498 / 4
    // gives 124. The caller must pass at least one cell because of the division; margins larger
    // than the picture make the remainder negative, and the result is then 1.
    const juce::int64 left = (juce::int64) imageSide - 2 * (juce::int64) margin - (juce::int64) (cells - 1) * padding;
    return saturatedInt (std::max<juce::int64> (1, left / cells));
}
} // namespace

// Runs parallel to assetImportTypeLayouts: the type box is filled in this order and its selected
// index picks the layout string. Reorder both arrays together and keep "single" at index 0, the
// fallback.
const char* const assetImportTypeTexts[4] { "Single image PNG/JPG", "Spritesheet grid", "Filmstrip horizontal",
                                            "Filmstrip vertical" };
const char* const assetImportTypeLayouts[4] { "single", "spritesheet", "filmstrip_h", "filmstrip_v" };

//==============================================================================
void buildAssetRoleChoices (juce::StringArray& names, std::vector<AssetRoleChoice>& choices)
{
    names.clear();
    choices.clear();
    // Names and choices grow in step, so a combo box index is also an index into choices. Empty
    // role slots are skipped before either list is touched, which keeps the two aligned.
    for (const int groupIndex : marivolute::assetRoleGroupDisplayOrder)
    {
        const auto& group = marivolute::assetRoleGroups[(size_t) groupIndex];
        for (int r = 0; r < group.roleCount; ++r)
        {
            const juce::String role (group.roles[(size_t) r]);
            if (role.isEmpty())
                continue;
            choices.push_back ({ groupIndex, role });
            names.add (juce::String (group.title) + " / " + marivolute::getAssetRoleDisplayName (role));
        }
    }
}

// A result of 0 does not prove a match, and it is not a valid index when choices is empty; callers
// have to check for that before indexing.
int findAssetRoleChoice (const std::vector<AssetRoleChoice>& choices, const juce::String& role)
{
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].role == role)
            return (int) i;
    return 0;
}

marivolute::EngineAssetRef makeDefaultImportRef (const juce::String& role)
{
    marivolute::EngineAssetRef ref;
    ref.role = role.isNotEmpty() ? role : juce::String ("library_asset");
    const auto req = marivolute::getAssetRoleRequirement (ref.role);

    if (req.frames > 1)
    {
        // A square frame count becomes a square sheet, others a single row: 64 frames round to a
        // root of 8 and 8 x 8 matches, so the sheet is 8 x 8; 31 frames round to 6, 36 does not
        // match, and the result is a strip of 31 columns. Rounding before the integer check keeps
        // float error in the root from deciding the case.
        const int c = (int) std::lround (std::sqrt ((float) req.frames));
        if (c > 0 && c * c == req.frames)
        {
            ref.layout = "spritesheet";
            ref.columns = ref.rows = c;
        }
        else
        {
            ref.layout = "filmstrip_h";
            ref.columns = req.frames;
            ref.rows = 1;
        }
        ref.frames = req.frames;
        ref.frame_width = req.frameWidth;
        ref.frame_height = req.frameHeight;
        // The requirement has one spacing value, used both between the frames and around the
        // sheet.
        ref.padding = ref.margin = req.padding;
        return ref;
    }

    ref.layout = "single";
    ref.columns = ref.rows = ref.frames = 1;
    // A single picture counts as one frame. Its own frame size wins where the requirement states
    // one, otherwise the overall size is taken.
    ref.frame_width = req.frameWidth > 0 ? req.frameWidth : req.width;
    ref.frame_height = req.frameHeight > 0 ? req.frameHeight : req.height;
    return ref;
}

//==============================================================================
AssetImportForm::AssetImportForm (const juce::StringArray& names, std::vector<AssetRoleChoice> c, int initialIndex)
    : choices (std::move (c))
{
    addAndMakeVisible (roleLabel);
    addAndMakeVisible (roleBox);
    addAndMakeVisible (typeLabel);
    addAndMakeVisible (typeBox);

    roleBox.addItemList (names, 1);
    roleBox.setJustificationType (juce::Justification::centredLeft);
    const int count = (int) choices.size();
    // The inner max keeps the clamp's upper limit at 0 when there are no choices.
    roleBox.setSelectedItemIndex (juce::jlimit (0, std::max (0, count - 1), initialIndex), juce::dontSendNotification);

    for (int i = 0; i < 4; ++i)
        typeBox.addItem (assetImportTypeTexts[i], i + 1);
    typeBox.setJustificationType (juce::Justification::centredLeft);

    roleBox.onChange = [this] { roleChanged(); };
    // The selection above was made without a notification, so the type has to be matched to the
    // initial role by hand.
    roleChanged();
    // Comes last because the size change calls resized(), which places the children. The height is
    // two rows of 40 with a gap of 14 between them.
    setSize (356, 94);
}

AssetImportForm::~AssetImportForm() = default;

void AssetImportForm::resized()
{
    auto r = getLocalBounds();
    auto top = r.removeFromTop (40);
    roleLabel.setBounds (top.removeFromTop (13));
    roleBox.setBounds (top);
    r.removeFromTop (14);
    auto second = r.removeFromTop (40);
    typeLabel.setBounds (second.removeFromTop (13));
    typeBox.setBounds (second);
}

void AssetImportForm::roleChanged()
{
    // Leaves before the clamp below, whose upper limit would be -1 for an empty list.
    if (choices.empty())
        return;
    // The box reports -1 when nothing is selected; the clamp turns that into the first choice.
    const int i = juce::jlimit (0, (int) choices.size() - 1, roleBox.getSelectedItemIndex());
    const auto d = makeDefaultImportRef (choices[(size_t) i].role);
    typeBox.setSelectedItemIndex (typeIndexOfLayout (d.layout), juce::dontSendNotification);
}

marivolute::EngineAssetRef AssetImportForm::makeAssetRef() const
{
    // Starts from the role's default grid, then bends it to the type the user picked, which may
    // differ from the one the role suggests. The branches at the end make columns, rows and frames
    // consistent with that layout.
    marivolute::EngineAssetRef ref;
    if (! choices.empty())
        ref.role = choices[(size_t) juce::jlimit (0, (int) choices.size() - 1, roleBox.getSelectedItemIndex())].role;
    if (ref.role.isEmpty())
        ref.role = "library_asset";

    const int type = typeBox.getSelectedItemIndex();
    ref.layout = type >= 1 && type <= 3 ? assetImportTypeLayouts[type] : assetImportTypeLayouts[0];

    const auto d = makeDefaultImportRef (ref.role);
    ref.columns = d.columns;
    ref.rows = d.rows;
    ref.frames = d.frames;
    // Frame size and spacing carry over when the picked layout is the one the role suggests; for
    // another layout they would describe the wrong grid. A frame size left at 0 is what the
    // AssetSheetGridPreviewForm constructor replaces with one worked out from the picture.
    const bool sameLayout = d.layout == ref.layout;
    ref.frame_width = sameLayout ? d.frame_width : 0;
    ref.frame_height = sameLayout ? d.frame_height : 0;
    ref.padding = sameLayout ? d.padding : 0;
    ref.margin = sameLayout ? d.margin : 0;

    if (ref.layout == "single")
    {
        ref.columns = ref.rows = ref.frames = 1;
        ref.padding = ref.margin = 0;
    }
    else if (ref.layout == "filmstrip_h")
    {
        // The total frame count is laid out in one row: a role that defaults to an 8 x 8 sheet
        // becomes 64 columns. A one-frame role still gets 2 columns, the least this form gives a
        // strip.
        const int n = ref.frames > 1 ? ref.frames : ref.columns;
        ref.columns = std::max (n, 2);
        ref.rows = 1;
        ref.frames = ref.columns;
    }
    else if (ref.layout == "filmstrip_v")
    {
        ref.columns = 1;
        // Same rule turned on its side: a default strip of 31 columns becomes 31 rows.
        const int n = ref.frames > 1 ? ref.frames : ref.rows;
        ref.rows = std::max (n, 2);
        ref.frames = ref.rows;
    }
    else
    {
        // A role with a single frame starts here as a 2 x 2 sheet with 4 frames. The total is
        // recomputed because the minimums may have changed either side.
        ref.columns = std::max (ref.columns, 2);
        ref.rows = std::max (ref.rows, 2);
        ref.frames = ref.columns * ref.rows;
    }
    return ref;
}

//==============================================================================
SheetGridFit measureSheetGrid (const marivolute::EngineAssetRef& g, int imageWidth, int imageHeight)
{
    SheetGridFit fit;
    // Widened to 64 bits before multiplying. With 4 columns of 124, margin 4 and padding 2, the
    // width needed is 496 + 8 + 6 = 510, which fits a 512 px picture. Padding lies between cells,
    // so one column adds none, and the max keeps zero columns from subtracting some.
    const juce::int64 columns = g.columns, rows = g.rows;
    fit.neededWidth = (juce::int64) g.frame_width * columns + 2 * (juce::int64) g.margin
                      + std::max<juce::int64> (columns - 1, 0) * g.padding;
    fit.neededHeight = (juce::int64) g.frame_height * rows + 2 * (juce::int64) g.margin
                       + std::max<juce::int64> (rows - 1, 0) * g.padding;
    fit.frames = columns * rows;
    // A grid smaller than the picture counts as fitting; unused pixels at the right or bottom are
    // accepted.
    fit.fits = fit.neededWidth <= imageWidth && fit.neededHeight <= imageHeight;
    return fit;
}

// Brings the record into a valid state before the editors are filled from it. A layout that is
// neither kind of filmstrip is treated as a sheet, so a "single" record becomes a "spritesheet"
// here.
AssetSheetGridPreviewForm::AssetSheetGridPreviewForm (juce::Image im, marivolute::EngineAssetRef r)
    : image (std::move (im)), ref (std::move (r))
{
    if (ref.layout == "filmstrip_h")
        ref.rows = 1;
    else if (ref.layout == "filmstrip_v")
        ref.columns = 1;
    else if (ref.layout != "spritesheet")
        ref.layout = "spritesheet";
    // Has to come before the frame sizes are suggested, since suggestedFrameSide divides by these
    // counts.
    ref.columns = std::max (1, ref.columns);
    ref.rows = std::max (1, ref.rows);

    if (ref.frame_width <= 0)
        ref.frame_width = suggestedFrameSide (image.getWidth(), ref.columns, ref.margin, ref.padding);
    if (ref.frame_height <= 0)
        ref.frame_height = suggestedFrameSide (image.getHeight(), ref.rows, ref.margin, ref.padding);

    for (int f = 0; f < fieldCount; ++f)
    {
        labels[f].setText (fieldNames[f], juce::dontSendNotification);
        addAndMakeVisible (labels[f]);
        auto& editor = editors[f];
        addAndMakeVisible (editor);
        // Five digits without a sign limit a field to 0 to 99999, which keeps the 64-bit products
        // in measureSheetGrid far from overflowing.
        editor.setInputRestrictions (5, "0123456789");
        editor.setJustification (juce::Justification::centredLeft);
        const int value = fieldOf (ref, f);
        // A value of 0 is shown as an empty field, and readGrid takes an empty field to mean the
        // stored value, so the round trip loses nothing.
        editor.setText (value > 0 ? juce::String (value) : juce::String(), false);
    }

    addAndMakeVisible (summaryLabel);
    summaryLabel.setJustificationType (juce::Justification::centredLeft);
    summaryLabel.setFont (marivolute::ui::makeUiFont (8.4f, true));

    // A filmstrip has one row (or column): that field is fixed at 1.
    const int fixedField = ref.layout == "filmstrip_h" ? rowsField : ref.layout == "filmstrip_v" ? columnsField : -1;
    if (fixedField >= 0)
    {
        editors[fixedField].setText ("1", false);
        editors[fixedField].setEnabled (false);
    }

    // Attached after the initial texts are set, so filling the editors does not run the summary on
    // a half-built form.
    for (auto& editor : editors)
        editor.onTextChange = [this, fixedField]
        {
            // Disabling the editor stops typing but not setText from code, so the fixed value is
            // put back here. The write sends no change message and therefore does not call this
            // handler again.
            if (fixedField >= 0 && editors[fixedField].getText() != "1")
                editors[fixedField].setText ("1", false);
            updateSummary();
            repaint();
        };

    updateSummary();
    setSize (506, 384);
}

AssetSheetGridPreviewForm::~AssetSheetGridPreviewForm() = default;

marivolute::EngineAssetRef AssetSheetGridPreviewForm::readGrid() const
{
    // Works on a copy, so the role and the other values without a field pass through, and the
    // stored record stays as the fallback for empty fields.
    auto g = ref;
    g.width = image.getWidth();
    g.height = image.getHeight();
    for (int f = 0; f < fieldCount; ++f)
    {
        const auto text = editors[f].getText().trim();
        // Clearing a field while typing falls back to the value the form was opened with, not to
        // 0.
        if (text.isNotEmpty())
            fieldOf (g, f) = std::max (0, text.getIntValue());
        // Columns come before rows in the enum, so both have been read by now and the filmstrip's
        // fixed side can overrule what its editor holds.
        if (f == rowsField)
        {
            if (g.layout == "filmstrip_h")
                g.rows = 1;
            else if (g.layout == "filmstrip_v")
                g.columns = 1;
        }
    }
    // A typed 0 becomes 1 for counts and frame sizes. The cell loops in paint rely on this: a
    // frame of at least 1 px makes them advance.
    g.columns = std::max (1, g.columns);
    g.rows = std::max (1, g.rows);
    g.frame_width = std::max (1, g.frame_width);
    g.frame_height = std::max (1, g.frame_height);
    g.padding = std::max (0, g.padding);
    g.margin = std::max (0, g.margin);
    // Past an int the store refuses the grid anyway; it must not wrap into one it accepts.
    g.frames = saturatedInt ((juce::int64) g.columns * g.rows);
    return g;
}

void AssetSheetGridPreviewForm::updateSummary()
{
    // Goes through the same two calls as paint, so the text and the colour of the overlay change
    // together.
    const auto g = readGrid();
    const auto fit = measureSheetGrid (g, image.getWidth(), image.getHeight());
    juce::String text;
    if (fit.fits)
    {
        text << g.columns << " x " << g.rows << " grid, " << fit.frames << " frames, " << g.frame_width << " x "
             << g.frame_height << " frames over " << image.getWidth() << " x " << image.getHeight() << " image";
        summaryLabel.setColour (juce::Label::textColourId, CreateStyle::textSecondary().withAlpha (0.84f));
    }
    else
    {
        text << "Grid too large: " << fit.neededWidth << " x " << fit.neededHeight << " over " << image.getWidth()
             << " x " << image.getHeight() << " image";
        summaryLabel.setColour (juce::Label::textColourId, CreateStyle::danger().withAlpha (0.94f));
    }
    summaryLabel.setText (text, juce::dontSendNotification);
}

void AssetSheetGridPreviewForm::resized()
{
    auto r = getLocalBounds();
    previewArea = r.removeFromTop (238);
    r.removeFromTop (8);
    summaryLabel.setBounds (r.removeFromTop (16));
    r.removeFromTop (8);
    auto firstRow = r.removeFromTop (42);
    r.removeFromTop (7);
    auto secondRow = r.removeFromTop (42);

    // Places three consecutive fields, so the rows follow the enum order: columns, rows and frame
    // width, then frame height, padding and margin. At 506 px the first two cells are 163 wide and
    // the last takes the remaining 164, which absorbs the rounding.
    auto layRow = [this] (juce::Rectangle<int> row, int firstField)
    {
        const int w3 = (row.getWidth() - 16) / 3;
        for (int i = 0; i < 3; ++i)
        {
            auto cell = i < 2 ? row.removeFromLeft (w3) : row;
            if (i < 2)
                row.removeFromLeft (8);
            labels[firstField + i].setBounds (cell.removeFromTop (14));
            editors[firstField + i].setBounds (cell);
        }
    };
    layRow (firstRow, columnsField);
    layRow (secondRow, frameHeightField);
}

void AssetSheetGridPreviewForm::paint (juce::Graphics& gfx)
{
    // Reset ahead of the early return, so a paint without a picture reports 0 cells rather than
    // the previous count.
    lastPaintedCells = 0;
    CreateStyle::paintSelectionCard (gfx, previewArea, false, juce::Colours::transparentBlack, 0.0f);
    if (! image.isValid())
        return;

    const auto area = previewArea.toFloat();
    const float x0 = area.getX() + 0.5f, y0 = area.getY() + 0.5f;
    const float w0 = std::max (area.getWidth() - 1.0f, 0.0f), h0 = std::max (area.getHeight() - 1.0f, 0.0f);
    gfx.setColour (juce::Colours::black.withAlpha (0.35f));
    gfx.fillRoundedRectangle (x0 + 5.0f, y0 + 5.0f, std::max (w0 - 10.0f, 0.0f), std::max (h0 - 10.0f, 0.0f), 4.0f);

    const float aw = std::max (w0 - 16.0f, 0.0f), ah = std::max (h0 - 16.0f, 0.0f);
    const int imageWidth = image.getWidth(), imageHeight = image.getHeight();
    const float iw = (float) std::max (imageWidth, 1), ih = (float) std::max (imageHeight, 1);
    // One scale for both directions keeps the proportions. At the form's initial size, the 506 x
    // 238 preview leaves 489 x 221 inside its insets, so a 512 x 512 sheet is drawn at about 0.43,
    // 221 px on a side.
    const float s = std::min (aw / iw, ah / ih);
    const auto picture = juce::Rectangle<float> (s * iw, s * ih).withCentre ({ x0 + 8.0f + aw * 0.5f, y0 + 8.0f + ah * 0.5f });
    gfx.drawImage (image, picture, juce::RectanglePlacement::stretchToFit);

    gfx.setColour (CreateStyle::borderMuted().withAlpha (0.72f));
    gfx.drawRoundedRectangle (picture, 2.0f, 0.5f);

    // Read from the editors on each paint, so the overlay shows what is typed now and not the
    // stored record.
    const auto g = readGrid();
    const auto fit = measureSheetGrid (g, imageWidth, imageHeight);
    const auto colour = fit.fits ? CreateStyle::accent().withAlpha (0.88f) : CreateStyle::danger().withAlpha (0.9f);
    gfx.setColour (colour);
    // Converts sheet pixels to screen pixels; the grid is computed in whole sheet pixels and
    // scaled at the moment of drawing.
    const float sx = picture.getWidth() / iw, sy = picture.getHeight() / ih;

    // Only cells that start inside the picture are drawn: a grid of
    // five-digit fields would otherwise visit billions of cells.
    const juce::int64 stepX = (juce::int64) g.frame_width + g.padding, stepY = (juce::int64) g.frame_height + g.padding;
    for (juce::int64 r = 0; r < g.rows; ++r)
    {
        // With margin 4, frames of 124 and padding 2, cells start at 4, 130, 256 and 382. Starts
        // grow by at least 1 px per step, so the first one past the edge ends the loop and the
        // cell count is bounded by the picture's pixels.
        const juce::int64 top = r * stepY + g.margin;
        if (top >= imageHeight)
            break;
        for (juce::int64 c = 0; c < g.columns; ++c)
        {
            const juce::int64 left = c * stepX + g.margin;
            if (left >= imageWidth)
                break;
            // A cell that starts inside but ends outside is drawn at full size, so the overhang
            // shows; such a grid does not fit and is already in the danger colour.
            gfx.drawRect (juce::Rectangle<float> (picture.getX() + (float) left * sx, picture.getY() + (float) top * sy,
                                                  (float) g.frame_width * sx, (float) g.frame_height * sy),
                          1.0f);
            ++lastPaintedCells;
        }
    }

    if (g.margin > 0)
    {
        gfx.setColour (colour.withAlpha (0.36f));
        // The inset is scaled per axis like the cells, so the line meets the outer edges of the
        // first column and row.
        gfx.drawRect (picture.reduced ((float) g.margin * sx, (float) g.margin * sy), 1.0f);
    }
}

//==============================================================================
void styleAssetImportDialog (juce::AlertWindow& window)
{
    window.setColour (juce::AlertWindow::backgroundColourId, CreateStyle::panelBase());
    window.setColour (juce::AlertWindow::textColourId, CreateStyle::textPrimary());
    window.setColour (juce::AlertWindow::outlineColourId, CreateStyle::borderMuted());

    // A name the window does not have is skipped, so the same function can serve windows with
    // different buttons.
    for (const char* name : { "Choose Image", "Import" })
        if (auto* button = findAlertButton (window, name))
        {
            button->setColour (juce::TextButton::buttonColourId, CreateStyle::success().darker (0.3f));
            button->setColour (juce::TextButton::textColourOffId, CreateStyle::textPrimary());
            button->setColour (juce::TextButton::textColourOnId, CreateStyle::textPrimary());
        }
    if (auto* cancel = findAlertButton (window, "Cancel"))
    {
        cancel->setColour (juce::TextButton::buttonColourId, CreateStyle::textMuted().darker (0.65f));
        cancel->setColour (juce::TextButton::textColourOffId, CreateStyle::textSecondary().brighter (0.1f));
        cancel->setColour (juce::TextButton::textColourOnId, CreateStyle::textPrimary().withAlpha (0.92f));
    }
}

void styleAssetActionDialog (juce::AlertWindow& window)
{
    window.setColour (juce::AlertWindow::backgroundColourId, CreateStyle::panelBase());
    window.setColour (juce::AlertWindow::textColourId, CreateStyle::textPrimary());
    window.setColour (juce::AlertWindow::outlineColourId, CreateStyle::borderMuted());

    // The lookup gives null when the window has no such editor, which lets one function style
    // dialogs with different contents; the combo box below is handled the same way.
    if (auto* editor = window.getTextEditor ("name"))
    {
        editor->setColour (juce::TextEditor::backgroundColourId, CreateStyle::cardFillDark());
        editor->setColour (juce::TextEditor::textColourId, CreateStyle::textPrimary());
        editor->setColour (juce::TextEditor::outlineColourId, CreateStyle::borderMuted());
        editor->setColour (juce::TextEditor::focusedOutlineColourId, CreateStyle::accentStrong());
    }
    if (auto* box = window.getComboBoxComponent ("destination"))
    {
        box->setColour (juce::ComboBox::backgroundColourId, CreateStyle::cardFillDark());
        box->setColour (juce::ComboBox::textColourId, CreateStyle::textPrimary());
        box->setColour (juce::ComboBox::outlineColourId, CreateStyle::borderMuted());
        box->setColour (juce::ComboBox::focusedOutlineColourId, CreateStyle::accentStrong());
        // Sets the window's current look directly on the box; a look given to the window later
        // does not reach it by inheritance.
        box->setLookAndFeel (&window.getLookAndFeel());
    }
    for (const char* name : { "Rename", "Move" })
        if (auto* button = findAlertButton (window, name))
        {
            button->setColour (juce::TextButton::buttonColourId, CreateStyle::accent().withAlpha (0.68f));
            button->setColour (juce::TextButton::textColourOffId, CreateStyle::textPrimary());
        }
    if (auto* button = findAlertButton (window, "Delete"))
    {
        button->setColour (juce::TextButton::buttonColourId, CreateStyle::danger().withAlpha (0.78f));
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    }
}
} // namespace marivolute::create
