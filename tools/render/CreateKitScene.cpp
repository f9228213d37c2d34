// "create-kit": the Create designer's drawing kit on one sheet. The palette
// as labelled swatches; every painter in each of its states; every icon id
// tinted; and the controls of the panel look-and-feel drawn straight into
// the image: text buttons, toggle rows, combo boxes, a pop-up menu, text
// editors, linear and rotary sliders, a tooltip and alert boxes. States that
// need a window (keyboard focus, the pointer) are drawn with the state
// given. Alert windows need a display: without one their row says so.

#include "MenuPainting.h"
#include "RenderCommands.h"
#include "RenderSupport.h"

#include "Create/Look/CreateIcons.h"
#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Create/Look/CreateStyle.h"
#include "UI/UiFonts.h"

#include <cstdlib>

namespace marivolute::render
{
namespace
{
using marivolute::create::CreatePanelLookAndFeel;
using marivolute::ui::makeUiFont;

constexpr int canvasWidth = 1480;
// The rows add up to this height: the alerts start at 1294 and the tallest is 240 px, so the
// content ends at 1534. A section that grows pushes down all that follows and needs a taller
// canvas.
constexpr int canvasHeight = 1560;

void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
            juce::Justification justification = juce::Justification::centredLeft,
            juce::Colour colour = CreateStyle::textSecondary())
{
    g.setFont (makeUiFont (12.0f, false));
    g.setColour (colour);
    // Long text may wrap to two lines and is squeezed if it still does not fit, so captions stay
    // within their boxes.
    g.drawFittedText (text, area, justification, 2);
}

void heading (juce::Graphics& g, const juce::String& text, int y)
{
    g.setFont (makeUiFont (18.0f, true));
    g.setColour (CreateStyle::textBright());
    g.drawText (text, 24, y, 600, 24, juce::Justification::centredLeft);
    // The separator ends 30 px below y, and the sections start their content at 40 or 44 px, clear
    // of it. It leaves the 24 px side margin free at both ends.
    CreateStyle::drawEtchedSeparator (g, { 24, y + 28, canvasWidth - 48, 2 });
}

/** A checker under a swatch so that its alpha shows. */
void checker (juce::Graphics& g, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); y += 8)
        for (int x = area.getX(); x < area.getRight(); x += 8)
        {
            // The parity of column plus row picks the shade, counted from the area's own corner so
            // that each swatch starts with the light one. The square at offset (8, 0) gives 1 + 0
            // = 1, odd, and is dark.
            g.setColour (((x - area.getX()) / 8 + (y - area.getY()) / 8) % 2 == 0 ? juce::Colour (0xff8a8a8au)
                                                                                    : juce::Colour (0xff4a4a4au));
            // A 44 px swatch holds five squares of 8 px and a rest of 4, so the sixth is clipped
            // to keep the checker inside the chip.
            g.fillRect (juce::Rectangle<int> (x, y, 8, 8).getIntersection (area));
        }
}

