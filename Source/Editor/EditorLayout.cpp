// Reads the faceplate layout: built-in values from the layout table, then
// the "layout" overrides of the user defaults document in the order that
// lets base keys seed their colour keys and legacy keys seed the new ones.

#include "EditorLayout.h"

#include "../Processor/Presets/DefaultsPersistence.h"
#include "../Util/Rounding.h"
#include "../Util/UntrustedText.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace el = marivolute::editorlayout;

namespace
{
constexpr int numColours = 5;

/** For every field, the field of its family's base value when the field is
    a colour variant (its key is another key followed by a colour name),
    else -1. */
const std::array<int, el::numFields>& familyBaseOfField()
{
    // Built on the first call and kept for the process, since the search compares every key with
    // the colour names.
    static const std::array<int, el::numFields> bases = []
    {
        std::array<int, el::numFields> result {};
        const auto& fields = el::getFields();

        for (int i = 0; i < el::numFields; ++i)
        {
            result[(size_t) i] = -1;
            const auto& key = fields[(size_t) i].key;

            for (const char* colour : el::colourNames)
            {
                const std::string suffix (colour);
                // The key must be longer than the colour name, so that a key consisting of the
                // name alone is not taken for a variant of an empty key.
                if (key.size() > suffix.size() && key.compare (key.size() - suffix.size(), suffix.size(), suffix) == 0)
                {
                    const int base = el::findField (key.substr (0, key.size() - suffix.size()));
                    // Only an earlier field counts as a base: applyEditorLayoutOverrides reads in
                    // field order and needs the base's final value before it reaches the colours.
                    if (base >= 0 && base < i)
                        result[(size_t) i] = base;
                    break;
                }
            }
        }
        return result;
    }();
    return bases;
}

// Callers add or multiply in 64 bits first, so extreme numbers from the document are limited here
// instead of overflowing an int.
int clampToInt (juce::int64 v) noexcept
{
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), v);
}

// The current value is the fallback, so a missing key leaves the field unchanged.
int keyOf (const EditorLayout& layout, const juce::var& l, int field)
{
    return getLayoutInt (l, el::getFields()[(size_t) field].key, layout[field]);
}

int readWithFallback (const juce::var& l, const juce::String& key, int fallback)
{
    return getLayoutInt (l, key, fallback);
}

// Converts the older slider keys into the five base values at the head of the slider block, which
// sliderValue returns for an engine index outside 0 to 4. It runs after the plain keys and
// overwrites what they gave.
void applyLegacySliderKeys (EditorLayout& layout, const juce::var& l)
{
    auto* object = l.getDynamicObject();
    if (object == nullptr)
        return;

    auto has = [object] (const char* key) { return object->hasProperty (key); };
    const int start = el::sliderBlockStart;

    // The presence of sliderTrackStartX alone turns off both older position forms. Of those, the
    // centre form wins over the corner form.
    if (! has ("sliderTrackStartX"))
    {
        if (has ("sliderCenterX"))
        {
            const int cx = getLayoutInt (l, "sliderCenterX", 360);
            const int cy = getLayoutInt (l, "sliderCenterY", 268);
            const int w = getLayoutInt (l, "sliderW", 250);
            // The track runs half the width to each side of the centre: 360 and 250 give 235 to
            // 485. Halving drops the remainder, so an odd width of 251 also spans 250.
            layout[start + 0] = clampToInt ((juce::int64) cx - w / 2);
            layout[start + 1] = cy;
            layout[start + 2] = clampToInt ((juce::int64) cx + w / 2);
            layout[start + 3] = cy;
        }
        else if (has ("sliderX"))
        {
            const int x = getLayoutInt (l, "sliderX", 235);
            const int y = getLayoutInt (l, "sliderY", 259);
            const int w = getLayoutInt (l, "sliderW", 250);
            layout[start + 0] = x;
            // The corner form's defaults describe the same track as the centre form's: 259 + 9 =
            // 268 and 235 + 250 = 485.
            layout[start + 1] = clampToInt ((juce::int64) y + 9);
            layout[start + 2] = clampToInt ((juce::int64) x + w);
            layout[start + 3] = clampToInt ((juce::int64) y + 9);
        }
    }

    // Unlike the position, the size is converted even when sliderTrackStartX is present.
    if (has ("sliderW") || has ("sliderH"))
    {
        const float w = (float) getLayoutInt (l, "sliderW", 250);
        const float h = (float) getLayoutInt (l, "sliderH", 18);
        const int fromWidth = marivolute::roundHalfEven (w * 100.0f / 250.0f);
        const int fromHeight = marivolute::roundHalfEven (h * 100.0f / 18.0f);
        // The larger percentage wins: a width of 300 gives 120, a missing height stands for 18 and
        // gives 100, so the size becomes 120.
        layout[start + 4] = juce::jlimit (10, 500, juce::jmax (fromWidth, fromHeight));
    }
}

