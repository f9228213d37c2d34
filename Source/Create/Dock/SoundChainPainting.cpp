/*
 * Draws the sound chain panel from the draft, selection and live data handed in with each call,
 * and keeps nothing between calls. paintSoundChain paints the frame, builds the lanes from the
 * draft, settles the lane and the selected module, and calls the painter of the current view. The
 * painters work with running rectangles that lose a strip from the top for each row, so the order
 * of the take and skip calls is the layout. Text helpers draw nothing in an empty rectangle, so an
 * area too small for its content simply loses the lower rows.
 */
#include "SoundChainPainting.h"

#include "Create/Look/CreateIcons.h"
#include "Create/Look/CreateStyle.h"
#include "Create/Model/EngineDraft.h"
#include "Create/Stages/StageVisual.h"
#include "DSP/ChorusCoreRegistry.h"
#include "UI/UiFonts.h"

#include <algorithm>

namespace marivolute::create
{
using marivolute::ui::makeUiCondensedBoldFont;
using marivolute::ui::makeUiFont;

namespace
{
using J = juce::Justification;

// Upper limit of rows in paintParamRows and in the Tune view's control map; further params are not
// listed.
constexpr int maxListedParams = 4;

// Half a pixel in on every side, so that a stroke 1 px wide falls on whole pixels instead of
// smearing over two. A 100 x 40 card at 10, 20 becomes 99 x 39 at 10.5, 20.5.
juce::Rectangle<float> inner (juce::Rectangle<int> r)
{
    return { (float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) r.getWidth() - 1.0f, (float) r.getHeight() - 1.0f };
}

/** Takes up to n px from the top of r (what is left when less). */
juce::Rectangle<int> take (juce::Rectangle<int>& r, int n)
{
    return r.removeFromTop (std::max (0, n));
}

// The counterpart of take for gaps: r is shortened and the strip is dropped. JUCE limits the
// amount to the height left, so r can reach zero height but not go below it.
void skip (juce::Rectangle<int>& r, int n)
{
    r.removeFromTop (std::max (0, n));
}

// Text that may be squeezed or broken over the given number of lines to fit; the final 0.0f leaves
// the squeeze limit to JUCE's default. The empty check lets callers pass the remains of a used-up
// rectangle without testing them first.
void fitted (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, juce::Colour colour,
             const juce::Font& font, J justification, int lines = 1)
{
    if (r.isEmpty())
        return;
    g.setColour (colour);
    g.setFont (font);
    g.drawFittedText (text, r, justification, lines, 0.0f);
}

// Text on a single line at its normal width, cut with an ellipsis when too long, where fitted
// would first squeeze the letters.
void ellipsed (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, juce::Colour colour,
               const juce::Font& font, J justification)
{
    if (r.isEmpty())
        return;
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, r, justification, true);
}

juce::Font ui (float height, bool bold = false) { return makeUiFont (height, bold); }

/** The stage icon, clipped to its square: an icon drawn below full
    opacity goes through a transparency layer the size of the clip, which
    for the whole panel costs more than the rest of a card. */
bool drawStageIcon (juce::Graphics& g, int iconId, juce::Rectangle<float> square, juce::Colour tint, float opacity)
{
    // Restores the clip on return. Without it the card's texts, and the line drawing that replaces
    // a missing icon, would be cut to the small square.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (square.getSmallestIntegerContainer().expanded (1));
    return CreateIcons::drawIcon (g, iconId, square, tint, opacity);
}

juce::String coreDisplayName (uint8_t coreId)
{
    return getChorusCoreInfo (coreId).displayName;
}

juce::String linksOrInternalOnly (const SoundChainModule& m)
{
    return m.macroLinksText.isEmpty() ? juce::String ("Internal only") : m.macroLinksText;
}

/** Name and value of the first params, one row each, while rows fit. */
void paintParamRows (juce::Graphics& g, juce::Rectangle<int>& r, const std::vector<SoundChainParam>& params)
{
    // A row needs 16 px to be started but takes up to 26, so the last one may be lower: 72 px give
    // rows of 26, 26 and 20. r is the caller's own rectangle and comes back without the rows.
    const int n = std::min ((int) params.size(), maxListedParams);
    for (int i = 0; i < n && r.getHeight() >= 16; ++i)
    {
        auto row = take (r, 26);
        // removeFromLeft also cuts the name's two thirds off the row, so the value gets the right
        // third: 150 px split into 100 and 50.
        const auto nameArea = row.removeFromLeft (std::min (row.getWidth(), 2 * row.getWidth() / 3));
        fitted (g, params[(size_t) i].name, nameArea, CreateStyle::textSecondary().withAlpha (0.88f), ui (12.0f), J::centredLeft);
        fitted (g, formatSoundChainValue (params[(size_t) i]), row, CreateStyle::textPrimary().withAlpha (0.92f),
                ui (12.0f, true), J::centredRight);
    }
}

void fillFramedPanel (juce::Graphics& g, juce::Rectangle<int> a)
{
    g.setColour (juce::Colours::black.withAlpha (0.28f));
    g.fillRoundedRectangle (a.toFloat(), 5.0f);
    g.setColour (CreateStyle::borderMuted());
    g.drawRoundedRectangle (a.toFloat(), 5.0f, 1.0f);
}

void paintStrip (juce::Graphics& g, juce::Rectangle<int> strip, const juce::String& text)
{
    g.setColour (CreateStyle::cardFillDark());
    g.fillRoundedRectangle (strip.toFloat(), 3.0f);
    fitted (g, text, strip.reduced (5, 1), CreateStyle::textSecondary(), ui (12.0f, true), J::centredLeft);
}

// The pictures of all views go through here, so params, live data and phase are passed on in the
// same way and an empty area is skipped.
void paintPicture (juce::Graphics& g, juce::Rectangle<int> area, const SoundChainModule& m, const SoundChainPaintInput& in)
{
    if (! area.isEmpty())
        paintStageVisual (g, area, m, in.params, in.live, in.phase);
}

//==============================================================================
void paintLaneView (juce::Graphics& g, juce::Rectangle<int> a, const SoundChainPaintInput& in)
{
    a = soundChainInspectorArea (a, SoundChainView::lane);
    const bool oneCore = in.draft->visual.hq_control_hidden;

    // A third of the height, held between 84 and 104 px, but never more than there is: 300 px give
    // 100, 200 give 84, and 60 give 60.
    const int h = std::min (a.getHeight(), std::clamp (a.getHeight() / 3, 84, 104));
    // The second card takes what the first card and the gap leave, so an odd pixel lands there:
    // 609 px split into 300, 8 and 301.
    const int w1 = std::max (0, std::min (a.getWidth(), (a.getWidth() - 8) / 2));
    const int gap = std::min (a.getWidth() - w1, 8);
    const juce::Rectangle<int> card1 (a.getX(), a.getY(), w1, h);
    const juce::Rectangle<int> card2 (a.getX() + w1 + gap, a.getY(), std::max (0, a.getWidth() - w1 - gap), h);

    // hqAudition marks the active card and is the same flag by which paintSoundChain picks the
    // lane, so card and heading name the same core.
    paintCoreLaneCard (g, card1, "Core 1", in.draft->nqCore, ! in.hqAudition);
    if (oneCore)
    {
        // With the second core hidden its place keeps its size, filled by a chip with a note, and
        // hqCore is not read.
        CreateStyle::paintToggleChip (g, card2, false);
        fitted (g, "One-core engine\nCore 2 is not used.", card2.reduced (12), CreateStyle::textSecondary(), ui (10.0f),
                J::centred, 2);
    }
    else
    {
        paintCoreLaneCard (g, card2, "Core 2", in.draft->hqCore, in.hqAudition);
    }

    auto rest = a;
    skip (rest, h);
    skip (rest, std::min (8, rest.getHeight()));
    const auto hint = take (rest, 64);
    if (hint.getHeight() <= 0 || hint.getWidth() <= 0)
        return;

    CreateStyle::paintToggleChip (g, hint, true);
    // Margins of 10 px on the left, 18 on the right and 7 above and below. A full 64 px hint
    // leaves 50 px, of which the heading takes 14 and the sentence 36.
    juce::Rectangle<int> text (hint.getX() + 10, hint.getY() + 7, std::max (0, a.getWidth() - 28), std::max (0, hint.getHeight() - 14));
    fitted (g, "Core", take (text, 14), CreateStyle::textBright(), ui (9.2f, true), J::centredLeft);
    fitted (g, oneCore ? "Choose your chorus sound from the menu above."
                       : "Select Core 1 or Core 2 above, then choose its chorus sound.",
            text, CreateStyle::textSecondary().withAlpha (0.84f), ui (7.6f), J::centredLeft, 2);
}

void paintChainView (juce::Graphics& g, juce::Rectangle<int> a, const SoundChainLane& lane,
                     const SoundChainModule& selected, const SoundChainPaintInput& in)
{
    // The panel's width decides, as in paintSoundChain and paintVisualView, so headings and cards
    // change to their small type together.
    const bool narrow = in.bounds.getWidth() < soundChainWideFrom;
    const auto grid = computeChainCardGrid (a, (int) lane.modules.size());
    // The grid's count bounds the loop rather than the module list, because the card array has a
    // fixed size of eight.
    for (int i = 0; i < grid.count; ++i)
        paintModuleCard (g, grid.cards[(size_t) i], lane.modules[(size_t) i], selected.componentId, narrow);

    auto r = a;
    skip (r, grid.grid.getHeight());
    skip (r, std::min (6, r.getHeight()));
    // Half of the height left, held to 30..52 px and then to what there is. At 52 px the card has
    // 38 px inside, enough for its heading and pills but not for the module details, which it adds
    // from 108 px on.
    paintMacroLinksCard (g, take (r, std::min (std::clamp (r.getHeight() / 2, 30, 52), r.getHeight())), selected);
    skip (r, std::min (6, r.getHeight()));

    const auto d = r;
    g.setColour (juce::Colours::black.withAlpha (0.26f));
    g.fillRoundedRectangle (inner (d), 5.0f);
    g.setColour (CreateStyle::borderMuted());
    g.drawRoundedRectangle (inner (d), 5.0f, 0.85f);

    juce::Rectangle<int> i (d.getX() + 12, d.getY() + 10, std::max (0, d.getWidth() - 24), std::max (0, d.getHeight() - 20));
    juce::Rectangle<int> t, p;
    // Two columns need 600 x 110 px inside the margins, so a frame of at least 624 x 130. The text
    // column is a third, held to 190..250 px: of 600 px it gets 200, the gap 12 and the picture
    // 388.
    const bool twoColumns = i.getWidth() >= 600 && i.getHeight() >= 110;
    if (twoColumns)
    {
        t = i.removeFromLeft (std::min (i.getWidth(), std::clamp (i.getWidth() / 3, 190, 250)));
        i.removeFromLeft (std::min (12, i.getWidth()));
        p = i;
    }
    else if (i.getHeight() >= 110)
    {
        // Stacked form: 66 px of text, a gap of 10 and at least 34 px for the picture.
        t = take (i, 66);
        skip (i, std::min (10, i.getHeight()));
        p = i;
    }
    else
    {
        // Too low for both, so the text takes everything. p stays empty, which skips the picture
        // further down.
        t = i;
    }

    const auto stage = stageAccentColour (selected.stageName);
    const auto heading = selected.moduleName + " / " + selected.stageName;
    // Below 30 px caption and heading cannot have rows of their own and share one. Only the form
    // without a picture gets this low, as the others give the text at least 66 px.
    if (t.getHeight() < 30)
    {
        auto row = t;
        fitted (g, "SELECTED", row.removeFromLeft (std::min (58, row.getWidth())), CreateStyle::textSecondary(),
                ui (narrow ? 7.4f : 12.0f, true), J::centredLeft);
        fitted (g, heading, row, CreateStyle::textPrimary(), ui (narrow ? 8.8f : 13.2f, true), J::centredRight);
    }
    else
    {
        fitted (g, "SELECTED MODULE", take (t, narrow ? 18 : 26), CreateStyle::textSecondary(), ui (11.5f, true), J::centredLeft);
        fitted (g, heading, take (t, 22), CreateStyle::textPrimary(), makeUiCondensedBoldFont (15.0f), J::centredLeft);
        const auto summary = selected.role + " / " + selected.detail;
        // Beside the picture the summary may fill 58 px with four lines. Otherwise it gets
        // whatever the two rows above leave, in the stacked form 18 px (66 less 26 and 22) or 26
        // px when narrow, and two lines.
        if (twoColumns)
            fitted (g, summary, take (t, 58), CreateStyle::textSecondary(), ui (12.0f), J::topLeft, 4);
        else
            fitted (g, summary, t, CreateStyle::textSecondary(), ui (12.0f), J::topLeft, 2);

        // With the 26 px caption the rows above use 106 px, so this part starts at a column height
        // of 178. Up to the first param row it uses another 84 px, and a row needs 16, so rows
        // appear from 206 px on.
        if (twoColumns && t.getHeight() >= 72)
        {
            g.setColour (CreateStyle::borderStrong().withAlpha (0.46f));
            g.fillRect (t.getX(), t.getY(), t.getWidth(), 1);
            skip (t, std::min (10, t.getHeight()));
            fitted (g, "FRONT-PANEL LINKS", take (t, 20), stage.withAlpha (0.78f), ui (12.0f, true), J::centredLeft);
            fitted (g, linksOrInternalOnly (selected), take (t, 26), CreateStyle::textPrimary().withAlpha (0.9f), ui (12.6f), J::centredLeft);
            skip (t, std::min (8, t.getHeight()));
            fitted (g, "TUNING PARAMETERS", take (t, 20), stage.withAlpha (0.78f), ui (12.0f, true), J::centredLeft);
            paintParamRows (g, t, in.params);
        }
    }

    if (! p.isEmpty())
    {
        if (twoColumns)
        {
            g.setColour (CreateStyle::borderStrong().withAlpha (0.34f));
            // Stands in the middle of the 12 px gap between the columns.
            g.drawVerticalLine (p.getX() - 6, (float) p.getY(), (float) p.getBottom());
        }
        paintPicture (g, p, selected, in);
    }
}

void paintModuleView (juce::Graphics& g, juce::Rectangle<int> area, const SoundChainModule& selected,
                      const SoundChainPaintInput& in)
{
    const auto a = soundChainInspectorArea (area, SoundChainView::module);
    fillFramedPanel (g, a);
    const auto stage = stageAccentColour (selected.stageName);

    // The width tested is that of the inspector area, which can be smaller than the panel.
    // computeModuleViewLayout is meant for 760 px and more; below that the view borrows the Tune
    // view's layout.
    if (a.getWidth() >= 760)
    {
        const auto m = computeModuleViewLayout (a);
        auto b = m.body;
        paintStrip (g, take (b, 16), "MODULE COMPONENT");
        skip (b, 32); // the "Module" combo box row
        fitted (g, selected.moduleName + " / " + selected.stageName, take (b, 24), CreateStyle::textPrimary(),
                ui (15.0f, true), J::centredLeft);
        fitted (g, selected.role + " / " + selected.detail, take (b, 54), CreateStyle::textSecondary(), ui (12.3f), J::topLeft, 3);
        skip (b, std::min (8, b.getHeight()));

        // The steps above use 134 px, and the picture needs 122 more: 26 for its caption and at
        // least 96 to draw in. It therefore shows from a body height of 256 px.
        if (in.liveEnabled && b.getHeight() > 121)
        {
            auto band = take (b, 26);
            fitted (g, "MODULE RESPONSE", band.removeFromLeft (std::min (b.getWidth(), 170)), stage.withAlpha (0.8f),
                    ui (12.0f, true), J::centredLeft);
            fitted (g, visualizerShortName (selected.visualizerKey), band, CreateStyle::textSecondary().withAlpha (0.82f),
                    ui (12.0f), J::centredRight);
            paintPicture (g, b, selected, in);
        }

        auto s = m.side;
        g.setColour (CreateStyle::borderStrong().withAlpha (0.4f));
        g.drawVerticalLine (s.getX() - 6, (float) s.getY(), (float) s.getBottom());
        skip (s, std::min (s.getHeight(), 44)); // the Revert button's rows
        fitted (g, "COMPONENT STATE", take (s, 20), stage.withAlpha (0.8f), ui (12.0f, true), J::centredLeft);
        // This tells about the component alone. Edited values are a separate flag,
        // valuesAreFactory, which the Tune view and the module cards show.
        if (selected.moduleIsCoreDefault)
            fitted (g, "Factory component", take (s, 26), CreateStyle::textSecondary().withAlpha (0.78f), ui (13.5f, true), J::centredLeft);
        else
            fitted (g, "Replacement component", take (s, 26), CreateStyle::accent().withAlpha (0.92f), ui (13.5f, true), J::centredLeft);
        skip (s, std::min (10, s.getHeight()));
        fitted (g, "FRONT-PANEL LINKS", take (s, 20), stage.withAlpha (0.8f), ui (12.0f, true), J::centredLeft);
        fitted (g, linksOrInternalOnly (selected), take (s, 26), CreateStyle::textPrimary().withAlpha (0.9f), ui (12.6f), J::centredLeft);
        skip (s, std::min (10, s.getHeight()));
        fitted (g, "TUNING PARAMETERS", take (s, 20), stage.withAlpha (0.8f), ui (12.0f, true), J::centredLeft);
        paintParamRows (g, s, in.params);
        return;
    }

    // Narrow form: the component's state moves into the head row, links and param rows are left
    // out, and m.side is not painted here.
    const auto m = computeModuleTuneLayout (a);
    auto b = m.body;
    ellipsed (g, selected.moduleIsCoreDefault ? "Factory component" : "Custom component", m.head,
              CreateStyle::textSecondary(), ui (12.0f), J::centredLeft);
    ellipsed (g, selected.moduleName + " / " + selected.stageName, take (b, std::min (b.getHeight(), 28)),
              CreateStyle::textPrimary(), makeUiCondensedBoldFont (18.0f), J::centredLeft);
    skip (b, std::min (52, b.getHeight())); // the combo box row
    fitted (g, selected.role + " / " + selected.detail, take (b, 64), CreateStyle::textSecondary(), ui (13.0f), J::topLeft, 3);
    skip (b, std::min (12, b.getHeight()));

    // Here 156 px are used above (28, 52, 64 and 12), and the picture gets at least 84 px under
    // its 26 px caption, so it shows from a body height of 266 px.
    if (in.liveEnabled && b.getHeight() > 109)
    {
        ellipsed (g, "RESPONSE PREVIEW", take (b, 26), CreateStyle::textSecondary(), ui (12.0f, true), J::centredLeft);
        paintPicture (g, b, selected, in);
    }
}

void paintVisualView (juce::Graphics& g, juce::Rectangle<int> a, const SoundChainModule& selected,
                      const SoundChainPaintInput& in)
{
    const bool narrow = in.bounds.getWidth() < soundChainWideFrom;
    // The least height depends on the module, so in the same area one module may keep its picture
    // and another lose it. The info card is painted in either case.
    const auto v = computeVisualViewLayout (a, in.liveEnabled, stageVisualMinimumHeight (selected.moduleId));

    if (in.liveEnabled && ! v.visual.isEmpty())
    {
        const auto title = v.title;
        // Heading and module name share the title row inside margins of 8 px. In a wide panel a
        // 400 px title gives the heading 190 px from 8 on, and the name 194 px from 198 to 392.
        const int headW = std::min (std::max (0, title.getWidth() - 16), narrow ? 112 : 190);
        fitted (g, "REALTIME VISUALIZER", { title.getX() + 8, title.getY(), headW, title.getHeight() },
                stageAccentColour (selected.stageName).withAlpha (0.8f), ui (narrow ? 7.8f : 12.0f, true), J::centredLeft);
        const int restX = title.getX() + 8 + headW;
        fitted (g, selected.moduleName + " / " + visualizerShortName (selected.visualizerKey),
                { restX, title.getY(), std::max (0, title.getRight() - 8 - restX), title.getHeight() },
                CreateStyle::textSecondary().withAlpha (0.82f), ui (narrow ? 7.4f : 12.0f), J::centredRight);
        paintPicture (g, v.visual, selected, in);
    }

    paintMacroLinksCard (g, v.info, selected);
}

void paintTuneView (juce::Graphics& g, juce::Rectangle<int> area, const SoundChainModule& selected,
                    const SoundChainPaintInput& in)
{
    const auto a = soundChainInspectorArea (area, SoundChainView::tune);
    fillFramedPanel (g, a);

    // Two layouts in a row: the first splits the area into head, side and body, the second divides
    // that body. m.narrow follows the inspector area, unlike the panel-wide test of the Chain and
    // Visual views. t.paramBlock gets no painting here.
    const auto m = computeModuleTuneLayout (a);
    const auto t = computeTuneViewLayout (m.body, (int) in.params.size(), in.liveEnabled, m.narrow);

    auto header = t.header;
    paintStrip (g, take (header, std::min (header.getHeight(), 22)), "AUDIO CONTROLS");
    skip (header, std::min (2, header.getHeight()));
    fitted (g, selected.moduleName + " / " + selected.stageName, take (header, std::min (header.getHeight(), 22)),
            CreateStyle::textPrimary(), ui (14.0f, true), J::centredLeft);

    const auto valuesText = selected.valuesAreFactory ? "Factory values" : "Custom values";
    if (m.narrow)
    {
        ellipsed (g, valuesText, m.head, CreateStyle::textSecondary(), ui (12.0f), J::centredLeft);
    }
    else
    {
        const auto s = m.side;
        // The side card keeps 8 px free above and below. At a height of 300 px usable is 284, and
        // r starts 32 px down with 260 px; at 16 px or less usable, top and the height of r are
        // all 0, so no text is drawn.
        const int usable = std::max (0, s.getHeight() - 16);
        const int top = std::min (usable, 24); // the Reset button's place
        juce::Rectangle<int> r (s.getX() + 12, s.getY() + 8 + top, std::max (0, s.getWidth() - 24), usable - top);

        paintSectionHeading (g, r, "SELECTED MODULE");
        fitted (g, selected.moduleName, take (r, 34), CreateStyle::textPrimary(), makeUiCondensedBoldFont (23.0f), J::centredLeft);
        fitted (g, selected.stageName + " / " + selected.role, take (r, 42), CreateStyle::textSecondary(), ui (14.0f), J::topLeft, 2);
        skip (r, std::min (12, r.getHeight()));

        paintSectionHeading (g, r, "PARAMETERS");
        ellipsed (g, juce::String (selected.parameterCount) + " editable controls", take (r, 24), CreateStyle::textPrimary(),
                  ui (15.0f), J::centredLeft);
        ellipsed (g, valuesText, take (r, 24), selected.valuesAreFactory ? CreateStyle::textSecondary() : CreateStyle::accent(),
                  ui (15.0f), J::centredLeft);
        skip (r, std::min (18, r.getHeight()));

        paintSectionHeading (g, r, "FRONT-PANEL LINKS");
        fitted (g, linksOrInternalOnly (selected), take (r, 40), CreateStyle::textPrimary(), ui (14.0f), J::topLeft, 2);
        skip (r, std::min (12, r.getHeight()));

        paintSectionHeading (g, r, "CONTROL MAP");
        const int n = std::min ((int) in.params.size(), maxListedParams);
        // The rows and gaps above add up to 286 px, and a row needs 24 of the 26 px it takes. The
        // first row therefore appears at a side height of 350 px, and all four from 428 px on.
        for (int i = 0; i < n && r.getHeight() > 23; ++i)
        {
            auto row = take (r, 26);
            const auto& param = in.params[(size_t) i];
            fitted (g, param.name, row.removeFromLeft (2 * row.getWidth() / 3), CreateStyle::textSecondary(), ui (13.0f), J::centredLeft);
            fitted (g, macroLinkText (param), row, CreateStyle::textPrimary(), ui (13.0f), J::centredRight);
        }
    }

    // The label row belongs to the picture, so one check on the picture's rectangle covers both.
    if (! t.visual.isEmpty())
    {
        auto row = t.labelRow;
        fitted (g, "RESPONSE PREVIEW", row.removeFromLeft (std::min (row.getWidth(), m.narrow ? 116 : 170)),
                CreateStyle::textSecondary(), ui (12.0f, true), J::centredLeft);
        fitted (g, visualizerShortName (selected.visualizerKey), row, CreateStyle::textSecondary().withAlpha (0.82f),
                ui (12.0f), J::centredRight);
        paintPicture (g, t.visual, selected, in);
    }
}
} // namespace

