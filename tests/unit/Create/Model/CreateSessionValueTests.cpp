/*
 * Edits an open draft through the session and checks how each input is cleaned up, what the draft
 * stores, what the processor is given and how many notices go out. The fixture opens a new draft
 * and clears the counters first, so each test counts only its own calls. Values pass from the
 * selected target to the draft's defaults and on to the host parameter, and lane changes reach the
 * processor only for an active draft. With no draft, setters do nothing and getters return
 * fallbacks.
 */
#include "CreateSessionFixture.h"

using marivolute::create::CreateElementKind;
using marivolute::create::CreateSelectedTarget;

namespace
{
// Uses the parameter's name as the target's id too; the fixed label plays no part in the value
// checks.
CreateSelectedTarget targetOf (const char* parameter)
{
    return { CreateElementKind::rotaryControl, parameter, "Knob", parameter };
}
} // namespace

class CreateSessionValues : public CreateSessionTest
{
protected:
    // The base has to run first because it provides the session. Starting a draft can send
    // notices, so the counters are cleared last.
    void SetUp() override
    {
        CreateSessionTest::SetUp();
        session->startDraft ((int) EngineDraftOrigin::newEngine, {});
        resetCounts();
    }
};

// Out-of-range input is clamped and not refused: a rate of 25 is stored as 10 and a rate of 0 as
// 0.01. Rounding touches only the text, so an offset of 89.5 reads as 90 degrees but stays 89.5 in
// the draft.
TEST_F (CreateSessionValues, SetValueClampsStoresAndReachesTheParameter)
{
    struct Row { const char* parameter; double set; float stored; const char* text; };
    const Row rows[] = {
        { "rate", 25.0, 10.0f, "10.0 Hz" },
        { "rate", 0.0, 0.01f, "0.01 Hz" },
        { "depth", 0.42, 0.42f, "42%" },
        { "offset", 89.5, 89.5f, "90\xc2\xb0" },
        { "width", 25.0, 2.0f, "200%" },
        { "color", -3.0, 0.0f, "0%" },
        { "mix", 0.335, 0.335f, "34%" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.parameter) + " " + juce::String (row.set));
        session->setSelectedTarget (targetOf (row.parameter));
        resetCounts();
        session->setSelectedValue (row.set);
        EXPECT_EQ (notices, 1);
        EXPECT_FLOAT_EQ ((float) session->getSelectedValue(), row.stored);
        EXPECT_EQ (session->formatSelectedValue (session->getSelectedValue()), juce::CharPointer_UTF8 (row.text));
        // The parameter snaps to its own grid.
        EXPECT_NEAR (processor->mapToTunedValue (row.parameter, param (row.parameter)), row.stored, 0.02f * (1.0f + row.stored));
    }
    EXPECT_FLOAT_EQ (session->getActiveDraft()->defaults.width, 2.0f);
}

// The switch turns on from 0.5 upwards: 0.5 is stored as on and reads back as 1.0, while 0.49 is
// shown as C1. Hiding the control makes a one-core draft, and the second core must still be heard
// there.
TEST_F (CreateSessionValues, HqDefaultAlsoAuditionsCore2EvenOnOneCore)
{
    session->getActiveDraft()->visual.hq_control_hidden = true;
    session->setSelectedTarget ({ CreateElementKind::toggleControl, "hq", "Core Switch", "hq" });
    EXPECT_EQ (session->getSelectedValueRange(), std::make_pair (0.0, 1.0));
    session->setSelectedValue (0.5);
    EXPECT_TRUE (session->getActiveDraft()->defaults.hq);
    EXPECT_TRUE (processor->isHqEnabled());
    EXPECT_TRUE (session->getHqAudition());
    EXPECT_EQ (session->getSelectedValue(), 1.0);
    EXPECT_EQ (session->formatSelectedValue (0.49), "C1");
}

