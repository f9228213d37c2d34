/*
 * Finds image data built into the program by name, parses it into a drawable and paints that in a
 * chosen colour. The caller keeps the icon and passes it to each draw; nothing is cached here. A
 * missing resource comes back as null, which drawing skips.
 */
#include "UiIcons.h"

#include "../Util/Rounding.h"

#include <BinaryData.h>

namespace marivolute::ui
{
std::unique_ptr<juce::Drawable> createIconFromSvg (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return nullptr;

    return juce::Drawable::createFromImageData (data, (size_t) size);
}

void drawTintedIcon (juce::Graphics& g, const juce::Drawable* icon, juce::Rectangle<float> area,
                     juce::Colour tint, float opacity)
{
    // Written as negated comparisons so that a NaN size or opacity is turned away too.
    if (icon == nullptr || ! (area.getWidth() > 0.0f) || ! (area.getHeight() > 0.0f)
        || tint.getFloatAlpha() <= 0.001f || ! (opacity > 0.001f))
        return;

    // The stored icon stays black; only the copy takes the tint.
    auto copy = icon->createCopy();
    if (copy == nullptr)
        return;

    // Opaque here because the tint's alpha is applied when drawing; kept in both places, an alpha
    // of 0.5 would count as 0.25.
    copy->replaceColour (juce::Colour (0xff000000), tint.withAlpha (1.0f));

    const juce::Rectangle<float> snapped (roundHalfEvenToFloat (area.getX()), roundHalfEvenToFloat (area.getY()),
                                          roundHalfEvenToFloat (area.getWidth()),
                                          roundHalfEvenToFloat (area.getHeight()));

    copy->drawWithin (g, snapped, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                      juce::jlimit (0.0f, 1.0f, tint.getFloatAlpha() * opacity));
}

std::unique_ptr<juce::Drawable> createIconFromResource (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    return data != nullptr ? createIconFromSvg (data, size) : nullptr;
}
} // namespace marivolute::ui