//==============================================================================
int stageIconId (const juce::String& stageName)
{
    // Names must match exactly, including case. A stage not listed gets icon 1, so there is an id
    // for every name.
    if (stageName == "Movement") return 7;
    if (stageName == "Voice") return 8;
    if (stageName == "Character") return 9;
    if (stageName == "Tone") return 10;
    if (stageName == "Output") return 11;
    return 1;
}

// Turns a visualizer key into the word shown beside the picture. A key not listed reads "data", so
// a new visualizer needs a line here to get a word of its own.
juce::String visualizerShortName (const juce::String& key)
{
    if (key == "motion_curve") return "motion";
    if (key == "delay_voice") return "delay";
    if (key == "transfer_curve") return "shape";
    if (key == "spectrum") return "tone";
    if (key == "blend_meter") return "blend";
    return "data";
}

// A param without a macro reads "internal", so the right column of the control map is never blank
// for it.
juce::String macroLinkText (const SoundChainParam& param)
{
    return param.macro.isEmpty() ? juce::String ("internal") : param.macro;
}

// Cuts the text at each slash and tidies the pieces. Trimming has to come first, since both
// removals look at the exact string: "Rate / internal / / Depth" ends as Rate and Depth. A text of
// nothing but "internal" gives an empty list, for which the links card has its own form.
juce::StringArray splitMacroLinks (const juce::String& linksText)
{
    juce::StringArray tokens;
    tokens.addTokens (linksText, "/", "");
    tokens.trim();
    tokens.removeEmptyStrings();
    tokens.removeString ("internal");
    return tokens;
}

