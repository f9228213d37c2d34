/*
 * Checks the forms that turn a chosen destination and picture into an EngineAssetRef. The role
 * decides the default type, role and type together decide the record, and the grid form completes
 * that record from the picture's size and its six fields. measureSheetGrid then says whether the
 * grid fits, which the summary label shows by text and colour. Records are compared as one line of
 * text from gridText. The forms are used without opening a window; only the dialog colour test
 * needs a display.
 */
#include "Create/Workspace/AssetImportForms.h"
#include "Create/Look/CreateStyle.h"
#include "UI/WindowTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute::create;

namespace
{
// The two lists run in parallel: the same index names one destination in both, and it is also the
// index the role box selects.
struct Choices
{
    juce::StringArray names;
    std::vector<AssetRoleChoice> list;
    Choices() { buildAssetRoleChoices (names, list); }
};

// Puts the fields in one line, such as "spritesheet 2x2 f4 500x300 p0 m0": columns x rows, frame
// count, frame size, padding, margin. The role and the picture's own size are left out, so tests
// check those separately.
juce::String gridText (const marivolute::EngineAssetRef& r)
{
    return r.layout + " " + juce::String (r.columns) + "x" + juce::String (r.rows) + " f" + juce::String (r.frames) + " "
           + juce::String (r.frame_width) + "x" + juce::String (r.frame_height) + " p" + juce::String (r.padding) + " m"
           + juce::String (r.margin);
}

// Opens the form on the role, then overrides the type silently. This works because makeAssetRef
// reads the current selection of the boxes. An unknown role would quietly test index 0.
marivolute::EngineAssetRef formRef (const Choices& c, const juce::String& role, int typeIndex)
{
    AssetImportForm form (c.names, c.list, findAssetRoleChoice (c.list, role));
    form.getTypeBox().setSelectedItemIndex (typeIndex, juce::dontSendNotification);
    return form.makeAssetRef();
}

// Cleared and fully transparent; the tests depend on its size alone.
juce::Image sheet (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true);
}

/** Types into a field: a text editor reports a change only from the
    message loop, so the change handler is run here directly. */
void type (AssetSheetGridPreviewForm& form, int field, const juce::String& text)
{
    auto& editor = form.getEditor (field);
    // The false keeps the editor from posting its own change message, so the handler runs once,
    // through the direct call below.
    editor.setText (text, false);
    editor.onTextChange();
}

// Finds a button by its visible text and returns null if there is none, so callers assert the
// result before using it.
juce::TextButton* buttonNamed (juce::AlertWindow& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text)
            return b;
    return nullptr;
}
} // namespace

TEST (AssetRoleChoices, TwentyOneDestinationsInDisplayOrder)
{
    const Choices c;
    // Both sizes are asserted first, because the rows below index into the two lists.
    ASSERT_EQ (c.list.size(), 21u);
    ASSERT_EQ (c.names.size(), 21);
    // Category numbers do not rise with the display order: index 17 has category 4 and index 18
    // has category 2. Code must not derive one from the other.
    const struct
    {
        int index, category;
        const char* role;
        const char* name;
    } rows[] = {
        { 0, 0, "background_off", "Panels / NQ panel" }, { 2, 0, "background", "Panels / Panel pair" },
        { 3, 1, "rate_knob", "Knobs / Rate pair" },      { 14, 1, "width_knob_on", "Knobs / Width HQ" },
        { 15, 3, "hq_switch_off", "Switches / Switch NQ" }, { 17, 4, "slider_thumb", "Slider Thumb / Slider thumb" },
        { 18, 2, "mix_knob", "Mix Knob / Mix knob" },    { 20, 5, "library_asset", "Thumbnails / Library asset" },
    };
    for (const auto& r : rows)
    {
        EXPECT_EQ (c.list[(size_t) r.index].category, r.category) << r.index;
        EXPECT_EQ (c.list[(size_t) r.index].role, r.role) << r.index;
        EXPECT_EQ (c.names[r.index], r.name) << r.index;
    }
    EXPECT_EQ (findAssetRoleChoice (c.list, "mix_knob"), 18);
    EXPECT_EQ (findAssetRoleChoice (c.list, ""), 0);
    // An unknown role gives index 0 and not -1, so a caller cannot tell a miss from
    // "background_off".
    EXPECT_EQ (findAssetRoleChoice (c.list, "no_such_role"), 0);
}

