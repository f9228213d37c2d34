/*
 * Checks the sound module catalogue, its lookup, the default chains and the key functions against
 * literal tables. The tables refer to each other by text id: a module row names its groups, a
 * group row names its modules and collects its parameter rows, and a chain row names modules. One
 * test walks the catalogue by position, another inverts it into a map from group to modules, and
 * others probe lookup, the generated LFO parameters, chain fallback, key parsing and the visual
 * family rules. The tests share only these read-only tables, so they can run in any order.
 */
#include "Create/Model/SoundModule.h"
#include "Create/Model/LfoShape.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

// The catalogue is checked against tables kept here as data, written from
// the catalogue's own documentation, so a slip in the source tables shows.

namespace
{
// Braced rows fill these fields by position. Several neighbours share the type const char*, so
// swapping two fields here without reordering the rows would still compile and would compare the
// wrong texts. The pointers refer to string literals, which live for the whole program, so nothing
// here owns or frees memory.
struct ExpectedModule
{
    const char* id;
    const char* name;
    // A word for stageFromWord, not the text soundStageKey returns: the last stage is written
    // "output" here, while its key is "blend_output". It can't be read off the id either, since
    // ids starting with "motion." belong to the stage "movement".
    const char* stage;
    // The text form from stageVisualizerKey. It is listed for each module because the stage does
    // not settle it: character.bloom uses "transfer_curve" while character.granular_scatter, in
    // the same stage, uses "spectrum".
    const char* visualizer;
    // Expected visualFamily number. It varies inside a stage, for example 4 for character.bloom, 3
    // for character.focus and 6 for character.phase, so each row states its own. The last test in
    // the file pins the rule that derives it from the id.
    int family;
    // False for output.common alone; every other row is swappable.
    bool swappable;
    // Compared as an ordered list, so { "Rate", "Depth" } and { "Depth", "Rate" } count as
    // different.
    std::vector<const char*> macroLinks;
    // Group ids in the order the module holds them. The order matters for motion.macro_lfo, whose
    // LFO test reads its groups by index. An empty list is valid and means the module has no
    // tuning groups, as for voice.formant_psola.
    std::vector<const char*> groups;
    const char* role;
    const char* detail;
};

// The reverse view of ExpectedModule::groups. The same link is therefore written twice, and adding
// a group to a module means editing both tables, or one of the first two tests fails.
struct ExpectedGroup
{
    const char* id;
    const char* name;
    const char* summary;
    // Every module that carries the group. It is compared as a set, so the order here is free,
    // unlike the order of groups inside a module row.
    std::vector<const char*> modules;
};

// One row per parameter per group. Rows of one group are matched to the catalogue by their order
// in the table, while the order of the groups among themselves has no effect.
struct ExpectedParam
{
    // Must equal an id in expectedGroups. Rows are fetched through that table, so a row with a
    // group id missing from it would never be compared with anything.
    const char* group;
    // Unique within its group only: "saturationDriveScale" appears in both drive_cell and
    // output_control, labelled "Drive" in one and "Drive Ceiling" in the other. A key alone is
    // thus not enough to identify a row.
    const char* key;
    const char* label;
    // Empty when the value has no unit; the catalogue must then hold an empty string too.
    const char* unit;
    // Default first, then the two limits, so a row reading 20, 0, 250 means a default of 20 in the
    // range 0 to 250. The default may sit on a limit, as with facelessMultiRateSpread at 1 in 0 to
    // 1.
    float value, min, max;
    // The macro named by the parameter itself. It need not be among the macroLinks of the module
    // that holds the group: tapeCentreBaseMs names "Offset", although voice.tape links only Rate
    // and Depth.
    const char* macro;
};

// A chain row leaves out the output stage, because each expected chain ends in the same module and
// the test appends it.
struct ExpectedChain
{
    // Kept as int and cast to uint8_t only at the call, which lets the table and loops use plain
    // integers.
    int core;
    // Used only to label failures through SCOPED_TRACE; it is not compared with the catalogue.
    const char* coreId;
    std::vector<const char*> modules; // movement, voice, character, tone
};

// Row order is part of the expectation, since row i is compared with catalogue entry i. A module
// inserted in the middle of the catalogue needs its row at the same place here, and it also moves
// the fixed index 21 used in the test below.
const std::vector<ExpectedModule>& expectedModules()
{
    // A function-local static is built on the first call and then shared, so later calls return
    // the same vector and references into it stay valid. The first 21 rows, index 0 to 20, end
    // with output.common; from index 21 on, the rows come in threes of movement, voice and
    // character.
    static const std::vector<ExpectedModule> rows = {
        { "motion.macro_lfo", "Macro LFO", "movement", "motion_curve", 1, true, { "Rate", "Depth", "Offset", "Width" }, { "motion_guard", "lfo_shape" },
          "Stereo motion source",
          "Rate, depth, offset, and width feed this stage." },
        { "motion.tape_transport", "Tape Transport", "movement", "motion_curve", 1, true, { "Rate", "Depth" }, { "tape_motion" },
          "Wow/flutter motion",
          "Transport drift replaces the generic low-frequency path." },
        { "motion.phase_field", "Phase Field", "movement", "motion_curve", 1, true, { "Rate", "Depth", "Width" }, { "phase_field" },
          "Nonlinear path source",
          "Phase warping and orbital paths bend the motion before delay readout." },
        { "voice.lagrange3", "Lagrange 3rd", "voice", "delay_voice", 2, true, { "Depth", "Offset" }, { "delay_geometry" },
          "Fractional delay voice",
          "Fast interpolation with classic chorus smear." },
        { "voice.lagrange5", "Lagrange 5th", "voice", "delay_voice", 2, true, { "Depth", "Offset" }, { "delay_geometry" },
          "Precision fractional voice",
          "Smoother interpolation and cleaner high-depth motion." },
        { "voice.cubic", "Cubic Voice", "voice", "delay_voice", 2, true, { "Depth", "Offset" }, { "delay_geometry" },
          "Modern delay voice",
          "Cubic interpolation with tight macro response." },
        { "voice.thiran", "Thiran Voice", "voice", "delay_voice", 2, true, { "Depth", "Offset" }, { "delay_geometry" },
          "Allpass fractional voice",
          "Group-delay-flat allpass readout for focused motion." },
        { "voice.bbd", "BBD Line", "voice", "delay_voice", 2, true, { "Rate", "Depth" }, { "bbd_clock" },
          "Clocked bucket delay",
          "Stage count and clock range become part of the sound." },
        { "voice.tape", "Tape Head", "voice", "delay_voice", 2, true, { "Rate", "Depth" }, { "tape_head" },
          "Elastic tape delay",
          "Delay time follows tape ratio and transport damping." },
        { "voice.linear", "Linear Voice", "voice", "delay_voice", 2, true, { "Depth", "Offset" }, { "delay_geometry" },
          "Direct delay voice",
          "Minimal interpolation cost with immediate motion response." },
        { "voice.dual_tap", "Dual Tap Voice", "voice", "delay_voice", 2, true, { "Depth", "Width" }, { "dual_tap_geometry" },
          "Ensemble voice pair",
          "Second tap geometry creates the wider core lane." },
        { "voice.faceless", "Faceless Voice", "voice", "delay_voice", 2, true, { "Rate", "Depth", "Color" }, { "delay_geometry" },
          "Specialized voice engine",
          "Commercial core voice block exposed as a swappable stage." },
        { "character.bloom", "Bloom", "character", "transfer_curve", 4, true, { "Depth", "Color" }, { "bloom_shape" },
          "Wet-character shaper",
          "Depth curve, wet blend, and gain define the green signature." },
        { "character.focus", "Focus", "character", "transfer_curve", 3, true, { "Color", "Mix" }, { "focus_shape" },
          "Presence and focus shaper",
          "Color narrows or opens the wet band around the chorus body." },
        { "character.drive", "Drive Cell", "character", "transfer_curve", 4, true, { "Color", "Mix" }, { "drive_cell" },
          "Vintage nonlinearity",
          "Saturation and bucket/tape losses define the red lane." },
        { "character.phase", "Phase Shape", "character", "transfer_curve", 6, true, { "Depth", "Width", "Color" }, { "purple_shape" },
          "Spatial character",
          "Warp and orbit constants produce the purple motion identity." },
        { "character.linear", "Linear Intensity", "character", "transfer_curve", 4, true, { "Depth" }, { "linear_intensity" },
          "Direct intensity control",
          "Depth base and glide define the single-core response." },
        { "character.faceless", "Specialist Character", "character", "transfer_curve", 3, true, { "Rate", "Depth", "Color" }, { "filter_response" },
          "Commercial character block",
          "A focused character stage for newer commercial cores." },
        { "tone.common", "Tone Window", "tone", "spectrum", 3, true, { "Color" }, { "filter_response" },
          "Shared spectral window",
          "HPF, LPF, and pre-emphasis remain stage-visible." },
        { "tone.vintage", "Vintage Damping", "tone", "spectrum", 3, true, { "Color" }, { "vintage_tone" },
          "Aged spectral contour",
          "BBD and tape damping make tone part of the engine recipe." },
        { "output.common", "Blend Output", "output", "blend_meter", 5, false, { "Mix" }, { "output_control" },
          "Lane output conditioning",
          "Mix and dynamics close the lane safely." },
        { "motion.grain_cloud", "Grain Clock", "movement", "motion_curve", 1, true, { "Rate" }, { "grain_clock" },
          "Granular scheduler",
          "Density determines how fast the cloud refreshes." },
        { "voice.granular_grains", "Cloud Grains", "voice", "delay_voice", 2, true, { "Depth", "Width" }, { "grain_shape" },
          "Granular delay cloud",
          "Grain size, scatter, and stereo spread replace the delay voice." },
        { "character.granular_scatter", "Pitch Scatter", "character", "spectrum", 3, true, { "Color" }, { "pitch_scatter" },
          "Randomized detune",
          "Pitch scatter defines the audible grain cloud width." },
        { "motion.formant_tracking", "Pitch Tracker", "movement", "motion_curve", 1, true, { "Rate" }, { "formant_tracking" },
          "PSOLA analysis clock",
          "Fallback pitch controls tracking when the input is weak." },
        { "voice.formant_psola", "PSOLA Voices", "voice", "delay_voice", 2, true, { "Depth" }, {  },
          "Formant-preserving pair",
          "Two pitch-shifted synthesis voices keep vowel shape intact." },
        { "character.formant_detune", "Formant Detune", "character", "spectrum", 3, true, { "Color" }, { "formant_detune" },
          "Pitch-paired spread",
          "Symmetric detune controls the PSOLA chorus width." },
        { "motion.multi_rate_lfo", "Rate Lattice", "movement", "motion_curve", 1, true, { "Rate" }, { "multi_rate_motion" },
          "Multi-speed motion",
          "Shared LFO rate drives the stacked asynchronous voices." },
        { "voice.multi_rate_stack", "Rate Stack", "voice", "delay_voice", 2, true, { "Depth", "Width" }, { "multi_rate_stack" },
          "Three drifting readers",
          "Depth and spread turn one line into three independent rates." },
        { "character.multi_rate_spread", "Rate Smear", "character", "transfer_curve", 3, true, { "Color" }, {  },
          "Asynchronous smear",
          "Color keeps the multi-rate spread exposed as the character block." },
        { "motion.barber_sweep", "Barber Sweep", "movement", "motion_curve", 1, true, { "Rate", "Depth" }, { "barber_sweep" },
          "Endless sweep clock",
          "Sweep rate and depth define the rising or falling illusion." },
        { "voice.barber_arms", "Dual Arms", "voice", "delay_voice", 2, true, { "Offset", "Width" }, { "barber_arms" },
          "Crossfaded flanger arms",
          "Base delay and stereo offset place the two sweep arms." },
        { "character.barber_resonance", "Barber Feedback", "character", "spectrum", 6, true, { "Color" }, { "barber_feedback" },
          "Arm resonance",
          "Feedback controls the comb emphasis of the endless sweep." },
        { "motion.flange_lfo", "Flange LFO", "movement", "motion_curve", 1, true, { "Rate", "Depth" }, { "flange_lfo" },
          "Hybrid flange oscillator",
          "Rate and depth define the short-delay modulation." },
        { "voice.flange_delay", "Short Delay", "voice", "delay_voice", 2, true, { "Offset" }, {  },
          "Flange delay line",
          "Short delay voice follows the engine offset." },
        { "character.flange_feedback", "Flange Feedback", "character", "spectrum", 3, true, { "Color" }, { "flange_feedback" },
          "Filtered feedback loop",
          "Feedback and in-loop low-pass move with color." },
        { "motion.stochastic_wander", "Random Walk", "movement", "motion_curve", 1, true, { "Rate" }, { "stochastic_wander" },
          "Waypoint modulation",
          "Wander intervals define how quickly the delay target drifts." },
        { "voice.stochastic_delay", "Wander Delay", "voice", "delay_voice", 2, true, { "Depth" }, { "stochastic_depth" },
          "Random delay reader",
          "Depth controls how far each waypoint can pull the delay." },
        { "character.stochastic_depth", "Diffusion", "character", "transfer_curve", 3, true, { "Color" }, {  },
          "Non-repeating motion",
          "Color morphs from slow drift to faster random movement." },
        { "motion.phase_vocoder_blur", "Spectral Hop", "movement", "motion_curve", 1, true, { "Rate" }, {  },
          "STFT frame clock",
          "Frequency-domain motion is produced by hop-synchronous frames." },
        { "voice.phase_vocoder_shift", "Spectral Voices", "voice", "delay_voice", 2, true, { "Depth" }, {  },
          "Pitch-shifted spectra",
          "Two spectral voices are resynthesized and summed." },
        { "character.phase_vocoder_detune", "Spectral Detune", "character", "spectrum", 3, true, { "Color" }, { "phase_vocoder_detune" },
          "Frequency-domain spread",
          "Detune amount controls the phase-vocoder chorus width." },
    };
    return rows;
}

// Holds one row per distinct group id, including groups carried by several modules: delay_geometry
// has six carriers and filter_response has two. The number of rows is compared with the number of
// distinct ids found in the catalogue, so a duplicate row would break that count.
const std::vector<ExpectedGroup>& expectedGroups()
{
    static const std::vector<ExpectedGroup> rows = {
        { "motion_guard", "Motion Guard", "Macro smoothing and delay stability.", { "motion.macro_lfo" } },
        { "lfo_shape", "LFO Shape", "Preset or drawn modulation curve for Macro LFO motion.", { "motion.macro_lfo" } },
        { "tape_motion", "Transport Drift", "Wow/flutter rates, spreads, and ratio smoothing.", { "motion.tape_transport" } },
        { "phase_field", "Phase Field", "Warp/orbit constants that shape the modulation path.", { "motion.phase_field" } },
        { "delay_geometry", "Delay Geometry", "Base delay, macro scale, and glide behavior.", { "voice.lagrange3", "voice.lagrange5", "voice.cubic", "voice.thiran", "voice.linear", "voice.faceless" } },
        { "bbd_clock", "Clock Geometry", "Bucket delay range, stages, and clock smoothing.", { "voice.bbd" } },
        { "tape_head", "Head Geometry", "Tape delay, ratio span, and interpolation softness.", { "voice.tape" } },
        { "dual_tap_geometry", "Second Tap", "Secondary delay depth, offset, and mix.", { "voice.dual_tap" } },
        { "bloom_shape", "Bloom Shape", "Wet bloom curve, center offset, and output weight.", { "character.bloom" } },
        { "focus_shape", "Focus Shape", "Color-linked HPF/LPF and presence response.", { "character.focus" } },
        { "drive_cell", "Drive Cell", "Nonlinear drive and vintage damping constants.", { "character.drive" } },
        { "purple_shape", "Purple Shape", "Warp constants, orbit ratios, and stereo phase.", { "character.phase" } },
        { "linear_intensity", "Linear Intensity", "Depth floor, scale, and delay glide.", { "character.linear" } },
        { "filter_response", "Filter Response", "Shared HPF, LPF, and pre-emphasis window.", { "character.faceless", "tone.common" } },
        { "vintage_tone", "Vintage Tone", "Clock damping and tape high-frequency loss.", { "tone.vintage" } },
        { "output_control", "Output Control", "Blend safety, dynamics, and drive ceiling.", { "output.common" } },
        { "grain_clock", "Grain Clock", "Spawn rate range for the granular scheduler.", { "motion.grain_cloud" } },
        { "grain_shape", "Grain Shape", "Micro-window size and source position scatter.", { "voice.granular_grains" } },
        { "pitch_scatter", "Pitch Scatter", "Cents of randomized per-grain detune.", { "character.granular_scatter" } },
        { "formant_tracking", "Pitch Tracking", "Safety period for PSOLA analysis.", { "motion.formant_tracking" } },
        { "formant_detune", "Formant Detune", "Low and high detune limits in cents.", { "character.formant_detune" } },
        { "multi_rate_motion", "Rate Lattice", "Base LFO speed for all delay voices.", { "motion.multi_rate_lfo" } },
        { "multi_rate_stack", "Rate Stack", "Depth and fractional spread between readers.", { "voice.multi_rate_stack" } },
        { "barber_sweep", "Barber Sweep", "Rate and delay range of the crossfaded arms.", { "motion.barber_sweep" } },
        { "barber_arms", "Dual Arms", "Arm base delay and stereo phase offset.", { "voice.barber_arms" } },
        { "barber_feedback", "Barber Feedback", "Feedback per sweep arm.", { "character.barber_resonance" } },
        { "flange_lfo", "Flange LFO", "LFO rate and modulation depth.", { "motion.flange_lfo" } },
        { "flange_feedback", "Flange Feedback", "Feedback range and loop damping.", { "character.flange_feedback" } },
        { "stochastic_wander", "Random Walk", "Slow and fast waypoint timing ranges.", { "motion.stochastic_wander" } },
        { "stochastic_depth", "Wander Depth", "Maximum random delay deviation.", { "voice.stochastic_delay" } },
        { "phase_vocoder_detune", "Spectral Detune", "Low and high detune limits in cents.", { "character.phase_vocoder_detune" } },
    };
    return rows;
}

// Every group but "lfo_shape" (generated, checked on its own below).
const std::vector<ExpectedParam>& expectedParams()
{
    // The numbers are int and double literals stored in float fields. Braces allow this narrowing
    // only because they are constants that fit; a value computed at run time would not compile
    // here without a cast. Test code may keep pointers to these rows, as the static vector is
    // never changed after it is built.
    static const std::vector<ExpectedParam> rows = {
        { "motion_guard", "rateSmoothingMs", "Rate Slew", "ms", 20, 0, 250, "Rate" },
        { "motion_guard", "depthSmoothingMs", "Depth Slew", "ms", 50, 0, 300, "Depth" },
        { "motion_guard", "depthRateLimit", "Depth Rate Limit", "x", 2, 0.1, 20, "Depth" },
        { "motion_guard", "widthSmoothingMs", "Width Slew", "ms", 20, 0, 250, "Width" },
        { "tape_motion", "tapeWowFreqBase", "Wow Rate", "Hz", 0.33, 0.01, 4, "Rate" },
        { "tape_motion", "tapeWowDepthBase", "Wow Depth", "x", 0.0022, 0, 0.03, "Depth" },
        { "tape_motion", "tapeFlutterFreqBase", "Flutter Rate", "Hz", 5.8, 0.1, 20, "Rate" },
        { "tape_motion", "tapeFlutterDepthBase", "Flutter Depth", "x", 0.0011, 0, 0.02, "Depth" },
        { "phase_field", "purpleWarpA", "Warp A", "", 0.35, 0, 2, "Depth" },
        { "phase_field", "purpleWarpB", "Warp B", "", 0.18, 0, 2, "Depth" },
        { "phase_field", "purpleOrbitEccentricity", "Orbit Eccentricity", "", 0.6, 0, 1, "Width" },
        { "phase_field", "purpleOrbitThetaRateScaleHz", "Orbit Rate Scale", "Hz", 0.09, 0, 1, "Rate" },
        { "delay_geometry", "centreDelayBaseMs", "Center Delay", "ms", 8, 0.1, 80, "Offset" },
        { "delay_geometry", "centreDelayScale", "Delay Scale", "ms", 10, 0, 80, "Depth" },
        { "delay_geometry", "centreDelaySmoothingMs", "Delay Slew", "ms", 60, 0, 400, "Rate" },
        { "bbd_clock", "bbdDelayMinMs", "Delay Min", "ms", 8, 0.1, 80, "Depth" },
        { "bbd_clock", "bbdDelayMaxMs", "Delay Max", "ms", 100, 1, 250, "Depth" },
        { "bbd_clock", "bbdClockMinHz", "Clock Floor", "Hz", 6000, 1000, 24000, "Rate" },
        { "bbd_clock", "bbdStages", "Stages", "", 1024, 256, 2048, "Color" },
        { "tape_head", "tapeCentreBaseMs", "Center Delay", "ms", 16, 1, 80, "Offset" },
        { "tape_head", "tapeRatioMin", "Ratio Min", "x", 0.96, 0.8, 1, "Depth" },
        { "tape_head", "tapeRatioMax", "Ratio Max", "x", 1.04, 1, 1.2, "Depth" },
        { "tape_head", "tapeHermiteTension", "Hermite Tension", "", 0.75, 0, 1, "Color" },
        { "dual_tap_geometry", "blackHqTap2MixScale", "Tap 2 Mix", "", 0.32, 0, 1, "Mix" },
        { "dual_tap_geometry", "blackHqSecondTapDepthScale", "Tap 2 Depth", "", 0.7, 0, 2, "Depth" },
        { "dual_tap_geometry", "blackHqSecondTapDelayOffsetScale", "Tap Offset", "ms", 2, -12, 12, "Width" },
        { "bloom_shape", "greenBloomExponent", "Curve", "", 1.6, 0.1, 4, "Color" },
        { "bloom_shape", "greenBloomDepthScale", "Depth Scale", "", 0.12, 0, 2, "Depth" },
        { "bloom_shape", "greenBloomWetBlend", "Wet Blend", "", 0.48, 0, 1, "Mix" },
        { "bloom_shape", "greenBloomGain", "Bloom Gain", "dB", 0.05, -12, 12, "Color" },
        { "focus_shape", "blueFocusExponent", "Curve", "", 1.35, 0.1, 4, "Color" },
        { "focus_shape", "blueFocusHpMaxHz", "HPF Max", "Hz", 520, 20, 2000, "Color" },
        { "focus_shape", "blueFocusLpMinHz", "LPF Min", "Hz", 7200, 1000, 20000, "Color" },
        { "focus_shape", "bluePresenceGainMaxDb", "Presence Max", "dB", 4.8, 0, 12, "Color" },
        { "drive_cell", "saturationDriveScale", "Drive", "x", 3, 0, 12, "Color" },
        { "drive_cell", "bbdFilterCutoffScale", "BBD Damping", "", 0.45, 0, 2, "Color" },
        { "drive_cell", "tapeDriveScale", "Tape Drive", "", 0.35, 0, 2, "Color" },
        { "drive_cell", "tapeWetGain", "Tape Wet Gain", "x", 1.05, 0, 2, "Mix" },
        { "purple_shape", "purpleWarpKBase", "Warp K Base", "", 2, 0, 8, "Color" },
        { "purple_shape", "purpleWarpKScale", "Warp K Scale", "", 1, 0, 8, "Depth" },
        { "purple_shape", "purpleOrbitMix1", "Orbit Mix", "", 0.6, 0, 1, "Mix" },
        { "purple_shape", "purpleOrbitStereoThetaOffset", "Stereo Theta", "", 0.25, -1, 1, "Width" },
        { "linear_intensity", "blackNqDepthBase", "Depth Base", "", 0.6, 0, 2, "Depth" },
        { "linear_intensity", "blackNqDepthScale", "Depth Scale", "", 1, 0, 3, "Depth" },
        { "linear_intensity", "blackNqDelayGlideMs", "Delay Glide", "ms", 2.5, 0, 80, "Rate" },
        { "filter_response", "hpfCutoffHz", "HPF", "Hz", 30, 5, 2000, "Color" },
        { "filter_response", "lpfCutoffHz", "LPF", "Hz", 20000, 1000, 24000, "Color" },
        { "filter_response", "preEmphasisFreqHz", "Pre-Emphasis", "Hz", 3000, 200, 12000, "Color" },
        { "filter_response", "preEmphasisGain", "Pre Gain", "x", 1.2, 0.1, 5, "Color" },
        { "vintage_tone", "bbdFilterCutoffMinHz", "BBD Cutoff Min", "Hz", 3000, 200, 20000, "Color" },
        { "vintage_tone", "bbdFilterCutoffMaxHz", "BBD Cutoff Max", "Hz", 9000, 200, 24000, "Color" },
        { "vintage_tone", "tapeToneMinHz", "Tape Tone Min", "Hz", 12000, 1000, 24000, "Color" },
        { "vintage_tone", "tapeToneSmoothingCoeff", "Tone Slew", "", 0.25, 0, 1, "Color" },
        { "output_control", "compressorAttackMs", "Attack", "ms", 50, 1, 500, "Mix" },
        { "output_control", "compressorReleaseMs", "Release", "ms", 200, 10, 1200, "Mix" },
        { "output_control", "compressorThresholdDb", "Threshold", "dB", -6, -60, 0, "Mix" },
        { "output_control", "saturationDriveScale", "Drive Ceiling", "x", 3, 0, 12, "Color" },
        { "grain_clock", "facelessGranularDensityBase", "Low Density", "g/s", 18, 4, 80, "Rate" },
        { "grain_clock", "facelessGranularDensityHigh", "High Density", "g/s", 48, 8, 120, "Rate" },
        { "grain_shape", "facelessGranularGrainSizeMs", "Grain Size", "ms", 28, 4, 90, "Depth" },
        { "grain_shape", "facelessGranularTimeScatterMs", "Time Scatter", "ms", 12, 0, 80, "Offset" },
        { "grain_shape", "facelessGranularStereoSpread", "Stereo Spread", "", 0.75, 0, 1, "Width" },
        { "pitch_scatter", "facelessGranularPitchScatterBase", "Low Scatter", "ct", 5, 0, 60, "Color" },
        { "pitch_scatter", "facelessGranularPitchScatterHigh", "High Scatter", "ct", 28, 0, 120, "Color" },
        { "formant_tracking", "facelessFormantFallbackHz", "Fallback Pitch", "Hz", 100, 45, 220, "Rate" },
        { "formant_detune", "facelessFormantDetuneBaseCents", "Low Detune", "ct", 5, 0, 40, "Color" },
        { "formant_detune", "facelessFormantDetuneHighCents", "High Detune", "ct", 20, 0, 90, "Color" },
        { "multi_rate_motion", "facelessMultiRateRateHz", "Base Rate", "Hz", 0.6, 0.02, 4, "Rate" },
        { "multi_rate_stack", "facelessMultiRateDepthMs", "Depth", "ms", 7, 0, 40, "Depth" },
        { "multi_rate_stack", "facelessMultiRateSpread", "Rate Spread", "", 1, 0, 1, "Width" },
        { "barber_sweep", "facelessBarberRateHz", "Sweep Rate", "Hz", 0.15, 0.01, 2, "Rate" },
        { "barber_sweep", "facelessBarberDepthMs", "Sweep Depth", "ms", 3.5, 0.2, 20, "Depth" },
        { "barber_arms", "facelessBarberBaseDelayMs", "Base Delay", "ms", 2, 0.1, 20, "Offset" },
        { "barber_arms", "facelessBarberStereoOffset", "Stereo Offset", "", 0.25, 0, 1, "Width" },
        { "barber_feedback", "facelessBarberFeedback", "Feedback", "", 0.22, 0, 0.9, "Color" },
        { "flange_lfo", "facelessFlangeRateHz", "Rate", "Hz", 0.5, 0.02, 6, "Rate" },
        { "flange_lfo", "facelessFlangeModDepthMs", "Depth", "ms", 8, 0.1, 30, "Depth" },
        { "flange_feedback", "facelessFlangeFeedbackBase", "Feedback Low", "", 0.3, 0, 0.9, "Color" },
        { "flange_feedback", "facelessFlangeFeedbackMax", "Feedback High", "", 0.72, 0, 0.98, "Color" },
        { "flange_feedback", "facelessFlangeLpCutoffMax", "Bright Cutoff", "Hz", 4200, 400, 18000, "Color" },
        { "flange_feedback", "facelessFlangeLpCutoffMin", "Dark Cutoff", "Hz", 1400, 100, 8000, "Color" },
        { "stochastic_wander", "facelessStochasticWanderMinMs", "Slow Min", "ms", 300, 20, 3000, "Rate" },
        { "stochastic_wander", "facelessStochasticWanderMaxMs", "Slow Max", "ms", 1400, 50, 6000, "Rate" },
        { "stochastic_wander", "facelessStochasticWanderMinFastMs", "Fast Min", "ms", 60, 5, 1000, "Rate" },
        { "stochastic_wander", "facelessStochasticWanderMaxFastMs", "Fast Max", "ms", 350, 20, 3000, "Rate" },
        { "stochastic_depth", "facelessStochasticDepthMs", "Depth", "ms", 8, 0, 60, "Depth" },
        { "phase_vocoder_detune", "facelessPhaseVocoderDetuneBaseCents", "Low Detune", "ct", 8, 0, 60, "Color" },
        { "phase_vocoder_detune", "facelessPhaseVocoderDetuneHighCents", "High Detune", "ct", 35, 0, 140, "Color" },
    };
    return rows;
}

// Covers cores 0 to 16. Modules may be reused between chains: voice.linear serves cores 6 and 8,
// and motion.macro_lfo serves seven cores. Cores 10 to 16 each bring their own movement, voice and
// character modules and share tone.common.
const std::vector<ExpectedChain>& expectedChains()
{
    static const std::vector<ExpectedChain> rows = {
        { 0, "lagrange3", { "motion.macro_lfo", "voice.lagrange3", "character.bloom", "tone.common" } },
        { 1, "lagrange5", { "motion.macro_lfo", "voice.lagrange5", "character.bloom", "tone.common" } },
        { 2, "cubic", { "motion.macro_lfo", "voice.cubic", "character.focus", "tone.common" } },
        { 3, "thiran", { "motion.macro_lfo", "voice.thiran", "character.focus", "tone.common" } },
        { 4, "bbd", { "motion.macro_lfo", "voice.bbd", "character.drive", "tone.vintage" } },
        { 5, "tape", { "motion.tape_transport", "voice.tape", "character.drive", "tone.vintage" } },
        { 6, "phase_warp", { "motion.phase_field", "voice.linear", "character.phase", "tone.common" } },
        { 7, "orbit", { "motion.phase_field", "voice.dual_tap", "character.phase", "tone.common" } },
        { 8, "linear", { "motion.macro_lfo", "voice.linear", "character.linear", "tone.common" } },
        { 9, "ensemble", { "motion.macro_lfo", "voice.dual_tap", "character.linear", "tone.common" } },
        { 10, "granular", { "motion.grain_cloud", "voice.granular_grains", "character.granular_scatter", "tone.common" } },
        { 11, "formant", { "motion.formant_tracking", "voice.formant_psola", "character.formant_detune", "tone.common" } },
        { 12, "multi_rate", { "motion.multi_rate_lfo", "voice.multi_rate_stack", "character.multi_rate_spread", "tone.common" } },
        { 13, "barber_pole", { "motion.barber_sweep", "voice.barber_arms", "character.barber_resonance", "tone.common" } },
        { 14, "flange", { "motion.flange_lfo", "voice.flange_delay", "character.flange_feedback", "tone.common" } },
        { 15, "stochastic", { "motion.stochastic_wander", "voice.stochastic_delay", "character.stochastic_depth", "tone.common" } },
        { 16, "phase_vocoder", { "motion.phase_vocoder_blur", "voice.phase_vocoder_shift", "character.phase_vocoder_detune", "tone.common" } },
    };
    return rows;
}

// Turns a table word into the enum without going through parseSoundStage, so a mistake in that
// parser can't hide a wrong stage in the catalogue. An unknown word makes at() throw
// std::out_of_range, which GoogleTest by default reports as a failure of the running test, so a
// typo in a row is not taken for a valid stage.
SoundStage stageFromWord (const juce::String& word)
{
    static const std::map<juce::String, SoundStage> stages = {
        { "movement", SoundStage::movement }, { "voice", SoundStage::voice }, { "character", SoundStage::character },
        { "tone", SoundStage::tone }, { "output", SoundStage::output },
    };
    return stages.at (word);
}

// Converts a table list to juce::String elements so that EXPECT_EQ compares text. Comparing
// vectors of const char* would compare addresses instead. Order and duplicates are kept, and an
// empty list gives an empty vector.
std::vector<juce::String> strings (const std::vector<const char*>& texts)
{
    // The braces hold two iterators, not two elements. Vector iterators do not convert to
    // juce::String, so the range constructor is chosen and each const char* is converted in turn:
    // a list of "Rate" and "Depth" yields two strings.
    return { texts.begin(), texts.end() };
}
} // namespace