// Line drawing for a stage, scaled to r, which the module cards use when no icon could be drawn. y
// grows downwards, so y is the top and y + h the bottom. The caller sets colour and stroke; the
// last branch serves Output as well as unknown names.
juce::Path stageGlyphPath (juce::Rectangle<float> r, const juce::String& stage)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    juce::Path p;
    if (stage == "Movement")
    {
        // Two S-curves that meet in the middle. Each is pulled up first and then down, which makes
        // two waves around the centre line.
        p.startNewSubPath (x, y + h / 2);
        p.cubicTo (x + 0.22f * w, y, x + 0.38f * w, y + h, x + 0.5f * w, y + h / 2);
        p.cubicTo (x + 0.62f * w, y, x + 0.78f * w, y + h, x + w, y + h / 2);
    }
    else if (stage == "Voice")
    {
        // The box lies 1 px inside r while both dividers run the full height, so they stand out by
        // 1 px above and below.
        p.addRoundedRectangle (x + 1, y + 1, std::max (0.0f, w - 2), std::max (0.0f, h - 2), 3.0f);
        p.startNewSubPath (x + 0.28f * w, y);
        p.lineTo (x + 0.28f * w, y + h);
        p.startNewSubPath (x + 0.68f * w, y);
        p.lineTo (x + 0.68f * w, y + h);
    }
    else if (stage == "Character")
    {
        // Both control points lie at half the width, one at the bottom and one at the top, so the
        // curve leaves and arrives level and joins the straight ends without a corner.
        p.startNewSubPath (x, y + h);
        p.lineTo (x + 0.35f * w, y + h);
        p.cubicTo (x + 0.5f * w, y + h, x + 0.5f * w, y, x + 0.65f * w, y);
        p.lineTo (x + w, y);
    }
    else if (stage == "Tone")
    {
        p.startNewSubPath (x, y + h);
        p.lineTo (x + 0.24f * w, y + h);
        p.lineTo (x + 0.45f * w, y);
        p.lineTo (x + w, y);
    }
    else
    {
        p.startNewSubPath (x, y + h / 2);
        p.lineTo (x + 0.35f * w, y + h / 2);
        p.lineTo (x + 0.42f * w, y);
        p.lineTo (x + 0.58f * w, y + h);
        p.lineTo (x + 0.65f * w, y + h / 2);
        p.lineTo (x + w, y + h / 2);
    }
    return p;
}