// Returns the top of the next section, as drawPainters and drawIcons do; runCreateKit hands that
// value on.
int drawPalette (juce::Graphics& g, int top)
{
    struct Swatch
    {
        const char* name;
        // A pointer to the palette function rather than a colour, so the chip and its hex caption
        // both ask the palette while drawing.
        juce::Colour (*getter)();
    };
    const Swatch swatches[] = {
        { "accent", CreateStyle::accent },
        { "accentWash", CreateStyle::accentWash },
        { "accentStrong", CreateStyle::accentStrong },
        { "shadowSoft", CreateStyle::shadowSoft },
        { "textPrimary", CreateStyle::textPrimary },
        { "textBright", CreateStyle::textBright },
        { "textSecondary", CreateStyle::textSecondary },
        { "textMuted", CreateStyle::textMuted },
        { "panelBase", CreateStyle::panelBase },
        { "surfaceDeep", CreateStyle::surfaceDeep },
        { "surfaceTop", CreateStyle::surfaceTop },
        { "surfaceBottom", CreateStyle::surfaceBottom },
        { "nearBlack", CreateStyle::nearBlack },
        { "cardFill", CreateStyle::cardFill },
        { "cardFillDark", CreateStyle::cardFillDark },
        { "chromeHoverOutline", CreateStyle::chromeHoverOutline },
        { "borderMuted", CreateStyle::borderMuted },
        { "borderStrong", CreateStyle::borderStrong },
        { "danger", CreateStyle::danger },
        { "success", CreateStyle::success },
        { "warning", CreateStyle::warning },
    };

    heading (g, "Palette", top);
    // Seven cells of 204 px take 1428 of the 1432 px between the side margins, so an eighth column
    // would not fit.
    constexpr int columns = 7, cellW = 204, cellH = 58;
    for (int i = 0; i < (int) std::size (swatches); ++i)
    {
        // Swatch 9 has column 2 and row 1, so it lands at x = 24 + 2 x 204 = 432 and y = top + 40
        // + 58.
        const int x = 24 + (i % columns) * cellW, y = top + 40 + (i / columns) * cellH;
        const juce::Rectangle<int> chip (x, y, 44, 44);
        // The checker must come before the colour: a translucent colour lets it show through, an
        // opaque one hides it.
        checker (g, chip);
        g.setColour (swatches[i].getter());
        g.fillRect (chip);
        g.setColour (CreateStyle::borderStrong());
        g.drawRect (chip);
        // toHexString drops leading zeros, so padding restores the alpha digits: 0x0affffff would
        // come out as affffff and is padded to 0affffff.
        const auto argb = juce::String::toHexString ((juce::int64) swatches[i].getter().getARGB()).paddedLeft ('0', 8);
        label (g, swatches[i].name, { x + 52, y + 2, cellW - 56, 20 }, juce::Justification::centredLeft,
               CreateStyle::textPrimary());
        label (g, "0x" + argb, { x + 52, y + 22, cellW - 56, 20 });
    }
    // The three rows are written out by hand: 21 swatches in 7 columns fill them exactly, so a
    // further swatch needs a fourth row here.
    return top + 40 + 3 * cellH + 10;
}

/** One painter sample: its caption under it. */
void sample (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& caption,
             const std::function<void (juce::Rectangle<int>)>& paint)
{
    paint (area);
    // The caption reaches 10 px past the sample on both sides and ends 20 px below it. A row of
    // samples therefore needs its own height plus 20: the 60 px row uses 80 of the 92 px it
    // advances.
    label (g, caption, { area.getX() - 10, area.getBottom() + 4, area.getWidth() + 20, 16 }, juce::Justification::centred);
}

