/*
 * Holds the built-in sound modules as constant tables and turns them into records on first use.
 * Module rows name their parameter groups by id; the builder finds each group, gathers its
 * parameter rows, and passes the result to one of two construction paths that differ in how the
 * visual family is picked. Another table gives each core its default chain of module ids, which
 * the catalogue lookup can resolve. The tables are linked by plain strings, so a misspelt id shows
 * up at run time and not at compile time. The remaining functions translate stage and visualizer
 * enums to text keys and back.
 */
#include "SoundModule.h"
#include "LfoShape.h"

#include "DSP/ChorusCoreRegistry.h"

#include <array>
#include <cstring>

namespace
{
//==============================================================================
// Catalogue tables. Modules name their groups by id; groups list their
// parameters in display order. The records are built from these once.

constexpr int maxMacroLinks = 4;
// A row that lists more ids than this does not compile, while a shorter list leaves null pointers
// that groupsOf skips. The macro LFO is the one module that fills both slots.
constexpr int maxGroupsPerModule = 2;

// One module as plain constants, later copied into a SoundModule. Rows are filled by position, so
// a field inserted in the middle shifts what follows in both module tables, and neighbouring
// strings such as role and detail can be swapped without a compile error.
struct ModuleRow
{
    // The part before the dot also takes part in choosing the visual family, so a new prefix
    // changes that result. Ids must differ across both module tables, because the lookup returns
    // the first match.
    const char* id;
    const char* name;
    // Not derived from the id. The prefix says "motion" where the stage is movement, so the two
    // have to be kept in step by hand.
    SoundStage stage;
    // Chosen per module and not per stage: character.drive uses the transfer curve,
    // character.granular_scatter the spectrum.
    StageVisualizer visualizer;
    // False in one row, the common output. It is read for the classic table; the specialist path
    // sets the flag itself.
    bool swappable;
    // Names of the front controls, with null in the unused slots. The list is written by hand and
    // not collected from the parameters: voice.bbd lists Rate and Depth, although its Stages
    // parameter names Color.
    const char* macroLinks[maxMacroLinks];
    // Ids from the group table, in display order. An empty list is allowed and gives a module
    // without parameters, as for voice.flange_delay.
    const char* groups[maxGroupsPerModule];
    const char* role;
    const char* detail;
};

// Heading and text of a parameter group. It holds neither parameters nor a count; makeGroup finds
// them by comparing this id with the group column of the parameter rows.
struct GroupRow
{
    // One group can serve several modules. Six voices name delay_geometry, and each receives its
    // own copy with the same defaults.
    const char* id;
    const char* name;
    const char* summary;
};

// One tunable value. The rows of a group are shown in table order; rows of other groups may stand
// between them without effect, because the builder filters by group id.
struct ParamRow
{
    // Must equal a group id exactly. A row with an unknown id is passed over without an assertion,
    // since makeGroup checks the ids it is asked for and not the parameter rows.
    const char* group;
    // Stored component values are matched by this key, so renaming it cuts them off from their
    // parameter. A key may occur in more than one group: saturationDriveScale stands in drive_cell
    // and output_control, with default 3 and range 0 to 12 in both. Look for a second row before
    // changing one of them.
    const char* key;
    const char* label;
    // Also selects the number format in formatSoundChainValue, which compares the exact text, so
    // "hz" would not be treated as "Hz".
    const char* unit;
    // The default comes first, before the limits. The Rate Slew row reads 20, 0, 250: it starts at
    // 20 ms and ranges from 0 to 250 ms. The table does not check that a default lies inside its
    // limits.
    float value, min, max;
    // Copied as text for display; no control is bound to the value here.
    const char* macro;
};

// Default module ids of one core. The position in the table is the core id, so rows cannot be
// reordered freely. The output module has no field because defaultModuleChain adds the same one
// for each core.
struct ChainRow
{
    // These four must be ids from the catalogue. The sound chain leaves out a component whose
    // module is unknown, so a typing error here can make a stage vanish from the display.
    const char* movement;
    const char* voice;
    const char* character;
    // Rows 4 and 5 use tone.vintage, the other fifteen tone.common.
    const char* tone;
};

// makeGroup treats this id specially and generates the parameters in code. Rows added to the
// parameter table under it would be ignored.
constexpr const char* lfoShapeGroupId = "lfo_shape";
// Used by the visual family test and by the default chains. It must stay equal to the id in the
// module table, or each chain would end in an unknown module.
constexpr const char* outputModuleId = "output.common";

// Modules of the ten classic cores, the shared tone and output stages and the
// two generic specialist stages.
const ModuleRow classicModuleRows[] = {
    { "motion.macro_lfo", "Macro LFO", SoundStage::movement, StageVisualizer::motionCurve, true, { "Rate", "Depth", "Offset", "Width" }, { "motion_guard", "lfo_shape" },
      "Stereo motion source",
      "Rate, depth, offset, and width feed this stage." },
    { "motion.tape_transport", "Tape Transport", SoundStage::movement, StageVisualizer::motionCurve, true, { "Rate", "Depth" }, { "tape_motion" },
      "Wow/flutter motion",
      "Transport drift replaces the generic low-frequency path." },
    { "motion.phase_field", "Phase Field", SoundStage::movement, StageVisualizer::motionCurve, true, { "Rate", "Depth", "Width" }, { "phase_field" },
      "Nonlinear path source",
      "Phase warping and orbital paths bend the motion before delay readout." },
    { "voice.lagrange3", "Lagrange 3rd", SoundStage::voice, StageVisualizer::delayVoice, true, { "Depth", "Offset" }, { "delay_geometry" },
      "Fractional delay voice",
      "Fast interpolation with classic chorus smear." },
    { "voice.lagrange5", "Lagrange 5th", SoundStage::voice, StageVisualizer::delayVoice, true, { "Depth", "Offset" }, { "delay_geometry" },
      "Precision fractional voice",
      "Smoother interpolation and cleaner high-depth motion." },
    { "voice.cubic", "Cubic Voice", SoundStage::voice, StageVisualizer::delayVoice, true, { "Depth", "Offset" }, { "delay_geometry" },
      "Modern delay voice",
      "Cubic interpolation with tight macro response." },
    { "voice.thiran", "Thiran Voice", SoundStage::voice, StageVisualizer::delayVoice, true, { "Depth", "Offset" }, { "delay_geometry" },
      "Allpass fractional voice",
      "Group-delay-flat allpass readout for focused motion." },
    { "voice.bbd", "BBD Line", SoundStage::voice, StageVisualizer::delayVoice, true, { "Rate", "Depth" }, { "bbd_clock" },
      "Clocked bucket delay",
      "Stage count and clock range become part of the sound." },
    { "voice.tape", "Tape Head", SoundStage::voice, StageVisualizer::delayVoice, true, { "Rate", "Depth" }, { "tape_head" },
      "Elastic tape delay",
      "Delay time follows tape ratio and transport damping." },
    { "voice.linear", "Linear Voice", SoundStage::voice, StageVisualizer::delayVoice, true, { "Depth", "Offset" }, { "delay_geometry" },
      "Direct delay voice",
      "Minimal interpolation cost with immediate motion response." },
    { "voice.dual_tap", "Dual Tap Voice", SoundStage::voice, StageVisualizer::delayVoice, true, { "Depth", "Width" }, { "dual_tap_geometry" },
      "Ensemble voice pair",
      "Second tap geometry creates the wider core lane." },
    { "voice.faceless", "Faceless Voice", SoundStage::voice, StageVisualizer::delayVoice, true, { "Rate", "Depth", "Color" }, { "delay_geometry" },
      "Specialized voice engine",
      "Commercial core voice block exposed as a swappable stage." },
    { "character.bloom", "Bloom", SoundStage::character, StageVisualizer::transferCurve, true, { "Depth", "Color" }, { "bloom_shape" },
      "Wet-character shaper",
      "Depth curve, wet blend, and gain define the green signature." },
    { "character.focus", "Focus", SoundStage::character, StageVisualizer::transferCurve, true, { "Color", "Mix" }, { "focus_shape" },
      "Presence and focus shaper",
      "Color narrows or opens the wet band around the chorus body." },
    { "character.drive", "Drive Cell", SoundStage::character, StageVisualizer::transferCurve, true, { "Color", "Mix" }, { "drive_cell" },
      "Vintage nonlinearity",
      "Saturation and bucket/tape losses define the red lane." },
    { "character.phase", "Phase Shape", SoundStage::character, StageVisualizer::transferCurve, true, { "Depth", "Width", "Color" }, { "purple_shape" },
      "Spatial character",
      "Warp and orbit constants produce the purple motion identity." },
    { "character.linear", "Linear Intensity", SoundStage::character, StageVisualizer::transferCurve, true, { "Depth" }, { "linear_intensity" },
      "Direct intensity control",
      "Depth base and glide define the single-core response." },
    { "character.faceless", "Specialist Character", SoundStage::character, StageVisualizer::transferCurve, true, { "Rate", "Depth", "Color" }, { "filter_response" },
      "Commercial character block",
      "A focused character stage for newer commercial cores." },
    { "tone.common", "Tone Window", SoundStage::tone, StageVisualizer::spectrum, true, { "Color" }, { "filter_response" },
      "Shared spectral window",
      "HPF, LPF, and pre-emphasis remain stage-visible." },
    { "tone.vintage", "Vintage Damping", SoundStage::tone, StageVisualizer::spectrum, true, { "Color" }, { "vintage_tone" },
      "Aged spectral contour",
      "BBD and tape damping make tone part of the engine recipe." },
    { "output.common", "Blend Output", SoundStage::output, StageVisualizer::blendMeter, false, { "Mix" }, { "output_control" },
      "Lane output conditioning",
      "Mix and dynamics close the lane safely." },
};

// Movement, voice and character of each of the seven specialist cores.
const ModuleRow specialistModuleRows[] = {
    { "motion.grain_cloud", "Grain Clock", SoundStage::movement, StageVisualizer::motionCurve, true, { "Rate" }, { "grain_clock" },
      "Granular scheduler",
      "Density determines how fast the cloud refreshes." },
    { "voice.granular_grains", "Cloud Grains", SoundStage::voice, StageVisualizer::delayVoice, true, { "Depth", "Width" }, { "grain_shape" },
      "Granular delay cloud",
      "Grain size, scatter, and stereo spread replace the delay voice." },
    { "character.granular_scatter", "Pitch Scatter", SoundStage::character, StageVisualizer::spectrum, true, { "Color" }, { "pitch_scatter" },
      "Randomized detune",
      "Pitch scatter defines the audible grain cloud width." },
    { "motion.formant_tracking", "Pitch Tracker", SoundStage::movement, StageVisualizer::motionCurve, true, { "Rate" }, { "formant_tracking" },
      "PSOLA analysis clock",
      "Fallback pitch controls tracking when the input is weak." },
    { "voice.formant_psola", "PSOLA Voices", SoundStage::voice, StageVisualizer::delayVoice, true, { "Depth" }, {  },
      "Formant-preserving pair",
      "Two pitch-shifted synthesis voices keep vowel shape intact." },
    { "character.formant_detune", "Formant Detune", SoundStage::character, StageVisualizer::spectrum, true, { "Color" }, { "formant_detune" },
      "Pitch-paired spread",
      "Symmetric detune controls the PSOLA chorus width." },
    { "motion.multi_rate_lfo", "Rate Lattice", SoundStage::movement, StageVisualizer::motionCurve, true, { "Rate" }, { "multi_rate_motion" },
      "Multi-speed motion",
      "Shared LFO rate drives the stacked asynchronous voices." },
    { "voice.multi_rate_stack", "Rate Stack", SoundStage::voice, StageVisualizer::delayVoice, true, { "Depth", "Width" }, { "multi_rate_stack" },
      "Three drifting readers",
      "Depth and spread turn one line into three independent rates." },
    { "character.multi_rate_spread", "Rate Smear", SoundStage::character, StageVisualizer::transferCurve, true, { "Color" }, {  },
      "Asynchronous smear",
      "Color keeps the multi-rate spread exposed as the character block." },
    { "motion.barber_sweep", "Barber Sweep", SoundStage::movement, StageVisualizer::motionCurve, true, { "Rate", "Depth" }, { "barber_sweep" },
      "Endless sweep clock",
      "Sweep rate and depth define the rising or falling illusion." },
    { "voice.barber_arms", "Dual Arms", SoundStage::voice, StageVisualizer::delayVoice, true, { "Offset", "Width" }, { "barber_arms" },
      "Crossfaded flanger arms",
      "Base delay and stereo offset place the two sweep arms." },
    { "character.barber_resonance", "Barber Feedback", SoundStage::character, StageVisualizer::spectrum, true, { "Color" }, { "barber_feedback" },
      "Arm resonance",
      "Feedback controls the comb emphasis of the endless sweep." },
    { "motion.flange_lfo", "Flange LFO", SoundStage::movement, StageVisualizer::motionCurve, true, { "Rate", "Depth" }, { "flange_lfo" },
      "Hybrid flange oscillator",
      "Rate and depth define the short-delay modulation." },
    { "voice.flange_delay", "Short Delay", SoundStage::voice, StageVisualizer::delayVoice, true, { "Offset" }, {  },
      "Flange delay line",
      "Short delay voice follows the engine offset." },
    { "character.flange_feedback", "Flange Feedback", SoundStage::character, StageVisualizer::spectrum, true, { "Color" }, { "flange_feedback" },
      "Filtered feedback loop",
      "Feedback and in-loop low-pass move with color." },
    { "motion.stochastic_wander", "Random Walk", SoundStage::movement, StageVisualizer::motionCurve, true, { "Rate" }, { "stochastic_wander" },
      "Waypoint modulation",
      "Wander intervals define how quickly the delay target drifts." },
    { "voice.stochastic_delay", "Wander Delay", SoundStage::voice, StageVisualizer::delayVoice, true, { "Depth" }, { "stochastic_depth" },
      "Random delay reader",
      "Depth controls how far each waypoint can pull the delay." },
    { "character.stochastic_depth", "Diffusion", SoundStage::character, StageVisualizer::transferCurve, true, { "Color" }, {  },
      "Non-repeating motion",
      "Color morphs from slow drift to faster random movement." },
    { "motion.phase_vocoder_blur", "Spectral Hop", SoundStage::movement, StageVisualizer::motionCurve, true, { "Rate" }, {  },
      "STFT frame clock",
      "Frequency-domain motion is produced by hop-synchronous frames." },
    { "voice.phase_vocoder_shift", "Spectral Voices", SoundStage::voice, StageVisualizer::delayVoice, true, { "Depth" }, {  },
      "Pitch-shifted spectra",
      "Two spectral voices are resynthesized and summed." },
    { "character.phase_vocoder_detune", "Spectral Detune", SoundStage::character, StageVisualizer::spectrum, true, { "Color" }, { "phase_vocoder_detune" },
      "Frequency-domain spread",
      "Detune amount controls the phase-vocoder chorus width." },
};

// The order of these rows does not reach the display, because a module's groups appear in the
// order its own row names them. An id used by a module row needs an entry here, and ids should be
// unique, as the first match is taken.
const GroupRow groupRows[] = {
    { "motion_guard", "Motion Guard", "Macro smoothing and delay stability." },
    { "lfo_shape", "LFO Shape", "Preset or drawn modulation curve for Macro LFO motion." },
    { "tape_motion", "Transport Drift", "Wow/flutter rates, spreads, and ratio smoothing." },
    { "phase_field", "Phase Field", "Warp/orbit constants that shape the modulation path." },
    { "delay_geometry", "Delay Geometry", "Base delay, macro scale, and glide behavior." },
    { "bbd_clock", "Clock Geometry", "Bucket delay range, stages, and clock smoothing." },
    { "tape_head", "Head Geometry", "Tape delay, ratio span, and interpolation softness." },
    { "dual_tap_geometry", "Second Tap", "Secondary delay depth, offset, and mix." },
    { "bloom_shape", "Bloom Shape", "Wet bloom curve, center offset, and output weight." },
    { "focus_shape", "Focus Shape", "Color-linked HPF/LPF and presence response." },
    { "drive_cell", "Drive Cell", "Nonlinear drive and vintage damping constants." },
    { "purple_shape", "Purple Shape", "Warp constants, orbit ratios, and stereo phase." },
    { "linear_intensity", "Linear Intensity", "Depth floor, scale, and delay glide." },
    { "filter_response", "Filter Response", "Shared HPF, LPF, and pre-emphasis window." },
    { "vintage_tone", "Vintage Tone", "Clock damping and tape high-frequency loss." },
    { "output_control", "Output Control", "Blend safety, dynamics, and drive ceiling." },
    { "grain_clock", "Grain Clock", "Spawn rate range for the granular scheduler." },
    { "grain_shape", "Grain Shape", "Micro-window size and source position scatter." },
    { "pitch_scatter", "Pitch Scatter", "Cents of randomized per-grain detune." },
    { "formant_tracking", "Pitch Tracking", "Safety period for PSOLA analysis." },
    { "formant_detune", "Formant Detune", "Low and high detune limits in cents." },
    { "multi_rate_motion", "Rate Lattice", "Base LFO speed for all delay voices." },
    { "multi_rate_stack", "Rate Stack", "Depth and fractional spread between readers." },
    { "barber_sweep", "Barber Sweep", "Rate and delay range of the crossfaded arms." },
    { "barber_arms", "Dual Arms", "Arm base delay and stereo phase offset." },
    { "barber_feedback", "Barber Feedback", "Feedback per sweep arm." },
    { "flange_lfo", "Flange LFO", "LFO rate and modulation depth." },
    { "flange_feedback", "Flange Feedback", "Feedback range and loop damping." },
    { "stochastic_wander", "Random Walk", "Slow and fast waypoint timing ranges." },
    { "stochastic_depth", "Wander Depth", "Maximum random delay deviation." },
    { "phase_vocoder_detune", "Spectral Detune", "Low and high detune limits in cents." },
};

// Every group but "lfo_shape", whose parameters are generated.
const ParamRow paramRows[] = {
    { "motion_guard", "rateSmoothingMs", "Rate Slew", "ms", 20.0f, 0.0f, 250.0f, "Rate" },
    { "motion_guard", "depthSmoothingMs", "Depth Slew", "ms", 50.0f, 0.0f, 300.0f, "Depth" },
    { "motion_guard", "depthRateLimit", "Depth Rate Limit", "x", 2.0f, 0.1f, 20.0f, "Depth" },
    { "motion_guard", "widthSmoothingMs", "Width Slew", "ms", 20.0f, 0.0f, 250.0f, "Width" },
    { "tape_motion", "tapeWowFreqBase", "Wow Rate", "Hz", 0.33f, 0.01f, 4.0f, "Rate" },
    { "tape_motion", "tapeWowDepthBase", "Wow Depth", "x", 0.0022f, 0.0f, 0.03f, "Depth" },
    { "tape_motion", "tapeFlutterFreqBase", "Flutter Rate", "Hz", 5.8f, 0.1f, 20.0f, "Rate" },
    { "tape_motion", "tapeFlutterDepthBase", "Flutter Depth", "x", 0.0011f, 0.0f, 0.02f, "Depth" },
    { "phase_field", "purpleWarpA", "Warp A", "", 0.35f, 0.0f, 2.0f, "Depth" },
    { "phase_field", "purpleWarpB", "Warp B", "", 0.18f, 0.0f, 2.0f, "Depth" },
    { "phase_field", "purpleOrbitEccentricity", "Orbit Eccentricity", "", 0.6f, 0.0f, 1.0f, "Width" },
    { "phase_field", "purpleOrbitThetaRateScaleHz", "Orbit Rate Scale", "Hz", 0.09f, 0.0f, 1.0f, "Rate" },
    { "delay_geometry", "centreDelayBaseMs", "Center Delay", "ms", 8.0f, 0.1f, 80.0f, "Offset" },
    { "delay_geometry", "centreDelayScale", "Delay Scale", "ms", 10.0f, 0.0f, 80.0f, "Depth" },
    { "delay_geometry", "centreDelaySmoothingMs", "Delay Slew", "ms", 60.0f, 0.0f, 400.0f, "Rate" },
    { "bbd_clock", "bbdDelayMinMs", "Delay Min", "ms", 8.0f, 0.1f, 80.0f, "Depth" },
    { "bbd_clock", "bbdDelayMaxMs", "Delay Max", "ms", 100.0f, 1.0f, 250.0f, "Depth" },
    { "bbd_clock", "bbdClockMinHz", "Clock Floor", "Hz", 6000.0f, 1000.0f, 24000.0f, "Rate" },
    { "bbd_clock", "bbdStages", "Stages", "", 1024.0f, 256.0f, 2048.0f, "Color" },
    { "tape_head", "tapeCentreBaseMs", "Center Delay", "ms", 16.0f, 1.0f, 80.0f, "Offset" },
    { "tape_head", "tapeRatioMin", "Ratio Min", "x", 0.96f, 0.8f, 1.0f, "Depth" },
    { "tape_head", "tapeRatioMax", "Ratio Max", "x", 1.04f, 1.0f, 1.2f, "Depth" },
    { "tape_head", "tapeHermiteTension", "Hermite Tension", "", 0.75f, 0.0f, 1.0f, "Color" },
    { "dual_tap_geometry", "blackHqTap2MixScale", "Tap 2 Mix", "", 0.32f, 0.0f, 1.0f, "Mix" },
    { "dual_tap_geometry", "blackHqSecondTapDepthScale", "Tap 2 Depth", "", 0.7f, 0.0f, 2.0f, "Depth" },
    { "dual_tap_geometry", "blackHqSecondTapDelayOffsetScale", "Tap Offset", "ms", 2.0f, -12.0f, 12.0f, "Width" },
    { "bloom_shape", "greenBloomExponent", "Curve", "", 1.6f, 0.1f, 4.0f, "Color" },
    { "bloom_shape", "greenBloomDepthScale", "Depth Scale", "", 0.12f, 0.0f, 2.0f, "Depth" },
    { "bloom_shape", "greenBloomWetBlend", "Wet Blend", "", 0.48f, 0.0f, 1.0f, "Mix" },
    { "bloom_shape", "greenBloomGain", "Bloom Gain", "dB", 0.05f, -12.0f, 12.0f, "Color" },
    { "focus_shape", "blueFocusExponent", "Curve", "", 1.35f, 0.1f, 4.0f, "Color" },
    { "focus_shape", "blueFocusHpMaxHz", "HPF Max", "Hz", 520.0f, 20.0f, 2000.0f, "Color" },
    { "focus_shape", "blueFocusLpMinHz", "LPF Min", "Hz", 7200.0f, 1000.0f, 20000.0f, "Color" },
    { "focus_shape", "bluePresenceGainMaxDb", "Presence Max", "dB", 4.8f, 0.0f, 12.0f, "Color" },
    { "drive_cell", "saturationDriveScale", "Drive", "x", 3.0f, 0.0f, 12.0f, "Color" },
    { "drive_cell", "bbdFilterCutoffScale", "BBD Damping", "", 0.45f, 0.0f, 2.0f, "Color" },
    { "drive_cell", "tapeDriveScale", "Tape Drive", "", 0.35f, 0.0f, 2.0f, "Color" },
    { "drive_cell", "tapeWetGain", "Tape Wet Gain", "x", 1.05f, 0.0f, 2.0f, "Mix" },
    { "purple_shape", "purpleWarpKBase", "Warp K Base", "", 2.0f, 0.0f, 8.0f, "Color" },
    { "purple_shape", "purpleWarpKScale", "Warp K Scale", "", 1.0f, 0.0f, 8.0f, "Depth" },
    { "purple_shape", "purpleOrbitMix1", "Orbit Mix", "", 0.6f, 0.0f, 1.0f, "Mix" },
    { "purple_shape", "purpleOrbitStereoThetaOffset", "Stereo Theta", "", 0.25f, -1.0f, 1.0f, "Width" },
    { "linear_intensity", "blackNqDepthBase", "Depth Base", "", 0.6f, 0.0f, 2.0f, "Depth" },
    { "linear_intensity", "blackNqDepthScale", "Depth Scale", "", 1.0f, 0.0f, 3.0f, "Depth" },
    { "linear_intensity", "blackNqDelayGlideMs", "Delay Glide", "ms", 2.5f, 0.0f, 80.0f, "Rate" },
    { "filter_response", "hpfCutoffHz", "HPF", "Hz", 30.0f, 5.0f, 2000.0f, "Color" },
    { "filter_response", "lpfCutoffHz", "LPF", "Hz", 20000.0f, 1000.0f, 24000.0f, "Color" },
    { "filter_response", "preEmphasisFreqHz", "Pre-Emphasis", "Hz", 3000.0f, 200.0f, 12000.0f, "Color" },
    { "filter_response", "preEmphasisGain", "Pre Gain", "x", 1.2f, 0.1f, 5.0f, "Color" },
    { "vintage_tone", "bbdFilterCutoffMinHz", "BBD Cutoff Min", "Hz", 3000.0f, 200.0f, 20000.0f, "Color" },
    { "vintage_tone", "bbdFilterCutoffMaxHz", "BBD Cutoff Max", "Hz", 9000.0f, 200.0f, 24000.0f, "Color" },
    { "vintage_tone", "tapeToneMinHz", "Tape Tone Min", "Hz", 12000.0f, 1000.0f, 24000.0f, "Color" },
    { "vintage_tone", "tapeToneSmoothingCoeff", "Tone Slew", "", 0.25f, 0.0f, 1.0f, "Color" },
    { "output_control", "compressorAttackMs", "Attack", "ms", 50.0f, 1.0f, 500.0f, "Mix" },
    { "output_control", "compressorReleaseMs", "Release", "ms", 200.0f, 10.0f, 1200.0f, "Mix" },
    { "output_control", "compressorThresholdDb", "Threshold", "dB", -6.0f, -60.0f, 0.0f, "Mix" },
    { "output_control", "saturationDriveScale", "Drive Ceiling", "x", 3.0f, 0.0f, 12.0f, "Color" },
    { "grain_clock", "facelessGranularDensityBase", "Low Density", "g/s", 18.0f, 4.0f, 80.0f, "Rate" },
    { "grain_clock", "facelessGranularDensityHigh", "High Density", "g/s", 48.0f, 8.0f, 120.0f, "Rate" },
    { "grain_shape", "facelessGranularGrainSizeMs", "Grain Size", "ms", 28.0f, 4.0f, 90.0f, "Depth" },
    { "grain_shape", "facelessGranularTimeScatterMs", "Time Scatter", "ms", 12.0f, 0.0f, 80.0f, "Offset" },
    { "grain_shape", "facelessGranularStereoSpread", "Stereo Spread", "", 0.75f, 0.0f, 1.0f, "Width" },
    { "pitch_scatter", "facelessGranularPitchScatterBase", "Low Scatter", "ct", 5.0f, 0.0f, 60.0f, "Color" },
    { "pitch_scatter", "facelessGranularPitchScatterHigh", "High Scatter", "ct", 28.0f, 0.0f, 120.0f, "Color" },
    { "formant_tracking", "facelessFormantFallbackHz", "Fallback Pitch", "Hz", 100.0f, 45.0f, 220.0f, "Rate" },
    { "formant_detune", "facelessFormantDetuneBaseCents", "Low Detune", "ct", 5.0f, 0.0f, 40.0f, "Color" },
    { "formant_detune", "facelessFormantDetuneHighCents", "High Detune", "ct", 20.0f, 0.0f, 90.0f, "Color" },
    { "multi_rate_motion", "facelessMultiRateRateHz", "Base Rate", "Hz", 0.6f, 0.02f, 4.0f, "Rate" },
    { "multi_rate_stack", "facelessMultiRateDepthMs", "Depth", "ms", 7.0f, 0.0f, 40.0f, "Depth" },
    { "multi_rate_stack", "facelessMultiRateSpread", "Rate Spread", "", 1.0f, 0.0f, 1.0f, "Width" },
    { "barber_sweep", "facelessBarberRateHz", "Sweep Rate", "Hz", 0.15f, 0.01f, 2.0f, "Rate" },
    { "barber_sweep", "facelessBarberDepthMs", "Sweep Depth", "ms", 3.5f, 0.2f, 20.0f, "Depth" },
    { "barber_arms", "facelessBarberBaseDelayMs", "Base Delay", "ms", 2.0f, 0.1f, 20.0f, "Offset" },
    { "barber_arms", "facelessBarberStereoOffset", "Stereo Offset", "", 0.25f, 0.0f, 1.0f, "Width" },
    { "barber_feedback", "facelessBarberFeedback", "Feedback", "", 0.22f, 0.0f, 0.9f, "Color" },
    { "flange_lfo", "facelessFlangeRateHz", "Rate", "Hz", 0.5f, 0.02f, 6.0f, "Rate" },
    { "flange_lfo", "facelessFlangeModDepthMs", "Depth", "ms", 8.0f, 0.1f, 30.0f, "Depth" },
    { "flange_feedback", "facelessFlangeFeedbackBase", "Feedback Low", "", 0.3f, 0.0f, 0.9f, "Color" },
    { "flange_feedback", "facelessFlangeFeedbackMax", "Feedback High", "", 0.72f, 0.0f, 0.98f, "Color" },
    { "flange_feedback", "facelessFlangeLpCutoffMax", "Bright Cutoff", "Hz", 4200.0f, 400.0f, 18000.0f, "Color" },
    { "flange_feedback", "facelessFlangeLpCutoffMin", "Dark Cutoff", "Hz", 1400.0f, 100.0f, 8000.0f, "Color" },
    { "stochastic_wander", "facelessStochasticWanderMinMs", "Slow Min", "ms", 300.0f, 20.0f, 3000.0f, "Rate" },
    { "stochastic_wander", "facelessStochasticWanderMaxMs", "Slow Max", "ms", 1400.0f, 50.0f, 6000.0f, "Rate" },
    { "stochastic_wander", "facelessStochasticWanderMinFastMs", "Fast Min", "ms", 60.0f, 5.0f, 1000.0f, "Rate" },
    { "stochastic_wander", "facelessStochasticWanderMaxFastMs", "Fast Max", "ms", 350.0f, 20.0f, 3000.0f, "Rate" },
    { "stochastic_depth", "facelessStochasticDepthMs", "Depth", "ms", 8.0f, 0.0f, 60.0f, "Depth" },
    { "phase_vocoder_detune", "facelessPhaseVocoderDetuneBaseCents", "Low Detune", "ct", 8.0f, 0.0f, 60.0f, "Color" },
    { "phase_vocoder_detune", "facelessPhaseVocoderDetuneHighCents", "High Detune", "ct", 35.0f, 0.0f, 140.0f, "Color" },
};

// Movement, voice, character and tone of each core in core id order; every
// chain ends with the output module.
const ChainRow chainRows[] = {
    { "motion.macro_lfo", "voice.lagrange3", "character.bloom", "tone.common" }, // 0 lagrange3
    { "motion.macro_lfo", "voice.lagrange5", "character.bloom", "tone.common" }, // 1 lagrange5
    { "motion.macro_lfo", "voice.cubic", "character.focus", "tone.common" }, // 2 cubic
    { "motion.macro_lfo", "voice.thiran", "character.focus", "tone.common" }, // 3 thiran
    { "motion.macro_lfo", "voice.bbd", "character.drive", "tone.vintage" }, // 4 bbd
    { "motion.tape_transport", "voice.tape", "character.drive", "tone.vintage" }, // 5 tape
    { "motion.phase_field", "voice.linear", "character.phase", "tone.common" }, // 6 phase_warp
    { "motion.phase_field", "voice.dual_tap", "character.phase", "tone.common" }, // 7 orbit
    { "motion.macro_lfo", "voice.linear", "character.linear", "tone.common" }, // 8 linear
    { "motion.macro_lfo", "voice.dual_tap", "character.linear", "tone.common" }, // 9 ensemble
    { "motion.grain_cloud", "voice.granular_grains", "character.granular_scatter", "tone.common" }, // 10 granular
    { "motion.formant_tracking", "voice.formant_psola", "character.formant_detune", "tone.common" }, // 11 formant
    { "motion.multi_rate_lfo", "voice.multi_rate_stack", "character.multi_rate_spread", "tone.common" }, // 12 multi_rate
    { "motion.barber_sweep", "voice.barber_arms", "character.barber_resonance", "tone.common" }, // 13 barber_pole
    { "motion.flange_lfo", "voice.flange_delay", "character.flange_feedback", "tone.common" }, // 14 flange
    { "motion.stochastic_wander", "voice.stochastic_delay", "character.stochastic_depth", "tone.common" }, // 15 stochastic
    { "motion.phase_vocoder_blur", "voice.phase_vocoder_shift", "character.phase_vocoder_detune", "tone.common" }, // 16 phase_vocoder
};

// Stops the build when the number of cores changes without a matching chain row. It compares
// counts and nothing else, so rows in the wrong order or a misspelt module id pass unnoticed.
static_assert (std::size (chainRows) == (size_t) numChorusCores);

//==============================================================================
int classicVisualFamily (const juce::String& id)
{
    // The prefix tests cover whole stages at once, while character modules are listed one by one.
    // A new classic character module has to be added below or it falls through to 0. As examples,
    // character.focus gives 3, character.drive 4 and character.phase 6.
    if (id.startsWith ("motion.")) return 1;
    if (id.startsWith ("voice.")) return 2;
    if (id == "character.focus" || id == "character.faceless" || id.startsWith ("tone.")) return 3;
    if (id == "character.drive" || id == "character.bloom" || id == "character.linear") return 4;
    if (id == "character.phase") return 6;
    // Compared as a whole id, so a second module with the output prefix would get 0.
    if (id == outputModuleId) return 5;
    return 0;
}

// Replaces the classic mapping for specialist modules. Motion and voice give the same numbers in
// both, but the fallback here is 3: character.granular_scatter gives 3 where the classic mapping
// gives 0.
int specialistVisualFamily (const juce::String& id)
{
    if (id.startsWith ("motion.")) return 1;
    if (id.startsWith ("voice.")) return 2;
    if (id == "character.barber_resonance") return 6;
    return 3;
}

/** The macro LFO's shape: shape index, 16 points of the Sine cycle, node
    count, then X and Y of eight nodes (five sampled from the points, three
    unused at (0, 0.5)). */
std::vector<TuningParam> makeLfoShapeParams()
{
    std::vector<TuningParam> params;
    // The 2 counts the shape index and the node count. With 16 points and two coordinates for each
    // of eight nodes that makes 34 entries, so the vector does not grow while it is filled.
    params.reserve (2 + lfoPointCount + 2 * lfoMaxNodes);
    // The upper limit follows the shape count, at present 4 for Draw, so a further shape widens
    // the range by itself. The default 0 is Sine and agrees with the points below.
    params.push_back ({ "lfoShapeIndex", "Shape", {}, 0.0f, 0.0f, (float) (lfoShapeCount - 1), "Rate" });

    const auto points = makeLfoShapePoints (0.0f);
    // Labels count from 1 and keys from 0, so lfoPoint00 is shown as "Point 1". The defaults
    // follow the same cosine as the points above, so points and nodes describe one curve.
    for (int i = 0; i < lfoPointCount; ++i)
        params.push_back ({ makeLfoPointKey (i), "Point " + juce::String (i + 1), {}, defaultLfoPointValue (i), 0.0f, 1.0f, {} });

    // Two is the lower limit because a curve needs one node at x = 0 and one at x = 1.
    params.push_back ({ "lfoNodeCount", "Nodes", {}, (float) lfoDefaultNodeCount, (float) lfoMinNodes, (float) lfoMaxNodes, {} });

    // Five nodes at x = 0, 0.25, 0.5, 0.75 and 1 take points 0, 4, 8, 11 and 15, which gives
    // levels of about 0, 0.55, 0.99, 0.55 and 0.
    const auto nodes = lfoNodesFromPoints (points, lfoDefaultNodeCount);
    // Covers all eight slots and not just the five in use, so the catalogue knows the keys up to
    // lfoNode07Y whatever node count a component stores.
    for (int k = 0; k < lfoMaxNodes; ++k)
    {
        const auto label = "Node " + juce::String (k + 1);
        params.push_back ({ makeLfoNodeXKey (k), label + " X", {}, nodes[(size_t) k].x, 0.0f, 1.0f, {} });
        params.push_back ({ makeLfoNodeYKey (k), label + " Y", {}, nodes[(size_t) k].y, 0.0f, 1.0f, {} });
    }
    return params;
}

// Builds one group from its table row and its parameters by linear search. It is called for each
// group id of each module while the catalogue is built, so modules that share a group hold
// separate copies.
TuningGroup makeGroup (const char* groupId)
{
    for (const auto& g : groupRows)
    {
        // Compares the text and not the pointers, since equal string literals need not share an
        // address.
        if (std::strcmp (g.id, groupId) != 0)
            continue;

        std::vector<TuningParam> params;
        if (std::strcmp (groupId, lfoShapeGroupId) == 0)
            params = makeLfoShapeParams();
        else
            for (const auto& p : paramRows)
                if (std::strcmp (p.group, groupId) == 0)
                    params.push_back ({ p.key, p.label, p.unit, p.value, p.min, p.max, p.macro });

        return { g.id, g.name, g.summary, std::move (params) };
    }

    jassertfalse; // every group a module names is in the group table
    // Where the assertion is compiled out, the caller gets a group that keeps its id but has no
    // name, summary or parameters, and the catalogue is still completed.
    return { groupId, {}, {}, {} };
}

// Copies the used slots in their order. A null slot is skipped and does not end the loop. The
// sound chain shows "internal" for a module whose list comes out empty.
std::vector<juce::String> macroLinksOf (const ModuleRow& row)
{
    std::vector<juce::String> links;
    for (const auto* link : row.macroLinks)
        if (link != nullptr)
            links.emplace_back (link);
    return links;
}

std::vector<TuningGroup> groupsOf (const ModuleRow& row)
{
    std::vector<TuningGroup> groups;
    // Unused slots have to be filtered out before the call, because makeGroup passes the id to
    // strcmp, which needs a real string.
    for (const auto* groupId : row.groups)
        if (groupId != nullptr)
            groups.push_back (makeGroup (groupId));
    return groups;
}

// Appends in table order behind what the catalogue already holds, so the movement, voice and
// character modules of a specialist core stay next to each other.
void appendSpecialistSoundModules (std::vector<SoundModule>& catalogue)
{
    // Goes through makeSpecialist because the public way of building a module, used for the
    // classic rows, would leave the classic visual family in place.
    for (const auto& row : specialistModuleRows)
        catalogue.push_back (SoundModule::makeSpecialist (row.id, row.name, row.stage, row.role, row.detail,
                                                          row.visualizer, macroLinksOf (row), groupsOf (row)));
}

// Converts both tables into records that own their strings. Classic modules come first and
// specialist ones after them, and a caller that iterates the catalogue sees this order.
std::vector<SoundModule> buildSoundModuleCatalogue()
{
    std::vector<SoundModule> catalogue;
    // Enough for the 21 classic and 21 specialist rows, so no reallocation moves the records
    // during the build. It is no upper limit; the vector grows if more rows are added.
    catalogue.reserve (64);

    for (const auto& row : classicModuleRows)
        catalogue.emplace_back (row.id, row.name, row.stage, row.role, row.detail, row.visualizer,
                                macroLinksOf (row), groupsOf (row), row.swappable);

    appendSpecialistSoundModules (catalogue);
    return catalogue;
}

//==============================================================================
struct StageRow
{
    // The text that soundStageKey returns and parseSoundStage accepts. For the last stage it
    // differs from the display name by more than case: "blend_output" against "Output".
    const char* key;
    const char* displayName;
};

// Indexed by the numeric value of SoundStage, so the rows must follow the order of the enum. A
// stage added in the middle of the enum without a row in the same place would give the later
// stages wrong names and make parsing return wrong stages.
const StageRow stageRows[] = {
    { "movement", "Movement" },
    { "voice", "Voice" },
    { "character", "Character" },
    { "tone", "Tone" },
    { "blend_output", "Output" },
};

// Indexed by the numeric value of StageVisualizer, with the same rule about order. The first entry
// also serves as the answer for values outside the table.
const char* const visualizerKeys[] = { "none", "motion_curve", "delay_voice", "transfer_curve", "spectrum", "blend_meter" };

// Access with a range check, since an enum value cast from a number may lie outside the table.
// Such a value gets the first row, so the returned reference is valid in either case.
const StageRow& stageRowOf (SoundStage stage)
{
    const auto index = (int) stage;
    // With five rows the indices 0 to 4 are accepted; -1 or 5 selects row 0 and reads as movement.
    return stageRows[juce::isPositiveAndBelow (index, (int) std::size (stageRows)) ? index : 0];
}
} // namespace