TEST (AssetImportForm, DefaultsPerRole)
{
    // Roles with a known sheet carry its full geometry. The others carry a frame size of 0x0, with
    // one column and one row.
    const struct
    {
        const char* role;
        const char* grid;
    } rows[] = {
        { "rate_knob", "spritesheet 10x10 f100 300x300 p12 m12" },
        { "depth_knob_on", "spritesheet 10x10 f100 300x300 p12 m12" },
        { "mix_knob", "spritesheet 10x10 f100 150x150 p12 m12" },
        { "hq_switch_off", "spritesheet 5x5 f25 512x512 p0 m0" },
        { "slider_thumb", "single 1x1 f1 200x400 p0 m0" },
        { "background_on", "single 1x1 f1 0x0 p0 m0" },
        { "engine_thumbnail", "single 1x1 f1 0x0 p0 m0" },
    };
    for (const auto& r : rows)
        EXPECT_EQ (gridText (makeDefaultImportRef (r.role)), r.grid) << r.role;
    // An empty role becomes "library_asset" here, whereas findAssetRoleChoice maps it to index 0,
    // the first panel. The two fallbacks differ.
    EXPECT_EQ (makeDefaultImportRef ("").role, "library_asset");
}

TEST (AssetImportForm, TypeFollowsTheRoleAndShapesTheRecord)
{
    const Choices c;
    {
        AssetImportForm mix (c.names, c.list, 18);
        EXPECT_EQ (mix.getRoleBox().getSelectedItemIndex(), 18);
        EXPECT_EQ (mix.getTypeBox().getText(), "Spritesheet grid");
        AssetImportForm first (c.names, c.list, 0);
        EXPECT_EQ (first.getTypeBox().getText(), "Single image PNG/JPG");
        // An index past the end is clamped to the last of the 21 choices, which is 20.
        AssetImportForm clamped (c.names, c.list, 99);
        EXPECT_EQ (clamped.getRoleBox().getSelectedItemIndex(), 20);
        EXPECT_EQ (mix.getWidth(), 356);
        EXPECT_EQ (mix.getHeight(), 94);

        // Changing the role moves the type with it.
        mix.getRoleBox().setSelectedItemIndex (0, juce::sendNotificationSync);
        // Can be read at once because the synchronous notification runs the role box's handler
        // before returning.
        EXPECT_EQ (mix.getTypeBox().getSelectedItemIndex(), 0);
    }

    // Picking the layout a role has by default keeps its full geometry. Another layout starts
    // afresh: frame size, padding and margin drop to 0. A filmstrip lays the role's 100 frames out
    // in one line, while a role with a single frame gets a small start of 2x2 or 2x1.
    const struct
    {
        const char* role;
        int type;
        const char* grid;
    } rows[] = {
        { "rate_knob", 2, "filmstrip_h 100x1 f100 0x0 p0 m0" },
        { "rate_knob", 1, "spritesheet 10x10 f100 300x300 p12 m12" },
        { "rate_knob", 0, "single 1x1 f1 0x0 p0 m0" },
        { "rate_knob", 3, "filmstrip_v 1x100 f100 0x0 p0 m0" },
        { "background_off", 1, "spritesheet 2x2 f4 0x0 p0 m0" },
        { "background_off", 2, "filmstrip_h 2x1 f2 0x0 p0 m0" },
        { "slider_thumb", 0, "single 1x1 f1 200x400 p0 m0" },
    };
    for (const auto& r : rows)
        EXPECT_EQ (gridText (formRef (c, r.role, r.type)), r.grid) << r.role << " type " << r.type;
}

TEST (AssetSheetGridForm, ProposesFramesFromThePicture)
{
    marivolute::EngineAssetRef ref;
    ref.role = "background_off";
    ref.layout = "spritesheet";
    // With neither padding nor margin the proposed frame is the picture divided by the counts:
    // 1000 / 2 = 500 and 600 / 2 = 300.
    ref.columns = ref.rows = 2;
    AssetSheetGridPreviewForm form (sheet (1000, 600), ref);
    EXPECT_EQ (form.getEditor (AssetSheetGridPreviewForm::frameWidthField).getText(), "500");
    EXPECT_EQ (form.getEditor (AssetSheetGridPreviewForm::frameHeightField).getText(), "300");
    // A zero padding is shown as an empty field, which readGrid below turns back into 0.
    EXPECT_EQ (form.getEditor (AssetSheetGridPreviewForm::paddingField).getText(), "");
    const auto grid = form.readGrid();
    EXPECT_EQ (gridText (grid), "spritesheet 2x2 f4 500x300 p0 m0");
    EXPECT_EQ (grid.width, 1000);
    EXPECT_EQ (grid.height, 600);
    EXPECT_EQ (form.getSummaryLabel().getText(), "2 x 2 grid, 4 frames, 500 x 300 frames over 1000 x 600 image");
    EXPECT_EQ (form.getWidth(), 506);
    EXPECT_EQ (form.getHeight(), 384);
}