// Compares every field of every module by position, then closes the loop by looking the same id
// up. Group contents are left to the next test; here only the ids and order of the groups count.
TEST (SoundModuleCatalogue, ModulesInCatalogueOrder)
{
    const auto& catalogue = getSoundModuleCatalogue();
    // Has to be an ASSERT: the loop runs to catalogue.size() but also indexes the expected table,
    // so a longer catalogue would read past its end. It also guarantees that index 21 exists for
    // the next check.
    ASSERT_EQ (catalogue.size(), expectedModules().size());
    // Pins the place where the second block of modules begins, directly after output.common at
    // index 20. It names the spot at once if an entry is inserted or removed earlier, before the
    // loop reports every shifted row.
    EXPECT_EQ (catalogue[21].id, "motion.grain_cloud");

    for (size_t i = 0; i < catalogue.size(); ++i)
    {
        // Must stay a reference. The lookup check at the end of the loop compares the address of
        // this element, and a copy would have a different one.
        const auto& m = catalogue[i];
        const auto& e = expectedModules()[i];
        SCOPED_TRACE (e.id);

        EXPECT_EQ (m.id, e.id);
        EXPECT_EQ (m.name, e.name);
        EXPECT_EQ (m.stage, stageFromWord (e.stage));
        // stageVisualizerKey gives a C string, so the text has to be compared with EXPECT_STREQ;
        // EXPECT_EQ would compare two pointers.
        EXPECT_STREQ (stageVisualizerKey (m.visualizer), e.visualizer);
        EXPECT_EQ (m.visualFamily, e.family);
        EXPECT_EQ (m.swappable, e.swappable);
        EXPECT_EQ (m.macroLinks, strings (e.macroLinks));
        EXPECT_EQ (m.role, e.role);
        EXPECT_EQ (m.detail, e.detail);

        // Reduces the groups to their ids, in the order held, so one comparison covers a missing,
        // extra or reordered group and prints both lists on failure.
        std::vector<juce::String> groupIds;
        for (const auto& g : m.tuningGroups)
            groupIds.push_back (g.id);
        EXPECT_EQ (groupIds, strings (e.groups));

        // Lookup has to return the catalogue's own element, not an equal copy. It also exposes
        // duplicate ids: if two entries shared one, a lookup that returns the same entry each time
        // could match only one of the two addresses.
        EXPECT_EQ (findSoundModule (e.id), &m);
    }
}