TEST_F (CreateSessionValues, NothingHappensWithoutAParameterOrADraft)
{
    // A background target carries no parameter, so setting a value changes nothing and reading one
    // gives 0.
    session->setSelectedTarget ({ CreateElementKind::background, "background", "Background", {} });
    EXPECT_FALSE (session->selectionHasParameter());
    const auto before = session->getActiveDraft()->defaults.rate;
    resetCounts();
    session->setSelectedValue (0.3);
    EXPECT_EQ (notices, 0);
    EXPECT_EQ (session->getActiveDraft()->defaults.rate, before);
    EXPECT_EQ (session->getSelectedValue(), 0.0);
    EXPECT_EQ (session->formatSelectedValue (0.25), "25%") << "any other selection reads as a percentage";

    session->setSelectedTarget (targetOf ("rate"));
    session->closeAllDrafts();
    // Selected again after closing, so the missing draft is what stops the calls below, not a
    // target without a parameter.
    session->setSelectedTarget (targetOf ("rate"));
    resetCounts();
    session->setSelectedValue (3.0);
    session->setDraftName ("x");
    session->setDraftTags ({ "x" });
    session->setCanvasSize ({}, {}, 1000, 1000, true);
    session->selectCoreBackpanel (true);
    EXPECT_EQ (notices, 0);
    EXPECT_EQ (visuals, 0);
    EXPECT_EQ (session->getSelectedValue(), 0.0);
}

TEST_F (CreateSessionValues, ProfileTexts)
{
    session->setDraftName ("  Glass Choir \n");
    session->setDraftDescription ("\tBright. ");
    // Tags are trimmed, runs of inner white space become one space, empty ones are dropped, and of
    // tags that differ only in case the first spelling stays: four go in and two come out.
    session->setDraftTags ({ "Lush", "LUSH", "  wide \t stereo  ", "" });
    const auto* d = session->getActiveDraft();
    EXPECT_EQ (d->name, "Glass Choir");
    EXPECT_EQ (d->description, "Bright.");
    EXPECT_EQ (d->tags, (std::vector<juce::String> { "Lush", "wide stereo" }));
    EXPECT_EQ (notices, 3);

    session->setDraftName ("Glass Choir");
    EXPECT_EQ (notices, 4) << "a notice also when nothing changed";
}

// Each side is first clamped to 800-2400 by 560-1800, then the longer side is cut until the aspect
// lies between 3:4 and 2:1. For example 500 x 3000 becomes 800 x 1800 and then 800 x 1066, and
// 3000 x 500 becomes 2400 x 560 and then 1120 x 560. An empty shape turns into "custom".
TEST_F (CreateSessionValues, CanvasSizes)
{
    struct Row { const char* shape; const char* label; int w, h; const char* shapeOut; const char* labelOut; int wOut, hOut; };
    const Row rows[] = {
        { "", "", 500, 3000, "custom", "Custom", 800, 1066 },
        { "wide", "Wide", 3000, 500, "wide", "Wide", 1120, 560 },
        { "", "", 2400, 600, "custom", "Custom", 1200, 600 },
        { "", "", 1000, 2000, "custom", "Custom", 1000, 1333 },
        { "", "", 1400, 725, "custom", "Custom", 1400, 725 },
        { "", "", -5, 0, "custom", "Custom", 800, 560 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.w) + " x " + juce::String (row.h));
        resetCounts();
        session->setCanvasSize (row.shape, row.label, row.w, row.h, true);
        const auto& v = session->getActiveDraft()->visual;
        EXPECT_EQ (v.canvas_shape_id, row.shapeOut);
        EXPECT_EQ (v.canvas_shape_label, row.labelOut);
        EXPECT_EQ (v.canvas_width, row.wOut);
        EXPECT_EQ (v.canvas_height, row.hOut);
        EXPECT_TRUE (v.canvas_custom);
        EXPECT_EQ (visuals, 1);
        EXPECT_EQ (notices, 1);
    }
}

TEST_F (CreateSessionValues, CoreBackpanelSelection)
{
    // Makes this a one-core draft, so selecting the second backpanel has to switch the audition by
    // itself.
    session->getActiveDraft()->visual.hq_control_hidden = true;
    session->selectCoreBackpanel (true);
    EXPECT_EQ (session->getSelection().kind, CreateElementKind::background);
    EXPECT_EQ (session->getSelection().id, "background");
    EXPECT_EQ (session->getSelection().label, "Core 2 Backpanel");
    EXPECT_TRUE (session->getSelection().parameter.isEmpty());
    EXPECT_TRUE (session->getHqAudition()) << "even on a one-core draft";
    EXPECT_TRUE (processor->isHqEnabled());

    session->selectCoreBackpanel (false);
    EXPECT_EQ (session->getSelection().label, "Core 1 Backpanel");
    EXPECT_FALSE (processor->isHqEnabled());
    EXPECT_EQ (notices, 2);

    session->clearSelection();
    EXPECT_EQ (session->getSelection().kind, CreateElementKind::none);
    EXPECT_EQ (notices, 3);
}

