// marivolute-render workspace-cards: every library card and painting-kit
// piece of the engine workspace in each of its states, on one sheet.

#include "RenderCommands.h"
#include "RenderSupport.h"
#include "WorkspaceFixture.h"

#include "Assets/AssetLibraryModel.h"
#include "Create/Look/CreateStyle.h"
#include "Create/Model/CreateSession.h"
#include "Create/Workspace/CardUtilities.h"
#include "Create/Workspace/LibraryCards.h"
#include "Create/Workspace/LibraryLists.h"
#include "Create/Workspace/PaintingKit.h"
#include "Processor/PluginProcessor.h"
#include "UI/UiFonts.h"
#include "UI/UiIcons.h"

#include <BinaryData.h>

namespace marivolute::render
{
namespace
{
using namespace marivolute::create;
using R = juce::Rectangle<int>;

// Returns an owning pointer, which the caller must keep alive while painting because the paint
// functions borrow it raw. The resource lookup fills in size, which the SVG loader needs along
// with the data.
std::unique_ptr<juce::Drawable> icon (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return marivolute::ui::createIconFromSvg (data, size);
}

/** Engine cards: one row per size class, one column per state. */
int paintEngineCards (juce::Graphics& g, int y, const std::vector<CreateEngineListItem>& engines)
{
    sheetCaption (g, "Engine cards (columns: plain, selected, hovered, mid-sheen 0.45, hovered at sheen 0.8)", { 20, y, 1200, 22 }, true);
    y += 28;
    struct Size { int w, h; const char* name; };
    // The widest card, 150, has to stay under the column step of 170 used below.
    const Size sizes[] = { { 70, 62, "70 x 62 compact" }, { 85, 110, "85 x 110 compact" }, { 86, 82, "86 x 82 roomy" },
                           { 96, 94, "96 x 94 large" }, { 150, 150, "150 x 150 large" } };
    for (const auto& size : sizes)
    {
        sheetCaption (g, size.name, { 20, y, 130, size.h });
        for (int state = 0; state < 5; ++state)
        {
            // Engines repeat when there are fewer than five: with two, the states show 0, 1, 0, 1,
            // 0. The list cannot be empty here, since LibrarySheet::open refuses an empty library
            // and the modulo relies on that.
            const auto& engine = engines[(size_t) state % engines.size()];
            const R r { 160 + state * 170, y, size.w, size.h };
            // States 0 to 4 follow the caption's columns. A sheen of -1 is passed where no sheen
            // is wanted; state 4 combines hover with sheen to show both at once.
            paintEngineCard (g, r, engine, state == 1, state == 2 || state == 4, state == 3 ? 0.45f : state == 4 ? 0.8f : -1.0f);
        }
        y += size.h + 10;
    }

    sheetCaption (g, "Every engine of the library at 120 x 120 (the current one selected)", { 20, y, 1200, 22 });
    y += 26;
    // Ten cards is the limit for one row: the tenth starts at 1190 and ends at 1310, inside the
    // 1400 wide sheet.
    for (size_t i = 0; i < engines.size() && i < 10; ++i)
        paintEngineCard (g, { 20 + (int) i * 130, y, 120, 120 }, engines[i], engines[i].isCurrent, false, -1.0f);
    return y + 134;
}

// Paints one row per card size, walking the role groups in display order, and returns the y below
// the last row. The counts come from the real asset list, so a fixture asset with a deleted PNG
// can show up as missing.
int paintCategoryCards (juce::Graphics& g, int y, const std::vector<CreateAssetListItem>& assets)
{
    sheetCaption (g, "Asset group cards: compact 80 x 70, strip 130 x 90, roomy 130 x 120, strip 200 x 90 (hovered: Knobs; mid-sheen: Switches)",
             { 20, y, 1200, 22 }, true);
    y += 28;
    const std::pair<int, int> sizes[] = { { 80, 70 }, { 130, 90 }, { 130, 120 }, { 200, 90 } };
    for (const auto& [w, h] : sizes)
    {
        int x = 20;
        for (const int index : marivolute::assetRoleGroupDisplayOrder)
        {
            // The display order holds indices into the group table, so index names a group, not a
            // position in the row.
            const auto& group = marivolute::assetRoleGroups[(size_t) index];
            const int yours = group.countPresentItems (assets), missing = group.countMissingItems (assets);
            const int factory = (int) factoryAssetsOfGroup (index).size();
            // Hover and sheen are tied to group indices 1 and 3, which the caption calls Knobs and
            // Switches; if the group table is reordered, the caption must follow.
            paintAssetCategoryCard (g, { x, y, w, h }, group, yours, missing, factory, index == 1, index == 3 ? 0.5f : -1.0f);
            x += w + 14;
            // Stops the row when the next card would pass 1390. At width 200 the step is 214, so x
            // is 1304 after the sixth card, 1504 is too far, and the row ends there.
            if (x + w > 1390)
                break;
        }
        y += h + 10;
    }
    return y + 6;
}

int paintArtAndBadges (juce::Graphics& g, int y, const std::vector<CreateEngineListItem>& engines)
{
    sheetCaption (g, "Fitted art, framed role art, role badges and nav buttons", { 20, y, 1200, 22 }, true);
    y += 28;
    int x = 20;
    // The first engine supplies the art. Because runWorkspaceCards moves user engines to the
    // front, that is a user engine whenever one exists; with no engines the painters get an empty
    // list.
    const std::vector<marivolute::EngineAssetRef> assets = engines.empty() ? std::vector<marivolute::EngineAssetRef>() : engines[0].assets;
    for (const auto* role : { "background_off", "rate_knob", "slider_thumb", "mix_knob", "hq_switch_off", "engine_thumbnail" })
    {
        paintFramedArtwork (g, { x, y, 110, 80 }, role, 1, assets);
        paintRoleArtwork (g, { x, y + 86, 110, 80 }, role, 2, assets);
        // The badge uses the same rectangle as the role art, so it must be painted after it to
        // stay visible.
        paintRoleBadge (g, { x, y + 86, 110, 80 }, role);
        sheetCaption (g, assetRoleDisplayName (role), { x, y + 170, 110, 16 });
        x += 122;
    }

    const char* navs[] = { "BACK", "cancel", "SELECT" };
    // x has moved past the six roles to 752, so the buttons stack at x 762 with a 30 pixel step.
    for (int i = 0; i < 3; ++i)
        paintNavButton (g, { x + 10, y + 10 + i * 30, 58, 22 }, navs[i]);
    return y + 196;
}

// The three icons are borrowed for the call only. Paints four groups from top to bottom, moving y
// on after each, and returns the y below the chips.
int paintGlyphsAndButtons (juce::Graphics& g, int y, const juce::Drawable* newIcon, const juce::Drawable* loadIcon,
                           const juce::Drawable* editIcon)
{
    sheetCaption (g, "Action glyphs (drawn when a button has no icon)", { 20, y, 1200, 22 }, true);
    y += 26;
    int x = 20;
    for (const auto* text : { "NEW", "+", "LOAD", "EDIT", "Duplicate to edit", "COPY", "EXPORT", "IMPORT", "USE CORE", "BACK", "other" })
    {
        g.setColour (juce::Colour (0xff202127));
        g.fillRoundedRectangle ((float) x, (float) y, 28.0f, 28.0f, 4.0f);
        // The glyph is chosen from the text alone, and the same text is printed below so a wrong
        // pairing is easy to spot.
        paintActionGlyph (g, { (float) x, (float) y, 28.0f, 28.0f }, text, CreateStyle::textPrimary());
        sheetCaption (g, text, { x - 6, y + 30, 100, 14 });
        x += 104;
    }
    y += 56;

    sheetCaption (g, "Tabs and action buttons: icon form, centred form, compact form; primary, disabled, focused", { 20, y, 1200, 22 }, true);
    y += 26;
    struct Tab { const char* text; bool primary; const juce::Drawable* icon; bool enabled, focused; int w; };
    // Each row is text, primary, icon, enabled, focused and width. A null icon asks for the form
    // without one, and the narrow 70 wide entry exercises a tight fit.
    const Tab tabs[] = {
        { "NEW", true, newIcon, true, false, 96 },      { "LOAD", false, loadIcon, true, false, 96 },
        { "EDIT", false, editIcon, true, true, 96 },    { "Duplicate to edit", false, nullptr, true, false, 140 },
        { "Export", false, nullptr, false, false, 96 }, { "Assets", true, nullptr, true, false, 96 },
        { "Cores", false, nullptr, true, false, 96 },   { "Review", false, nullptr, false, true, 96 },
        { "...", false, nullptr, true, false, 96 },     { "Delete", true, nullptr, true, false, 70 },
    };
    int tx = 20;
    for (const auto& t : tabs)
    {
        paintWorkspaceTabs (g, { tx, y, t.w, 28 }, t.text, t.primary, t.icon, t.enabled, t.focused);
        // Disabled replaces the primary or plain note, while focused is appended: EDIT reads
        // "plain focused" and Review reads "disabled focused".
        juce::String note = t.primary ? "primary" : "plain";
        if (! t.enabled) note = "disabled";
        if (t.focused) note << " focused";
        sheetCaption (g, note, { tx, y + 30, t.w, 14 });
        tx += t.w + 14;
    }
    y += 54;

    sheetCaption (g, "Filter segments, page arrows (enabled, disabled, focused), numbered chips (36, 60, 90, 130 px; plain, hovered, selected)",
             { 20, y, 1300, 22 }, true);
    y += 26;
    int fx = 20;
    for (int i = 0; i < 3; ++i)
    {
        paintFilterSegment (g, { fx, y, 78, 24 }, i == 0 ? "All" : i == 1 ? "Yours" : "Factory", i == 1);
        fx += 84;
    }
    fx += 20;
    for (int i = 0; i < 3; ++i)
    {
        // Each pass paints a pair that differs only in the direction flag; the middle pair is
        // disabled and the last one focused.
        paintPageArrowButton (g, { fx, y, 28, 24 }, true, i != 1, i == 2);
        paintPageArrowButton (g, { fx + 34, y, 28, 24 }, false, i != 1, i == 2);
        fx += 80;
    }
    y += 34;
    const int chipWidths[] = { 36, 60, 90, 130 };
    const char* labels[] = { "Setup", "Visuals", "Details", "Review" };
    int cy = y;
    for (int state = 0; state < 3; ++state)
    {
        int cx = 20;
        for (int i = 0; i < 4; ++i)
        {
            // Selected is passed before hovered, the reverse of the caption's order, so row 1 is
            // hovered and row 2 selected.
            paintSelectableChip (g, { cx, cy, chipWidths[i], 30 }, i, labels[i], stageKindAccent (i, CreateStyle::accent()),
                                 state == 2, state == 1);
            cx += chipWidths[i] + 12;
        }
        cy += 38;
    }
    return cy + 10;
}

int paintKit (juce::Graphics& g, int y)
{
    sheetCaption (g, "Section cards: 400 x 40 in one row; 620 x 96 highlighted with eyebrow, badge and subtitle; 520 x 60", { 20, y, 1300, 22 }, true);
    y += 26;
    paintSectionCard (g, { 20, y, 400, 40 }, 0, {}, "Blue Focus", {}, {}, juce::Colour (0xff65b5ff), false, 0);
    paintSectionCard (g, { 440, y, 620, 96 }, 60, "CORE 2", "Thiran Allpass", "Classic interpolation with bloom behavior. "
                      "A second line shows how the subtitle wraps on a wide card.", "READY", juce::Colour (0xff6bdc78), true, 126);
    // The slots are computed from the same bounds and the same 60 as the highlighted card above,
    // so their outlines land on it. Change both calls together.
    const auto slots = computeSectionCardLayout ({ 440, y, 620, 96 }, 60, true, true);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    for (auto slot : { slots.wideAction, slots.smallAction, slots.endAction })
        g.drawRect (slot);
    paintSectionCard (g, { 20, y + 50, 400, 60 }, 40, "STAGE", "Movement", {}, {}, juce::Colour (0xffff7067), false, 0);
    // The left column is the taller one, ending at 50 + 60 = 110, so 118 clears both columns.
    y += 118;

    sheetCaption (g, "Card frame, art well (plain, emphasised), cached background, selection mark, hover overlay", { 20, y, 1300, 22 }, true);
    y += 26;
    paintCardFrame (g, { 20, y, 100, 80 }, CreateStyle::accent(), false);
    paintCardFrame (g, { 130, y, 100, 80 }, juce::Colour (0xff65b5ff), true);
    paintArtWell (g, { 240, y, 100, 80 }, CreateStyle::accent(), false);
    paintArtWell (g, { 350, y, 100, 80 }, juce::Colour (0xff6bdc78), true);
    paintCachedCardBackground (g, { 460, y, 100, 80 }, CreateStyle::accent(), true);
    paintCachedCardBackground (g, { 570, y, 100, 80 }, CreateStyle::accent(), false);
    // The selection mark and the hover overlay are layers, so each gets a workspace background in
    // its own rectangle first.
    fillWorkspaceBackground (g, { 680, y, 100, 80 });
    paintSelectedCardMark (g, { 680, y, 100, 80 });
    fillWorkspaceBackground (g, { 790, y, 100, 80 });
    CardStateFlags hovered;
    hovered.hovered = true;
    hovered.sheenProgress = 0.5f;
    paintCardStateOverlay (g, { 790, y, 100, 80 }, hovered, juce::Colour (0xff65b5ff));
    return y + 96;
}
} // namespace

// Opens the library sheet, collects engines, assets and icons, then paints the sections by passing
// y from one to the next. A nonzero code from open becomes the exit code; otherwise the result is
// 0 for a written PNG and 1 for a failed write.
int runWorkspaceCards (const juce::StringArray& arguments)
{
    LibrarySheet sheet;
    if (const int code = sheet.open (arguments, "marivolute-render-workspace-cards"); code != 0)
        return code;
    const auto& options = sheet.options;
    auto& engines = sheet.engines;
    // User engines first, so the fixture's own art shows in the state grid.
    std::stable_partition (engines.begin(), engines.end(), [] (const CreateEngineListItem& e) { return ! e.isFactory; });
    const auto assets = sheet.session->listAssets();

    // These owners live until the function returns, so the raw pointers given to the painting
    // lambda stay valid.
    const auto newIcon = icon ("header_icon_plus_small_svg");
    const auto loadIcon = icon ("header_icon_received_inbox_svg");
    const auto editIcon = icon ("header_icon_square_pencil_svg");

    // The height is fixed, not computed: the sections run from 16 down to 2032, which leaves 28 of
    // the 2060 free. A taller section means raising this number.
    juce::Image image (juce::Image::ARGB, 1400, 2060, true, juce::SoftwareImageType());
    // The lambda starts with a full fill and its own y, so it carries nothing over from one call
    // to another.
    paintWithArtPreviews (image, [&] (juce::Graphics& g) {
        g.fillAll (CreateStyle::panelBase());
        int y = 16;
        y = paintEngineCards (g, y, engines);
        y = paintCategoryCards (g, y, assets);
        y = paintArtAndBadges (g, y, engines);
        y = paintGlyphsAndButtons (g, y, newIcon.get(), loadIcon.get(), editIcon.get());
        paintKit (g, y);
    });
    return writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
}
} // namespace marivolute::render
