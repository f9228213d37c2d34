// "readout": the faceplate label on a dark panel, at twice the faceplate's
// text size: a plain boxed caption, a settled readout with the default
// effects, rising and falling values caught mid-flip, and a readout with
// strong glow and reflections.

#include "RenderCommands.h"
#include "RenderSupport.h"

#include "UI/LabelWithContainer.h"
#include "UI/UiFonts.h"

namespace marivolute::render
{
// Paints the boxed caption, then one readout per row, driving the flip with an injected clock so
// that each is caught at a chosen moment.
int runReadout (const juce::StringArray& args)
{
    Options options;
    if (! options.parse (args, { "png" }))
        return 2;
    if (options.get ("png").isEmpty())
    {
        fail ("--png needs a file name");
        return 2;
    }

    const auto faces = ui::ProductTypefaceResources::getShared();
    const auto valueFont = ui::makeValueTextFont (faces.get(), 30.6f, "mono", true);
    double clock = 0.0;

    struct Row
    {
        const char* caption;
        const char* before;
        const char* after;
        double flipMs; // how far into the 140 ms flip; < 0: settled
        bool strong;
    };
    // The captions follow from the 140 ms flip: 42 ms is 30 %, 84 ms is 60 % and 70 ms is 50 %.
    // Rows that stay settled have the same text before and after.
    const Row rows[] = {
        { "settled", "2.00 Hz", "2.00 Hz", -1.0, false },  { "rising, 30%", "12.5", "13.0", 42.0, false },
        { "rising, 60%", "9.95", "10.05", 84.0, false },   { "falling, 50%", "13.0", "12.5", 70.0, false },
        { "strong effects", "47 %", "47 %", -1.0, true },
    };

    constexpr int width = 560, rowHeight = 64;
    // The rows start at y = 70, below the boxed caption, so five rows give 70 + 5 * 64 = 390
    // pixels.
    const int height = 70 + rowHeight * (int) std::size (rows);
    juce::Image canvas (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (canvas);
    g.fillAll (juce::Colour (0xff15171a));

    ui::LabelWithContainer boxed;
    boxed.setText ("RATE", juce::dontSendNotification);
    boxed.setFont (faces->getFont (2, 24.0f, 10.5f));
    boxed.setJustificationType (juce::Justification::centred);
    boxed.setColour (juce::Label::textColourId, juce::Colour (0xffd8e4d0));
    boxed.setBounds (20, 16, 160, 40);
    paintComponent (g, boxed);

    int y = 70;
    for (const auto& row : rows)
    {
        g.setColour (juce::Colour (0xff8a8f96));
        g.setFont (faces->getFont (0, 16.0f, 11.5f));
        g.drawText (row.caption, 20, y, 180, rowHeight, juce::Justification::centredLeft);

        ui::LabelWithContainer readout;
        // Must be in place before setTextAnimated, so that the flip is timed by this clock and not
        // by real time.
        readout.nowMs = [&clock] { return clock; };
        readout.setEditingLocked (true);
        readout.setFont (valueFont);
        readout.setJustificationType (juce::Justification::centredRight);
        readout.setColour (juce::Label::textColourId, juce::Colour (0xff9dbd78));
        readout.setBounds (220, y + 8, 300, rowHeight - 16);
        if (row.strong)
        {
            ui::ReadoutTextEffects fx;
            fx.glowAlpha = 0.5f;
            fx.glowSpread = 2.0f;
            fx.topReflectAlpha = 0.25f;
            fx.topReflectOffsetY = -6.0f;
            fx.bottomReflectAlpha = 0.3f;
            fx.bottomReflectOffsetY = 7.0f;
            fx.reflectBlur = 1.2f;
            readout.setTextEffects (fx);
        }
        // Sets the old text without animation, so the flip has a value to start from.
        readout.setText (row.before, juce::dontSendNotification);
        // Reset for each row, because the row before may have moved the clock on.
        clock = 1000.0;
        readout.setTextAnimated (row.after);
        if (row.flipMs >= 0.0)
        {
            // Moves the clock into the flip and calls the timer by hand, as no timer is waited
            // for. The first rising row is painted at 1042, 42 ms after its start. Settled rows
            // skip this.
            clock += row.flipMs;
            readout.timerCallback();
        }
        paintComponent (g, readout);
        y += rowHeight;
    }

    return writePng (canvas, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
}
} // namespace marivolute::render
