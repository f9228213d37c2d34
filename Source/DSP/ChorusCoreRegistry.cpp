#include "ChorusCoreRegistry.h"

const std::array<ChorusCoreInfo, numChorusCores> chorusCoreRegistry { {
    { 0, "lagrange3", "Lagrange 3rd", "Bloom Macros", "green bloom", "Classic interpolation with bloom behavior.", { 0, 1, 0, 0, 0, 1, 1, 0 } },
    { 1, "lagrange5", "Lagrange 5th", "Bloom Macros", "green bloom", "HQ classic interpolation with bloom behavior.", { 0, 1, 0, 0, 0, 1, 1, 0 } },
    { 2, "cubic", "Cubic", "Focus Macros", "blue focus", "Modern cubic interpolation with focus behavior.", { 0, 0, 1, 0, 0, 0, 0, 0 } },
    { 3, "thiran", "Thiran Allpass", "Focus Macros", "blue focus", "5th-order Thiran allpass fractional delay with maximally flat group delay. Focus wet-character.", { 0, 0, 1, 0, 0, 0, 0, 0 } },
    { 4, "bbd", "BBD", "BBD Macros", "red vintage bbd", "Bucket-brigade style mode with post saturation.", { 1, 0, 0, 1, 0, 0, 0, 0 } },
    { 5, "tape", "Tape", "Tape Macros", "red vintage tape", "Tape-style mode with wow/flutter and tone drive.", { 0, 0, 0, 0, 0, 0, 0, 0 } },
    { 6, "phase_warp", "Phase Warp", "Warp Macros", "purple warp", "Nonlinear phase-warp motion.", { 0, 0, 0, 0, 1, 0, 0, 0 } },
    { 7, "orbit", "Orbit", "Orbit Macros", "purple orbit", "2D orbit motion path.", { 0, 0, 0, 0, 1, 0, 0, 0 } },
    { 8, "linear", "Linear", "Intensity Macros", "black intensity", "Fast linear interpolation intensity mode.", { 0, 0, 0, 0, 0, 0, 0, 0 } },
    { 9, "ensemble", "Linear Ensemble", "Ensemble Macros", "black ensemble", "Dual-voice ensemble mode.", { 0, 0, 0, 0, 0, 0, 0, 0 } },
    { 10, "granular", "Granular", "Granular Macros", "faceless granular", "Granular chorus engine.", { 0, 0, 0, 0, 0, 0, 0, 0 } },
    { 11, "formant", "Formant", "Formant Macros", "faceless formant", "Formant preserving chorus engine.", { 0, 0, 0, 0, 0, 0, 0, 0 } },
    { 12, "multi_rate", "Multi Rate", "Multi Rate Macros", "faceless multi rate", "Multi rate resampling chorus engine.", { 0, 0, 0, 0, 0, 0, 0, 0 } },
    { 13, "barber_pole", "Barber Pole", "Barber Pole Macros", "faceless barber pole", "Barber pole chorus engine.", { 0, 0, 0, 0, 0, 0, 0, 0 } },
    { 14, "flange", "Flange", "Flange Macros", "faceless flange", "Flange hybrid chorus engine.", { 0, 0, 0, 0, 0, 0, 0, 0 } },
    { 15, "stochastic", "Stochastic", "Stochastic Macros", "faceless stochastic", "Stochastic modulation chorus engine.", { 0, 0, 0, 0, 0, 0, 0, 0 } },
    { 16, "phase_vocoder", "Phase Vocoder", "Phase Vocoder Macros", "faceless phase vocoder", "Phase vocoder chorus engine.", { 0, 0, 0, 0, 0, 0, 0, 0 } },
} };

const ChorusCoreInfo& getChorusCoreInfo (uint8_t coreId) noexcept
{
    return chorusCoreRegistry[coreId < numChorusCores ? coreId : 0];
}

const ChorusCoreInfo& getChorusCoreInfo (int coreId) noexcept
{
    return chorusCoreRegistry[(coreId >= 0 && coreId < numChorusCores) ? (std::size_t) coreId : (std::size_t) 0];
}

int coreSwitchFadeClass (int coreId) noexcept
{
    switch (coreId)
    {
        case 0: case 1: case 6: case 8: return 1;
        case 2: case 7: case 9: return 2;
        case 4: case 16: return 4;
        default: return 3;
    }
}
