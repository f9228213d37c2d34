#pragma once

#include "PluginEditorFixture.h"
#include "Editor/CreateHosting/CreateHosting.h"

#include "Create/Dock/CreateDockPanel.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "UI/DrawnGlyphs.h"
#include "UI/TopHeaderBar.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace editortest
{
/** The first child of parent (or of a child of it, breadth first) that is
    a T and is the one wanted. */
template <typename T>
T* findPart (juce::Component& parent, const std::function<bool (T&)>& wanted = nullptr)
{
    std::vector<juce::Component*> level { &parent };
    while (! level.empty())
    {
        std::vector<juce::Component*> next;
        for (auto* c : level)
            for (auto* child : c->getChildren())
            {
                if (auto* t = dynamic_cast<T*> (child); t != nullptr && (wanted == nullptr || wanted (*t)))
                    return t;
                next.push_back (child);
            }
        level = std::move (next);
    }
    return nullptr;
}

/** A part of the faceplate as Create's hosting reaches it: a selection
    target's control (which 0) or its readout (1; the core switch's caption
    for "hq"). */
inline juce::Component& faceplatePart (MarivolutePluginEditor& editor, const juce::String& id, int which)
{
    int seen = 0;
    for (const auto& [partId, part] : editor.getCreateHosting().getFaceplate().selectionTargets().parts)
        if (partId == id && seen++ == which)
            return *part;
    throw std::logic_error ("no faceplate part " + id.toStdString());
}

inline const char* const faceplateIds[] = { "rate", "depth", "offset", "width", "color", "mix", "hq" };

/** The six controls in faceplate order (rate, depth, offset, width, color,
    mix), their readouts, the core switch and its caption. */
inline marivolute::ui::SmoothedSlider& faceplateSlider (MarivolutePluginEditor& e, int i)
{
    return dynamic_cast<marivolute::ui::SmoothedSlider&> (faceplatePart (e, faceplateIds[i], 0));
}
inline marivolute::ui::LabelWithContainer& faceplateReadout (MarivolutePluginEditor& e, int i)
{
    return dynamic_cast<marivolute::ui::LabelWithContainer&> (faceplatePart (e, faceplateIds[i], 1));
}
inline marivolute::ui::AnimatedToggleButton& faceplateHqSwitch (MarivolutePluginEditor& e)
{
    return dynamic_cast<marivolute::ui::AnimatedToggleButton&> (faceplatePart (e, "hq", 0));
}
inline marivolute::ui::LabelWithContainer& faceplateHqCaption (MarivolutePluginEditor& e)
{
    return dynamic_cast<marivolute::ui::LabelWithContainer&> (faceplatePart (e, "hq", 1));
}

/** The header bar, its engine selector and the tool drawer over it. */
inline marivolute::ui::TopHeaderBar& headerOf (MarivolutePluginEditor& e)
{
    return *findPart<marivolute::ui::TopHeaderBar> (e);
}
inline EngineSelectorComboBox& selectorOf (MarivolutePluginEditor& e)
{
    return *findPart<EngineSelectorComboBox> (headerOf (e));
}
inline marivolute::ui::TopBarDrawer& drawerOf (MarivolutePluginEditor& e)
{
    return *findPart<marivolute::ui::TopBarDrawer> (e);
}

/** The real editor at a forced UI scale (the test's parameter, "1.5"),
    Create docked beside the faceplate as the flask button opens it. */
class DockedEditorTest : public EditorTest, public ::testing::WithParamInterface<const char*>
{
protected:
    /** Opens the editor past its loading screen, then Create. */
    marivolute::create::CreateDockPanel& openDocked()
    {
        auto& e = openEditor();
        e.finishLoadingScreen();
        e.toggleCreate();
        EXPECT_TRUE (e.getCreateHosting().isCreateOpen());
        return *e.getCreateHosting().getCreateDock();
    }

    /** Create over the faceplate: the host window dragged narrower by the
        dock's width once the skin art has arrived (a reskin takes the
        docked width again). True when the dock covers the faceplate. */
    bool narrowToOverlay()
    {
        pumpUntil ([this] { return ! editor->isSkinArtPending(); });
        uitest::pumpPending();
        editor->setSize (editor->getWidth() - editor->getCreateHosting().getDockWidth(), editor->getHeight());
        uitest::pumpPending();
        return editor->getCreateHosting().isCreateOverlayMode();
    }

    /** False where the component or a parent of it in the editor is hidden:
        where the dock is too small for its pages it hides them and shows
        only its card that opens the builder. */
    bool shownInEditor (juce::Component& component) const
    {
        for (auto* c = &component; c != nullptr && c != editor.get(); c = c->getParentComponent())
            if (! c->isVisible())
                return false;
        return true;
    }

    /** Opens Create where its pages show: docked, or in the builder's own
        window where the dock is too small for them. False only when that
        takes a window and there is no display for one. */
    bool openWherePagesShow()
    {
        auto& dock = openDocked();
        if (! shownInEditor (dock.getBodyViewport()))
        {
            if (! uitest::hasDisplay())
                return false;
            editor->getCreateHosting().detachCreateWindow();
            uitest::pumpPending();
        }
        return true;
    }

    /** A click on a card of the panel, as the user's: on a grid of several
        pages, the next page's arrow first until the card shows. */
    static void click (marivolute::create::CreateEnginePanel& panel, const juce::String& id)
    {
        for (int page = 0; page < 8 && panel.getHitTargetBounds (id).isEmpty(); ++page)
        {
            const auto next = panel.getFrame().getActivePageArrowBounds (false);
            if (next.isEmpty())
                break;
            clickAt (panel, next.getCentre());
            // The cards of the new page are clicked where they come to rest.
            uitest::pumpUntil ([&panel] { return ! panel.getFrame().isPageSlideActive(); });
        }
        const auto r = panel.getHitTargetBounds (id);
        ASSERT_FALSE (r.isEmpty()) << id;
        clickAt (panel, r.getCentre());
    }

    static void clickAt (marivolute::create::CreateEnginePanel& panel, juce::Point<int> at)
    {
        panel.mouseDown (uitest::mouseEvent (panel, at.toFloat()));
        panel.mouseUp (uitest::mouseEvent (panel, at.toFloat()));
        // What a click leaves for the message loop (refreshes after a layout).
        uitest::pumpPending();
    }

    /** Opens the first core of a family on the Cores page, as the user's
        clicks do ("core-family:5" is the user's own cores). */
    void openFirstCore (marivolute::create::CreateEnginePanel& panel, const juce::String& family)
    {
        editor->getCreateHosting().onLibraryCores();
        uitest::pumpPending();
        click (panel, family);
        click (panel, "core-card:0");
    }

    ScopedQaScale scale { GetParam() };
};

/** The glyphs drawn with their centres inside r. */
inline std::vector<uitest::DrawnGlyph> glyphsIn (const std::vector<uitest::DrawnGlyph>& glyphs, juce::Rectangle<int> r)
{
    std::vector<uitest::DrawnGlyph> in;
    for (const auto& g : glyphs)
        if (r.toFloat().contains (g.bounds.getCentre()))
            in.push_back (g);
    return in;
}

/** The first child button of parent that is the one wanted; null when none. */
inline juce::Button* findChildButton (juce::Component& parent, const std::function<bool (juce::Button&)>& wanted)
{
    for (auto* child : parent.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && wanted (*b))
            return b;
    return nullptr;
}

/** Names an instance by its scale: "1.5" is 1_5. */
inline std::string scaleName (const ::testing::TestParamInfo<const char*>& info)
{
    return juce::String (info.param).replaceCharacter ('.', '_').toStdString();
}
} // namespace editortest