int drawPainters (juce::Graphics& g, int top)
{
    heading (g, "Painters", top);
    // y moves down one row at a time, while each block below starts its own x at the left margin.
    int y = top + 44;

    // Bands and surfaces.
    {
        int x = 24;
        // next hands out a rectangle and moves x past it, so the order of the calls is the order
        // on the sheet, and calling it twice for one sample would leave a hole.
        auto next = [&] (int w) { const juce::Rectangle<int> r (x, y, w, 60); x += w + 24; return r; };
        sample (g, next (200), "fillHeaderBand", [&] (auto r) { CreateStyle::fillHeaderBand (g, r); });
        sample (g, next (200), "drawEtchedSeparator", [&] (auto r) {
            // The separator is only a thin line, so it gets a plain surface to be seen on.
            // Trimming 29 of the 60 px starts it halfway down.
            g.setColour (CreateStyle::surfaceTop());
            g.fillRect (r);
            CreateStyle::drawEtchedSeparator (g, r.withTrimmedTop (29));
        });
        sample (g, next (200), "paintPanelBackground", [&] (auto r) { CreateStyle::paintPanelBackground (g, r, false); });
        sample (g, next (200), "paintPanelBackground framed", [&] (auto r) { CreateStyle::paintPanelBackground (g, r, true); });
        sample (g, next (200), "paintInsetCard", [&] (auto r) { CreateStyle::paintInsetCard (g, r); });
    }
    y += 92;

    // Two-state faces.
    {
        int x = 24;
        auto next = [&] (int w) { const juce::Rectangle<int> r (x, y, w, 30); x += w + 30; return r; };
        sample (g, next (110), "chip off", [&] (auto r) { CreateStyle::paintToggleChip (g, r, false); });
        sample (g, next (110), "chip on", [&] (auto r) { CreateStyle::paintToggleChip (g, r, true); });
        sample (g, next (110), "chipF off", [&] (auto r) { CreateStyle::paintToggleChipF (g, r, false); });
        sample (g, next (110), "chipF on", [&] (auto r) { CreateStyle::paintToggleChipF (g, r, true); });
        sample (g, next (120), "tab inactive", [&] (auto r) { CreateStyle::paintTabButton (g, r, false); });
        sample (g, next (120), "tab active", [&] (auto r) { CreateStyle::paintTabButton (g, r, true); });
        sample (g, next (110), "pill off", [&] (auto r) { CreateStyle::paintPillButton (g, r, false); });
        sample (g, next (110), "pill on", [&] (auto r) { CreateStyle::paintPillButton (g, r, true); });
    }
    y += 62;

    // Selection cards.
    {
        const auto tint = CreateStyle::warning();
        // One row of this table holds all that paintSelectionCard is given besides its rectangle,
        // so a new state needs only a new row.
        struct Card
        {
            const char* caption;
            bool selected;
            juce::Colour highlight;
            float emphasis;
        };
        // A default juce::Colour is transparent black and serves as no highlight. The last card
        // keeps the tint's red, green and blue at alpha 0 with full emphasis, which shows how the
        // painter treats a highlight that has a hue but cannot be seen.
        const Card cards[] = {
            { "card", false, {}, 0.0f },
            { "selected", true, {}, 0.0f },
            { "tinted, emphasis 0.5", false, tint, 0.5f },
            { "tinted, emphasis 1", false, tint, 1.0f },
            { "selected, tinted", true, tint, 1.0f },
            { "selected, clear highlight", true, tint.withAlpha (0.0f), 1.0f },
        };
        int x = 24;
        for (const auto& card : cards)
        {
            sample (g, { x, y, 210, 54 }, card.caption, [&] (auto r) {
                CreateStyle::paintSelectionCard (g, r, card.selected, card.highlight, card.emphasis);
            });
            // 210 px of card and 24 px of gap; the sixth card ends at 24 + 5 x 234 + 210 = 1404.
            x += 234;
        }
    }
    y += 86;

    // Colour orbs and label roles.
    {
        const std::pair<const char*, juce::Colour> colours[] = { { "accent", CreateStyle::accent() },
                                                                 { "danger", CreateStyle::danger() },
                                                                 { "success", CreateStyle::success() },
                                                                 { "warning", CreateStyle::warning() } };
        int x = 24;
        for (const auto& [name, colour] : colours)
            for (const bool active : { true, false })
            {
                sample (g, { x, y, 64, 40 }, juce::String (name) + (active ? " active" : " idle"), [&] (auto r) {
                    CreateStyle::paintColourOrb (g, r.toFloat(), colour, active);
                });
                x += 94;
            }

        // The styler is a function pointer, so the three label roles share one loop; a function
        // added here must take a label and a height.
        struct Role
        {
            const char* text;
            void (*styler) (juce::Label&, float);
            float height;
        };
        const Role roles[] = { { "styleCaptionLabel 12", CreateStyle::styleCaptionLabel, 12.0f },
                               { "styleTitleLabel 16", CreateStyle::styleTitleLabel, 16.0f },
                               { "styleValueLabel 18", CreateStyle::styleValueLabel, 18.0f } };
        for (const auto& role : roles)
        {
            // x carries on from the orbs: eight steps of 94 px from 24 put the first label at 776.
            // Inserting another orb moves the labels right.
            juce::Label text ({}, role.text);
            role.styler (text, role.height);
            text.setBounds (x, y, 200, 40);
            paintComponent (g, text);
            x += 190;
        }
    }
    return y + 68;
}