// Works from both ends. The catalogue is inverted to find which modules carry each group, and then
// every carrier's own group is checked in full. A group shared by six modules is thus compared six
// times, so one carrier holding different values is caught.
TEST (SoundModuleCatalogue, GroupsAndTheirParameters)
{
    // Stores pointers into the static table from expectedParams, which outlives the test.
    // Appending in table order keeps the rows of a group in the sequence the catalogue must
    // follow.
    std::map<juce::String, std::vector<const ExpectedParam*>> paramsByGroup;
    for (const auto& p : expectedParams())
        paramsByGroup[p.group].push_back (&p);

    // Maps each group id found in the catalogue to the ids of its carriers. For filter_response
    // the set ends up with character.faceless and tone.common. Modules without groups add nothing.
    std::map<juce::String, std::set<juce::String>> carriers;
    for (const auto& m : getSoundModuleCatalogue())
        for (const auto& g : m.tuningGroups)
            carriers[g.id].insert (m.id);

    // Catches groups that exist in the catalogue but not in the table, which the loop below would
    // not visit. It has to run before the loop, because carriers[e.id] inserts an empty entry for
    // an unknown id and would change the size.
    ASSERT_EQ (carriers.size(), expectedGroups().size());

    for (const auto& e : expectedGroups())
    {
        SCOPED_TRACE (e.id);
        // If the catalogue lacks the group, operator[] supplies an empty set and the comparison
        // fails on its content rather than reading something invalid.
        EXPECT_EQ (carriers[e.id], std::set<juce::String> (e.modules.begin(), e.modules.end()));

        for (const auto* moduleId : e.modules)
        {
            const auto* module = findSoundModule (moduleId);
            // Stops the test before the pointer is used, so a module id misspelt in expectedGroups
            // gives a clear failure and no null dereference.
            ASSERT_NE (module, nullptr);
            // Searches by id because a group's index differs by module: lfo_shape is the second
            // group of motion.macro_lfo, while most others come first.
            const auto group = std::find_if (module->tuningGroups.begin(), module->tuningGroups.end(),
                                             [&] (const TuningGroup& g) { return g.id == e.id; });
            // The iterator is dereferenced right after this, so a module lacking the group must
            // end the test here.
            ASSERT_NE (group, module->tuningGroups.end());
            EXPECT_EQ (group->name, e.name);
            EXPECT_EQ (group->summary, e.summary);

            // The name and summary of this group have been checked by now; only its parameters are
            // skipped. It has no rows in expectedParams, so without the skip the size check would
            // expect 0 parameters where the catalogue holds 34.
            if (juce::String (e.id) == "lfo_shape")
                continue;

            // A group with no parameter rows gets an empty list here, so the size check fails
            // unless the catalogue's group is empty as well. Adding a group therefore also
            // requires adding its parameter rows.
            const auto& expected = paramsByGroup[e.id];
            // Guards the indexing below, which reads both lists up to the expected size.
            ASSERT_EQ (group->params.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i)
            {
                const auto& p = group->params[i];
                const auto& x = *expected[i];
                SCOPED_TRACE (x.key);
                EXPECT_EQ (p.key, x.key);
                EXPECT_EQ (p.label, x.label);
                EXPECT_EQ (p.unit, x.unit);
                // EXPECT_FLOAT_EQ accepts a difference of up to 4 units in the last place, which
                // absorbs rounding when a value such as 0.0022 is reached by a slightly different
                // route.
                EXPECT_FLOAT_EQ (p.value, x.value);
                EXPECT_FLOAT_EQ (p.min, x.min);
                EXPECT_FLOAT_EQ (p.max, x.max);
                EXPECT_EQ (p.macro, x.macro);
                // Tests a rule the catalogue must keep for itself, with the default inside its own
                // limits. The comparisons above would accept a bad default if the expected table
                // carried the same mistake; this pair would not. For compressorThresholdDb it
                // reads -60 <= -6 <= 0.
                EXPECT_LE (p.min, p.value);
                EXPECT_LE (p.value, p.max);
            }
        }
    }
}

