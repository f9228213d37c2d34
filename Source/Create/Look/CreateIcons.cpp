/*
 * Turns button captions, asset role keys and stage numbers into icon ids, and ids into tinted
 * drawings. The iconFor functions only choose an id; drawIcon takes one and goes through
 * getIconDrawable to the process-wide IconCache, which finds the resource name, fetches its bytes
 * and parses them on the first request. A failure at any of these steps travels on as a null
 * pointer until drawIcon answers false. The cache has no lock, so calls belong on one thread.
 */
#include "CreateIcons.h"

#include "UI/UiIcons.h"

#include <BinaryData.h>
#include <array>

namespace CreateIcons
{
namespace
{
// Resource of each id, id 1 first. Ids 40, 45, 46 and 47 draw the same
// files as 24, 30, 23 and 26: the header's drawings, never a copy.
constexpr std::array<const char*, lastIconId> iconResources = {
    "create_core_stage_core_svg",          // 1
    "create_core_stage_assets_svg",        // 2
    "create_core_stage_profile_svg",       // 3
    "create_core_stage_review_svg",        // 4
    "create_core_topology_one_svg",        // 5
    "create_core_topology_two_svg",        // 6
    "create_core_stage_movement_svg",      // 7
    "create_core_stage_voice_svg",         // 8
    "create_core_stage_character_svg",     // 9
    "create_core_stage_tone_svg",          // 10
    "create_core_stage_output_svg",        // 11
    "create_core_action_preview_svg",      // 12
    "create_core_action_inspect_svg",      // 13
    "create_core_action_modify_svg",       // 14
    "create_core_action_return_svg",       // 15
    "create_core_action_dropdown_svg",     // 16
    "create_core_action_overflow_svg",     // 17
    "create_core_action_clone_svg",        // 18
    "create_core_action_locked_svg",       // 19
    "create_core_action_selected_svg",     // 20
    "create_core_action_live_audition_svg", // 21
    "header_icon_plus_small_svg",          // 22
    "header_icon_received_inbox_svg",      // 23
    "header_icon_square_pencil_svg",       // 24
    "header_icon_swatches_svg",            // 25
    "header_icon_sent_inbox_svg",          // 26
    "header_icon_image_svg",               // 27
    "header_icon_minus_small_svg",         // 28
    "header_icon_check_svg",               // 29
    "header_icon_close_svg",               // 30
    "create_core_role_panel_svg",          // 31
    "create_core_role_knob_svg",           // 32
    "create_core_role_switch_svg",         // 33
    "create_core_role_slider_svg",         // 34
    "create_core_role_mix_knob_svg",       // 35
    "create_core_role_thumbnail_svg",      // 36
    "header_icon_home_svg",                // 37
    "header_icon_flask_svg",               // 38
    "header_icon_swatch_svg",              // 39
    "header_icon_square_pencil_svg",       // 40
    "header_icon_waves_svg",               // 41
    "header_icon_question_svg",            // 42
    "header_icon_settings_svg",            // 43
    "header_icon_diskette_svg",            // 44
    "header_icon_close_svg",               // 45
    "header_icon_received_inbox_svg",      // 46
    "header_icon_sent_inbox_svg",          // 47
};

// A caption has to be stored in upper case, since iconForCaption upper-cases its input before
// comparing; an entry with a lower-case letter would never match.
struct CaptionIcon
{
    const char* caption;
    int id;
};

// Whole captions, upper-case; no partial matches.
constexpr CaptionIcon captionIcons[] = {
    { "NEW", 22 },        { "NEW ENGINE", 22 },      { "NEW CORE", 22 },
    { "LOAD", 23 },       { "LOAD ENGINE", 23 },
    { "EDIT", 24 },       { "EDIT ENGINE", 24 },
    { "IMPORT", 27 },     { "IMPORT PNG...", 27 },   { "IMPORT ASSET...", 27 }, { "IMPORT ASSET", 27 },
    { "EXPORT", 26 },     { "EXPORT ENGINE", 26 },
    { "DELETE", 28 },     { "DEL", 28 },             { "DELETE ASSET...", 28 },
    { "SELECT", 29 },     { "SELECT ASSET", 29 },    { "SAVE", 29 },
    { "CANCEL", 30 },
    { "PREVIEW", 12 },
    { "INSPECT", 13 },
    { "MODIFY", 14 },     { "ADVANCED", 14 },        { "SWAP", 14 },
    { "BACK", 15 },       { "RETURN", 15 },
    { "...", 17 },        { "MORE", 17 },
    { "CLONE", 18 },
    { "COPY", 25 },       { "DUPLICATE", 25 },       { "DUPLICATE TO EDIT", 25 },
    { "LOCKED", 19 },
    { "USE CORE", 20 },
    { "ASSETS", 2 },
    { "CORES", 1 },
    { "PANEL", 31 },
    { "PROFILE", 3 },
    { "REVIEW", 4 },
};

struct RoleIcon
{
    const char* role;
    int id;
};

// Exact, case-sensitive roles, tried in order before the "knob" rule.
constexpr RoleIcon roleIcons[] = {
    { "mix_knob", 35 },
    { "background", 31 },       { "background_off", 31 }, { "background_on", 31 },
    { "hq_switch", 33 },        { "hq_switch_off", 33 },  { "hq_switch_on", 33 },
    { "slider_thumb", 34 },
    { "engine_thumbnail", 36 }, { "library_asset", 36 },
};

constexpr int knobRoleIcon = 32;
// This is the assets drawing, so an unknown or empty role still gets an icon, whereas unknown
// captions and stages get 0.
constexpr int fallbackRoleIcon = 2;
// Stage kinds are added to this id, so the stage drawings must stay consecutive in iconResources,
// ids 7 to 11, in the order of the kinds.
constexpr int firstStageIcon = 7;
constexpr int stageKinds = 5;

/** The process's cache, deleted with JUCE's other shutdown objects. */
class SharedIconCache : public juce::DeletedAtShutdown
{
public:
    // Clears the singleton's static pointer when JUCE deletes the object at shutdown; otherwise
    // getInstance would go on returning the deleted holder.
    ~SharedIconCache() override { clearSingletonInstance(); }

