// "kit": one engine's faceplate pieces on one sheet. The four knobs at their
// minimum, middle and maximum with the HQ art off, half-way and on; the mix
// knob; the Color slider; the HQ switch off, in travel and on; a combo box,
// a popup menu and a tooltip in the engine's accent.

#include "MenuPainting.h"
#include "RenderCommands.h"
#include "RenderSupport.h"

#include "Editor/EditorLayoutTable.h"
#include "UI/AnimatedToggleButton.h"
#include "UI/CustomLookAndFeel.h"
#include "UI/KnobSweep.h"
#include "UI/SkinPacks.h"
#include "Assets/FactoryArt.h"
#include "UI/SmoothedSlider.h"
#include "UI/UiFonts.h"

namespace marivolute::render
{
namespace
{
using namespace marivolute::ui;

// Indexed by the engine number, 0 to 4, for the sheet's title, the combo box and the menu rows
// alike.
const char* const engineNames[] = { "Green", "Blue", "Red", "Purple", "Black" };
const char* const knobIds[] = { "Rate", "Depth", "Offset", "Width" };

constexpr int canvasWidth = 1000;
constexpr int canvasHeight = 940;
constexpr int knobSize = 100;
// Leaves 18 pixels between neighbouring knobs. Seven columns from x = 110 end at 110 + 6 * 118 +
// 100 = 918, inside the 1000 pixel canvas.
constexpr int knobPitch = 118;
// Turns font heights from the layout table into drawn pixels: a height of 14 becomes about 12.8.
constexpr float layoutScale = 638.0f / 700.0f;

// An unknown key gives 0 and no error, so a mistyped key shows up as a zero size or, through
// layoutColour, as transparent black.
int factoryLayoutValue (const char* key)
{
    const int field = editorlayout::findField (key);
    return field >= 0 ? editorlayout::getFields()[(size_t) field].factory : 0;
}

// The table holds colours as signed ints. The cast restores the ARGB bits, so -1 becomes
// 0xffffffff, opaque white.
juce::Colour layoutColour (const char* key)
{
    return juce::Colour ((juce::uint32) factoryLayoutValue (key));
}

/** What the editor sets on the look-and-feel: faces, menu and tooltip colours. */
void dressLookAndFeel (CustomLookAndFeel& lnf, const ProductTypefaceResources& faces)
{
    lnf.setTypefaces (faces.getTypeface (0), faces.getTypeface (2));
    lnf.setPopupMenuFontHeight ((float) factoryLayoutValue ("engineSelectorFontSize") * layoutScale);

    const auto background = layoutColour ("engineSelectorPopupBackgroundColour");
    const auto text = layoutColour ("engineSelectorPopupTextColour");
    const auto highlight = layoutColour ("engineSelectorPopupHighlightedBackgroundColour");
    const auto highlightText = layoutColour ("engineSelectorPopupHighlightedTextColour");

    lnf.setColour (juce::PopupMenu::backgroundColourId, background);
    lnf.setColour (juce::PopupMenu::textColourId, text);
    // Section headers take the highlighted text colour moved 40 % of the way to the normal text
    // colour.
    lnf.setColour (juce::PopupMenu::headerTextColourId, highlightText.interpolatedWith (text, 0.4f));
    lnf.setColour (juce::PopupMenu::highlightedBackgroundColourId, highlight);
    lnf.setColour (juce::PopupMenu::highlightedTextColourId, highlightText);
    lnf.setColour (juce::TooltipWindow::backgroundColourId, background.brighter (0.06f).withAlpha (0.97f));
    lnf.setColour (juce::TooltipWindow::textColourId, text);
    lnf.setColour (juce::TooltipWindow::outlineColourId, highlight.brighter (0.25f));
}

// Draws on one line at most, squeezing or shortening text that is too long. The font and colour
// stay set on g afterwards, so later drawing has to choose its own.
void caption (juce::Graphics& g, const juce::Font& font, juce::Colour colour, const juce::String& text,
              juce::Rectangle<int> area, juce::Justification justification = juce::Justification::centred)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawFittedText (text, area, justification, 1);
}

// Sets up a knob of the grid or the mix row. The range is set before the value because the slider
// constrains a value to the range in force. The look-and-feel stays attached, so it must outlive
// the knob.
void prepareKnob (SmoothedSlider& knob, CustomLookAndFeel& lnf, const juce::String& id, double value)
{
    knob.setLookAndFeel (&lnf);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setRange (0.0, 1.0);
    knob.setComponentID (id);
    knob.setName (id);
    setKnobSweepProperties (knob, factoryLayoutValue ("knobSweepStartDeg"), factoryLayoutValue ("knobSweepEndDeg"),
                            factoryLayoutValue ("knobFrameCount"));
    knob.setValue (value, juce::dontSendNotification);
}

// One column of the knob grid: the knob's position from 0 to 1, then the three values handed
// unchanged to setHqSwitchState.
struct HqColumn
{
    const char* title;
    double value;
    float onAmount;
    bool animating, on;
};

// Paints a row for each knob id and a column for each HqColumn, building a fresh slider per cell.
// The HQ state sits in the shared look-and-feel and not in the knob, so it has to be set before
// each paint.
void drawKnobGrid (juce::Graphics& g, CustomLookAndFeel& lnf, const juce::Font& labelFont, juce::Colour ink,
                   juce::Point<int> origin)
{
    const HqColumn columns[] = {
        { "min", 0.0, 0.0f, false, false }, { "mid", 0.5, 0.0f, false, false }, { "max", 1.0, 0.0f, false, false },
        { "HQ travel", 0.5, 0.5f, true, false },
        { "HQ min", 0.0, 1.0f, false, true }, { "HQ mid", 0.5, 1.0f, false, true }, { "HQ max", 1.0, 1.0f, false, true },
    };

    for (int c = 0; c < (int) std::size (columns); ++c)
        caption (g, labelFont, ink, columns[c].title,
                 { origin.x + c * knobPitch, origin.y, knobSize, 18 });

    for (int row = 0; row < 4; ++row)
    {
        // The 22 pixels leave room for the column captions. With the origin at y = 60 the rows
        // start at 82, 200, 318 and 436, and the last ends at 536, above the mix knobs at 570.
        const int y = origin.y + 22 + row * knobPitch;
        caption (g, labelFont, ink, knobIds[row], { origin.x - 80, y, 72, knobSize }, juce::Justification::centredRight);

        for (int c = 0; c < (int) std::size (columns); ++c)
        {
            const auto& column = columns[c];
            SmoothedSlider knob;
            prepareKnob (knob, lnf, knobIds[row], column.value);
            knob.setBounds (origin.x + c * knobPitch, y, knobSize, knobSize);
            lnf.setHqSwitchState (column.onAmount, column.animating, column.on);
            paintComponent (g, knob);
        }
    }

    // Puts the shared state back to off; without this the mix knobs painted next would inherit the
    // state of the "HQ max" column.
    lnf.setHqSwitchState (0.0f, false, false);
}

// Sets no HQ state of its own, so it relies on drawKnobGrid having left the switch off.
void drawMixKnobs (juce::Graphics& g, CustomLookAndFeel& lnf, const juce::Font& labelFont, juce::Colour ink,
                   juce::Point<int> origin)
{
    const std::pair<const char*, double> positions[] = { { "Mix min", 0.0 }, { "Mix mid", 0.5 }, { "Mix max", 1.0 } };

    for (int i = 0; i < 3; ++i)
    {
        SmoothedSlider mix;
        prepareKnob (mix, lnf, "Mix", positions[i].second);
        mix.setBounds (origin.x + i * knobPitch, origin.y + 22, knobSize, knobSize);
        caption (g, labelFont, ink, positions[i].first, { mix.getX(), origin.y, knobSize, 18 });
        paintComponent (g, mix);
    }
}

void drawColorSliders (juce::Graphics& g, CustomLookAndFeel& lnf, const juce::Font& labelFont, juce::Colour ink,
                       juce::Point<int> origin)
{
    const double values[] = { 0.0, 0.5, 1.0 };
    const char* const titles[] = { "Color min", "Color mid", "Color max" };

    for (int i = 0; i < 3; ++i)
    {
        SmoothedSlider color;
        color.setLookAndFeel (&lnf);
        color.setSliderStyle (juce::Slider::LinearHorizontal);
        color.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        color.setRange (0.0, 1.0);
        color.setValue (values[i], juce::dontSendNotification);
        color.setBounds (origin.x, origin.y + i * 44, 300, 36);

        // The track belongs to the faceplate's background art; a groove stands in for it.
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        // The 300 by 36 slider shrinks to a groove of 232 by 6 pixels. It is filled before the
        // slider is painted, so the slider lies on top.
        g.fillRoundedRectangle (color.getBounds().toFloat().reduced (34.0f, 15.0f), 3.0f);
        caption (g, labelFont, ink, titles[i], { origin.x - 90, color.getY(), 82, 36 }, juce::Justification::centredRight);
        paintComponent (g, color);
        color.setLookAndFeel (nullptr);
    }
}

void drawHqSwitches (juce::Graphics& g, const juce::Font& labelFont, juce::Colour ink, juce::Point<int> origin)
{
    // All three switches read this one clock by reference, so moving it replaces real waiting and
    // the picture does not depend on timing.
    double clock = 1000.0;
    // The second value is the travel time to show in milliseconds. A negative one means the switch
    // is left to settle; for "HQ off" it is not read at all.
    const std::pair<const char*, double> states[] = { { "HQ off", -1.0 }, { "HQ travel", 280.0 }, { "HQ on", -1.0 } };
    // The switch's default sheet at the size it is drawn, as an editor
    // hands it over once a worker has made it.
    marivolute::ui::SkinArtSizes sizes;
    sizes.hqSwitch = knobSize;
    const auto defaultSheet = loadHqSwitchSheet (marivolute::factoryart::defaultSwitchArtPath, sizes);

    for (int i = 0; i < 3; ++i)
    {
        AnimatedToggleButton hq;
        hq.nowMs = [&clock] { return clock; };
        // A fixed point in place of the real pointer, so the position of the mouse cannot affect
        // the picture.
        hq.mouseScreenPosition = [] { return juce::Point<int>(); };
        hq.setBounds (origin.x + i * knobPitch, origin.y + 22, knobSize, knobSize);
        hq.setDefaultSheet (defaultSheet);

        if (i > 0)
        {
            // Switch on and let the injected clock run part or all of the travel.
            hq.setValue (1.0, juce::sendNotificationSync);
            // The clock keeps running from switch to switch: the second goes from 1000 to 1280,
            // the third from 1280 to 2280. The timer callback is then called by hand, as nothing
            // here waits for a timer to fire.
            clock += states[i].second > 0.0 ? states[i].second : 1000.0;
            hq.timerCallback();
        }

        caption (g, labelFont, ink, states[i].first, { hq.getX(), origin.y, knobSize, 18 });
        g.setColour (ink.withAlpha (0.18f));
        // A faint frame shows the switch's bounds.
        g.drawRect (hq.getBounds());
        paintComponent (g, hq);
    }
}

// Item ids are the engine number plus one, because a combo box uses id 0 for no selection. Engine
// 3 is therefore selected as id 4.
void drawComboBox (juce::Graphics& g, CustomLookAndFeel& lnf, int engine, juce::Point<int> origin)
{
    juce::ComboBox box;
    box.setLookAndFeel (&lnf);
    for (int i = 0; i < 5; ++i)
        box.addItem (engineNames[i], i + 1);
    box.setSelectedId (engine + 1, juce::dontSendNotification);

    // Transparent entries select the look-and-feel's own panel and accent.
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
    box.setBounds (origin.x, origin.y, 180, 28);
    paintComponent (g, box);
    box.setLookAndFeel (nullptr);
}

// Builds rows that show the different item states: a header, a tick on the current engine, a
// highlight on the next one, a disabled row 3, one shortcut, a separator and a submenu. The
// highlight wraps, so engine 4 highlights row 0; with engine 2 it falls on the disabled row.
void drawPopupMenu (juce::Graphics& g, CustomLookAndFeel& lnf, int engine, juce::Point<int> origin)
{
    std::vector<MenuRow> items;
    items.push_back ({ "Factory engines", {}, false, true, false, false, false, true });
    for (int i = 0; i < 5; ++i)
        items.push_back ({ engineNames[i], i == 4 ? "Ctrl+5" : "", false, i != 3, i == (engine + 1) % 5, i == engine });
    items.push_back ({ {}, {}, true });
    items.push_back ({ "Custom engines", {}, false, true, false, false, true });

    paintPopupMenu (g, lnf, origin, 230, items, 2);
}

// The look-and-feel draws a tooltip from 0, 0, so the origin is moved for the call and restored by
// the saved state.
void drawTooltip (juce::Graphics& g, CustomLookAndFeel& lnf, juce::Point<int> origin)
{
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (origin);
    lnf.drawTooltip (g, "Rate: how fast the voices sweep. Double-click to reset.", 250, 46);
}
} // namespace

