/*
 * Shows the session's sound chain in five switchable views and writes each edit straight back to
 * the session. The panel itself holds the current view, the id of the selected component and a
 * working copy of that component's parameters; what else it shows is read anew from the session's
 * draft. refreshFromSession is the full way in: it settles which component is selected, then
 * rebuildInspector fills the controls and the layout methods place them. Two flags are set while
 * controls are being filled, so that their callbacks do not write back. A 30 Hz timer drives the
 * live picture, whose handles edit through the same sliders as the Tune view.
 */
#include "CreateSoundChainPanel.h"

#include "SoundChainBloomHandles.h"
#include "SoundChainPainting.h"

#include "Create/Look/CreateStyle.h"
#include "Create/Model/CreateSession.h"
#include "Create/Stages/StageVisual.h"
#include "DSP/ChorusCoreRegistry.h"
#include "UI/UiFonts.h"

#include <algorithm>

namespace marivolute::create
{
using marivolute::ui::makeUiCondensedBoldFont;
using marivolute::ui::makeUiFont;

namespace
{
// JUCE switches off the other buttons of the same group within one parent. Two different ids keep
// the core pair and the view tabs from clearing each other.
constexpr int chainCoreRadioGroup = 902;
constexpr int viewRadioGroup = 903;
const juce::String middleDot = juce::String::fromUTF8 ("  \xc2\xb7  ");

struct ViewTab
{
    const char* caption;
    const char* tooltip;
};

// The order must follow the values of SoundChainView, because a tab's index is cast to the view
// and compared with it.
const ViewTab viewTabs[numSoundChainViews] = {
    { "Lane", "Choose Core 1 or Core 2 and assign its chorus recipe" },
    { "Chain", "Show the DSP module chain" },
    { "Module", "Show selected module identity and replacement component" },
    { "Visual", "Show the selected module visualizer" },
    { "Tune", "Show selected module tuning controls" },
};

// The result points into the lane's own module list and is valid only while that lane lives. Null
// means the component is not in this lane.
const SoundChainModule* findModule (const SoundChainLane& lane, const juce::String& componentId)
{
    for (const auto& module : lane.modules)
        if (module.componentId == componentId)
            return &module;
    return nullptr;
}

void styleSideButton (juce::TextButton& button, const char* tooltip)
{
    button.setTooltip (tooltip);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.3f));
    button.setColour (juce::TextButton::buttonOnColourId, CreateStyle::accent().withAlpha (0.35f));
    button.setColour (juce::TextButton::textColourOffId, CreateStyle::textBright());
}
} // namespace