//==============================================================================
const char* soundStageKey (SoundStage stage)
{
    // The pointer refers to a string literal, so it stays valid for the whole run and must not be
    // freed.
    return stageRowOf (stage).key;
}

const char* stageDisplayName (SoundStage stage)
{
    return stageRowOf (stage).displayName;
}

const char* stageVisualizerKey (StageVisualizer visualizer)
{
    const auto index = (int) visualizer;
    // With six keys the indices 0 to 5 are accepted, and a value of 6 gives "none".
    return visualizerKeys[juce::isPositiveAndBelow (index, (int) std::size (visualizerKeys)) ? index : 0];
}

// Searches the table for an exact match, with regard to letter case. On failure out keeps its
// former value, so a caller can preset a default, but needs the return value to tell a parsed
// stage from the preset one.
bool parseSoundStage (const juce::String& key, SoundStage& out)
{
    for (int i = 0; i < (int) std::size (stageRows); ++i)
    {
        if (key == stageRows[i].key)
        {
            // The row number is the enum value: "tone" is found at index 3 and becomes the stage
            // with value 3.
            out = (SoundStage) i;
            return true;
        }
    }
    return false;
}

// Reverse of stageVisualizerKey, with the same treatment of out as parseSoundStage. The key "none"
// is a real match and returns true, whereas an unknown key returns false.
bool parseStageVisualizer (const juce::String& key, StageVisualizer& out)
{
    for (int i = 0; i < (int) std::size (visualizerKeys); ++i)
    {
        if (key == visualizerKeys[i])
        {
            out = (StageVisualizer) i;
            return true;
        }
    }
    return false;
}