// Checks the lfo_shape group, which has a fixed layout of 34 parameters: index 0 is the shape, 1
// to 16 the points, 17 the node count, and 18 to 33 the X and Y of eight nodes. That is 1 + 16 + 1
// + 16.
TEST (SoundModuleCatalogue, MacroLfoShapeGroup)
{
    const auto* lfo = findSoundModule ("motion.macro_lfo");
    ASSERT_NE (lfo, nullptr);
    // Both groups are read by index below, so the count must be settled first.
    ASSERT_EQ (lfo->tuningGroups.size(), 2u);
    EXPECT_EQ (lfo->tuningGroups[0].params.size(), 4u);

    const auto& params = lfo->tuningGroups[1].params;
    // Every index used below is at most 33, so this one check covers all the later accesses.
    ASSERT_EQ (params.size(), 34u);

    // Shared by all 34 parameters, none of which has a unit. The key goes into the trace because
    // failures are reported from inside this lambda, where the line number alone would not tell
    // which parameter was wrong.
    const auto check = [] (const TuningParam& p, const char* key, const char* label, float value, float min, float max, const char* macro)
    {
        SCOPED_TRACE (key);
        EXPECT_EQ (p.key, key);
        EXPECT_EQ (p.label, label);
        EXPECT_TRUE (p.unit.isEmpty());
        // The expected values are written to four decimals, so each may be off by up to half of
        // 0.0001; the tolerance is exactly that half. Values written with fewer exact decimals,
        // such as 0.75, pass through the same check.
        EXPECT_NEAR (p.value, value, 5.0e-5f);
        // Limits are compared exactly, which works because those passed in are small whole numbers
        // that float represents without error.
        EXPECT_EQ (p.min, min);
        EXPECT_EQ (p.max, max);
        EXPECT_EQ (p.macro, macro);
    };

    check (params[0], "lfoShapeIndex", "Shape", 0.0f, 0.0f, 4.0f, "Rate");

    // These figures follow one raised-cosine cycle sampled at i / 15, or 0.5 * (1 - cos(2 * pi * i
    // / 15)): i = 1 gives 0.0432 and i = 5 gives 0.75. Sixteen points put the middle of the cycle
    // between i = 7 and i = 8, so the table peaks twice at 0.9891 and does not reach 1.
    const float points[16] = { 0.0f, 0.0432f, 0.1654f, 0.3455f, 0.5523f, 0.75f, 0.9045f, 0.9891f,
                               0.9891f, 0.9045f, 0.75f, 0.5523f, 0.3455f, 0.1654f, 0.0432f, 0.0f };
    const char* pointKeys[16] = { "lfoPoint00", "lfoPoint01", "lfoPoint02", "lfoPoint03", "lfoPoint04", "lfoPoint05",
                                  "lfoPoint06", "lfoPoint07", "lfoPoint08", "lfoPoint09", "lfoPoint10", "lfoPoint11",
                                  "lfoPoint12", "lfoPoint13", "lfoPoint14", "lfoPoint15" };
    // Keys count from 00 but labels from 1, so params[1] is "lfoPoint00" with the label "Point 1",
    // and params[16] is "lfoPoint15" with "Point 16". The label string is a temporary; it lives
    // until the call to check returns, which keeps its raw pointer valid there. The macro is
    // expected to be empty.
    for (int i = 0; i < 16; ++i)
        check (params[(size_t) (1 + i)], pointKeys[i], ("Point " + juce::String (i + 1)).toRawUTF8(), points[i], 0.0f, 1.0f, "");

    // Five nodes are in use by default, which agrees with the first five rows of the node table
    // below. The upper limit of 8 equals the number of node pairs that follow.
    check (params[17], "lfoNodeCount", "Nodes", 5.0f, 2.0f, 8.0f, "");

    struct Node { float x, y; };
    // The first five nodes run from x = 0 to x = 1; the last three are beyond the default count
    // and hold 0 and 0.5. The Y values are those of sampled points, not of the ideal curve: at x =
    // 0.25 the curve gives 0.5, but the node holds 0.5523, the value of point 4, the nearest to
    // 0.25 * 15 = 3.75.
    const Node nodes[8] = { { 0.0f, 0.0f }, { 0.25f, 0.5523f }, { 0.5f, 0.9891f }, { 0.75f, 0.5523f },
                            { 1.0f, 0.0f }, { 0.0f, 0.5f }, { 0.0f, 0.5f }, { 0.0f, 0.5f } };
    for (int k = 0; k < 8; ++k)
    {
        // The zero is part of the literal, so the two-digit form holds only while k has one digit.
        // For k = 7 the keys are "lfoNode07X" and "lfoNode07Y", with the labels "Node 8 X" and
        // "Node 8 Y".
        const auto key = "lfoNode0" + juce::String (k);
        const auto label = "Node " + juce::String (k + 1);
        // Each node takes two neighbouring places, X before Y. Node 0 is at 18 and 19, and node 7
        // at 32 and 33, the last two of the 34.
        check (params[(size_t) (18 + 2 * k)], (key + "X").toRawUTF8(), (label + " X").toRawUTF8(), nodes[k].x, 0.0f, 1.0f, "");
        check (params[(size_t) (19 + 2 * k)], (key + "Y").toRawUTF8(), (label + " Y").toRawUTF8(), nodes[k].y, 0.0f, 1.0f, "");
    }
}