TEST (AssetSheetGridForm, KnobSheetFitsExactlyUntilTheMarginGrows)
{
    AssetSheetGridPreviewForm form (sheet (3132, 3132), makeDefaultImportRef ("rate_knob"));
    // The sheet is an exact fit: 10 frames of 300, 9 gaps of 12 and 2 margins of 12 make 3000 +
    // 108 + 24 = 3132.
    EXPECT_TRUE (measureSheetGrid (form.readGrid(), 3132, 3132).fits);
    EXPECT_EQ (form.getSummaryLabel().findColour (juce::Label::textColourId),
               CreateStyle::textSecondary().withAlpha (0.84f));

    // The margin counts on both sides, so one more pixel adds two: 3000 + 108 + 26 = 3134. The
    // change handler has to run for the label to follow.
    type (form, AssetSheetGridPreviewForm::marginField, "13");
    EXPECT_EQ (form.getSummaryLabel().getText(), "Grid too large: 3134 x 3134 over 3132 x 3132 image");
    EXPECT_EQ (form.getSummaryLabel().findColour (juce::Label::textColourId), CreateStyle::danger().withAlpha (0.94f));
}

TEST (AssetSheetGridForm, FieldsReadAsTheDialogMeansThem)
{
    AssetSheetGridPreviewForm form (sheet (3132, 3132), makeDefaultImportRef ("rate_knob"));
    auto& columns = form.getEditor (AssetSheetGridPreviewForm::columnsField);
    auto& padding = form.getEditor (AssetSheetGridPreviewForm::paddingField);

    // readGrid takes the text straight from the fields, so these steps need no change handler to
    // have run.
    columns.setText ("", true);
    EXPECT_EQ (form.readGrid().columns, 10) << "an empty field keeps the value the dialog opened with";
    columns.setText ("0", true);
    // Columns are raised to at least 1, while the padding below may be 0.
    EXPECT_EQ (form.readGrid().columns, 1);
    padding.setText ("0", true);
    EXPECT_EQ (form.readGrid().padding, 0);
    columns.setText ("", false);
    // Inserted at the caret because this path goes through the editor's input filter, which
    // setText bypasses. The letter is dropped and the sixth digit cut off.
    columns.insertTextAtCaret ("12a3456");
    EXPECT_EQ (columns.getText(), "12345") << "five digits at most";
}

TEST (AssetSheetGridForm, FilmstripKeepsItsSingleRowOrColumn)
{
    auto ref = makeDefaultImportRef ("rate_knob");
    ref.layout = "filmstrip_v";
    ref.columns = 1;
    ref.rows = 100;
    AssetSheetGridPreviewForm form (sheet (30, 3000), ref);
    auto& columns = form.getEditor (AssetSheetGridPreviewForm::columnsField);
    EXPECT_EQ (columns.getText(), "1");
    EXPECT_FALSE (columns.isEnabled());
    // Setting text from code works even on a disabled field, so this plants a wrong column count
    // without running the handler. Typing in the rows field then has to restore the 1.
    columns.setText ("7", false);
    type (form, AssetSheetGridPreviewForm::rowsField, "9");
    EXPECT_EQ (columns.getText(), "1") << "typing elsewhere puts it back";
    const auto grid = form.readGrid();
    EXPECT_EQ (grid.columns, 1);
    // Recomputed as 1 column x 9 rows; the 100 frames of the opening record do not survive the
    // edit.
    EXPECT_EQ (grid.frames, 9);
    EXPECT_EQ (grid.layout, "filmstrip_v");

    ref.layout = "single";
    // The grid form has no single layout: a record that arrives as "single" leaves as a
    // spritesheet.
    EXPECT_EQ (AssetSheetGridPreviewForm (sheet (10, 10), ref).readGrid().layout, "spritesheet");
}

