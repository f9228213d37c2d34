// The panel the faceplate draws where the supplied one does not fit the
// canvas: on every canvas shape, scale, engine colour and core count its
// names, rings and slot meet the controls the editor places there, and its
// picture carries them.

#include "Editor/DrawnPanel.h"

#include "FaceplateNames.h"

#include "Assets/FactoryArt.h"
#include "Create/Model/CreateSessionFixture.h"
#include "Create/Workspace/WorkspaceControls.h"
#include "Editor/EditorGeometry.h"
#include "Engines/AssetSets.h"

#include <gtest/gtest.h>

using namespace marivolute;
using namespace marivolute::faceplate;

namespace
{
CustomEngineVisual suppliedOn (int w, int h, bool custom = false)
{
    CustomEngineVisual v;
    v.canvas_shape_id = custom ? "custom" : "canvas";
    v.canvas_custom = custom;
    v.canvas_width = w;
    v.canvas_height = h;
    v.background_set = 5;
    return v;
}

/** The faceplate rectangle the editor gives a canvas at a scale, at the origin. */
juce::Rectangle<int> faceplateAt (const CustomEngineVisual& v, float scale)
{
    const auto size = editorgeometry::editorSizeForCanvas (v.canvas_width, v.canvas_height, scale, false);
    editorgeometry::FaceplateBoundsInput in;
    in.editorWidth = size.width;
    in.editorHeight = size.height;
    in.baseWidth = size.baseWidth;
    in.baseHeight = size.baseHeight;
    in.visual = &v;
    return editorgeometry::faceplateBounds (in).withPosition (0, 0);
}

/** The arrangement the editor makes of that faceplate. */
FaceplateArrangement editorArrangement (const CustomEngineVisual& v, const EditorLayout& layout, int engine, float scale)
{
    ArrangementInput in;
    in.layout = &layout;
    in.visual = &v;
    in.engineIndex = engine;
    in.layoutScale = scale * editorgeometry::faceplateCanvasFactor;
    in.faceplate = faceplateAt (v, scale);
    in.captionWidths = measureCaptionWidths (panelCaptionFont (captionFontHeight (in.layoutScale)));
    return arrangeFaceplate (in);
}
} // namespace

TEST (DrawnPanel, OnlyTheSuppliedPanelOnACanvasOfAnotherShapeIsDrawn)
{
    const auto layout = makeFactoryEditorLayout();
    CustomEngineVisual standard;
    standard.background_set = 5;
    EXPECT_TRUE (planDrawnPanel (standard, layout, 0, { 638, 330 }).isEmpty()) << "the supplied panel fits its own canvas";

    auto pedal = suppliedOn (900, 1200);
    EXPECT_FALSE (planDrawnPanel (pedal, layout, 0, { 410, 547 }).isEmpty());
    EXPECT_TRUE (planDrawnPanel (pedal, layout, 0, { 0, 0 }).isEmpty());
    EXPECT_TRUE (arrangeFaceplate ({ &layout, &pedal, 0, 0.9114286f, { 0, 0, 410, 547 }, {} }).panelDrawn);

    // A picture of the user's own is shown as it is, named by the faceplate's captions.
    EngineAssetRef photo;
    photo.role = "background_off";
    photo.source = "user";
    pedal.assets.push_back (photo);
    EXPECT_TRUE (planDrawnPanel (pedal, layout, 0, { 410, 547 }).isEmpty());
    EXPECT_FALSE (drawsOwnPanel (pedal));
}

TEST (DrawnPanel, EveryNameRingAndTheSlotMeetTheirControlsOnEveryCanvasAndScale)
{
    const auto layout = makeFactoryEditorLayout();
    const struct { int w, h; bool custom; } canvases[] = {
        { 1600, 900, false }, { 1200, 900, false }, { 900, 1200, false }, { 1000, 1000, false },
        { 1400, 725, true },  { 2400, 1200, true }, { 800, 1066, true },  { 1181, 1000, true }, { 859, 1000, true },
    };
    for (const auto& canvas : canvases)
        for (float scale : { 0.5f, 0.75f, 1.0f, 1.5f })
            for (int engine = 0; engine < 5; ++engine)
                for (bool twoCores : { true, false })
                {
                    SCOPED_TRACE (juce::String (canvas.w) + "x" + juce::String (canvas.h) + " at " + juce::String (scale) + ", engine "
                                  + juce::String (engine) + (twoCores ? ", two cores" : ", one core"));
                    auto v = suppliedOn (canvas.w, canvas.h, canvas.custom);
                    v.background_set = engine;
                    v.hq_control_hidden = ! twoCores;
                    const auto face = faceplateAt (v, scale);
                    const auto plan = planDrawnPanel (v, layout, engine, { face.getWidth(), face.getHeight() });
                    ASSERT_FALSE (plan.isEmpty());
                    const auto a = editorArrangement (v, layout, engine, scale);

                    // Every control is named, the switch only where it shows.
                    for (int c = 0; c < numControls; ++c)
                        EXPECT_EQ (plan.marks.captions[(size_t) c].text, captionTexts[c]) << a.captions[(size_t) c].toString();
                    EXPECT_EQ (plan.marks.captions[numControls].text, twoCores ? "HQ" : "");
                    EXPECT_EQ (plan.marks.rings[PanelMarkings::hqRing].radius > 0.0f, twoCores);

                    const auto faults = faceplatenames::markingFaults (faceplatenames::shownOf (a), plan.marks);
                    EXPECT_TRUE (faults.isEmpty()) << faults;

                    // The names stay on the panel and off each other.
                    for (size_t i = 0; i < plan.marks.captions.size(); ++i)
                    {
                        const auto& box = plan.marks.captions[i].box;
                        if (plan.marks.captions[i].text.isEmpty())
                            continue;
                        EXPECT_TRUE (face.toFloat().contains (box)) << plan.marks.captions[i].text;
                        for (size_t k = i + 1; k < plan.marks.captions.size(); ++k)
                            if (plan.marks.captions[k].text.isNotEmpty())
                                EXPECT_FALSE (box.intersects (plan.marks.captions[k].box)) << plan.marks.captions[i].text << " on "
                                                                                          << plan.marks.captions[k].text;
                    }
                }
}