//==============================================================================
TuningGroup::TuningGroup (juce::String groupId, juce::String groupName, juce::String groupSummary, std::vector<TuningParam> groupParams)
    : id (std::move (groupId)), name (std::move (groupName)), summary (std::move (groupSummary)), params (std::move (groupParams))
{
}

// Takes strings and vectors by value and moves them into the members, so temporaries are not
// copied again. The visual family is computed from the member id, because moduleId has been moved
// from by then. Members are initialised in the order of their declaration, so id must be declared
// before visualFamily in the class.
SoundModule::SoundModule (juce::String moduleId, juce::String moduleName, SoundStage moduleStage, juce::String moduleRole,
                          juce::String moduleDetail, StageVisualizer moduleVisualizer, std::vector<juce::String> links,
                          std::vector<TuningGroup> groups, bool canSwap)
    : id (std::move (moduleId)),
      name (std::move (moduleName)),
      stage (moduleStage),
      role (std::move (moduleRole)),
      detail (std::move (moduleDetail)),
      visualizer (moduleVisualizer),
      visualFamily (classicVisualFamily (id)),
      macroLinks (std::move (links)),
      tuningGroups (std::move (groups)),
      swappable (canSwap)
{
}

// Builds the module through the ordinary constructor and then overwrites the one field that
// differs. A field added to the constructor has to be passed on here as well.
SoundModule SoundModule::makeSpecialist (juce::String moduleId, juce::String moduleName, SoundStage moduleStage,
                                         juce::String moduleRole, juce::String moduleDetail, StageVisualizer moduleVisualizer,
                                         std::vector<juce::String> links, std::vector<TuningGroup> groups)
{
    // The last argument makes the module swappable. After this call visualFamily holds the classic
    // result, which is 0 for a module such as character.formant_detune.
    SoundModule module (std::move (moduleId), std::move (moduleName), moduleStage, std::move (moduleRole),
                        std::move (moduleDetail), moduleVisualizer, std::move (links), std::move (groups), true);
    // Reads module.id because moduleId was moved from above. The 0 of a specialist character
    // module becomes 3 here, or 6 for character.barber_resonance.
    module.visualFamily = specialistVisualFamily (module.id);
    return module;
}

