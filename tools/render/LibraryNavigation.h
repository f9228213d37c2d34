#pragma once

// Walking the Create workspace to a library page, group, family or setup
// step the way a user's clicks get there, shared by the scenes that paint
// the workspace alone and the whole editor.

#include "RenderSupport.h"
#include "WorkspaceFixture.h"

#include "Create/Workspace/CreateEnginePanel.h"

namespace marivolute::render
{
/** An asset group by its title ("knobs", "slider thumb", any case) or table
    index; -1 for none. */
int parseGroup (const juce::String& text);

/** A core family by its table name ("density", any case), 0..4, or "your"
    / 5 for Your Cores; -1 for none. */
int parseFamily (const juce::String& text);

/** A click (press and release) on the panel's hit target id, such as
    "engine-card:2"; the error when no such target is on screen. */
juce::String clickHitTarget (create::CreateEnginePanel& panel, const juce::String& id);

/** --family, then --core (a factory core id, whose family opens when no
    family is given) or --user-core (a card of Your Cores), as clicks would; the error, or
    empty. */
juce::String openCoresView (create::CreateEnginePanel& panel, const Options& options);

/** The hit target of an asset group's card on the Assets page. */
juce::String assetGroupCardId (int group);

/** --draft blank|library, --cores 1|2, --step, --substep: a draft opened
    and walked to that page through the panel's own operations, as a user
    gets there. Past the panel size sub-step a blank draft has its size
    chosen (the standard profile's card clicked). The error, or empty. */
juce::String openDraftView (CreateSession& session, create::CreateEnginePanel& panel, const Options& options,
                            const WorkspaceFixture* fixture);
} // namespace marivolute::render
