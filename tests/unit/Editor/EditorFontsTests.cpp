// Every text of the editor draws with the faces it carries: none asks JUCE
// for a font by name, which on Linux builds the list of every installed font
// on the message thread the first time (well over 100 ms of a host's UI).
// A stand-in default look records each such request while the editor opens
// on screen, Create docks, every combo box drops its menu, every text field
// takes text and the focus, and a tooltip is sized and drawn.

#include "PluginEditorFixture.h"

#include "Create/Dock/CreateDockPanel.h"
#include "Editor/CreateHosting/CreateHosting.h"

#include "UI/UiFonts.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

#include <vector>

namespace
{
/** The default look JUCE asks for any font given by name. */
class FontRequestRecorder : public juce::LookAndFeel_V4
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
    {
        asked.addIfNotAlreadyThere (font.getTypefaceName() + " " + font.getTypefaceStyle());
        // Any face will do: the request itself is the fault.
        return marivolute::ui::getUiTypefaceSet().sansRegular;
    }

    juce::StringArray asked;
};

template <typename T>
std::vector<T*> allOf (juce::Component& root)
{
    std::vector<T*> found;
    std::vector<juce::Component*> pending { &root };
    while (! pending.empty())
    {
        auto* c = pending.back();
        pending.pop_back();
        if (auto* t = dynamic_cast<T*> (c))
            found.push_back (t);
        for (auto* child : c->getChildren())
            pending.push_back (child);
    }
    return found;
}

class EditorFonts : public editortest::EditorTest
{
protected:
    void SetUp() override
    {
        UITEST_REQUIRE_DISPLAY();
        // Faces an earlier test asked for by name would be served from the
        // cache without reaching the recorder.
        juce::Typeface::clearTypefaceCache();
        juce::LookAndFeel::setDefaultLookAndFeel (&recorder);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        uitest::pumpPending();
        editortest::EditorTest::TearDown();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }

    FontRequestRecorder recorder;
};

TEST_F (EditorFonts, NoTextOfTheEditorAsksForAnInstalledFont)
{
    auto& e = openEditor();
    e.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    e.setVisible (true);
    e.toFront (true);
    uitest::pumpUntil ([&e] { return e.isShowing(); });
    paintEditor(); // the loading screen
    e.finishLoadingScreen();
    uitest::pumpUntil ([&e] { return ! e.isSkinArtPending(); });
    paintEditor();

    e.toggleCreate();
    ASSERT_TRUE (e.getCreateHosting().isCreateOpen());
    uitest::pumpPending();
    paintEditor();

    const auto combos = allOf<juce::ComboBox> (e);
    EXPECT_FALSE (combos.empty());
    for (auto* combo : combos)
    {
        if (! combo->isShowing())
            continue;
        const int before = uitest::modalCount();
        combo->showPopup();
        uitest::pumpUntil ([before] { return uitest::modalCount() > before; }, 2000);
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != &e && window->isShowing())
                (void) window->createComponentSnapshot (window->getLocalBounds());
        juce::PopupMenu::dismissAllActiveMenus();
        uitest::pumpPending();
    }

    for (auto* field : allOf<juce::TextEditor> (e))
    {
        if (! field->isShowing() || field->isReadOnly())
            continue;
        field->grabKeyboardFocus();
        field->insertTextAtCaret ("Ag 0.5");
        uitest::pumpPending();
        (void) field->createComponentSnapshot (field->getLocalBounds());
        field->clear();
    }
    paintEditor();

    // A tooltip's box is sized before it shows, by the look of its window.
    for (auto* look : { &e.getLookAndFeel(), &e.getCreateHosting().getCreateDock()->getLookAndFeel() })
    {
        const auto box = look->getTooltipBounds ("Rate: how fast the voices sweep.", { 300, 200 }, { 0, 0, 1200, 800 });
        EXPECT_FALSE (box.isEmpty());
        juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics g (image);
        look->drawTooltip (g, "Rate: how fast the voices sweep.", box.getWidth(), box.getHeight());
    }

    EXPECT_TRUE (recorder.asked.isEmpty()) << recorder.asked.joinIntoString (", ");
}
} // namespace