void paintCoreLaneCard (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& title, uint8_t coreId, bool active)
{
    // The type size follows the card, not the panel. In the Lane view an area of 608 px gives two
    // cards of 300 px, the least width for the large type.
    const bool small = r.getWidth() < 300;
    const juce::Rectangle<float> f ((float) r.getX() + 0.5f, (float) r.getY() + 0.5f,
                                    (float) std::max (0, r.getWidth() - 1), (float) std::max (0, r.getHeight() - 1));

    // Both points of the gradient have the same x, so the shade runs straight down from the tint
    // to near black.
    g.setGradientFill (juce::ColourGradient (active ? CreateStyle::accent().withAlpha (0.2f) : CreateStyle::cardFill(),
                                             f.getX(), f.getY(), juce::Colours::black.withAlpha (0.9f), f.getX(), f.getBottom(), false));
    g.fillRoundedRectangle (f, 6.0f);
    if (active)
    {
        g.setColour (CreateStyle::accent().withAlpha (0.82f));
        g.drawRoundedRectangle (f, 6.0f, 1.0f);
    }
    else
    {
        g.setColour (CreateStyle::borderStrong().withAlpha (0.54f));
        g.drawRoundedRectangle (f, 6.0f, 0.65f);
    }

    // In the large form title, gap and core name use 51 px. The lowest regular card of 84 px has
    // 68 px inside, which leaves 17 px for the sentence at the end.
    juce::Rectangle<int> column (r.getX() + 9, r.getY() + 8, std::max (0, r.getWidth() - 18), std::max (0, r.getHeight() - 16));
    fitted (g, title, take (column, small ? 15 : 24), active ? CreateStyle::textBright() : CreateStyle::textPrimary(),
            ui (small ? 10.0f : 17.0f, true), J::centredLeft);
    skip (column, 5);
    fitted (g, coreDisplayName (coreId), take (column, small ? 14 : 22), CreateStyle::textPrimary().withAlpha (0.92f),
            ui (small ? 9.0f : 16.0f, true), J::centredLeft);
    fitted (g, active ? "Choose this core using the menu above" : "Select this core above to edit its sound", column,
            CreateStyle::textSecondary(), ui (small ? 7.5f : 13.0f), J::centredLeft, 2);
}

