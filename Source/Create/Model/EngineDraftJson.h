#pragma once

#include "EngineDraft.h"

/** The engine JSON of a draft. Create compares the texts of a draft and of
    its baseline to tell whether there are unsaved edits, so equal drafts
    give equal texts and every field an edit can change is in the text. The
    text lives only in memory; library files are written by the engine
    store. */

/** One line of JSON (at most 15 decimals) of writeEngineDefinitionJson. */
juce::String draftJsonText (const EngineDraft& draft);

/** {"schema_version", "type", "engine_def", "default_preset", "assets"}. */
juce::var writeEngineDefinitionJson (const EngineDraft& draft);

/** The default front-panel values: percentages for colour, depth, mix and
    width; rate in Hz and offset in degrees as they are. */
juce::var writeDefaultPresetJson (const EngineDraft& draft);

/** The 105 faceplate keys of the engine store's visual object (no asset
    list), the art and text-style keys first in Create's own order, colours
    as 8 lower-case hex digits. */
juce::var writeCustomEngineVisualJson (const marivolute::CustomEngineVisual& visual);
