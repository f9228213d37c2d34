#pragma once

#include "Assets/AssetLibraryModel.h"
#include "Create/Model/EngineDraft.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

/** Whether a draft can show every art role of an asset group (with the
    user's own art, with supplied factory art, or not because a linked user
    file has gone), and the card of the Visuals step that says so. The user
    files are looked at on every computation: nothing is cached, so a file
    deleted while the page is open shows at the next paint. Message thread. */
namespace marivolute::create
{
struct AssetGroupReadiness
{
    int ready = 0;
    int total = 0;
    /** Distinct user assets linked, by asset key. */
    int custom = 0;
    /** Roles shown with factory art. */
    int factory = 0;
    /** Distinct user assets whose file is missing. */
    int missingFiles = 0;
    juce::String primaryTag;
    juce::String secondaryTag;
    /** The group's first role: the icon and the preview. */
    juce::String role;
    int previewIndex = 0;
    /** 0 ready, 1 need, 2 missing. */
    int state = 1;
};

/** What one computation counts into: the record, the draft and the user
    asset keys already counted (a user asset on several roles counts once). */
struct ReadinessCount
{
    AssetGroupReadiness& record;
    const EngineDraft& draft;
    std::vector<juce::String> countedKeys;
};

/** Counts one role into the record; true when the draft can show it. */
bool countReadyRole (ReadinessCount& count, const juce::String& role);
/** Counts each role; how many of them are ready. */
int countReadyRoles (ReadinessCount& count, std::initializer_list<const char*> roles);

/** Group index 0..5 in table order (Panels, Knobs, Mix Knob, Switches,
    Slider Thumb, Thumbnails); any other index gives the starting record. */
AssetGroupReadiness computeAssetGroupReadiness (const EngineDraft& draft, int groupIndex);

/** Green, amber or red of a readiness state. */
juce::Colour readinessStateColour (int state);

/** The parts of a tall readiness card (64 px high or more): the status and
    source badges at the top, the preview frame, the title and the two tags
    at the bottom. The 40 x 26 preview is centred between the badges when
    they leave it room; on a narrower card it moves under them, shorter when
    it must, so it never covers "READY" or "SUPPLIED". */
struct ReadinessCardLayout
{
    juce::Rectangle<int> statusBadge, sourceBadge, frame, title, tags[2];
};
ReadinessCardLayout layoutAssetReadinessCard (juce::Rectangle<int> r);

void paintReadinessTag (juce::Graphics& g, juce::Colour stateColour, juce::Rectangle<int> r, const juce::String& text);
void paintAssetGroupReadinessCard (juce::Graphics& g, juce::Rectangle<int> r, const marivolute::AssetRoleGroup& group,
                                   const EngineDraft& draft, int groupIndex);
} // namespace marivolute::create
