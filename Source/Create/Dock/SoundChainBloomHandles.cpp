/*
 * Converts between the two handles on the bloom curve and the parameters behind them.
 * pickBloomHandle finds the curve's parameters by key, tests the pointer against each handle's
 * place and returns an index; a drag hands that index to bloomDragTarget, which solves the curve
 * for that parameter while the other stays fixed. Both steps need the same picture area and params
 * for the index and height to fit.
 */
#include "SoundChainBloomHandles.h"

#include "Create/Stages/BloomResponse.h"
#include "Create/Stages/StageVisual.h"

#include <algorithm>
#include <cmath>

namespace marivolute::create
{
namespace
{
constexpr float handleReach = 16.0f;

float curveHeight (const BloomCurve& curve, float t)
{
    return bloomCurveHeight ({ curve.exponent, curve.wetBlend }, t);
}
} // namespace

BloomCurve findBloomCurve (const std::vector<SoundChainParam>& params)
{
    // A missing key keeps the struct's default value, and bloomDragTarget still calculates with
    // it.
    BloomCurve curve;
    for (size_t i = 0; i < params.size(); ++i)
    {
        if (params[i].key == "greenBloomExponent")
        {
            curve.exponentIndex = (int) i;
            curve.exponent = params[i].value;
        }
        else if (params[i].key == "greenBloomWetBlend")
        {
            curve.wetIndex = (int) i;
            curve.wetBlend = params[i].value;
        }
    }
    return curve;
}

juce::Point<float> bloomHandlePoint (juce::Rectangle<int> pictureArea, const BloomCurve& curve, bool wetHandle)
{
    const auto plot = bloomPlotArea (pictureArea).toFloat();
    const float t = wetHandle ? bloomWetHandleX : bloomExponentHandleX;
    return { plot.getX() + plot.getWidth() * t, plot.getY() + plot.getHeight() * (1.0f - curveHeight (curve, t)) };
}

int pickBloomHandle (const std::vector<SoundChainParam>& params, juce::Rectangle<int> pictureArea,
                     juce::Point<float> position)
{
    if (pictureArea.isEmpty() || params.empty())
        return -1;

    const auto curve = findBloomCurve (params);
    if (curve.exponentIndex < 0 || curve.wetIndex < 0 || bloomPlotArea (pictureArea).getHeight() == 0)
        return -1;

    if (position.getDistanceFrom (bloomHandlePoint (pictureArea, curve, false)) <= handleReach)
        return curve.exponentIndex;
    if (position.getDistanceFrom (bloomHandlePoint (pictureArea, curve, true)) <= handleReach)
        return curve.wetIndex;
    return -1;
}

std::optional<BloomDragTarget> bloomDragTarget (const std::vector<SoundChainParam>& params, int dragIndex,
                                                juce::Rectangle<int> pictureArea, float eventY, int sliderCount)
{
    if (dragIndex < 0 || dragIndex >= (int) params.size() || dragIndex >= sliderCount)
        return std::nullopt;

    const auto plot = bloomPlotArea (pictureArea);
    const float h = (float) plot.getHeight();
    if (plot.getHeight() <= 0)
        return std::nullopt;

    const auto curve = findBloomCurve (params);
    // Turns the pointer into a height from the plot's bottom. Staying off 0 keeps the logarithm
    // below finite.
    const float y = std::clamp (((float) plot.getY() + h - eventY) / h, 0.001f, 0.999f);
    const auto& param = params[(size_t) dragIndex];

    float value = 0.0f;
    if (param.key == "greenBloomExponent")
    {
        // Solves y = b x t^e for e. With y at 0.24 and b at 0.48, o is 0.5, and log 0.5 / log 0.35
        // is about 0.66.
        const float o = std::clamp (y / std::max (curve.wetBlend, 0.001f), 0.001f, 0.999f);
        value = std::log (o) / std::log (bloomExponentHandleX);
    }
    else if (param.key == "greenBloomWetBlend")
    {
        value = y / std::pow (bloomWetHandleX, std::max (curve.exponent, 0.1f));
    }
    else
    {
        return std::nullopt;
    }

    // The inner max covers a maximum below the minimum, for which std::clamp is undefined.
    return BloomDragTarget { dragIndex, std::clamp (value, param.minimum, std::max (param.minimum, param.maximum)) };
}
} // namespace marivolute::create