    IconCache cache;

    // The false permits a new instance after deletion, which a host needs when it keeps the
    // library loaded and opens the plug-in again.
    JUCE_DECLARE_SINGLETON (SharedIconCache, false)
};
} // namespace

JUCE_IMPLEMENT_SINGLETON (SharedIconCache)

//==============================================================================
const char* resourceNameForIcon (int id) noexcept
{
    // Id 1 is index 0 and id 47 is index 46; the range check comes first because the array access
    // itself is unchecked. A table with fewer names than lastIconId would still compile and leave
    // null names at its end.
    return id >= firstIconId && id <= lastIconId ? iconResources[(size_t) (id - firstIconId)] : nullptr;
}

// Replacing null here means the lookup member is always callable, so get uses it without a check.
IconCache::IconCache (ResourceLookup lookupToUse)
    : lookup (lookupToUse != nullptr ? lookupToUse : &BinaryData::getNamedResource)
{
}

const juce::Drawable* IconCache::get (int id)
{
    // A kept null counts as found, so an icon that failed once is not looked up and parsed again
    // on every repaint.
    if (const auto found = entries.find (id); found != entries.end())
        return found->second.get();

    const char* data = nullptr;
    int size = 0;
    if (const auto* name = resourceNameForIcon (id))
        data = lookup (name, size);

    // Ids outside the range get an entry too and count in size(). Map nodes do not move and
    // nothing is erased, so pointers handed out earlier survive later insertions.
    auto& entry = entries[id];
    // The size is passed on only together with data, so whatever the lookup left in it cannot
    // accompany a null pointer.
    entry = marivolute::ui::createIconFromSvg (data, data != nullptr ? size : 0);
    return entry.get();
}

const juce::Drawable* getIconDrawable (int id)
{
    return SharedIconCache::getInstance()->cache.get (id);
}

bool drawIcon (juce::Graphics& g, int id, juce::Rectangle<float> area, juce::Colour tint, float opacity)
{
    const auto* icon = getIconDrawable (id);
    // The false tells the caller that nothing was drawn, leaving it free to paint something else
    // in the area.
    if (icon == nullptr)
        return false;

    marivolute::ui::drawTintedIcon (g, icon, area, tint, opacity);
    return true;
}

//==============================================================================
int iconForCaption (const juce::String& caption)
{
    // " New engine " becomes "NEW ENGINE" and gives 22. Punctuation counts: "Delete asset..."
    // gives 28, but without the dots it gives 0.
    const auto key = caption.trim().toUpperCase();
    for (const auto& entry : captionIcons)
        if (key == entry.caption)
            return entry.id;
    return 0;
}

int iconForAssetRole (const juce::String& roleKey)
{
    // The exact table must come before the "knob" test, or "mix_knob" would get 32 instead of its
    // own 35. The table is case-sensitive and the test is not, so "Mix_Knob" does end up with 32.
    for (const auto& entry : roleIcons)
        if (roleKey == entry.role)
            return entry.id;

    if (roleKey.containsIgnoreCase ("knob"))
        return knobRoleIcon;

    return fallbackRoleIcon;
}

int iconForStage (int stageKind) noexcept
{
    // Kind 0 gives 7 and kind 4 gives 11; -1 and 5 give 0, which has no drawing, rather than a
    // neighbouring icon.
    return stageKind >= 0 && stageKind < stageKinds ? firstStageIcon + stageKind : 0;
}
} // namespace CreateIcons