//==============================================================================
const std::vector<SoundModule>& getSoundModuleCatalogue()
{
    // Built on the first call; the language makes other threads wait until that one build is done.
    // The vector is const and lives until the program ends, so references and pointers into it
    // stay valid.
    static const std::vector<SoundModule> catalogue = buildSoundModuleCatalogue();
    return catalogue;
}

// Compares ids one after another and returns the first exact match. The result belongs to the
// catalogue and must not be deleted. Null means that no module has the id, and callers have to
// test for it, as buildSoundChainLane does before it reads the module.
const SoundModule* findSoundModule (const juce::String& id)
{
    for (const auto& module : getSoundModuleCatalogue())
        if (module.id == id)
            return &module;
    return nullptr;
}

// Returns ids and not modules; each one goes through findSoundModule to reach its record. The
// order is fixed as movement, voice, character, tone and output, so a caller may rely on the
// position.
std::vector<juce::String> defaultModuleChain (uint8_t coreId)
{
    // With seventeen rows, id 16 picks the last one, while 17 and above use the row of core 0. The
    // caller gets a complete chain for an unknown core, without a sign that the id was out of
    // range.
    const auto& row = chainRows[coreId < std::size (chainRows) ? coreId : 0];
    return { row.movement, row.voice, row.character, row.tone, outputModuleId };
}
