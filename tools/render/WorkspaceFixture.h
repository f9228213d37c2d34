#pragma once

#include "RenderSupport.h"

#include "Create/Model/CreateSession.h"
#include "Processor/PluginProcessor.h"

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

namespace marivolute::render
{
/** Fills the temporary user folders of a render with a small library, made
    through the plug-in's own engine library, user asset store and user core
    library, so workspace pictures show every kind of item:
    - a two-core user engine with user art (its thumbnail and knobs) and a
      one-core user engine whose mix knob PNG has been deleted;
    - a user asset of each asset group;
    - two user core recipes.
    Call inside TemporaryUserFolders with the processor whose library it
    fills, before any Create session lists it. */
struct WorkspaceFixture
{
    juce::Uuid twoCoreEngine, oneCoreEngine;
    /** The asset whose stored PNG was deleted after the one-core engine took it. */
    juce::String missingAssetId;

    /** Empty on success, else what failed. */
    juce::String fill (MarivoluteAudioProcessor& processor);
};

/** Removes "--fixture" from args; true when it was there. */
bool takeFixtureFlag (juce::StringArray& args);

/** What the card sheets start from: "--png" (with "--pack" and "--fixture")
    read, temporary user folders, a processor whose library the fixture
    fills when asked, a Create session over it and the engines it lists. */
struct LibrarySheet
{
    /** 0 when the sheet is ready to paint, else the command's exit code
        (the failure already reported). */
    int open (const juce::StringArray& arguments, const juce::String& folderName);

    Options options;
    std::unique_ptr<TemporaryUserFolders> folders;
    std::unique_ptr<MarivoluteAudioProcessor> processor;
    std::unique_ptr<CreateSession> session;
    std::vector<CreateEngineListItem> engines;
};

/** A caption on a card sheet, up to two lines: a section heading or a
    card's note. */
void sheetCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, bool heading = false);
} // namespace marivolute::render