//==============================================================================
CreateSoundChainPanel::ModuleHotspot::ModuleHotspot()
{
    // Has no painting of its own: it is a transparent click area laid over a card of the Chain
    // view.
    setInterceptsMouseClicks (true, false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

CreateSoundChainPanel::ModuleHotspot::~ModuleHotspot() = default;

void CreateSoundChainPanel::ModuleHotspot::mouseDown (const juce::MouseEvent&)
{
    // Acts on the press. The callback may hide this very hotspot through setView, but the hotspot
    // is not deleted by it.
    if (onClick)
        onClick();
}

//==============================================================================
CreateSoundChainPanel::CreateSoundChainPanel (CreateSession& s) : session (s), live (s)
{
    titleLabel.setText ("Sound Chain", juce::dontSendNotification);
    CreateStyle::styleValueLabel (titleLabel, 12.5f);
    addAndMakeVisible (titleLabel);

    for (auto* button : { &core1Button, &core2Button })
    {
        button->setClickingTogglesState (true);
        button->setRadioGroupId (chainCoreRadioGroup);
        addAndMakeVisible (*button);
    }
    core1Button.setTooltip ("Edit the first chorus core");
    // Audition off stands for Core 1 and on for Core 2, the same mapping that shownLane uses. The
    // refreshing flag stops a refresh from being taken for a click.
    core1Button.onClick = [this] { if (! refreshing) session.setHqAudition (false); };
    core2Button.onClick = [this] { if (! refreshing) session.setHqAudition (true); };

    for (int i = 0; i < numSoundChainViews; ++i)
    {
        auto& button = viewButtons[(size_t) i];
        button.setButtonText (viewTabs[i].caption);
        button.setTooltip (viewTabs[i].tooltip);
        button.setClickingTogglesState (true);
        button.setRadioGroupId (viewRadioGroup);
        button.getProperties().set ("createCompactText", true);
        button.onClick = [this, i] { setView ((SoundChainView) i); };
        addAndMakeVisible (button);
    }

    coreLabel.setText ("Core", juce::dontSendNotification);
    CreateStyle::styleTitleLabel (coreLabel, 11.5f);
    addAndMakeVisible (coreLabel);

    fillCoreCombo();
    coreCombo.onChange = [this]
    {
        // Item ids are the core index plus one, so picking item 4 sends core 3. An id of 0 means
        // that nothing is selected and must not reach the subtraction below.
        const int id = coreCombo.getSelectedId();
        if (refreshing || id <= 0 || id > numChorusCores)
            return;
        session.setLaneCore (shownLane(), (uint8_t) (id - 1));
    };
    addAndMakeVisible (coreCombo);

    moduleLabel.setText ("Module", juce::dontSendNotification);
    CreateStyle::styleTitleLabel (moduleLabel, 8.2f);
    addAndMakeVisible (moduleLabel);

    // A wheel turn over the box would otherwise replace the module.
    moduleCombo.setScrollWheelEnabled (false);
    moduleCombo.setColour (juce::ComboBox::backgroundColourId, CreateStyle::cardFillDark());
    moduleCombo.setColour (juce::ComboBox::outlineColourId, CreateStyle::borderStrong());
    moduleCombo.setColour (juce::ComboBox::focusedOutlineColourId, CreateStyle::accent());
    moduleCombo.setColour (juce::ComboBox::textColourId, CreateStyle::textPrimary());
    moduleCombo.onChange = [this]
    {
        // The id is a one-based position in moduleChoiceIds, which fillModuleCombo fills in step
        // with the items.
        const int id = moduleCombo.getSelectedId();
        if (rebuildingInspector || id <= 0 || id > (int) moduleChoiceIds.size())
            return;
        session.replaceLaneComponentModule (shownLane(), selectedComponentId, moduleChoiceIds[(size_t) (id - 1)]);
        // Another module brings other parameters and default flags, so the inspector is read anew.
        // This refills the box from within its own callback; rebuildingInspector makes any change
        // reported meanwhile a no-op.
        rebuildInspector();
        repaint();
    };
    addAndMakeVisible (moduleCombo);

    styleSideButton (resetButton, "Reset selected DSP component values to this module's defaults");
    resetButton.onClick = [this]
    {
        session.resetLaneComponentTuning (shownLane(), selectedComponentId);
        // Reads back whether the values now count as factory values, which hides the button when
        // they do.
        rebuildInspector();
        repaint();
    };
    // Added hidden; rebuildInspector shows it only in the Tune view, when the component has
    // parameters whose values are not the factory ones.
    addChildComponent (resetButton);

    styleSideButton (revertButton, "Revert this slot to the core recipe module and values");
    revertButton.onClick = [this]
    {
        session.revertLaneComponent (shownLane(), selectedComponentId);
        rebuildInspector();
        repaint();
    };
    // Also added hidden, and shown only in the Module view while the slot's module differs from
    // the core's default.
    addChildComponent (revertButton);

    for (size_t i = 0; i < hotspots.size(); ++i)
    {
        hotspots[i].onClick = [this, i]
        {
            // There are usually fewer cards than hotspots, and the id list is only as long as the
            // cards laid out last.
            if (i < hotspotComponentIds.size())
                selectComponent (hotspotComponentIds[i]);
        };
        addChildComponent (hotspots[i]);
    }

    for (int i = 0; i < numParamControls; ++i)
    {
        auto& label = paramLabels[(size_t) i];
        label.setFont (makeUiFont (8.2f, true));
        label.setColour (juce::Label::textColourId, CreateStyle::textPrimary());
        label.setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (label);

        auto& slider = paramSliders[(size_t) i];
        // A starting style only: layoutTuneControls switches between rotary and horizontal
        // according to the width.
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setColour (juce::Slider::trackColourId, CreateStyle::accent().withAlpha (0.82f));
        slider.setColour (juce::Slider::thumbColourId, CreateStyle::textBright());
        slider.onValueChange = [this, i] { paramSliderMoved (i); };
        addAndMakeVisible (slider);
    }

    // Comes after all controls have been set up, because it fills, shows and places them. The
    // timer starts last, once the first state is in place.
    refreshFromSession();
    startTimerHz (30);
}

CreateSoundChainPanel::~CreateSoundChainPanel()
{
    // Stopped first, because timerCallback uses the live feed and the view.
    stopTimer();
    // The live feed withdraws the session's analyzer request as it goes.
}

int CreateSoundChainPanel::shownLane() const
{
    // The lane is derived each time and not stored, so it cannot drift from the session. It is
    // used unchecked as an index into the lane list, which therefore needs an entry for both
    // cores.
    return session.getHqAudition() ? 1 : 0;
}

void CreateSoundChainPanel::fillCoreCombo()
{
    coreCombo.clear (juce::dontSendNotification);
    coreCombo.setScrollWheelEnabled (false);
    // Ids start at 1 because JUCE uses 0 for "no selection".
    for (int id = 0; id < numChorusCores; ++id)
        coreCombo.addItem (chorusCoreRegistry[(size_t) id].displayName, id + 1);
}

//==============================================================================
void CreateSoundChainPanel::refreshFromSession()
{
    // Restores the old value when the method returns, whichever way it does.
    const juce::ScopedValueSetter<bool> during (refreshing, true);

    const auto* draft = session.getActiveDraft();
    // Without a draft this is false, so Core 2 is disabled then too.
    const bool twoCores = draft != nullptr && ! draft->visual.hq_control_hidden;
    core2Button.setEnabled (twoCores);
    core1Button.setTooltip ("Edit the first chorus core");
    core2Button.setTooltip (twoCores ? "Edit the second chorus core"
                                     : "This engine uses one core. Enable two cores in Setup to use Core 2.");

    const bool core2 = session.getHqAudition();
    core1Button.setToggleState (! core2, juce::dontSendNotification);
    core2Button.setToggleState (core2, juce::dontSendNotification);
    coreCombo.setSelectedId (session.getLaneCore (shownLane()) + 1, juce::dontSendNotification);

    if (draft != nullptr)
    {
        const auto lanes = buildSoundChainModel (*draft, session.getSelection());
        const auto& lane = lanes[(size_t) shownLane()];
        // The selected id can be absent from the lane, for instance before any choice or after a
        // switch to the other core. The first "Character" module then takes over, or else the
        // lane's first module. With an empty lane the old id is kept.
        if (! lane.modules.empty() && findModule (lane, selectedComponentId) == nullptr)
        {
            const auto character = std::find_if (lane.modules.begin(), lane.modules.end(),
                                                 [] (const SoundChainModule& m) { return m.stageName == "Character"; });
            selectedComponentId = (character != lane.modules.end() ? *character : lane.modules.front()).componentId;
        }
    }

    // This also places the inspector's controls; only the hotspots are left for the next call.
    rebuildInspector();
    layoutHotspots();
    repaint();
}

void CreateSoundChainPanel::rebuildInspector()
{
    // While this is set, paramSliderMoved and the module box's handler return at once, so filling
    // the controls is not mistaken for an edit.
    const juce::ScopedValueSetter<bool> during (rebuildingInspector, true);

    params.clear();
    // Both start as true so that neither Reset nor Revert appears when there is no draft or no
    // matching module.
    valuesAreFactory = moduleIsCoreDefault = true;

    // Declared outside the block below because module points into it and is still read by
    // fillModuleCombo after the block.
    std::vector<SoundChainLane> lanes;
    const SoundChainModule* module = nullptr;
    selectedModuleId.clear();
    if (const auto* draft = session.getActiveDraft())
    {
        lanes = buildSoundChainModel (*draft, session.getSelection());
        module = findModule (lanes[(size_t) shownLane()], selectedComponentId);
        selectedModuleId = module != nullptr ? module->moduleId : juce::String();
        if (module != nullptr)
        {
            // A copy, which the sliders then edit in place and paint shows.
            params = module->params;
            valuesAreFactory = module->valuesAreFactory;
            moduleIsCoreDefault = module->moduleIsCoreDefault;
        }
    }

    fillModuleCombo (module);

    resetButton.setVisible (view == SoundChainView::tune && ! valuesAreFactory && ! params.empty());
    revertButton.setVisible (view == SoundChainView::module && ! moduleIsCoreDefault);

    const int lane = shownLane();
    for (int i = 0; i < numParamControls; ++i)
    {
        // The parameter count and maxShownParams both limit the rows, so params is not read past
        // its end; a control left over is hidden.
        const bool shown = view == SoundChainView::tune && i < (int) params.size() && i < maxShownParams;
        paramLabels[(size_t) i].setVisible (shown);
        paramSliders[(size_t) i].setVisible (shown);
        if (! shown)
            continue;

        auto& param = params[(size_t) i];
        param.value = session.getLaneTuningValue (lane, selectedComponentId, param.key, param.value);
        // A thousandth of the range, but at least 0.0001: a range of 0 to 1 steps by 0.001, while
        // 0 to 0.05 would give 0.00005 and is raised to 0.0001.
        const double interval = std::max ((double) (param.maximum - param.minimum) / 1000.0, 0.0001);
        // A flat range would stop the slider; it then shows its one value.
        const double top = param.maximum > param.minimum ? (double) param.maximum : (double) param.minimum + interval;
        paramSliders[(size_t) i].setRange (param.minimum, top, interval);
        // Silent, because showing a stored value is not an edit.
        paramSliders[(size_t) i].setValue (param.value, juce::dontSendNotification);
    }

    // Needed even when the panel's size has not changed: the Tune layout depends on the number of
    // parameters and also writes their captions.
    layoutInspectorControls();
}

void CreateSoundChainPanel::fillModuleCombo (const SoundChainModule* module)
{
    // The id list and the box's items are cleared and filled together; if they fell out of step, a
    // choice would replace the wrong module.
    moduleChoiceIds.clear();
    moduleCombo.clear (juce::dontSendNotification);

    const bool shown = view == SoundChainView::module && module != nullptr;
    moduleLabel.setVisible (shown);
    moduleCombo.setVisible (shown);
    // Disabled until the end of the method, so each early way out leaves a box that cannot be
    // used.
    moduleCombo.setEnabled (false);
    if (! shown)
        return;

    const auto add = [this] (const SoundModule& choice)
    {
        // The id is stored before the item is added, so the size is already the one-based item id:
        // the first choice gets 1.
        moduleChoiceIds.push_back (choice.id);
        moduleCombo.addItem (choice.name, (int) moduleChoiceIds.size());
    };

    // The chain's module carries its stage as a display name, so the catalogue's stages are turned
    // into names for the comparison.
    if (module->swappable)
        for (const auto& choice : getSoundModuleCatalogue())
            if (choice.swappable && module->stageName == stageDisplayName (choice.stage))
                add (choice);

    // Reached for a module that cannot be swapped, or when no choice fits: the box then shows just
    // the module's own name, or stays empty if the catalogue does not know its id.
    if (moduleChoiceIds.empty())
        if (const auto* own = findSoundModule (module->moduleId))
            add (*own);

    for (size_t i = 0; i < moduleChoiceIds.size(); ++i)
        if (moduleChoiceIds[i] == module->moduleId)
            moduleCombo.setSelectedId ((int) i + 1, juce::dontSendNotification);

    // With a single entry there is nothing to choose, so the box only displays it.
    moduleCombo.setEnabled (module->swappable && moduleChoiceIds.size() >= 2);
}

//==============================================================================
void CreateSoundChainPanel::setView (SoundChainView newView)
{
    // Set first, because the methods called next all read it to decide what is shown and where.
    view = newView;
    rebuildInspector();
    // Called directly: the panel's size is unchanged, so JUCE would not call it, yet the tabs, the
    // core row and the hotspots depend on the view.
    resized();
    repaint();
}

void CreateSoundChainPanel::showChainView()
{
    setView (SoundChainView::chain);
}

void CreateSoundChainPanel::selectComponent (const juce::String& componentId)
{
    if (componentId.isEmpty())
        return;
    // Copied before setView runs: a hotspot passes a reference into hotspotComponentIds, and
    // layoutHotspots clears that list on the way.
    selectedComponentId = componentId;
    setView (SoundChainView::module);
}

void CreateSoundChainPanel::paramSliderMoved (int index)
{
    // A slider can exist without a parameter behind it, so the index is checked against the
    // current list.
    if (rebuildingInspector || index < 0 || index >= (int) params.size())
        return;

    auto& param = params[(size_t) index];
    auto& slider = paramSliders[(size_t) index];
    // Updates the working copy too, so the next paint shows the new value without a rebuild.
    param.value = (float) slider.getValue();
    const auto text = formatSoundChainValue (param);
    // A rotary slider's caption is the name alone, with the value kept in the property set below.
    // A horizontal one has no other readout, so its caption joins name and value.
    paramLabels[(size_t) index].setText (slider.isRotary() ? param.name : param.name + middleDot + text,
                                         juce::dontSendNotification);
    slider.getProperties().set ("createParamReadout", text);
    // The inspector is not rebuilt here, since that would set the slider's range and value again
    // in the middle of a drag.
    session.setLaneTuningValue (shownLane(), selectedComponentId, param.key, param.value);
    repaint();
}

//==============================================================================
void CreateSoundChainPanel::setLiveAnalysisEnabled (bool on)
{
    if (! live.setRequested (on, isShowing()))
        return;
    // Whether live analysis is requested decides if the Visual and Tune views have a picture area,
    // so the controls must be placed again and not only repainted.
    resized();
    repaint();
}

void CreateSoundChainPanel::visibilityChanged()
{
    // JUCE does not call this when only a parent is hidden. The timer passes isShowing on each
    // tick as well, and that covers such a change.
    live.showingChanged (isShowing());
}

void CreateSoundChainPanel::timerCallback()
{
    if (live.tick (isShowing()))
        repaintLiveArea();
}

void CreateSoundChainPanel::repaintLiveArea()
{
    // The Lane view is not repainted for live data. Visual and Tune repaint just the picture, with
    // 2 px to spare around it, which spares the rest of the panel 30 repaints a second.
    switch (view)
    {
        case SoundChainView::lane:
            break;
        case SoundChainView::chain:
        case SoundChainView::module:
            repaint();
            break;
        case SoundChainView::visual:
        case SoundChainView::tune:
            repaint (getVisualBounds().expanded (2));
            break;
    }
}

void CreateSoundChainPanel::mouseDown (const juce::MouseEvent& event)
{
    // Holds the parameter index for the whole drag, or a negative value when no handle was
    // pressed. The area is empty without live analysis and in the Lane, Chain and Module views.
    dragParamIndex = pickBloomHandle (params, getVisualBounds(), event.position);
    if (dragParamIndex >= 0)
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void CreateSoundChainPanel::mouseDrag (const juce::MouseEvent& event)
{
    // A handle's param may lie beyond the controls that show params: such a
    // drag has no slider to move and does nothing.
    const auto target = bloomDragTarget (params, dragParamIndex, getVisualBounds(), event.position.y, numParamControls);
    // Goes through the slider with a synchronous notification, so paramSliderMoved has updated the
    // working copy, the caption and the session before this call returns.
    if (target.has_value())
        paramSliders[(size_t) target->paramIndex].setValue (target->value, juce::sendNotificationSync);
}

void CreateSoundChainPanel::mouseUp (const juce::MouseEvent&)
{
    dragParamIndex = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

//==============================================================================
juce::Rectangle<int> CreateSoundChainPanel::getContentBounds() const
{
    return computeSoundChainLayout (getLocalBounds(), view == SoundChainView::lane).content;
}

juce::Rectangle<int> CreateSoundChainPanel::getVisualBounds() const
{
    // No picture is shown unless live analysis is requested; the empty rectangle says so to the
    // handles and to the repaint.
    if (! live.isRequested())
        return {};

    const auto area = soundChainViewArea (getLocalBounds(), false);
    if (view == SoundChainView::visual)
        return computeVisualViewLayout (area, true, stageVisualMinimumHeight (selectedModuleId)).visual;
    if (view == SoundChainView::tune)
    {
        // The number of parameters shapes the Tune layout, so params must already belong to the
        // selected component when this is called.
        const auto m = computeModuleTuneLayout (soundChainInspectorArea (area, view));
        return computeTuneViewLayout (m.body, (int) params.size(), true, m.narrow).visual;
    }
    return {};
}

juce::Rectangle<int> CreateSoundChainPanel::getTourTargetBounds() const
{
    const auto c = getContentBounds();
    // The target starts 4 px above the end of the heading band and is 2 px wider than the content
    // on each side. With a content height of 200 and a band of 30 it is 84 px high, the maximum;
    // with 60 and 30 it is 38.
    const int band = soundChainHeadingBand (c.getHeight(), getWidth());
    return { c.getX() - 2, c.getY() + band - 4, std::max (0, c.getWidth() + 4),
             std::max (0, std::min (c.getHeight() - band, 76) + 8) };
}

void CreateSoundChainPanel::resized()
{
    const auto layout = computeSoundChainLayout (getLocalBounds(), view == SoundChainView::lane);
    titleLabel.setBounds (layout.title);

    const bool laneView = view == SoundChainView::lane;
    // The casts give the list one common element type. All four are emptied first, so that no old
    // rectangle remains outside the Lane view.
    for (juce::Component* c : { (juce::Component*) &core1Button, (juce::Component*) &core2Button,
                                (juce::Component*) &coreLabel, (juce::Component*) &coreCombo })
    {
        c->setVisible (laneView);
        c->setBounds ({});
    }

    if (laneView)
    {
        const auto k = layout.coreRow;
        const int buttonWidth = layout.compact ? 48 : 54;
        // The first button keeps its width as long as it can. In a row of 300 px that is not
        // compact, the widths are 54, a gap of 6 and 54; at 80 px they are 54, 6 and 20; at 50 px
        // the first gets all 50 and the second none.
        const int pair = std::min (k.getWidth(), 2 * buttonWidth + 6);
        const int height = std::max (0, k.getHeight() - 4);
        const int first = std::min (pair, buttonWidth);
        const int gap = std::min (6, pair - first);
        core1Button.setBounds (k.getX(), k.getY() + 2, first, height);
        core2Button.setBounds (k.getX() + first + gap, k.getY() + 2,
                               std::max (0, std::min (buttonWidth, pair - first - gap)), height);

        // The label and then the box share what the buttons leave: of 300 px, 8 go to the gap, 32
        // to the label and 146 to the box.
        auto row = k.withTrimmedLeft (pair);
        row.removeFromLeft (layout.compact ? 6 : 8);
        coreLabel.setBounds (row.removeFromLeft (layout.compact ? 28 : 32));
        coreCombo.setBounds (row);
    }

    for (int i = 0; i < numSoundChainViews; ++i)
    {
        auto& button = viewButtons[(size_t) i];
        button.getProperties().set ("createCompactText", false);
        button.setBounds (layout.tabRects[(size_t) i]);
        // The lit tab follows the view and not the last click, so it is also right after
        // selectComponent or showChainView.
        button.setToggleState ((int) view == i, juce::dontSendNotification);
    }

    layoutHotspots();
    layoutInspectorControls();
}

void CreateSoundChainPanel::layoutHotspots()
{
    // Ids and visibility are reset before the checks below, so each early return leaves no
    // clickable card behind.
    hotspotComponentIds.clear();
    for (auto& hotspot : hotspots)
        hotspot.setVisible (false);

    const auto* draft = session.getActiveDraft();
    if (view != SoundChainView::chain || draft == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto lanes = buildSoundChainModel (*draft, session.getSelection());
    const auto& lane = lanes[(size_t) shownLane()];
    if (lane.modules.empty())
        return;

    const auto grid = computeChainCardGrid (soundChainViewArea (getLocalBounds(), false), (int) lane.modules.size());
    // The grid's count sets how many cards there are. It has to stay within both the module list
    // and the hotspots, because neither index is checked here.
    for (int i = 0; i < grid.count; ++i)
    {
        hotspotComponentIds.push_back (lane.modules[(size_t) i].componentId);
        hotspots[(size_t) i].setBounds (grid.cards[(size_t) i]);
        hotspots[(size_t) i].setVisible (true);
    }
}

void CreateSoundChainPanel::layoutInspectorControls()
{
    const auto clearParamControls = [this]
    {
        for (int i = 0; i < numParamControls; ++i)
        {
            paramLabels[(size_t) i].setBounds ({});
            paramSliders[(size_t) i].setBounds ({});
        }
    };

    // The Lane, Chain and Visual views have no inspector controls, so all of them get empty
    // bounds.
    if (view != SoundChainView::module && view != SoundChainView::tune)
    {
        for (juce::Component* c : { (juce::Component*) &moduleLabel, (juce::Component*) &moduleCombo,
                                    (juce::Component*) &resetButton, (juce::Component*) &revertButton })
            c->setBounds ({});
        clearParamControls();
        return;
    }

    const auto a = soundChainInspectorArea (soundChainViewArea (getLocalBounds(), false), view);
    const bool wide = a.getWidth() >= soundChainWideModuleFrom;
    const auto m = computeModuleTuneLayout (a);

    // Side column: Reset or Revert in its top row; the wide Module view
    // puts Revert in the row below.
    const auto s = m.side;
    // A side column 60 px high gives a first row of 28 px and, after a gap of 3, a second one of
    // 17 px. At 30 px nothing is left below the first row and the second gets height 0.
    const int headRow = std::min (s.getHeight(), 30);
    const juce::Rectangle<int> rowA (s.getX(), s.getY() + 1, s.getWidth(), std::max (0, headRow - 2));
    const int left = s.getHeight() - headRow;
    const int gap = std::max (0, std::min (3, left));
    const juce::Rectangle<int> rowB (s.getX(), s.getY() + headRow + gap + 1, s.getWidth(),
                                     std::max (0, std::min (19, left - gap) - 2));
    // Only places the buttons; whether they are visible was decided in rebuildInspector. Reset
    // belongs to Tune and Revert to Module, so they can share the top row.
    resetButton.setBounds (view == SoundChainView::tune ? rowA : juce::Rectangle<int>());
    revertButton.setBounds (view == SoundChainView::module ? (wide ? rowB : rowA) : juce::Rectangle<int>());

    if (view == SoundChainView::module)
    {
        const auto b = m.body;
        const int rowY = b.getY() + (wide ? 20 : 32);
        // Cut off at the end of the body: in a narrow body 40 px high the row starts at 32 and
        // keeps 8 px of its 36.
        const int rowH = std::max (0, std::min (wide ? 24 : 36, b.getBottom() - rowY));
        const int labelW = std::min (b.getWidth(), wide ? 76 : 52);
        moduleLabel.setFont (makeUiFont (13.0f, true));
        moduleLabel.setBounds (b.getX(), rowY, labelW, rowH);
        moduleCombo.setBounds (b.getX() + labelW + 5, rowY, std::max (0, b.getWidth() - labelW - 5), rowH);
        clearParamControls();
        return;
    }

    moduleLabel.setBounds ({});
    moduleCombo.setBounds ({});
    // The same limit as in rebuildInspector, so that places are made just for parameters that have
    // a control to show them.
    const int n = std::min ((int) params.size(), maxShownParams);
    const auto t = computeTuneViewLayout (m.body, n, live.isRequested(), m.narrow);
    layoutTuneControls (t.paramBlock, n, m.narrow);
}

void CreateSoundChainPanel::layoutTuneControls (juce::Rectangle<int> p, int n, bool narrow)
{
    // Columns are used when wide and rows when narrow. Three parameters in 320 px give columns of
    // 100 px at 0, 110 and 220; in a height of 100 they give rows of 28 px at 0, 36 and 72. The
    // test for n avoids a division by zero.
    const int cardW = n > 0 ? (p.getWidth() - 10 * (n - 1)) / n : 0;
    const int rowH = n > 0 ? (p.getHeight() - 8 * (n - 1)) / n : 0;

    for (int i = 0; i < numParamControls; ++i)
    {
        auto& label = paramLabels[(size_t) i];
        auto& slider = paramSliders[(size_t) i];
        // Narrow rows without any height are hidden altogether.
        const bool shown = i < n && (! narrow || rowH > 0);
        label.setVisible (shown);
        slider.setVisible (shown);
        if (! shown)
        {
            label.setBounds ({});
            slider.setBounds ({});
            continue;
        }

        // Relies on n being no larger than the parameter count, which layoutInspectorControls
        // ensures.
        const auto& param = params[(size_t) i];
        const auto valueText = formatSoundChainValue (param);
        slider.setTitle (param.name);

        if (! narrow)
        {
            juce::Rectangle<int> column (p.getX() + i * (cardW + 10), p.getY(), std::max (0, cardW), p.getHeight());
            label.setText (param.name, juce::dontSendNotification);
            label.setFont (makeUiFont (14.0f, true));
            label.setJustificationType (juce::Justification::centred);
            label.setBounds (column.removeFromTop (std::min (p.getHeight(), 26)));
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            // JUCE measures these angles clockwise from the top: 225 to 495 degrees, a sweep of
            // 270 with the opening at the bottom. The last argument stops the knob at its ends.
            slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi,
                                        2.75f * juce::MathConstants<float>::pi, true);
            slider.getProperties().set ("createParamReadout", valueText);
            slider.getProperties().set ("createParamScope", "Linked to " + macroLinkText (param));
            slider.setBounds (column);
        }
        else
        {
            juce::Rectangle<int> row (p.getX(), p.getY() + i * (rowH + 8), p.getWidth(), rowH);
            // Built in the same way as in paramSliderMoved, so the caption keeps its form when a
            // drag begins.
            label.setText (param.name + middleDot + valueText, juce::dontSendNotification);
            label.setFont (makeUiFont (13.0f, true));
            label.setJustificationType (juce::Justification::centredLeft);
            // Keeps a long caption from being squeezed; it is shortened instead.
            label.setMinimumHorizontalScale (1.0f);
            label.setBounds (row.removeFromTop (std::min (rowH, 20)));
            slider.setSliderStyle (juce::Slider::LinearHorizontal);
            slider.setTooltip ("Linked to " + macroLinkText (param));
            // The slider gets what the caption leaves: in a row of 28 px that is 8, and in one of
            // 20 px or less nothing.
            slider.setBounds (row);
        }
    }
}

void CreateSoundChainPanel::paint (juce::Graphics& g)
{
    // The values are given by position, so their order must match the fields of
    // SoundChainPaintInput. params is the panel's working copy, which lets a moved slider show at
    // once, and the draft may be null.
    const SoundChainPaintInput input { getLocalBounds(), view, session.getActiveDraft(), session.getSelection(),
                                       session.getHqAudition(), selectedComponentId, params, live.getPicture(),
                                       live.getPhase(), live.isRequested() };
    paintSoundChain (g, input);
}
} // namespace marivolute::create