TEST (AssetSheetGridForm, FiveDigitFieldsNeitherWrapNorPaintBillionsOfCells)
{
    AssetSheetGridPreviewForm form (sheet (3132, 3132), makeDefaultImportRef ("rate_knob"));
    form.setBounds (0, 0, 506, 384);
    // Each field runs its handler as it is filled, so the summary also has to cope with the mixed
    // sizes in between.
    for (int f : { AssetSheetGridPreviewForm::columnsField, AssetSheetGridPreviewForm::rowsField,
                   AssetSheetGridPreviewForm::frameWidthField, AssetSheetGridPreviewForm::frameHeightField,
                   AssetSheetGridPreviewForm::paddingField, AssetSheetGridPreviewForm::marginField })
        type (form, f, "99999");

    const auto grid = form.readGrid();
    const auto fit = measureSheetGrid (grid, 3132, 3132);
    EXPECT_FALSE (fit.fits);
    // Frames, two margins and 99998 gaps: 9999800001 + 199998 + 9999700002 = 19999700001. The LL
    // suffixes matter, since the products do not fit in an int.
    EXPECT_EQ (fit.neededWidth, 99999LL * 99999 + 2 * 99999LL + 99998LL * 99999);
    EXPECT_EQ (fit.frames, 99999LL * 99999);
    // The record's count is an int and stops at its maximum, while the measured fit keeps the
    // exact 64-bit product.
    EXPECT_EQ (grid.frames, std::numeric_limits<int>::max()) << "saturated, never wrapped into a small count";
    EXPECT_TRUE (form.getSummaryLabel().getText().startsWith ("Grid too large: 19999700001 x "));

    juce::Image canvas (juce::Image::ARGB, 506, 384, true);
    juce::Graphics g (canvas);
    form.paint (g);
    // The margin puts the first cell at 99999, far past the 3132 px picture. The count shows that
    // the loop ends there and does not walk through 99999 x 99999 cells.
    EXPECT_EQ (form.getLastPaintedCellCount(), 0) << "the first cell starts beyond the picture";

    // Small frames: only the cells that start inside the picture are drawn.
    type (form, AssetSheetGridPreviewForm::marginField, "0");
    type (form, AssetSheetGridPreviewForm::paddingField, "0");
    type (form, AssetSheetGridPreviewForm::frameWidthField, "1000");
    type (form, AssetSheetGridPreviewForm::frameHeightField, "1000");
    form.paint (g);
    // Cells now start at multiples of 1000. Those at 0, 1000, 2000 and 3000 lie inside 3132, so 4
    // x 4 = 16 are drawn, the last ones reaching past the edge.
    EXPECT_EQ (form.getLastPaintedCellCount(), 16);
}

TEST (AssetDialogStyles, PaletteOfTheImportAndActionWindows)
{
    // JUCE's alert window lays itself out against the screen it would open
    // on, from its constructor on.
    UITEST_REQUIRE_DISPLAY();
    juce::AlertWindow import ("Import Asset", "", juce::MessageBoxIconType::NoIcon);
    import.addButton ("Choose Image", 1);
    import.addButton ("Cancel", 0);
    // Called after the buttons are added, since the checks below read the colours from the button
    // components themselves.
    styleAssetImportDialog (import);
    EXPECT_EQ (import.findColour (juce::AlertWindow::backgroundColourId), CreateStyle::panelBase());
    auto* choose = buttonNamed (import, "Choose Image");
    ASSERT_NE (choose, nullptr);
    EXPECT_EQ (choose->findColour (juce::TextButton::buttonColourId), CreateStyle::success().darker (0.3f));

    juce::AlertWindow remove ("Delete Asset", "", juce::MessageBoxIconType::NoIcon);
    remove.addButton ("Delete", 1);
    remove.addButton ("Cancel", 0);
    styleAssetActionDialog (remove);
    EXPECT_EQ (remove.findColour (juce::AlertWindow::outlineColourId), CreateStyle::borderMuted());
    auto* confirm = buttonNamed (remove, "Delete");
    ASSERT_NE (confirm, nullptr);
    // The confirming button takes the danger colour here, where the import window gives it the
    // success colour.
    EXPECT_EQ (confirm->findColour (juce::TextButton::buttonColourId), CreateStyle::danger().withAlpha (0.78f));
    EXPECT_EQ (confirm->findColour (juce::TextButton::textColourOffId), juce::Colours::white);

    // This window has a text field and no button, so the same styling function must also work
    // without one to colour.
    juce::AlertWindow rename ("Rename Asset", "", juce::MessageBoxIconType::NoIcon);
    rename.addTextEditor ("name", "x", "Name:");
    styleAssetActionDialog (rename);
    EXPECT_EQ (rename.getTextEditor ("name")->findColour (juce::TextEditor::focusedOutlineColourId),
               CreateStyle::accentStrong());
}