int drawIcons (juce::Graphics& g, int top)
{
    heading (g, "Icons by id: textPrimary in a 24 px area, accent in 18 px, warning at opacity 0.5", top);
    constexpr int columns = 16, cellW = 89, cellH = 58;
    for (int id = CreateIcons::firstIconId; id <= CreateIcons::lastIconId; ++id)
    {
        // The cell comes from the distance to the first id, so the grid starts at its first cell
        // whatever number that id has.
        const int i = id - CreateIcons::firstIconId;
        const int x = 24 + (i % columns) * cellW, y = top + 40 + (i / columns) * cellH;
        CreateStyle::paintInsetCard (g, { x, y, cellW - 6, cellH - 6 });
        // The three sizes share a card 83 px wide: they cover x + 6 to 30, 32 to 50 and 56 to 74.
        // The smaller two start 4 px lower, near the middle of the large one.
        CreateIcons::drawIcon (g, id, { (float) x + 6, (float) y + 6, 24, 24 }, CreateStyle::textPrimary(), 1.0f);
        CreateIcons::drawIcon (g, id, { (float) x + 32, (float) y + 10, 18, 18 }, CreateStyle::accent(), 1.0f);
        CreateIcons::drawIcon (g, id, { (float) x + 56, (float) y + 10, 18, 18 }, CreateStyle::warning(), 0.5f);
        label (g, juce::String (id), { x + 4, y + 33, cellW - 14, 16 }, juce::Justification::centred);
    }
    // Three rows of 16 leave room for 48 ids; more would run into the controls below, as this
    // height does not follow the id range.
    return top + 40 + 3 * cellH + 10;
}

//==============================================================================
void drawTextButtons (juce::Graphics& g, CreatePanelLookAndFeel& lnf, int top)
{
    using Face = CreatePanelLookAndFeel::ButtonFace;
    // compact picks the shorter text and the compact property of the button, and width is given
    // separately so that the compact form can be seen both narrow and wide.
    struct Sample
    {
        const char* caption;
        Face face;
        int width;
        bool compact;
    };
    // Each face starts from the defaults and changes one field, so a difference from the plain
    // button has one cause; only customOn combines two.
    Face on, focused, disabled, hover, down, custom, customOn;
    on.on = true;
    focused.focused = true;
    disabled.enabled = false;
    hover.highlighted = true;
    down.down = true;
    custom.custom = CreateStyle::success();
    customOn.custom = CreateStyle::success();
    customOn.on = true;
    const Sample samples[] = {
        { "plain", {}, 120, false },       { "on", on, 120, false },           { "focused", focused, 120, false },
        { "hover", hover, 120, false },    { "down", down, 120, false },       { "disabled", disabled, 120, false },
        { "custom colour", custom, 120, false }, { "custom, on", customOn, 120, false }, { "compact", {}, 50, true },
        { "compact, wide", {}, 90, true },
    };

    int x = 24;
    for (const auto& s : samples)
    {
        // A real button is needed because drawButtonText reads its text, colours and state. It is
        // never put in a window, so hover, press and focus exist only in the face.
        juce::TextButton button (s.compact ? "Use core" : "Save draft");
        button.setLookAndFeel (&lnf);
        button.setBounds (x, top, s.width, 34);
        // The button is brought in line with the face, or the text would be drawn for another
        // state than the background.
        button.setToggleState (s.face.on, juce::dontSendNotification);
        button.setEnabled (s.face.enabled);
        // custom is set for two samples only and must be tested before it is dereferenced.
        if (s.face.custom)
            button.setColour (juce::TextButton::buttonColourId, *s.face.custom);
        if (s.compact)
            button.getProperties().set ("createCompactText", true);

        {
            // The painters draw from the point (0, 0), so the origin moves to the button. The
            // saved state restores it at the end of the block, and the caption goes back to sheet
            // coordinates.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (button.getPosition());
            // Background and text are painted by hand, background first. paintComponent would take
            // hover and press from the button itself, and those cannot be set from here.
            CreatePanelLookAndFeel::paintButtonBackground (g, button.getLocalBounds(), s.face);
            lnf.drawButtonText (g, button, s.face.highlighted, s.face.down);
        }
        label (g, s.caption, { x - 8, top + 38, s.width + 16, 16 }, juce::Justification::centred);
        button.setLookAndFeel (nullptr);
        // The samples have different widths, so x advances by the width of this one plus a 22 px
        // gap.
        x += s.width + 22;
    }
}