// Pairs one hit, whose contents show that the right entry came back, with near misses that must
// all return null.
TEST (SoundModuleCatalogue, LookupIsExact)
{
    const auto* voice = findSoundModule ("voice.lagrange3");
    ASSERT_NE (voice, nullptr);
    EXPECT_EQ (voice->name, "Lagrange 3rd");
    EXPECT_EQ (voice->stage, SoundStage::voice);
    ASSERT_EQ (voice->tuningGroups.size(), 1u);
    EXPECT_EQ (voice->tuningGroups[0].id, "delay_geometry");
    EXPECT_EQ (voice->tuningGroups[0].params.size(), 3u);

    // Covers other letter case, a space before or after, the empty string and bare prefixes.
    // Lookup may not trim, fold case or match partially, and an unknown id is reported as a null
    // pointer, so callers have to test the result.
    for (const char* miss : { "Voice.Lagrange3", "VOICE.LAGRANGE3", " voice.lagrange3", "voice.lagrange3 ", "", "voice.", "voice" })
        EXPECT_EQ (findSoundModule (miss), nullptr) << miss;
}

// Checks the listed cores, then the fallback, then all 256 values a uint8_t can hold. The last
// loop counts in an int on purpose: a uint8_t counter would wrap from 255 to 0 and never reach
// 256.
TEST (SoundModuleCatalogue, DefaultChains)
{
    for (const auto& e : expectedChains())
    {
        SCOPED_TRACE (e.coreId);
        auto expected = strings (e.modules);
        // Makes the expected chain five modules long, in signal order. strings returned a fresh
        // vector, so appending here leaves the static table untouched.
        expected.push_back ("output.common");
        EXPECT_EQ (defaultModuleChain ((uint8_t) e.core), expected);
    }

    // Core numbers without a row of their own must give the same chain as core 0. The samples take
    // the first value past the table, 17, its neighbour, the first value with the top bit set,
    // 128, and the largest, 255.
    const auto chain0 = defaultModuleChain (0);
    for (int core : { 17, 18, 128, 255 })
        EXPECT_EQ (defaultModuleChain ((uint8_t) core), chain0) << core;

    // Only swapping reaches the two generic stages.
    for (int core = 0; core < 256; ++core)
        for (const auto& id : defaultModuleChain ((uint8_t) core))
            EXPECT_TRUE (id != "voice.faceless" && id != "character.faceless");
}