//==============================================================================
TEST_F (CreateSessionValues, LaneOperationsOnlyNotifyWhenSomethingChanged)
{
    const auto* d = session->getActiveDraft();
    // A copy of the id, so it can still be passed in after the drafts are closed.
    const auto component = d->lanes[0].components.front().id;

    // None of these calls has anything to change: the same core, unknown components or keys, and a
    // suspended draft that does not exist. They must neither send a notice nor start an audition.
    session->setLaneCore (0, session->getLaneCore (0));
    session->replaceLaneComponentModule (0, "no.such.component", "movement.macro_lfo");
    session->resetLaneComponentTuning (0, {});
    session->revertLaneComponent (0, "no.such.component");
    session->setLaneTuningValue (0, component, "noSuchKey", 1.0f);
    session->setSuspendedLaneCore (0, 4);
    EXPECT_EQ (notices, 0);
    EXPECT_FALSE (processor->isCreateAuditionActive()) << "nothing was pushed";

    session->setLaneCore (0, 11);
    EXPECT_EQ (notices, 1);
    EXPECT_EQ (session->getLaneCore (0), 11);
    EXPECT_EQ (d->lanes[0].core, 11);
    EXPECT_TRUE (processor->getModularCoresEnabled());
    // The assignments hold two entries per engine, and lane 0 uses the first: for engine index 3
    // that is entry 6.
    EXPECT_EQ (processor->getCoreAssignments()[(size_t) (2 * processor->getActiveEngineIndex())], 11);

    session->closeAllDrafts();
    EXPECT_EQ (session->getLaneCore (0), 0) << "without a draft, the lane's default core";
    EXPECT_EQ (session->getLaneCore (1), 1);
    // With no draft to look in, the caller's fallback of 7.5 comes back unchanged.
    EXPECT_EQ (session->getLaneTuningValue (0, component, "x", 7.5f), 7.5f);
}

TEST_F (CreateSessionValues, SuspendedLanesChangeWithoutPlaying)
{
    session->suspendActiveDraft();
    // Kept from after the suspension, so the comparison at the end shows that editing a suspended
    // draft leaves the processor's cores alone.
    const auto cores = processor->getCoreAssignments();
    resetCounts();
    session->setSuspendedLaneCore (1, 12);
    // A recipe made from factory core 9 sets the lane to that core and leaves it without a lane of
    // its own, which is why lane is expected to be empty below.
    session->setSuspendedLaneFromUserCore (0, UserCoreLibrary::makeRecipeFromFactoryCore (9));
    EXPECT_EQ (notices, 2);
    EXPECT_EQ (session->getSuspendedDraft()->hqCore, 12);
    EXPECT_EQ (session->getSuspendedDraft()->nqCore, 9);
    EXPECT_EQ (session->getSuspendedDraft()->lanes[0].core, 9);
    EXPECT_FALSE (session->getSuspendedDraft()->lanes[0].lane);
    EXPECT_EQ (processor->getCoreAssignments(), cores);
    EXPECT_FALSE (processor->isCreateAuditionActive());
}

TEST_F (CreateSessionValues, LiveAnalysisPicture)
{
    auto& analyzer = processor->getAnalyzer();
    session->setLiveAnalysisEnabled (false);
    EXPECT_FALSE (analyzer.isAnyViewVisible());

    CreateLiveAnalysis picture;
    // Set to true beforehand so the check below proves that a failed snapshot clears the flag.
    picture.valid = true;
    EXPECT_FALSE (session->getAnalyzerSnapshot (picture)) << "nothing analysed yet";
    EXPECT_FALSE (picture.valid);

    session->setLiveAnalysisEnabled (true);
    EXPECT_TRUE (analyzer.isModulationViewVisible() && analyzer.isSpectrumViewVisible()
                 && analyzer.isTransferViewVisible() && analyzer.isLevelsViewVisible());
    playAnalysedSine();
    processor->releaseResources();

    ASSERT_TRUE (session->getAnalyzerSnapshot (picture));
    EXPECT_TRUE (picture.valid);
    EXPECT_FLOAT_EQ (picture.sampleRate, 44100.0f);
    EXPECT_GT (picture.outputLevelDb, -100.0f);
    // The bands run from 20 Hz to 24 kHz in equal ratios. At 44.1 kHz those from 22050 Hz up hold
    // no signal and must be zero: band 125 lies near 21.5 kHz and is not checked, band 126 near
    // 22.7 kHz is.
    for (int i = 0; i < CreateLiveAnalysis::spectrumSize; ++i)
        if (20.0 * std::pow (1200.0, i / 127.0) >= 22050.0)
            EXPECT_EQ (picture.spectrum[i], 0.0f) << i;
}
