/*
 * Builds a single ordered list of layout keys, each paired with the value used without a defaults
 * document and the factory value. buildFields appends keys block by block, and the position where
 * a key lands is its field number, so the order of the statements is part of the data and has to
 * agree with the block constants in the header. Colour variants are formed by appending a
 * colourNames entry to a base key. The list is built once, on the first getFields call, and
 * findField and its other readers share it. getFactoryKeyOrder lists the same field numbers in a
 * second order.
 */
#include "EditorLayoutTable.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace marivolute::editorlayout
{
const char* const colourNames[5] = { "Green", "Blue", "Red", "Purple", "Black" };

namespace
{
// Colours share the int columns with sizes and percentages, so the 32 ARGB bits are kept as a
// signed value. 0xFFFFFFFF is stored as -1; a reader casts back to an unsigned 32-bit value before
// making a colour, as popupColoursFor does.
constexpr int argb (uint32_t v) noexcept { return (int) (int32_t) v; }

// Entry j names the value at index j of builtInFlip and factoryFlip, so the three lists must be
// reordered together. The readout rows reuse these names with "Flip" in front.
const char* const flipSuffixes[numFlipValues] = { "Enabled", "DurationMs", "TravelUpPxTimes100", "TravelDownPxTimes100",
                                                  "TravelOutPct", "TravelInPct", "ShearPct", "MinScalePct" };

// Effect keys of the knob readouts after their leading "value".
const char* const effectKeyTails[numEffectValues] = {
    "FxEnabled", "GlowAlphaPct", "GlowSpreadPxTimes100", "FxPerCharOffsetXPxTimes100", "FxPerCharOffsetYPxTimes100",
    "TopReflectAlphaPct", "TopReflectOffsetXPxTimes100", "TopReflectOffsetYPxTimes100", "TopReflectShearPct",
    "TopReflectRotateDeg", "BottomReflectAlphaPct", "BottomReflectOffsetXPxTimes100", "BottomReflectOffsetYPxTimes100",
    "BottomReflectShearPct", "BottomReflectRotateDeg", "ReflectBlurPxTimes100", "ReflectSquashPct", "ReflectMotionPct"
};

// The same values in the per-readout rows ("PerChar..." without "Fx").
const char* const rowEffectSuffixes[numEffectValues] = {
    "FxEnabled", "GlowAlphaPct", "GlowSpreadPxTimes100", "PerCharOffsetXPxTimes100", "PerCharOffsetYPxTimes100",
    "TopReflectAlphaPct", "TopReflectOffsetXPxTimes100", "TopReflectOffsetYPxTimes100", "TopReflectShearPct",
    "TopReflectRotateDeg", "BottomReflectAlphaPct", "BottomReflectOffsetXPxTimes100", "BottomReflectOffsetYPxTimes100",
    "BottomReflectShearPct", "BottomReflectRotateDeg", "ReflectBlurPxTimes100", "ReflectSquashPct", "ReflectMotionPct"
};

// Serves as the built-in column for the three shared readout blocks and for the per-readout rows
// alike. Its entries follow effectKeyTails, so index 7, -80, belongs to
// TopReflectOffsetYPxTimes100.
const std::array<int, numEffectValues> builtInEffects { 1, 4, 65, 0, 0, 2, 0, -80, 6, 0, 3, 0, 110, -8, 0, 70, 35, 20 };
// Used twice: for the "value" block and as the starting factory value of every per-readout row,
// before rowExceptions is applied. Changing an entry here therefore also changes each row that has
// no exception for it.
const std::array<int, numEffectValues> factoryEffects { 1, 40, 350, -65, 0, 15, -146, -316, 0, 4, 15, 11, 68, 0, 1, 500, 84, 0 };
const std::array<int, numEffectValues> factoryColorEffects { 1, 39, 348, 0, 0, 9, 0, -160, 0, 0, 11, 0, -127, 0, 0, 134, 82, 0 };
const std::array<int, numEffectValues> factoryMixEffects { 1, 26, 7, 0, 0, 9, 0, 170, 0, 0, 10, 0, -116, 0, 0, 70, 95, 0 };
const std::array<int, numFlipValues> builtInFlip { 1, 140, 30, 30, 100, 100, 32, 35 };
const std::array<int, numFlipValues> factoryFlip { 1, 60, 25, 25, 50, 50, 30, 20 };

// One override of one cell: the row is picked by engine and readout, the column by suffix. Only
// the factory value is replaced; the built-in value stays the shared one.
struct RowException
{
    // Index into colourNames, so 2 is Red and 3 is Purple.
    int engine;
    int readout; // 0 Rate, 1 Depth, 2 Offset, 3 Width
    // Compared with the whole row suffix, so it needs the spelling of rowEffectSuffixes, or "Flip"
    // plus a flipSuffixes entry. A spelling that matches no column is skipped silently.
    const char* suffix;
    int value;
};

// Factory rows that differ from the shared readout style.
const RowException rowExceptions[] = {
    { 2, 1, "TopReflectOffsetYPxTimes100", -402 },
    { 2, 1, "BottomReflectOffsetYPxTimes100", -33 },
    { 2, 2, "PerCharOffsetYPxTimes100", -56 },
    { 2, 2, "TopReflectOffsetYPxTimes100", -295 },
    { 2, 2, "BottomReflectOffsetYPxTimes100", -81 },
    { 2, 3, "TopReflectOffsetYPxTimes100", -333 },
    { 2, 3, "BottomReflectOffsetYPxTimes100", 6 },
    { 3, 2, "PerCharOffsetYPxTimes100", -56 },
    { 3, 2, "BottomReflectOffsetYPxTimes100", -81 },
    { 3, 3, "TopReflectAlphaPct", 24 },
    { 3, 3, "TopReflectOffsetYPxTimes100", -333 },
    { 3, 3, "BottomReflectAlphaPct", 25 },
    { 3, 3, "BottomReflectOffsetYPxTimes100", 6 },
};

// Appends fields in call order; nothing is sorted or checked for duplicate keys, so the caller's
// order alone decides the field numbers.
class Builder
{
public:
    std::vector<Field> fields;

    // The key text is copied into the Field's string, which is why callers may pass the c_str() of
    // a temporary.
    void single (const char* key, int builtIn, int factory) { fields.push_back ({ key, builtIn, factory }); }

    /** Base value then one value per engine colour. */
    void family (const char* key, int builtIn, int factoryBase, std::initializer_list<int> factoryColours)
    {
        // The base key goes first, so a family fills six consecutive positions: base, Green, Blue,
        // Red, Purple, Black. The list must hold exactly five values, because e indexes
        // colourNames unchecked and a shorter list would shift every later field number. The
        // colours all share the base's built-in value.
        single (key, builtIn, factoryBase);
        int e = 0;
        for (int v : factoryColours)
            fields.push_back ({ std::string (key) + colourNames[e++], builtIn, v });
    }
};

// Inserting, removing or moving an entry renumbers everything after it, which affects the header's
// start constants, numFields and the ranges in getFactoryKeyOrder.
std::vector<Field> buildFields()
{
    Builder b;
    // Only avoids reallocation while appending; it does not enforce the count.
    b.fields.reserve (numFields);

    b.family ("mainKnobSize", 128, 145, { 145, 128, 132, 130, 132 });
    b.family ("knobTopY", 78, 74, { 74, 83, 82, 72, 77 });
    b.family ("rateCenterX", 102, 107, { 107, 106, 106, 107, 106 });
    b.family ("depthCenterX", 251, 253, { 253, 250, 250, 252, 250 });
    b.family ("offsetCenterX", 466, 470, { 470, 468, 468, 470, 468 });
    b.family ("widthCenterX", 607, 611, { 611, 613, 613, 613, 613 });

    static const char* const sliderKeys[5] = { "sliderTrackStartX", "sliderTrackStartY", "sliderTrackEndX", "sliderTrackEndY", "sliderSize" };
    static const int sliderBuiltIn[5] = { 235, 268, 485, 268, 100 };
    // One line per engine colour, one column per slider key.
    static const int sliderFactory[5][5] = { { 200, 277, 523, 275, 385 },
                                             { 200, 277, 523, 275, 385 },
                                             { 200, 268, 523, 285, 411 },
                                             { 200, 268, 523, 275, 424 },
                                             { 200, 277, 523, 275, 381 } };
    // The base keys take the built-in number in both columns; the factory differences appear only
    // in the colour variants.
    for (int i = 0; i < 5; ++i)
        b.single (sliderKeys[i], sliderBuiltIn[i], sliderBuiltIn[i]);
    // Grouped by colour, not by key as family does, so a colour's five slider values are adjacent.
    // sliderSizeRed is field 36 + 5 + 2 * 5 + 4 = 55, with factory value 411.
    for (int e = 0; e < 5; ++e)
        for (int i = 0; i < 5; ++i)
            b.fields.push_back ({ std::string (sliderKeys[i]) + colourNames[e], sliderBuiltIn[i], sliderFactory[e][i] });

    b.family ("mixKnobSize", 58, 60, { 60, 58, 58, 61, 58 });
    b.family ("mixCenterX", 612, 615, { 615, 614, 614, 615, 614 });
    b.family ("mixKnobY", 251, 100, { 273, 273, 273, 273, 273 });
    b.family ("mixKnobYOffset", 12, 12, { 12, 12, 12, 12, 12 });
    b.single ("valueLabelWidth", 95, 95);
    b.single ("valueLabelHeight", 33, 33);
    b.family ("valueLabelY", 201, 214, { 214, 213, 213, 215, 213 });
    b.family ("rateValueOffsetX", -18, -21, { -21, -16, -16, -19, -19 });
    b.family ("depthValueOffsetX", -27, -23, { -23, -21, -21, -22, -22 });
    b.family ("offsetValueOffsetX", -27, -27, { -27, -24, -24, -28, -25 });
    b.family ("widthValueOffsetX", -25, -21, { -21, -24, -24, -23, -23 });
    b.family ("rateValueOffsetY", 0, 0, { 1, 0, 0, 0, 1 });
    b.family ("depthValueOffsetY", 0, 0, { 0, 0, 0, -1, 1 });
    b.family ("offsetValueOffsetY", 0, 0, { 1, 1, 1, 0, 2 });
    b.family ("widthValueOffsetY", 0, 0, { 1, 0, 0, 0, 1 });
    b.single ("colorValueCenterX", 360, 348);
    b.single ("colorValueWidth", 65, 65);
    b.single ("colorValueHeight", 25, 25);
    b.family ("colorValueY", 301, 302, { 302, 300, 300, 301, 301 });
    b.family ("colorValueXOffset", 0, 2, { 2, 3, 3, 3, 3 });
    b.single ("mixValueWidth", 55, 55);
    b.single ("mixValueHeight", 15, 15);
    b.family ("mixValueY", 333, 333, { 333, 331, 331, 333, 331 });
    b.family ("mixValueOffsetX", -15, -10, { -10, -9, -9, -11, -13 });
    b.single ("knobValueFontSize", 15, 15);
    b.single ("colorValueFontSize", 15, 15);
    b.single ("mixValueFontSize", 11, 11);
    b.single ("valueTextAlphaPct", 100, 100);
    b.single ("valueTextColourMode", 0, 0);
    b.single ("valueTextColour", argb (0xFFFFFFFF), argb (0xFFFFFFFF));

    b.single ("topButtonsWidth", 45, 53);
    b.single ("topButtonsHeight", 10, 18);
    b.single ("topButtonsGap", 5, 10);
    b.single ("topButtonsRightMargin", 10, 15);
    b.single ("topButtonsTopY", 5, 8);
    b.single ("topButtonsFontSize", 10, 11);
    b.single ("topButtonsTextColour", argb (0xFFD3D3D3), argb (0xFFD3D3D3));
    b.single ("topButtonsBackgroundColour", argb (0xFF4A4A4A), argb (0xFF4A4A4A));
    b.single ("topButtonsOnBackgroundColour", argb (0xFF5A5A5A), argb (0xFF5A5A5A));

    b.single ("engineSelectorX", 20, 10);
    b.single ("engineSelectorY", 5, 333);
    b.single ("engineSelectorW", 80, 90);
    b.single ("engineSelectorH", 14, 20);
    b.single ("engineSelectorFontSize", 10, 12);
    b.single ("engineSelectorTextColour", argb (0xFFFFFFFF), argb (0xFFFFFFFF));
    b.single ("engineSelectorBackgroundColour", 0, 0);
    b.single ("engineSelectorOutlineColour", 0, 0);
    b.single ("engineSelectorArrowColour", argb (0xFFFFFFFF), argb (0xFFFFFFFF));
    b.single ("engineSelectorPopupBackgroundColour", argb (0xFF1C1C1C), argb (0xFF1C1C1C));
    b.single ("engineSelectorPopupTextColour", argb (0xFFFFFFFF), argb (0xFFFFFFFF));
    b.single ("engineSelectorPopupHighlightedBackgroundColour", argb (0xFF3A3A3A), argb (0xFF3A3A3A));
    b.single ("engineSelectorPopupHighlightedTextColour", argb (0xFFFFFFFF), argb (0xFFFFFFFF));

    b.single ("hqSwitchSize", 45, 146);
    // Both bases come before either set of colours, which family could not produce: the bases are
    // 204 and 205, the X colours 206 to 210 and the Y colours 211 to 215.
    b.single ("hqSwitchOffsetX", 0, 8);
    b.single ("hqSwitchOffsetY", 0, -23);
    static const int hqX[5] = { 8, 8, 7, 8, 8 };
    static const int hqY[5] = { -23, -23, -26, -23, -23 };
    for (int e = 0; e < 5; ++e)
        b.fields.push_back ({ std::string ("hqSwitchOffsetX") + colourNames[e], 0, hqX[e] });
    for (int e = 0; e < 5; ++e)
        b.fields.push_back ({ std::string ("hqSwitchOffsetY") + colourNames[e], 0, hqY[e] });

    b.single ("rateKnobVisualResponseMs", 100, 150);
    b.single ("depthKnobVisualResponseMs", 150, 150);
    b.single ("offsetKnobVisualResponseMs", 100, 150);
    b.single ("widthKnobVisualResponseMs", 100, 150);
    b.single ("mixKnobVisualResponseMs", 100, 150);
    b.single ("knobDragSensitivityPct", 31, 31);
    b.single ("scrollWheelSensitivityPct", 25, 25);
    b.single ("knobRollOffSpeedPct", 100, 58);
    b.single ("knobSweepStartDeg", 0, 14);
    b.single ("knobSweepEndDeg", 360, 346);
    b.single ("knobFrameCount", 156, 156);

    // Three blocks of eight, starting at 227, 235 and 243 in the order of this prefix list.
    for (const char* prefix : { "mainValueFlip", "colorValueFlip", "mixValueFlip" })
        for (int j = 0; j < numFlipValues; ++j)
            b.single ((std::string (prefix) + flipSuffixes[j]).c_str(), builtInFlip[(size_t) j], factoryFlip[(size_t) j]);

    // Runs parallel to effectLeads: entry s supplies the factory values for lead s.
    const std::array<int, numEffectValues>* factorySets[3] = { &factoryEffects, &factoryColorEffects, &factoryMixEffects };
    const char* const effectLeads[3] = { "value", "colorValue", "mixValue" };
    // Three blocks of 18 starting at 251, 269 and 287. For s = 1 and j = 2 the key is
    // colorValueGlowSpreadPxTimes100, field 251 + 18 + 2 = 271, with factory value 348.
    for (int s = 0; s < 3; ++s)
        for (int j = 0; j < numEffectValues; ++j)
            b.single ((std::string (effectLeads[s]) + effectKeyTails[j]).c_str(), builtInEffects[(size_t) j], (*factorySets[s])[(size_t) j]);

    static const char* const readouts[4] = { "Rate", "Depth", "Offset", "Width" };
    // Writes 20 rows of 26, so a cell's field number is rowsStart + (e * 4 + k) * rowLength + j.
    // Red Depth at j = 7 is 305 + 9 * 26 + 7 = 546, where an exception turns the shared factory
    // value -316 into -402.
    for (int e = 0; e < 5; ++e)
    {
        for (int k = 0; k < 4; ++k)
        {
            for (int j = 0; j < rowLength; ++j)
            {
                // The first 18 columns are effects and the remaining 8 are flip values, so flip
                // lookups subtract numEffectValues from j.
                const bool effect = j < numEffectValues;
                const char* suffix = effect ? rowEffectSuffixes[j] : nullptr;
                std::string flipSuffix;
                if (! effect)
                    flipSuffix = std::string ("Flip") + flipSuffixes[j - numEffectValues];

                const std::string suffixText = effect ? std::string (suffix) : flipSuffix;
                int builtIn = effect ? builtInEffects[(size_t) j] : builtInFlip[(size_t) (j - numEffectValues)];
                int factory = effect ? factoryEffects[(size_t) j] : factoryFlip[(size_t) (j - numEffectValues)];

                // The scan does not stop at a match, so if two entries named the same cell the
                // later one would win.
                for (const auto& ex : rowExceptions)
                    if (ex.engine == e && ex.readout == k && suffixText == ex.suffix)
                        factory = ex.value;

                // The colour goes last, after the suffix, as in mainValueRateFxEnabledGreen.
                b.fields.push_back ({ std::string ("mainValue") + readouts[k] + suffixText + colourNames[e], builtIn, factory });
            }
        }
    }

    return b.fields;
}
} // namespace

// The function-local static is built on the first call, with initialisation that is safe across
// threads, and is never changed afterwards. The returned reference stays valid until static
// destruction at exit.
const std::vector<Field>& getFields()
{
    static const std::vector<Field> fields = buildFields();
    return fields;
}

// A permutation of all field numbers: 227 + 54 + 24 + 520 = 825 entries. The effect blocks precede
// the flip blocks here, so position 227 holds field 251 and position 281 holds field 227.
const std::vector<int>& getFactoryKeyOrder()
{
    static const std::vector<int> order = []
    {
        std::vector<int> o;
        o.reserve (numFields);
        for (int i = 0; i <= 226; ++i) o.push_back (i);
        for (int i = 251; i <= 304; ++i) o.push_back (i);
        for (int i = 227; i <= 250; ++i) o.push_back (i);
        for (int i = rowsStart; i < numFields; ++i) o.push_back (i);
        return o;
    }();
    return order;
}

// Exact, case-sensitive match by linear search, up to 825 string comparisons per call, so a caller
// that needs a key repeatedly does better to keep the number.
int findField (const std::string& key)
{
    const auto& fields = getFields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].key == key)
            return (int) i;
    return -1;
}
} // namespace marivolute::editorlayout