void drawToggleRows (juce::Graphics& g, CreatePanelLookAndFeel& lnf, int top)
{
    // Text, on and hover, in that order. Hover cannot be set on the toggle, so it goes straight to
    // drawToggleButton, whose last argument, pressed, stays false.
    const std::tuple<const char*, bool, bool> rows[] = { { "Live audition (off)", false, false },
                                                         { "Live audition (on)", true, false },
                                                         { "Live audition (hover)", false, true } };
    int x = 24;
    for (const auto& [text, on, hover] : rows)
    {
        juce::ToggleButton toggle (text);
        toggle.setLookAndFeel (&lnf);
        toggle.setBounds (x, top, 220, 34);
        toggle.setToggleState (on, juce::dontSendNotification);
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (toggle.getPosition());
        lnf.drawToggleButton (g, toggle, hover, false);
        toggle.setLookAndFeel (nullptr);
        // The third row ends at 24 + 2 x 240 + 220 = 724, before the combo boxes that share this
        // line and start at 760.
        x += 240;
    }
}

void drawCombos (juce::Graphics& g, CreatePanelLookAndFeel& lnf, int left, int top)
{
    // Name, down, hover and focused, in that order; it is the order paintComboBox takes its flags
    // in.
    const std::tuple<const char*, bool, bool, bool> states[] = { { "idle", false, false, false },
                                                                 { "hover", false, true, false },
                                                                 { "open", true, false, false },
                                                                 { "focused", false, false, true } };
    int x = left;
    for (const auto& [name, down, hover, focused] : states)
    {
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (x, top);
            CreatePanelLookAndFeel::paintComboBox (g, 160, 30, down, hover, focused);
            // A throwaway box and label are used only to ask the look-and-feel where the text goes
            // and in which font. The box needs its size first, because the text's place is worked
            // out from it.
            juce::ComboBox box;
            box.setBounds (0, 0, 160, 30);
            juce::Label text;
            lnf.positionComboBoxText (box, text);
            g.setFont (text.getFont());
            g.setColour (CreateStyle::textPrimary());
            g.drawFittedText ("Tape core", text.getBounds(), juce::Justification::centredLeft, 1);
        }
        // Outside the block the origin is the sheet's again, so this uses x and top, while the
        // painting above started from (0, 0).
        label (g, juce::String ("combo ") + name, { x, top + 34, 160, 16 }, juce::Justification::centred);
        x += 180;
    }
}

void drawMenu (juce::Graphics& g, CreatePanelLookAndFeel& lnf, int left, int top)
{
    // The defaults describe a plain active entry, so the table below spells out fields only as far
    // as the last one that differs. The values go by position: Export lists its flags just to
    // reach the icon.
    struct Item
    {
        juce::String text, shortcut;
        bool separator = false, active = true, highlighted = false, ticked = false, subMenu = false;
        int icon = 0;
    };
    const Item items[] = {
        { "Engines:" },
        { "Green", {}, false, true, false, true },
        { "Blue (highlighted)", {}, false, true, true },
        { "Purple (inactive)", {}, false, false },
        { "Black (ticked, inactive)", {}, false, false, false, true },
        { {}, {}, true },
        { "Save draft", "Ctrl+S" },
        { "Export", {}, false, true, false, false, false, 26 },
        { "More engines", {}, false, true, false, false, true },
    };

    // icons owns the drawables and the rows hold plain pointers to them, so it must live until
    // paintPopupMenu has returned. Growing the vector moves the owners but not the drawables.
    std::vector<std::unique_ptr<juce::Drawable>> icons;
    std::vector<MenuRow> rows;
    for (const auto& item : items)
    {
        MenuRow row { item.text, item.shortcut, item.separator, item.active, item.highlighted, item.ticked, item.subMenu };
        // 0 means no icon, and an id without a drawable leaves the row without one as well.
        if (item.icon != 0)
            if (const auto* cached = CreateIcons::getIconDrawable (item.icon))
            {
                // The drawable belongs to the icon cache, so the tint goes on a copy; recolouring
                // the cached one would change it for later users. Only black parts are replaced.
                icons.push_back (cached->createCopy());
                icons.back()->replaceColour (juce::Colours::black, CreateStyle::textPrimary());
                row.icon = icons.back().get();
            }
        rows.push_back (row);
    }
    paintPopupMenu (g, lnf, { left, top }, 250, rows, 3);
}