// Checks the number, key and display name of each enum value in both directions, then the results
// for numbers outside the enum and for texts that don't parse.
TEST (SoundModuleCatalogue, StageAndVisualizerKeys)
{
    // The value is an int so that numbers outside the enum can be listed too. parses is false for
    // those rows: 5 yields the key "movement", which parses back to 0 and not to 5, so the round
    // trip can't hold for them.
    struct StageRow { int value; const char* key; const char* display; bool parses; };
    const StageRow stages[] = {
        { 0, "movement", "Movement", true }, { 1, "voice", "Voice", true }, { 2, "character", "Character", true },
        { 3, "tone", "Tone", true }, { 4, "blend_output", "Output", true },
        { 5, "movement", "Movement", false }, { 7, "movement", "Movement", false }, { -1, "movement", "Movement", false },
    };
    for (const auto& s : stages)
    {
        SCOPED_TRACE (s.value);
        EXPECT_STREQ (soundStageKey ((SoundStage) s.value), s.key);
        EXPECT_STREQ (stageDisplayName ((SoundStage) s.value), s.display);
        if (s.parses)
        {
            // Starts at a fixed value so that a parser returning true without writing is noticed.
            // For the "tone" row the start already equals the answer, so there the returned bool
            // is the only real check.
            SoundStage parsed = SoundStage::tone;
            EXPECT_TRUE (parseSoundStage (s.key, parsed));
            EXPECT_EQ ((int) parsed, s.value);
        }
    }

    // The position in this array is the enum's number, so reordering the enum breaks the test even
    // if every key still parses.
    const char* visualizers[] = { "none", "motion_curve", "delay_voice", "transfer_curve", "spectrum", "blend_meter" };
    for (int v = 0; v < 6; ++v)
    {
        EXPECT_STREQ (stageVisualizerKey ((StageVisualizer) v), visualizers[v]);
        // Preset to a real value for the same reason as the stage above: a key that stands for
        // another value fails if nothing is written.
        StageVisualizer parsed = StageVisualizer::blendMeter;
        EXPECT_TRUE (parseStageVisualizer (visualizers[v], parsed));
        EXPECT_EQ ((int) parsed, v);
    }
    // One past the last value and a negative one both fall back to "none", so the function gives a
    // usable key for any number tried here.
    EXPECT_STREQ (stageVisualizerKey ((StageVisualizer) 6), "none");
    EXPECT_STREQ (stageVisualizerKey ((StageVisualizer) -3), "none");

    // Failed parses leave the target alone.
    for (const char* text : { "output", "Voice", " voice", "", "Output", "blend_output " })
    {
        // Tone is chosen because it differs from movement, the fallback used for keys. A parser
        // that wrote the fallback on failure would therefore be seen. "output" is among the bad
        // texts since the key is "blend_output", and "Output" is only the display name.
        SoundStage stage = SoundStage::tone;
        EXPECT_FALSE (parseSoundStage (text, stage)) << text;
        EXPECT_EQ (stage, SoundStage::tone);
    }
    for (const char* text : { "None", "motion", "spectrum ", "" })
    {
        // Spectrum differs from the fallback "none", so a failed parse that resets the target
        // would show up here too.
        StageVisualizer visualizer = StageVisualizer::spectrum;
        EXPECT_FALSE (parseStageVisualizer (text, visualizer)) << text;
        EXPECT_EQ (visualizer, StageVisualizer::spectrum);
    }
}