void applyFlipKeys (EditorLayout& layout, const juce::var& l)
{
    const int mainStart = el::mainValueFlipStart;
    // These five values are read before the loop below, which overwrites the main block they fall
    // back on.
    const int legacyEnabled = readWithFallback (l, "valueFlipEnabled", layout[mainStart + 0]);
    const int legacyDuration = readWithFallback (l, "valueFlipDurationMs", layout[mainStart + 1]);
    // The field holds hundredths of a pixel and the old key tenths, hence the division; the loop
    // multiplies by 10 again. The upward travel seeds both directions.
    const int legacyTravel = readWithFallback (l, "valueFlipTravelPxTimes10", layout[mainStart + 2] / 10);
    const int legacyShear = readWithFallback (l, "valueFlipShearPct", layout[mainStart + 6]);
    const int legacyMinScale = readWithFallback (l, "valueFlipMinScalePct", layout[mainStart + 7]);

    const std::pair<const char*, int> prefixes[] = { { "mainValueFlip", el::mainValueFlipStart },
                                                     { "colorValueFlip", el::colorValueFlipStart },
                                                     { "mixValueFlip", el::mixValueFlipStart } };

    // All three blocks fall back on the values captured above, so a key with the main prefix does
    // not spread to the Color and Mix blocks.
    for (const auto& [prefixText, s] : prefixes)
    {
        const juce::String p (prefixText);
        layout[s + 0] = readWithFallback (l, p + "Enabled", legacyEnabled);
        layout[s + 1] = readWithFallback (l, p + "DurationMs", legacyDuration);
        // The old tenth-of-a-pixel keys seed the hundredth-of-a-pixel ones.
        const int up10 = clampToInt ((juce::int64) readWithFallback (l, p + "TravelUpPxTimes10", legacyTravel) * 10);
        const int down10 = clampToInt ((juce::int64) readWithFallback (l, p + "TravelDownPxTimes10", legacyTravel) * 10);
        // The finer key wins over the tenths key, which wins over the shared legacy key: a
        // TravelUpPxTimes10 of 25 counts as 250 unless TravelUpPxTimes100 is given.
        layout[s + 2] = readWithFallback (l, p + "TravelUpPxTimes100", up10);
        layout[s + 3] = readWithFallback (l, p + "TravelDownPxTimes100", down10);
        // The out and in percentages have no shared legacy key, so each block keeps its own
        // current value.
        layout[s + 4] = readWithFallback (l, p + "TravelOutPct", layout[s + 4]);
        layout[s + 5] = readWithFallback (l, p + "TravelInPct", layout[s + 5]);
        layout[s + 6] = readWithFallback (l, p + "ShearPct", legacyShear);
        layout[s + 7] = readWithFallback (l, p + "MinScalePct", legacyMinScale);
    }
}