// The idle editor is a real component, while the active and disabled ones are built from the
// static painters: keyboard focus needs a window, which this sheet does not have.
void drawEditors (juce::Graphics& g, CreatePanelLookAndFeel& lnf, int left, int top)
{
    {
        juce::TextEditor editor;
        editor.setLookAndFeel (&lnf);
        editor.setBounds (left, top, 220, 30);
        editor.setFont (makeUiFont (13.0f, false));
        // false keeps the text change from notifying listeners; the text is only there to be
        // painted.
        editor.setText ("My tape engine", false);
        paintComponent (g, editor);
        editor.setLookAndFeel (nullptr);
        label (g, "text editor idle", { left, top + 34, 220, 16 }, juce::Justification::centred);
    }
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (left + 240, top);
        // The order matters: the background would cover the text, and the outline comes last so
        // that it lies over both.
        CreatePanelLookAndFeel::paintTextEditorBackground (g, 220, 30, true);
        g.setFont (makeUiFont (13.0f, false));
        g.setColour (CreateStyle::textPrimary());
        g.drawText ("My tape engine|", 5, 0, 200, 30, juce::Justification::centredLeft);
        CreatePanelLookAndFeel::paintTextEditorOutline (g, 220, 30, true, true);
    }
    label (g, "text editor active", { left + 240, top + 34, 220, 16 }, juce::Justification::centred);
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (left + 480, top);
        CreatePanelLookAndFeel::paintTextEditorBackground (g, 220, 30, false);
        CreatePanelLookAndFeel::paintTextEditorOutline (g, 220, 30, false, false);
    }
    label (g, "text editor disabled", { left + 480, top + 34, 220, 16 }, juce::Justification::centred);
}

// left and top mark the first linear slider; the knobs and the undersized slider are placed from
// the same point, so the row moves as one.
void drawSliders (juce::Graphics& g, CreatePanelLookAndFeel& lnf, int left, int top)
{
    // Both ends and a point between them, so the sheet shows an empty, a partly filled and a full
    // track.
    const double values[] = { 0.0, 0.4, 1.0 };
    for (int i = 0; i < 3; ++i)
    {
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&lnf);
        // The range comes first, because setValue limits the value to the range in force.
        slider.setRange (0.0, 1.0);
        slider.setValue (values[i], juce::dontSendNotification);
        slider.setBounds (left, top + i * 40, 260, 30);
        paintComponent (g, slider);
        label (g, "linear " + juce::String (values[i], 1), { left + 268, top + i * 40, 80, 30 });
        slider.setLookAndFeel (nullptr);
    }

    struct Knob
    {
        const char* scope;
        const char* readout;
        double value;
    };
    // The last knob has no scope, and its null readout is then never read; it shows the rotary
    // slider without the two text properties.
    const Knob knobs[] = { { "Rate", "2.50 Hz", 0.3 }, { "Depth", "64 %", 0.64 }, { "Mix", "100 %", 1.0 }, { nullptr, nullptr, 0.5 } };
    int x = left + 370;
    for (const auto& k : knobs)
    {
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setLookAndFeel (&lnf);
        knob.setRange (0.0, 1.0);
        knob.setValue (k.value, juce::dontSendNotification);
        knob.setColour (juce::Slider::trackColourId, CreateStyle::accent());
        // The look-and-feel finds the texts in the component's properties, so they are set before
        // painting. For the last knob they stay absent, which differs from being empty.
        if (k.scope != nullptr)
        {
            knob.getProperties().set ("createParamScope", k.scope);
            knob.getProperties().set ("createParamReadout", k.readout);
        }
        // The knobs start 10 px above the row and reach 170 px below it, within the 196 px
        // runCreateKit allows for this row.
        knob.setBounds (x, top - 10, 130, 180);
        paintComponent (g, knob);
        if (k.scope == nullptr)
            label (g, "(no text properties)", { x, top + 150, 130, 16 }, juce::Justification::centred);
        knob.setLookAndFeel (nullptr);
        x += 140;
    }

    juce::Slider tooSmall (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    tooSmall.setLookAndFeel (&lnf);
    tooSmall.setBounds (x, top + 40, 100, 60);
    g.setColour (CreateStyle::borderStrong());
    // The outline shows where the slider lies; without it an area in which nothing is drawn could
    // not be told from a sample left out.
    g.drawRect (tooSmall.getBounds());
    paintComponent (g, tooSmall);
    label (g, "100 x 60: no room, nothing drawn", { x - 10, top + 104, 120, 32 }, juce::Justification::centred);
    tooSmall.setLookAndFeel (nullptr);
}

