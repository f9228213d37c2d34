/*
 * Keeps the selection and applies the edits of front-panel values, profile texts and canvas size
 * to the open draft. A selected value is looked up by its parameter name, clamped to its range,
 * stored in the draft's defaults and passed on to the host parameter of the same name. The draft
 * edits do nothing without an open draft and end in notifyChanged.
 */
#include "CreateSession.h"

#include "Engines/AssetSets.h"
#include "Engines/EngineDocument.h"
#include "Processor/CreateHost.h"

namespace frontpanel = marivolute::create::frontpanel;
using marivolute::create::CreateElementKind;

namespace
{
// Serves both reading and writing, hence a pointer into the draft. "hq" is absent because it is
// handled as a switch by the callers. Each other name accepted by frontpanel::isParameter needs a
// line here, as setSelectedValue dereferences the result without a test.
float* defaultsField (EngineDefaultValues& values, const juce::String& parameter)
{
    if (parameter == "rate") return &values.rate;
    if (parameter == "depth") return &values.depth;
    if (parameter == "offset") return &values.offset;
    if (parameter == "width") return &values.width;
    if (parameter == "color") return &values.color;
    if (parameter == "mix") return &values.mix;
    return nullptr;
}
} // namespace

void CreateSession::clearSelection()
{
    selection = {};
    notifyChanged();
}

void CreateSession::setSelectedTarget (const marivolute::create::CreateSelectedTarget& target)
{
    selection = target;
    notifyChanged();
}

void CreateSession::selectCoreBackpanel (bool core2)
{
    if (activeDraft == nullptr)
        return;
    // The parameter stays empty, so getSelectedValue answers 0.0 for a backpanel.
    selection = { CreateElementKind::background, "background", core2 ? "Core 2 Backpanel" : "Core 1 Backpanel", {} };
    // A one-core engine's second panel may still be chosen and shown.
    hqAudition = core2;
    pushHqAuditionToProcessor();
    notifyChanged();
}

bool CreateSession::selectionHasParameter() const
{
    return frontpanel::isParameter (selection.parameter);
}

// The 0.0 for no draft or no parameter looks like a real zero; selectionHasParameter tells whether
// a parameter is selected.
double CreateSession::getSelectedValue() const
{
    if (activeDraft == nullptr)
        return 0.0;
    if (selection.parameter == "hq")
        return activeDraft->defaults.hq ? 1.0 : 0.0;
    if (auto* field = defaultsField (activeDraft->defaults, selection.parameter))
        return *field;
    return 0.0;
}

std::pair<double, double> CreateSession::getSelectedValueRange() const
{
    const auto range = frontpanel::rangeOf (selection.parameter);
    return { range.getStart(), range.getEnd() };
}

juce::String CreateSession::formatSelectedValue (double value) const
{
    return frontpanel::formatValue (selection.parameter, value);
}

void CreateSession::setSelectedValue (double value)
{
    // NaN is refused up front because its comparisons are false, so clamping would let it through.
    if (activeDraft == nullptr || ! frontpanel::isParameter (selection.parameter) || std::isnan (value))
        return;

    const auto& id = selection.parameter;
    const auto range = frontpanel::rangeOf (id);
    const auto clamped = (float) juce::jlimit (range.getStart(), range.getEnd(), value);
    auto* parameter = host->getParameter (id);

    if (id == "hq")
    {
        // The switch turns at the middle: 0.5 is on, 0.49 is off.
        const bool on = clamped >= 0.5f;
        activeDraft->defaults.hq = on;
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
        hqAudition = on;
    }
    else
    {
        *defaultsField (activeDraft->defaults, id) = clamped;
        // The draft keeps the clamped value as given, while the host takes a normalised one:
        // mapFromTunedValue first, then convertTo0to1, limited to 0..1. Without a host parameter,
        // the draft alone changes.
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (
                juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (host->mapFromTunedValue (id, clamped))));
    }
    notifyChanged();
}

void CreateSession::setDraftName (const juce::String& name)
{
    if (activeDraft == nullptr)
        return;
    // Surrounding blanks are dropped, so a name made of blanks alone becomes empty.
    activeDraft->name = name.trim();
    notifyChanged();
}

void CreateSession::setDraftDescription (const juce::String& description)
{
    if (activeDraft == nullptr)
        return;
    activeDraft->description = description.trim();
    notifyChanged();
}

void CreateSession::setDraftTags (const std::vector<juce::String>& tags)
{
    if (activeDraft == nullptr)
        return;
    activeDraft->tags = marivolute::makeProfileTagList (tags);
    notifyChanged();
}

void CreateSession::setCanvasSize (const juce::String& shapeId, const juce::String& label, int width, int height, bool custom)
{
    if (activeDraft == nullptr)
        return;

    auto& visual = activeDraft->visual;
    visual.canvas_shape_id = shapeId.isNotEmpty() ? shapeId : juce::String ("custom");
    visual.canvas_shape_label = label.isNotEmpty() ? label : juce::String ("Custom");
    // Clamped to 800..2400 x 560..1800, then brought into 3:4 .. 2:1 by
    // shortening the longer side, as documents are read.
    marivolute::normaliseCanvasSize (width, height);
    // Both numbers were changed in place. By the rule above, 2400 x 560 is wider than 2:1 and
    // arrives as 1120 x 560.
    visual.canvas_width = width;
    visual.canvas_height = height;
    visual.canvas_custom = custom;

    notifyVisualChanged (*activeDraft);
    notifyChanged();
}
