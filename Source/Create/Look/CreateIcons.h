#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <memory>

/** The shared set of small monochrome icons of every Create surface. An icon
    is an id 1..47 naming an embedded SVG drawn in pure black; 0 (and any id
    outside 1..47) means no icon. Each drawing is parsed once, on its first
    request, and drawn tinted in any colour. Message thread. */
namespace CreateIcons
{
constexpr int firstIconId = 1;
constexpr int lastIconId = 47;

/** The embedded resource of an id ("create_core_stage_core_svg" for 1), or
    null outside 1..47. */
const char* resourceNameForIcon (int id) noexcept;

/** The cached drawing of an id, or null for an id without one (outside
    1..47, a missing resource, data that does not parse). Owned by the
    process-wide cache: valid for the current call chain, never deleted by
    the caller. */
const juce::Drawable* getIconDrawable (int id);

/** Draws the icon's black in the tint, centred in the area and never
    enlarged, at the tint's alpha times the opacity. False, drawing nothing,
    when the id has no drawing; true otherwise, even when the area or the
    opacity leaves nothing to see. */
bool drawIcon (juce::Graphics& g, int id, juce::Rectangle<float> area, juce::Colour tint, float opacity);

/** The icon of a button caption, trimmed and upper-cased, matched whole
    ("new engine" -> 22); 0 for a caption without one. */
int iconForCaption (const juce::String& caption);

/** The icon of an art role key ("mix_knob" -> 35, any other role containing
    "knob" -> 32); 2 for a role without its own. */
int iconForAssetRole (const juce::String& roleKey);

/** The icon of a sound stage kind 0..4 (Movement, Voice, Character, Tone,
    Output): 7..11; 0 for any other kind. */
int iconForStage (int stageKind) noexcept;

/** Turns ids into drawings, each id once: the first request looks up and
    parses the id's resource and keeps the result (null included) for as long
    as the cache lives; later requests return the kept pointer. Ids that
    share a drawing keep separate entries. The process-wide instance behind
    getIconDrawable lives in a holder JUCE deletes at shutdown, so no
    drawing outlives the message manager when a host unloads the plug-in;
    a fresh holder is made if icons are asked for again afterwards. */
class IconCache
{
public:
    /** The embedded-resource lookup's signature: bytes and size for a name,
        null and 0 when there is no such resource. */
    using ResourceLookup = const char* (*) (const char* resourceName, int& dataSizeInBytes);

    /** Reads resources through lookup (the embedded resources by default). */
    explicit IconCache (ResourceLookup lookup = nullptr);

    const juce::Drawable* get (int id);

    /** Ids requested so far, with or without a drawing. */
    size_t size() const noexcept { return entries.size(); }

private:
    ResourceLookup lookup;
    std::map<int, std::unique_ptr<juce::Drawable>> entries;
};
} // namespace CreateIcons