void drawTooltip (juce::Graphics& g, CreatePanelLookAndFeel& lnf, int left, int top)
{
    juce::Graphics::ScopedSaveState state (g);
    // drawTooltip is given only a width and a height and draws from (0, 0), so the origin has to
    // carry the position.
    g.setOrigin (left, top);
    lnf.drawTooltip (g, "Audition the HQ core while you tune it. The NQ core rests meanwhile.", 260, 46);
}

bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    // An unset and an empty DISPLAY both count as no display. This looks at the variable only and
    // does not try to connect to it.
    return display != nullptr && *display != 0;
}

void drawAlert (juce::Graphics& g, CreatePanelLookAndFeel& lnf, juce::Rectangle<int> area, juce::MessageBoxIconType icon,
                const juce::String& title, const juce::String& message, const juce::StringArray& buttons, bool field)
{
    juce::AlertWindow alert (title, message, icon);
    // This has to precede addButton, which asks the look-and-feel for the button sizes used in the
    // layout below.
    alert.setLookAndFeel (&lnf);
    for (int i = 0; i < buttons.size(); ++i)
        alert.addButton (buttons[i], i);
    if (field)
        alert.addTextEditor ("name", "Tape engine copy", "Name");
    alert.setBounds (area);

    // Lay the alert out as its window would at this size.
    int buttonsWidth = -16;
    for (auto* child : alert.getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            buttonsWidth += child->getWidth() + 16;
    int x = (area.getWidth() - buttonsWidth) / 2;
    // The second pass needs the finished sum. Buttons go left to right in child order with their
    // lower edge 16 px above the bottom, and a text field gets a strip higher up: in the 240 px
    // box it covers 140 to 166.
    for (auto* child : alert.getChildren())
    {
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
        {
            child->setTopLeftPosition (x, area.getHeight() - 16 - child->getHeight());
            x += child->getWidth() + 16;
        }
        else if (dynamic_cast<juce::TextEditor*> (child) != nullptr)
            child->setBounds (60, area.getHeight() - 100, area.getWidth() - 120, 26);
    }

    // Title and message share one layout but keep their own fonts; the two line breaks leave an
    // empty line between them.
    juce::AttributedString text;
    text.append (title, lnf.getAlertWindowTitleFont(), CreateStyle::textPrimary());
    text.append ("\n\n" + message, lnf.getAlertWindowMessageFont(), CreateStyle::textPrimary());
    text.setJustification (juce::Justification::topLeft);
    juce::TextLayout layout;
    const juce::Rectangle<int> textArea (10, 10, area.getWidth() - 20, area.getHeight() - 10);
    // The text may be narrower than its area: a 460 px box has an area of 440 px, and the lines
    // are balanced within 440 - 44 - 42 = 354 px.
    layout.createLayoutWithBalancedLineLengths (text, (float) textArea.getWidth() - 44.0f - 42.0f);

    juce::Graphics::ScopedSaveState state (g);
    // Set once for the box and its children, as child positions are relative to the alert and not
    // to the sheet.
    g.setOrigin (area.getPosition());
    lnf.drawAlertBox (g, alert, textArea, layout);
    for (auto* child : alert.getChildren())
        if (child->isVisible() && dynamic_cast<juce::Label*> (child) == nullptr)
            paintComponent (g, *child);
    alert.setLookAndFeel (nullptr);
}

void drawAlerts (juce::Graphics& g, CreatePanelLookAndFeel& lnf, int top)
{
    // The test comes before any AlertWindow exists, because creating one already needs a display.
    // Without one the note takes the row's place and the command can still succeed.
    if (! hasDisplay())
    {
        label (g, "Alert boxes need a display: run this command under xvfb-run to draw them.", { 24, top, 800, 20 });
        return;
    }
    // Must run before the first alert: it installs the tolerant X error handler and creates the
    // window-manager atoms that a server without a window manager lacks.
    prepareBareXDisplay();
    drawAlert (g, lnf, { 24, top, 460, 200 }, juce::MessageBoxIconType::WarningIcon, "Delete this engine?",
               "The engine and its art leave the library. This cannot be undone.", { "Delete", "Cancel" }, false);
    drawAlert (g, lnf, { 508, top, 460, 200 }, juce::MessageBoxIconType::QuestionIcon, "Keep the changes?",
               "The draft has changes that are not saved yet.", { "Save", "Discard", "Cancel" }, false);
    // This box is 40 px taller than the other two to make room for the text field above its
    // buttons. It sets the height of the last row.
    drawAlert (g, lnf, { 992, top, 460, 240 }, juce::MessageBoxIconType::NoIcon, "Duplicate to edit",
               "Name the copy.", { "Duplicate", "Cancel" }, true);
}
} // namespace

