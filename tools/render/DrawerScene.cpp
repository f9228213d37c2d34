// "drawer": the tool drawer over the left end of a dark header strip, closed
// (the Create icon hovered) or, with --open, open with the Help icon hovered.
// Drawn at twice the size (the drawer scales with its height) so the icons
// can be looked at.

#include "RenderCommands.h"
#include "RenderSupport.h"

#include "UI/TopBarDrawer.h"

namespace marivolute::render
{
int runDrawer (const juce::StringArray& arguments)
{
    auto args = arguments;
    const bool open = args.contains ("--open");
    args.removeString ("--open");

    Options options;
    if (! options.parse (args, { "png" }))
        return 2;
    if (options.get ("png").isEmpty())
    {
        fail ("--png needs a file name");
        return 2;
    }

    constexpr int height = 112;
    juce::Point<int> mouse (-100, -100);

    ui::TopBarDrawer drawer;
    drawer.mouseScreenPosition = [&mouse] { return mouse; };
    drawer.mouseButtonDownOnDrawer = [] { return false; };
    drawer.setBounds (0, 0, 2 * 638, height);
    drawer.resetAccentColour();
    drawer.setUiScale (1.0f);

    const auto at = [&drawer] (juce::Point<int> p) { return mouseEventAt (drawer, p); };
    const auto settle = [&drawer]
    {
        for (int i = 0; i < 200 && drawer.isAnimating(); ++i)
            drawer.timerCallback();
    };

    if (open)
    {
        const auto handle = drawer.handleRect().getCentre().toInt();
        mouse = handle;
        drawer.mouseDown (at (handle));
        drawer.mouseUp (at (handle));
        settle();
    }
    mouse = (open ? drawer.helpButton : drawer.createButton).getBounds().getCentre();
    drawer.mouseMove (at (mouse));
    settle();

    juce::Image canvas (juce::Image::ARGB, drawer.getWidth(), height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (canvas);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff222226), 0.0f, juce::Colour (0xff121214),
                                                           (float) height));
        g.fillAll();
        paintComponent (g, drawer);
    }
    return writePng (canvas, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
}
} // namespace marivolute::render