// Pins how visualFamily follows from the id. Both ways of building a module get the same stage,
// voice, and the same visualizer, so differences between rows can come only from the id:
// "motion.anything" gives 1 in spite of the voice stage.
TEST (SoundModuleCatalogue, SpecialistAndClassicFamilyRules)
{
    // classic is the family expected from the constructor, specialist the one from makeSpecialist.
    struct Row { const char* id; int classic; int specialist; };
    // The two agree for motion, voice, tone and character.focus and differ elsewhere. "unknown"
    // shows the defaults, 0 for classic and 3 for specialist. character.barber_resonance is 0 by
    // the classic rule but 6 as a specialist, the value its catalogue row expects, while
    // character.phase goes the other way with 6 and 3.
    const Row rows[] = {
        { "motion.anything", 1, 1 },
        { "voice.anything", 2, 2 },
        { "character.bloom", 4, 3 },
        { "character.phase", 6, 3 },
        { "character.barber_resonance", 0, 6 },
        { "character.focus", 3, 3 },
        { "tone.anything", 3, 3 },
        { "output.common", 5, 3 },
        { "unknown", 0, 3 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.id);
        // The constructor takes the swappable flag as its last argument. Passing false and reading
        // it back shows that the flag is stored as given; makeSpecialist takes no flag and must
        // always produce true here.
        const SoundModule classic (r.id, "n", SoundStage::voice, "r", "d", StageVisualizer::none, {}, {}, false);
        const auto specialist = SoundModule::makeSpecialist (r.id, "n", SoundStage::voice, "r", "d", StageVisualizer::none, {}, {});
        EXPECT_EQ (classic.visualFamily, r.classic);
        EXPECT_EQ (specialist.visualFamily, r.specialist);
        EXPECT_FALSE (classic.swappable);
        EXPECT_TRUE (specialist.swappable);
    }
}