// Returns 2 for bad arguments, before anything is drawn, 1 if the file cannot be written and 0
// otherwise.
int runCreateKit (const juce::StringArray& args)
{
    Options options;
    if (! options.parse (args, { "png" }))
        return 2;
    if (options.get ("png").isEmpty())
    {
        fail ("--png needs a file name");
        return 2;
    }

    // Declared ahead of the drawing block, so it outlives the controls that borrow it in the
    // functions below.
    CreatePanelLookAndFeel lnf;
    juce::Image canvas (juce::Image::ARGB, canvasWidth, canvasHeight, true, juce::SoftwareImageType());
    {
        juce::Graphics g (canvas);
        CreateStyle::paintPanelBackground (g, canvas.getBounds(), false);
        CreateStyle::fillHeaderBand (g, { 0, 0, canvasWidth, 44 });
        g.setFont (makeUiFont (22.0f, true));
        g.setColour (CreateStyle::textPrimary());
        g.drawText ("Create kit", 24, 8, 400, 30, juce::Justification::centredLeft);

        // The first section starts 12 px below the 44 px header band. The next two take the
        // returned y, so they move along when the palette grows.
        int y = drawPalette (g, 56);
        y = drawPainters (g, y);
        y = drawIcons (g, y);

        heading (g, "Controls (CreatePanelLookAndFeel)", y);
        y += 44;
        // From here on the painters return nothing and the steps are fixed. The 34 px buttons and
        // their captions end 54 px down, inside the step of 66.
        drawTextButtons (g, lnf, y);
        y += 66;
        drawToggleRows (g, lnf, y);
        drawCombos (g, lnf, 760, y);
        y += 66;
        drawEditors (g, lnf, 24, y);
        drawTooltip (g, lnf, 760, y - 8);
        y += 66;
        drawSliders (g, lnf, 24, y);
        // The menu is 250 px wide, so starting 274 px from the right edge leaves the usual 24 px
        // margin.
        drawMenu (g, lnf, canvasWidth - 274, y - 6);
        y += 196;
        drawAlerts (g, lnf, y);
    }

    // A relative name is taken from the working directory, and getChildFile accepts an absolute
    // path as it stands.
    return writePng (canvas, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
}
} // namespace marivolute::render