// Returns 2 for unusable arguments, 1 when the image cannot be written and 0 on success.
int runKit (const juce::StringArray& args)
{
    Options options;
    if (! options.parse (args, { "engine", "png", "pack" }))
        return 2;

    const auto engine = options.getInt ("engine", 0, 4);
    if (! engine)
        return 2;

    if (options.get ("png").isEmpty())
    {
        fail ("--png needs a file name");
        return 2;
    }

    usePackFolder (options.get ("pack"));

    const auto faces = ProductTypefaceResources::getShared();
    CustomLookAndFeel lnf;
    dressLookAndFeel (lnf, *faces);
    // Must come before the accent and panel colours are read below, as they are asked of the
    // look-and-feel for its active engine.
    lnf.setActiveEngine (*engine);

    const auto accent = lnf.getAccentColour();
    const auto ink = juce::Colour (0xffd8dce2);
    const auto titleFont = faces->getFont (2, 22.0f, 10.5f);
    const auto labelFont = faces->getFont (1, 13.0f, 10.5f);

    juce::Image canvas (juce::Image::ARGB, canvasWidth, canvasHeight, true, juce::SoftwareImageType());
    {
        juce::Graphics g (canvas);
        g.setGradientFill (juce::ColourGradient::vertical (lnf.getPanelColour().brighter (0.1f), 0.0f,
                                                           juce::Colour (0xff0b0c0e), (float) canvasHeight));
        g.fillAll();

        caption (g, titleFont, accent, juce::String (engineNames[*engine]) + " engine kit", { 24, 14, 600, 30 },
                 juce::Justification::centredLeft);

        // The grid goes first, since it ends by switching the HQ state off for what follows. The
        // HQ switches start at 110 + 4 * 118 = 582, one empty column to the right of the mix
        // knobs.
        drawKnobGrid (g, lnf, labelFont, ink, { 110, 60 });
        drawMixKnobs (g, lnf, labelFont, ink, { 110, 570 });
        drawHqSwitches (g, labelFont, ink, { 110 + 4 * knobPitch, 570 });
        drawColorSliders (g, lnf, labelFont, ink, { 110, 720 });
        drawComboBox (g, lnf, *engine, { 500, 720 });
        drawTooltip (g, lnf, { 500, 770 });
        drawPopupMenu (g, lnf, *engine, { 750, 720 });
    }

    return writePng (canvas, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
}
} // namespace marivolute::render