void paintModuleCard (juce::Graphics& g, juce::Rectangle<int> r, const SoundChainModule& m,
                      const juce::String& selectedComponentId, bool narrow)
{
    const bool selected = m.componentId == selectedComponentId;
    // Two degrees of emphasis: a module fed by the selection gets the stage's tint and border
    // colour, and only the selected one also gets the thicker border and the stronger icon.
    const bool emphasis = selected || m.fedBySelection;
    const auto s = stageAccentColour (m.stageName);

    const float x0 = (float) r.getX() + 0.5f, y0 = (float) r.getY() + 0.5f;
    g.setGradientFill (juce::ColourGradient (emphasis ? s.withAlpha (0.25f) : CreateStyle::cardFill(), x0, y0,
                                             juce::Colours::black.withAlpha (0.92f),
                                             x0 + (float) std::max (0, r.getWidth() - 1), y0 + (float) std::max (0, r.getHeight() - 1), false));
    g.fillRoundedRectangle (inner (r), 5.0f);
    g.setColour ((emphasis ? s : CreateStyle::borderStrong()).withAlpha (selected ? 0.95f : 0.66f));
    g.drawRoundedRectangle (inner (r), 5.0f, selected ? 1.7f : 1.0f);

    if (! m.valuesAreFactory)
    {
        // The tag keeps to its card: one 30 px wide leaves 20 px for it, and one of 10 px or less
        // leaves none.
        const int tw = std::min (std::max (0, r.getWidth() - 10), 26);
        const int th = std::min (std::max (0, r.getHeight() - 8), 11);
        const juce::Rectangle<int> tag (r.getRight() - 5 - tw, r.getY() + 4, tw, th);
        g.setColour (CreateStyle::accent().withAlpha (0.2f));
        g.fillRoundedRectangle (tag.toFloat(), 2.5f);
        fitted (g, "EDIT", tag.reduced (3, 0), CreateStyle::textBright().withAlpha (0.88f), ui (6.0f, true), J::centred);
    }

    juce::Rectangle<int> i (r.getX() + 6, r.getY() + 5, std::max (0, r.getWidth() - 12), std::max (0, r.getHeight() - 10));
    const int iconId = stageIconId (m.stageName);
    const float opacity = selected ? 0.96f : 0.70f;
    const auto glyphColour = s.withAlpha (selected ? 0.9f : 0.58f);

    // Cards at least 118 px wide and at most 112 px high have the icon beside the text. Narrower
    // or higher ones fall through to the form below, with the icon on top.
    if (r.getWidth() >= 118 && r.getHeight() <= 112)
    {
        const auto iconColumn = i.removeFromLeft (std::min (i.getWidth(), 24));
        // i has lost its left 24 px but kept its height, so its centre still gives the vertical
        // middle for the icon.
        const juce::Rectangle<float> square ((float) iconColumn.getCentreX() - 7.5f, (float) i.getCentreY() - 7.5f, 15.0f, 15.0f);
        if (! drawStageIcon (g, iconId, square, s, opacity))
        {
            g.setColour (glyphColour);
            g.strokePath (stageGlyphPath (square, m.stageName),
                          juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }

        i.removeFromLeft (std::min (3, i.getWidth()));
        fitted (g, m.moduleName, take (i, narrow ? 14 : 22), CreateStyle::textPrimary(), ui (narrow ? 8.6f : 14.0f, true), J::centredLeft);
        fitted (g, m.stageName + " / " + m.role, take (i, narrow ? 11 : 28), s.withAlpha (selected ? 0.84f : 0.66f),
                ui (narrow ? 6.9f : 11.0f, true), J::centredLeft);
        fitted (g, m.macroLinksText, i, CreateStyle::textSecondary().withAlpha (0.82f), ui (narrow ? 7.1f : 12.0f), J::centredLeft);
        return;
    }

    const auto row = take (i, std::min (i.getHeight(), 16));
    // The row less 1 px on each side. The icon takes just a 14 px square at its centre, while the
    // line drawing that replaces it spreads over the whole width.
    const juce::Rectangle<float> reduced ((float) row.getX() + 1.0f, (float) row.getY() + 1.0f,
                                          (float) row.getWidth() - 2.0f, (float) row.getHeight() - 2.0f);
    const auto square = juce::Rectangle<float> (14.0f, 14.0f).withCentre (reduced.getCentre());
    if (! drawStageIcon (g, iconId, square, s, opacity))
    {
        g.setColour (glyphColour);
        g.strokePath (stageGlyphPath (reduced, m.stageName),
                      juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }

    skip (i, std::min (2, i.getHeight()));
    auto name = take (i, narrow ? 14 : 22);
    fitted (g, m.moduleName, { r.getX() + 6, name.getY(), i.getWidth(), name.getHeight() }, CreateStyle::textPrimary(),
            ui (8.2f, true), J::centredTop);
    // A card of 58 px has 48 px inside. Icon row, gap and the wide name row use 40 of them, which
    // leaves 8 px for the links; lower cards go without.
    if (r.getHeight() >= 58)
        fitted (g, m.macroLinksText, i, CreateStyle::textSecondary(), ui (7.2f), J::centredBottom);
}

// One colour serves fill and border at different strengths, while the text stays neutral and reads
// alike for every stage.
void paintMacroPill (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, juce::Colour c)
{
    g.setColour (c.withAlpha (0.14f));
    g.fillRoundedRectangle (inner (r), 3.0f);
    g.setColour (c.withAlpha (0.48f));
    g.drawRoundedRectangle (inner (r), 3.0f, 1.0f);
    fitted (g, text, { r.getX() + 4, r.getY() + 1, std::max (0, r.getWidth() - 8), std::max (0, r.getHeight() - 2) },
            CreateStyle::textPrimary().withAlpha (0.86f), ui (6.9f, true), J::centred);
}

// Has three forms by card height: a single line below 38 px, heading and pills from 38, and module
// details as well from 108. The code tests the inside, which is 14 px less, and for the details
// what is left after the 40 px of heading, gap and pills.
void paintMacroLinksCard (juce::Graphics& g, juce::Rectangle<int> r, const SoundChainModule& m)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;

    const auto s = stageAccentColour (m.stageName);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillRoundedRectangle (inner (r), 5.0f);
    g.setColour (s.withAlpha (0.3f));
    g.drawRoundedRectangle (inner (r), 5.0f, 1.0f);

    juce::Rectangle<int> i (r.getX() + 8, r.getY() + 7, std::max (0, r.getWidth() - 16), std::max (0, r.getHeight() - 14));
    if (i.getHeight() < 24)
    {
        auto row = i;
        fitted (g, "MACRO LINKS", row.removeFromLeft (std::min (i.getWidth(), 78)), s.withAlpha (0.82f), ui (7.4f, true), J::centredLeft);
        fitted (g, m.macroLinksText.isEmpty() ? juce::String ("internal") : m.macroLinksText, row,
                CreateStyle::textSecondary().withAlpha (0.78f), ui (7.0f), J::centredRight);
        return;
    }

    auto head = take (i, 13);
    fitted (g, "MACRO LINKS", head.removeFromLeft (std::min (i.getWidth(), 86)), s.withAlpha (0.82f), ui (7.8f, true), J::centredLeft);
    fitted (g, "front-panel controls feeding this module", head, CreateStyle::textSecondary().withAlpha (0.78f), ui (7.2f), J::centredRight);
    skip (i, std::min (5, i.getHeight()));
    auto pills = take (i, 22);

    const auto tokens = splitMacroLinks (m.macroLinksText);
    if (tokens.isEmpty())
    {
        const juce::Rectangle<int> pill (i.getX(), pills.getY(), std::min (i.getWidth(), 84), pills.getHeight());
        paintMacroPill (g, pill, "internal only", s);
        // The 12 px are the gap of 6 after the pill and a margin of 6 on the right: 300 px inside
        // leave 204 px beside a pill of 84.
        const int sentenceW = i.getWidth() - pill.getWidth() - 12;
        fitted (g, "No main UI macro is directly assigned here.",
                { pill.getRight() + 6, pills.getY(), sentenceW < 1 ? 0 : sentenceW, pills.getHeight() },
                CreateStyle::textSecondary().withAlpha (0.7f), ui (7.4f), J::centredLeft);
    }
    else
    {
        const int n = tokens.size();
        // Equal shares of the width after the 5 px gaps, held to 42..78 px: 200 px give four pills
        // 46 px each, while two would get 97 and are held to 78. n is at least 1 in this branch,
        // so the division cannot fail.
        const int pillW = std::clamp ((i.getWidth() - 5 * (n - 1)) / n, 42, 78);
        for (const auto& token : tokens)
        {
            paintMacroPill (g, pills.removeFromLeft (std::min (pillW, pills.getWidth())), token, s);
            pills.removeFromLeft (std::min (5, pills.getWidth()));
        }
    }

    if (i.getHeight() > 53)
    {
        skip (i, std::min (10, i.getHeight()));
        g.setColour (CreateStyle::borderMuted().withAlpha (0.34f));
        g.fillRect (i.getX(), i.getY(), i.getWidth(), 1);
        skip (i, std::min (12, i.getHeight()));
        fitted (g, "SELECTED MODULE", take (i, 18), s.withAlpha (0.82f), ui (11.5f, true), J::centredLeft);
        fitted (g, m.moduleName, take (i, 22), CreateStyle::textPrimary().withAlpha (0.94f), makeUiCondensedBoldFont (15.0f), J::centredLeft);
        const auto secondary = CreateStyle::textSecondary().withAlpha (0.86f);
        fitted (g, m.stageName + " / " + m.role, take (i, 18), secondary, ui (12.0f), J::centredLeft);
        skip (i, std::min (6, i.getHeight()));
        // The steps since the pills use 86 px, so the detail text shows only when more was left,
        // from a card height of 141 px on.
        fitted (g, m.detail, i, secondary, ui (12.0f), J::topLeft, 4);
    }
}

// Takes up to 20 px off the caller's rectangle, so the next row drawn from it starts below the
// heading.
void paintSectionHeading (juce::Graphics& g, juce::Rectangle<int>& running, const juce::String& text)
{
    ellipsed (g, text, take (running, 20), CreateStyle::textSecondary(), ui (12.0f, true), J::centredLeft);
}

void paintSoundChain (juce::Graphics& g, const SoundChainPaintInput& in)
{
    // Background and separator come before the check of the draft, so a panel without a draft
    // still has its frame.
    CreateStyle::fillHeaderBand (g, in.bounds);
    const auto layout = computeSoundChainLayout (in.bounds, in.view == SoundChainView::lane);
    // The union covers title and tabs, so the separator lies 3 px below whichever of them reaches
    // lower.
    const auto u = layout.title.getUnion (layout.tabs);
    CreateStyle::drawEtchedSeparator (g, { u.getX(), u.getBottom() + 3, u.getWidth(), 2 });

    if (in.draft == nullptr)
        return;

    // The model is built anew in each paint. lane and selected both point into lanes, so it has to
    // live until the view painter has returned.
    const auto lanes = buildSoundChainModel (*in.draft, in.selection);
    const auto& lane = lanes[in.hqAudition ? 1 : 0];
    if (lane.modules.empty())
        return;

    // The first module stands in for an id that matches none, so the painters can rely on a
    // selected module. Only the module is looked up here; in.params is used as the caller filled
    // it.
    const auto* selected = &lane.modules.front();
    for (const auto& module : lane.modules)
        if (module.componentId == in.selectedComponentId)
            selected = &module;

    const bool narrow = in.bounds.getWidth() < soundChainWideFrom;
    auto k = layout.content;
    // The band comes off the top of k, and the rest becomes the area of the view. Its two rows ask
    // for 23 and 21 px, or 14 and 15 when narrow, and shrink if the band is lower.
    auto band = take (k, soundChainHeadingBand (k.getHeight(), in.bounds.getWidth()));
    const auto headingColour = lane.drivenBySelection ? CreateStyle::textBright() : CreateStyle::textPrimary();
    fitted (g, lane.name + " / " + coreDisplayName (lane.coreId), take (band, narrow ? 14 : 23), headingColour,
            ui (narrow ? 10.5f : 15.0f, true), J::centredLeft);
    fitted (g, juce::String ((int) lane.modules.size()) + " components / " + juce::String (lane.tuningGroupCount)
                   + " tuning groups / " + juce::String (lane.parameterCount) + " parameters",
            take (band, narrow ? 15 : 21), CreateStyle::textSecondary(), ui (narrow ? 8.6f : 13.0f), J::centredLeft);

    const auto a = k;
    // There is no default branch, so a new view needs a case of its own or the panel stops at the
    // heading. The Lane view alone does without the selected module, as it reads both cores from
    // the draft.
    switch (in.view)
    {
        case SoundChainView::lane:   paintLaneView (g, a, in); break;
        case SoundChainView::chain:  paintChainView (g, a, lane, *selected, in); break;
        case SoundChainView::module: paintModuleView (g, a, *selected, in); break;
        case SoundChainView::visual: paintVisualView (g, a, *selected, in); break;
        case SoundChainView::tune:   paintTuneView (g, a, *selected, in); break;
    }
}
} // namespace marivolute::create