void applyEffectKeys (EditorLayout& layout, const juce::var& l)
{
    // The shared effect values must be final first, because the Color and Mix blocks below take
    // them as fallbacks.
    for (int j = 0; j < el::numEffectValues; ++j)
        layout[el::valueFxStart + j] = keyOf (layout, l, el::valueFxStart + j);

    for (int start : { el::colorValueFxStart, el::mixValueFxStart })
        for (int j = 0; j < el::numEffectValues; ++j)
            layout[start + j] = getLayoutInt (l, el::getFields()[(size_t) (start + j)].key, layout[el::valueFxStart + j]);
}

void applyRowKeys (EditorLayout& layout, const juce::var& l)
{
    for (int e = 0; e < numColours; ++e)
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < el::rowLength; ++j)
            {
                // Rows are stored engine by engine with four readouts each: engine 2, readout 1 is
                // row 9. rowValue uses the same formula, so the two must change together.
                const int field = el::rowsStart + el::rowLength * (4 * e + k) + j;
                // A row holds the effect values first and the flip values after them. All four
                // readouts fall back on the shared effect block and the main flip block, not on
                // the Color or Mix ones.
                const int fallback = j < el::numEffectValues ? layout[el::valueFxStart + j]
                                                             : layout[el::mainValueFlipStart + (j - el::numEffectValues)];
                layout[field] = getLayoutInt (l, el::getFields()[(size_t) field].key, fallback);
            }
}
} // namespace

EditorLayout::EditorLayout()
{
    const auto& fields = el::getFields();
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = fields[i].builtIn;
}

namespace
{
/** Field number of a key without building a string (the table's keys live
    as long as the process). */
int fieldOfKey (const char* key)
{
    static const std::unordered_map<std::string_view, int> index = []
    {
        std::unordered_map<std::string_view, int> map;
        const auto& fields = el::getFields();
        for (size_t i = 0; i < fields.size(); ++i)
            map.emplace (fields[i].key, (int) i);
        return map;
    }();

    // The key is measured up to its terminator when it becomes a string_view, so it must not be
    // null.
    const auto found = index.find (key);
    return found != index.end() ? found->second : -1;
}
} // namespace

int EditorLayout::get (const char* key) const
{
    const int field = fieldOfKey (key);
    jassert (field >= 0);
    return field >= 0 ? values[(size_t) field] : 0;
}

int EditorLayout::forEngine (int familyStart, int engineIndex) const
{
    // familyStart must be a base field with its five colour fields directly behind it; the index
    // is not checked against the table's size.
    if (engineIndex >= 0 && engineIndex < numColours)
        return (*this)[familyStart + 1 + engineIndex];
    return (*this)[familyStart];
}

int EditorLayout::forEngine (const char* familyKey, int engineIndex) const
{
    const int field = fieldOfKey (familyKey);
    jassert (field >= 0);
    return field >= 0 ? forEngine (field, engineIndex) : 0;
}

int EditorLayout::sliderValue (int which, int engineIndex) const
{
    which = juce::jlimit (0, 4, which);
    // The five base values come first, then five values for each engine: value 4 of engine 2 lies
    // at 5 + 10 + 4 = 19 within the block.
    if (engineIndex >= 0 && engineIndex < numColours)
        return (*this)[el::sliderBlockStart + 5 + 5 * engineIndex + which];
    return (*this)[el::sliderBlockStart + which];
}

int EditorLayout::hqSwitchOffset (bool yAxis, int engineIndex) const
{
    const int base = yAxis ? el::hqSwitchOffsetYIndex : el::hqSwitchOffsetXIndex;
    // The colour values do not start directly behind their base here, so forEngine cannot be used:
    // those for x begin 2 fields after the x base, those for y 6 fields after the y base.
    if (engineIndex >= 0 && engineIndex < numColours)
        return (*this)[(yAxis ? el::hqSwitchOffsetYIndex + 6 : el::hqSwitchOffsetXIndex + 2) + engineIndex];
    return (*this)[base];
}