TEST (DrawnPanel, AHiddenControlLosesItsRingAndName)
{
    const auto layout = makeFactoryEditorLayout();
    auto v = suppliedOn (1000, 1000);
    v.offset_control_hidden = true;
    v.color_control_hidden = true;
    const auto plan = planDrawnPanel (v, layout, 0, { 456, 456 });
    EXPECT_EQ (plan.marks.rings[PanelMarkings::offsetRing].radius, 0.0f);
    EXPECT_TRUE (plan.marks.captions[offset].text.isEmpty());
    EXPECT_TRUE (plan.marks.captions[color].text.isEmpty());
    EXPECT_TRUE (plan.marks.sliderSlot.isEmpty());
    EXPECT_GT (plan.marks.rings[PanelMarkings::rateRing].radius, 0.0f);
}

TEST (DrawnPanel, ThePictureCarriesItsMarksAndLightsUp)
{
    const auto layout = makeFactoryEditorLayout();
    for (int set : { 0, 5 })
    {
        SCOPED_TRACE (set);
        auto v = suppliedOn (900, 1200);
        v.background_set = set;
        const auto plan = planDrawnPanel (v, layout, 0, { 410, 547 });
        const auto off = paintDrawnPanel (plan, false);
        ASSERT_TRUE (off.isValid());
        EXPECT_EQ (off.getWidth(), 410);
        EXPECT_EQ (off.getHeight(), 547);
        const auto again = paintDrawnPanel (plan, false);
        const auto on = paintDrawnPanel (plan, true);

        const auto finish = factoryart::panelFinish (set);
        const juce::Colour ink (finish.light ? factoryart::panelCaptionInkOnLight : factoryart::panelCaptionInkOnDark);
        auto near = [] (juce::Colour a, juce::Colour b)
        {
            return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) < 40;
        };
        // Each name is lettered in the panels' ink inside its box, and
        // nowhere else on a row through it but in boxes.
        for (const auto& caption : plan.marks.captions)
        {
            if (caption.text.isEmpty())
                continue;
            int inked = 0;
            const auto box = caption.box.getSmallestIntegerContainer();
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    inked += near (off.getPixelAt (x, y), ink) ? 1 : 0;
            EXPECT_GT (inked, 8) << caption.text;
        }
        // A ring is cut where the plan puts it: its top darker than the
        // metal just inside and outside it.
        for (int r = 0; r < 4; ++r)
        {
            const auto& ring = plan.marks.rings[(size_t) r];
            const int x = juce::roundToInt (ring.centre.x);
            const int y = juce::roundToInt (ring.centre.y - ring.radius);
            const float cut = off.getPixelAt (x, y).getPerceivedBrightness();
            EXPECT_LT (cut, off.getPixelAt (x, y - 4).getPerceivedBrightness() - 0.03f) << r;
        }

        bool same = true, lit = false;
        for (int y = 0; y < off.getHeight(); y += 3)
            for (int x = 0; x < off.getWidth(); x += 3)
            {
                same = same && off.getPixelAt (x, y) == again.getPixelAt (x, y);
                lit = lit || off.getPixelAt (x, y) != on.getPixelAt (x, y);
            }
        EXPECT_TRUE (same) << "the same panel every time";
        EXPECT_TRUE (lit) << "the light on shows";

        // The Mix ring's glow leaves its readout alone: the ring parts round it.
        const auto readout = plan.marks.mixReadout.getSmallestIntegerContainer();
        ASSERT_FALSE (readout.isEmpty());
        int glowing = 0;
        for (int y = readout.getY(); y < readout.getBottom(); ++y)
            for (int x = readout.getX(); x < readout.getRight(); ++x)
                glowing += off.getPixelAt (x, y) != on.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (glowing, 0) << "of " << readout.getWidth() * readout.getHeight() << " pixels of " << readout.toString();
    }
}

