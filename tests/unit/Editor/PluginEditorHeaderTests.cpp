// The header as the editor hosts it at every size the editor offers: the
// engine selector and the preset controls stay on it, and the tool drawer,
// open, leaves the preset box uncovered.

#include "PluginEditorFixture.h"

#include "UI/TopHeaderBarFixture.h"

using editortest::EditorTest;
using editortest::ScopedQaScale;
using Probe = MarivolutePluginEditorProbe;

namespace
{
/** The component a click at p (editor coordinates) lands on. */
juce::Component* clickTarget (MarivolutePluginEditor& e, juce::Point<int> p)
{
    e.setVisible (true); // a host shows it; only visible components are found
    return e.getComponentAt (p);
}

bool isOrIsInside (juce::Component* c, juce::Component& outer)
{
    return c != nullptr && (c == &outer || outer.isParentOf (c));
}

void openDrawerFully (marivolute::ui::TopBarDrawer& drawer)
{
    juce::Point<int> mouse = drawer.handleRect().getCentre().toInt();
    drawer.mouseScreenPosition = [&mouse] { return mouse; };
    drawer.mouseButtonDownOnDrawer = [] { return false; };
    drawer.mouseDown (uitest::mouseEvent (drawer, mouse.toFloat()));
    drawer.mouseUp (uitest::mouseEvent (drawer, mouse.toFloat()));
    for (int i = 0; i < 200 && drawer.isAnimating(); ++i)
        drawer.timerCallback();
    drawer.mouseScreenPosition = nullptr;
    drawer.mouseButtonDownOnDrawer = nullptr;
}
} // namespace

TEST_F (EditorTest, EveryScaleKeepsTheEngineSelectorAndThePresetButtonsWhereTheOpenDrawerLeavesThemFree)
{
    for (const char* scale : { "0.5", "0.6", "0.75", "0.9", "0.94", "1.0", "1.25", "1.5" })
    {
        closeEditor();
        ScopedQaScale qa (scale);
        auto& e = openEditor();
        e.finishLoadingScreen();
        auto* header = Probe::header (e);
        ASSERT_NE (header, nullptr);
        marivolute::ui::TopHeaderBarProbe h { *header };
        auto& selector = Probe::selector (e);
        const auto inHeader = [&] (juce::Component& c)
        { return header->getLocalBounds().contains (c.getBounds()) && c.isVisible(); };

        ASSERT_EQ (header->getWidth(), e.getWidth()) << scale;
        EXPECT_TRUE (inHeader (selector)) << scale << ": " << selector.getBounds().toString();
        EXPECT_GE (selector.getWidth(), 72) << scale;
        EXPECT_TRUE (inHeader (h.saveButton())) << scale;
        EXPECT_TRUE (inHeader (h.deleteButton())) << scale;
        EXPECT_TRUE (inHeader (h.presetBox())) << scale;
        EXPECT_TRUE (isOrIsInside (clickTarget (e, selector.getBounds().getCentre()), selector)) << scale;
        EXPECT_TRUE (isOrIsInside (clickTarget (e, h.saveButton().getBounds().getCentre()), h.saveButton())) << scale;
        EXPECT_FALSE (selector.getBounds().intersects (h.presetBox().getBounds())) << scale;
        EXPECT_FALSE (selector.getBounds().intersects (h.trim().getBounds())) << scale;

        // Open, the drawer's panel ends where the preset box begins.
        auto& drawer = Probe::drawer (e);
        openDrawerFully (drawer);
        ASSERT_FLOAT_EQ (drawer.getProgress(), 1.0f) << scale;
        EXPECT_LE (drawer.panelRect().getRight(), (float) h.presetBox().getX()) << scale;
        EXPECT_TRUE (isOrIsInside (clickTarget (e, h.presetBox().getBounds().getCentre()), h.presetBox())) << scale;
    }
}
