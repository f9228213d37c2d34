// "ratesync": the Rate knob's tempo-sync pop-up over a dark editor-sized
// area, at 120 BPM with the Rate range 0.01 .. 10 Hz and 2 Hz current, the
// "1/8" row hovered; --tab picks Straight (0), Triplet (1) or Dotted (2).

#include "RenderCommands.h"
#include "RenderSupport.h"

#include "UI/CustomLookAndFeel.h"
#include "UI/RateSyncOverlay.h"
#include "UI/UiFonts.h"

namespace marivolute::render
{
int runRateSync (const juce::StringArray& args)
{
    Options options;
    if (! options.parse (args, { "engine", "tab", "png" }))
        return 2;

    const auto engine = options.has ("engine") ? options.getInt ("engine", 0, 4) : std::optional<int> (0);
    const auto tab = options.has ("tab") ? options.getInt ("tab", 0, 2) : std::optional<int> (0);
    if (! engine || ! tab)
        return 2;
    if (options.get ("png").isEmpty())
    {
        fail ("--png needs a file name");
        return 2;
    }

    const auto faces = ui::ProductTypefaceResources::getShared();
    ui::CustomLookAndFeel lnf;
    lnf.setTypefaces (faces->getTypeface (0), faces->getTypeface (2));
    lnf.setPopupMenuFontHeight (13.0f);
    lnf.setActiveEngine (*engine);

    ui::RateSyncOverlay overlay;
    overlay.setLookAndFeel (&lnf);
    overlay.setTempoAndRange (120.0, 2.0, 0.01, 10.0);
    overlay.setAnchor ({ 160, 330 });
    overlay.setBounds (0, 0, 638, 387);

    // Pick the tab and hover a row as a user would.
    const auto card = overlay.getCardBounds();
    auto event = [&overlay] (juce::Point<int> p) { return mouseEventAt (overlay, p); };
    if (*tab != 0)
        overlay.mouseDown (event ({ card.getX() + 73 * *tab + 10, card.getY() + 30 }));
    const auto placed = overlay.getCardBounds();
    overlay.mouseMove (event ({ placed.getX() + 60, placed.getY() + 56 + 22 * 5 + 11 }));

    juce::Image canvas (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (canvas);
        g.setGradientFill (juce::ColourGradient::vertical (lnf.getPanelColour().brighter (0.2f), 0.0f,
                                                           juce::Colour (0xff0b0c0e), (float) canvas.getHeight()));
        g.fillAll();
        g.setColour (lnf.getAccentColour().withAlpha (0.5f));
        g.drawEllipse (juce::Rectangle<float> (120, 290, 80, 80), 2.0f); // where the Rate knob sits
        paintComponent (g, overlay);
    }
    overlay.setLookAndFeel (nullptr);

    return writePng (canvas, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
}
} // namespace marivolute::render