int EditorLayout::rowValue (int engineIndex, int readout, int j) const
{
    // Rows have no base value to fall back on, so an index out of range is moved to the nearest
    // row: engine 7 reads engine 4's.
    engineIndex = juce::jlimit (0, numColours - 1, engineIndex);
    readout = juce::jlimit (0, 3, readout);
    j = juce::jlimit (0, el::rowLength - 1, j);
    return (*this)[el::rowsStart + el::rowLength * (4 * engineIndex + readout) + j];
}

EditorLayout makeDefaultEditorLayout()
{
    return EditorLayout();
}

EditorLayout makeFactoryEditorLayout()
{
    EditorLayout layout;
    const auto& fields = el::getFields();
    // Replaces every built-in value the constructor has just set with the table's factory value.
    for (size_t i = 0; i < layout.values.size(); ++i)
        layout.values[i] = fields[i].factory;
    return layout;
}

int getLayoutInt (const juce::var& layout, const juce::String& key, int fallback)
{
    auto* object = layout.getDynamicObject();
    if (object == nullptr)
        return fallback;

    // A missing key yields a void value, which fails all the type tests below and reaches the
    // fallback, as do strings and booleans.
    const auto& value = object->getProperty (key);

    if (value.isInt())
        return (int) value;

    // Going through the unsigned types keeps the low 32 bits rather than limiting the value:
    // 4294967301 becomes 5.
    if (value.isInt64())
        return (int) (std::int32_t) (std::uint32_t) (std::uint64_t) (juce::int64) value;

    if (value.isDouble())
    {
        const double d = (double) value;
        if (! std::isfinite (d))
            return 0;

        // This differs from roundHalfEven, used for the slider size: 2.5 becomes 3 here and -2.5
        // becomes -3.
        const double rounded = std::round (d); // halves away from zero
        // The range is tested before the cast, because converting a double that does not fit an
        // int is undefined behaviour.
        if (rounded < (double) std::numeric_limits<int>::min() || rounded > (double) std::numeric_limits<int>::max())
            return 0;

        return (int) rounded;
    }

    return fallback;
}

void applyEditorLayoutOverrides (EditorLayout& layout, const juce::var& l)
{
    if (! l.isObject())
        return;

    const auto& bases = familyBaseOfField();

    // Plain keys in field order: every family's base comes before its
    // colours, so a base key alone sets all six values.
    for (int i = 0; i < el::mainValueFlipStart; ++i)
    {
        // A colour without its own key takes its base's current value, not its own built-in one,
        // so even an empty layout object sets such colours to their base.
        const int base = bases[(size_t) i];
        layout[i] = getLayoutInt (l, el::getFields()[(size_t) i].key, base >= 0 ? layout[base] : layout[i]);
    }

    // The order matters: the slider conversion replaces plain values, and the rows come last
    // because their fallbacks are the finished flip and effect values.
    applyLegacySliderKeys (layout, l);
    applyFlipKeys (layout, l);
    applyEffectKeys (layout, l);
    applyRowKeys (layout, l);
}

void applyEditorLayoutOverridesFromText (EditorLayout& layout, const juce::String& defaultsText)
{
    if (defaultsText.isEmpty())
        return;

    const auto document = marivolute::untrusted::parseJson (defaultsText, marivolute::untrusted::maxDocumentDepth);
    auto* object = document.getDynamicObject();

    // Text that does not parse to an object, or has no layout entry, leaves the layout as it was.
    if (object == nullptr || ! object->hasProperty ("layout"))
        return;

    applyEditorLayoutOverrides (layout, object->getProperty ("layout"));
}

void loadEditorLayoutOverrides (EditorLayout& layout)
{
    // The user document as the processor parsed it (once per process until
    // the file changes), not read and parsed again for every editor.
    const auto document = DefaultsPersistence::loadUserDefaultsJson();
    // The object pointer belongs to the document, which therefore stays in scope until the
    // overrides have been applied.
    if (auto* object = document.has_value() ? document->getDynamicObject() : nullptr;
        object != nullptr && object->hasProperty ("layout"))
        applyEditorLayoutOverrides (layout, object->getProperty ("layout"));
}