namespace
{
/** A photo of the user's own, of no canvas's size. */
juce::File writePhoto (const juce::File& folder)
{
    juce::Image photo (juce::Image::RGB, 1500, 1100, true);
    juce::Graphics g (photo);
    g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0.0f, 0.0f, juce::Colours::teal, 1500.0f, 1100.0f, false));
    g.fillAll();
    const auto file = folder.getChildFile ("photo.png");
    juce::FileOutputStream out (file);
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (photo, out);
    return file;
}
} // namespace

class SavedFaceplate : public CreateSessionTest
{
};

TEST_F (SavedFaceplate, EveryCanvasWithSuppliedArtOrAPhotoSavesAnEngineWhoseNamesSitOverTheirControls)
{
    // As the user makes it: a new two-core engine on each size card, with
    // the supplied panels or a photo fitted to the canvas, saved, then read
    // back from disk and laid out as the editor lays it out. Whatever names
    // the controls (the supplied panel's print, the panel drawn for the
    // canvas, or the faceplate's own captions over a photo) names each over
    // its own control, each control sits in its ring and on its slot, and
    // no readout lies under a bar.
    const auto layout = makeFactoryEditorLayout();
    const auto photo = writePhoto (juce::File::getSpecialLocation (juce::File::tempDirectory));
    ASSERT_TRUE (photo.existsAsFile());
    for (int card = 0; card < create::customCanvasProfileIndex; ++card)
        for (bool withPhoto : { false, true })
        {
            const auto& canvas = *create::getCanvasProfile (card);
            SCOPED_TRACE (juce::String (canvas.label) + (withPhoto ? ", photo" : ", supplied art"));
            session->newEngineDraft();
            session->setDraftName (juce::String (canvas.label) + (withPhoto ? " Photo" : " Supplied"));
            session->setTwoCoreEngine (true);
            session->setCanvasSize (canvas.id, canvas.label, canvas.width, canvas.height, canvas.custom);
            if (withPhoto)
                for (bool core2 : { false, true })
                {
                    CreateSession::ArtImport import;
                    ASSERT_EQ (session->beginBackpanelImport (core2, import), "");
                    import.fitToCanvas = true;
                    CreateSession::storeArtImport (import, photo);
                    ASSERT_EQ (session->finishArtImport (import), "");
                }
            ASSERT_EQ (session->saveDraft(), "");
            const auto id = session->getActiveDraft()->sourceEngineId;
            CustomEngineManager fromDisk ({});
            const auto* saved = fromDisk.findEngine (id);
            ASSERT_NE (saved, nullptr);
            const auto& v = saved->visual;
            EXPECT_EQ (v.canvas_width, canvas.width);
            EXPECT_EQ (v.canvas_height, canvas.height);

            // Whichever factory engine played when it was made or plays
            // now: the saved engine looks the same under each.
            for (int engine = 0; engine < 5; ++engine)
            for (float scale : { 0.75f, 1.0f, 1.5f })
            {
                SCOPED_TRACE ("playing " + juce::String (engine) + ", scale " + juce::String (scale));
                const auto a = editorArrangement (v, layout, engine, scale);
                const auto shown = faceplatenames::shownOf (a);
                const auto face = faceplateAt (v, scale);
                juce::String faults;
                if (withPhoto)
                {
                    ASSERT_TRUE (a.namesDrawn);
                    for (int c = 0; c < numControls; ++c)
                    {
                        EXPECT_TRUE (a.captionShown[(size_t) c]) << controlNames[c];
                        faults << faceplatenames::misplacedName (shown, c, a.captions[(size_t) c].toFloat());
                    }
                    faults << faceplatenames::misplacedName (shown, numControls, a.hqLabel.toFloat());
                }
                else if (card == 0)
                {
                    // The supplied panel as made, stretched only by the
                    // scale: its rings, slot and bars (where its printed
                    // names sit is FaceplateMarkings' own test).
                    ASSERT_FALSE (a.panelDrawn);
                    auto printed = faceplatenames::onFaceplate (factoryPanelMarkings (v.background_set), face,
                                                                { factoryart::panelWidth, factoryart::panelHeight });
                    for (auto& caption : printed.captions)
                        caption.text = {};
                    faults << faceplatenames::markingFaults (shown, printed);
                }
                else
                {
                    ASSERT_TRUE (a.panelDrawn);
                    const auto plan = planDrawnPanel (v, layout, engine, { face.getWidth(), face.getHeight() });
                    faults << faceplatenames::markingFaults (shown, plan.marks);
                }
                EXPECT_TRUE (faults.isEmpty()) << faults;
                for (int c = 0; c < numControls; ++c)
                    EXPECT_TRUE (face.contains (a.readouts[(size_t) c])) << controlNames[c] << " readout off the faceplate";
            }
        }
}
