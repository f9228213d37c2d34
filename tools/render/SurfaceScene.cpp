// "surface": the core detail card's panel surface at a size and scale, as the
// card paints it (its frame inset by half a pixel, the card's seed and
// opacity) over the workspace background.

#include "RenderCommands.h"
#include "RenderSupport.h"

#include "Create/Look/CreateStyle.h"
#include "Create/Workspace/PanelSurface.h"

namespace marivolute::render
{
int runSurface (const juce::StringArray& args)
{
    Options options;
    if (! options.parse (args, { "size", "scale", "png" }))
        return 2;
    if (options.get ("png").isEmpty())
        return fail ("--png needs a file name");

    const auto size = juce::StringArray::fromTokens (options.get ("size"), "x", "");
    const int width = size.size() == 2 && size[0].containsOnly ("0123456789") ? size[0].getIntValue() : 0;
    const int height = size.size() == 2 && size[1].containsOnly ("0123456789") ? size[1].getIntValue() : 0;
    if (size[0].length() > 5 || size[1].length() > 5 || width < 1 || height < 1 || width > 4096 || height > 4096)
        return fail ("--size needs WxH, each 1 to 4096");

    float scale = 1.0f;
    if (options.has ("scale"))
    {
        const auto text = options.get ("scale");
        scale = text.getFloatValue();
        if (! text.containsOnly ("0123456789.") || ! (scale >= 0.25f && scale <= 8.0f))
            return fail ("--scale needs a number from 0.25 to 8");
    }

    juce::Image canvas (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (canvas);
        g.fillAll (CreateStyle::surfaceDeep());
        auto spec = create::coreDetailSurfaceSpec (canvas.getBounds().toFloat());
        spec.scale = scale;
        create::paintPanelSurface (g, spec);
    }
    return writePng (canvas, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
}
} // namespace marivolute::render
