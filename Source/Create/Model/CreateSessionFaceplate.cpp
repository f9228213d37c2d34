/*
 * Reads and edits how the selected element of the active draft looks, sits and responds, together
 * with the text style its value readouts share. Lookup functions turn the selection into pointers
 * to members of the draft's visual, and the getters and setters read or write the fields through
 * them. Small predicates such as selectedIsReadout guard those lookups, so they must pass before a
 * lookup result is dereferenced. Getters fall back to a neutral or default value when there is no
 * draft or the selection does not fit. A setter that has written something ends in
 * notifyActiveVisualEdited, and several stay silent when the stored value would not change.
 */
#include "CreateSession.h"
#include "FaceplateProperties.h"

#include <cmath>

// The readout style, placement and feel of the selected faceplate element.
// Placement and feel are keyed by the selection's id, readout style and
// readout offsets by its parameter. A setter given a number that is not
// finite changes nothing and tells nobody: a clamp passes NaN through, and
// a NaN scale would re-skin the faceplate with it.

using namespace marivolute::create;

namespace
{
// Opaque light green in ARGB order, reported as the readout colour while no draft is open.
const juce::Colour defaultValueTextColour { 0xff80ef80 };
const char* const defaultFontId = "technology";

// Reads an empty stored font id as the default font, so the methods that copy the global font into
// a readout never write an empty id there.
juce::String globalFontIdOf (const FaceplateVisual& v)
{
    return v.value_text_font_id.isEmpty() ? juce::String (defaultFontId) : v.value_text_font_id;
}

/** Stores value into field; true when it changed. */
template <typename T>
bool storeIfChanged (T& field, const T& value)
{
    // The comparison is exact, also for floats, so callers clamp first and then compare. T is
    // deduced from both arguments, so the value must have the field's own type.
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

// Guards the readout lookups, whose results are dereferenced unchecked after it. It relies on each
// parameter that hasValueReadout accepts having style, colour and offset fields.
bool CreateSession::selectedIsReadout() const
{
    return activeDraft != nullptr && hasValueReadout (selection.parameter);
}

// Tests for offset fields only, yet callers then dereference the scale and the hidden and locked
// lookups too. An id with offset fields therefore needs entries in those lookups as well.
bool CreateSession::selectedIsControl() const
{
    return activeDraft != nullptr && isControlKind (selection.kind) && controlOffsetFields (selection.id).has_value();
}

// Dereferences activeDraft unchecked, so callers must have established that a draft is open.
void CreateSession::notifyActiveVisualEdited()
{
    notifyVisualChanged (*activeDraft);
    notifyChanged();
}

//==============================================================================
juce::Colour CreateSession::getGlobalValueTextColour() const
{
    return activeDraft != nullptr ? activeDraft->visual.value_text_colour : defaultValueTextColour;
}

bool CreateSession::isGlobalValueTextBold() const
{
    return activeDraft != nullptr && activeDraft->visual.value_text_bold;
}

// Returns the stored id as it is, so it can be empty where globalFontIdOf would give the default.
juce::String CreateSession::getGlobalValueTextFontId() const
{
    return activeDraft != nullptr ? activeDraft->visual.value_text_font_id : juce::String (defaultFontId);
}

float CreateSession::getGlobalValueTextSizeScale() const
{
    return activeDraft != nullptr ? activeDraft->visual.value_text_size_scale : 1.0f;
}

// Nothing is copied to the single readouts, unlike font and size: a readout without a custom
// colour reads this one through getSelectedValueColour, and one with a custom colour keeps it.
void CreateSession::setGlobalValueTextColour (juce::Colour colour)
{
    if (activeDraft == nullptr)
        return;
    activeDraft->visual.value_text_colour = colour;
    notifyActiveVisualEdited();
}

// Each readout holds its own copy of the font, so the new id is written to all of them and
// replaces fonts chosen singly. An id that normalises to empty selects the default font.
void CreateSession::setGlobalValueTextFont (const juce::String& fontId)
{
    if (activeDraft == nullptr)
        return;
    auto& v = activeDraft->visual;
    auto id = normaliseFontId (fontId);
    v.value_text_font_id = id.isEmpty() ? juce::String (defaultFontId) : id;
    for (const char* c : readoutParameterIds)
        v.*(valueTextStyleFields (c)->fontId) = v.value_text_font_id;
    notifyActiveVisualEdited();
}

// Overwrites the size of each readout as well, including sizes set singly. The clamped value is
// what gets copied, so global and single sizes agree afterwards.
void CreateSession::setGlobalValueTextSizeScale (float scale)
{
    if (activeDraft == nullptr || ! std::isfinite (scale))
        return;
    auto& v = activeDraft->visual;
    v.value_text_size_scale = clampReadoutSizeScale (scale);
    for (const char* c : readoutParameterIds)
        v.*(valueTextStyleFields (c)->sizeScale) = v.value_text_size_scale;
    notifyActiveVisualEdited();
}

// Font and size are copied into each readout, while colour is inherited by switching the custom
// flag off.
void CreateSession::applyGlobalReadoutStyleToAll()
{
    if (activeDraft == nullptr)
        return;
    auto& v = activeDraft->visual;
    const auto font = globalFontIdOf (v);
    const auto size = clampReadoutSizeScale (v.value_text_size_scale);
    for (const char* c : readoutParameterIds)
    {
        const auto style = *valueTextStyleFields (c);
        v.*style.fontId = font;
        v.*style.sizeScale = size;
        v.*(valueColourFields (c)->hasCustom) = false; // the stored colour stays for a later switch back
    }
    notifyActiveVisualEdited();
}

bool CreateSession::selectionHasValueReadout() const { return selectedIsReadout(); }
bool CreateSession::canEditSelectedReadout() const { return selectedIsReadout(); }

// The custom colour counts only while its flag is set. Otherwise the global colour is returned,
// also for a selection that has no readout.
juce::Colour CreateSession::getSelectedValueColour() const
{
    if (activeDraft == nullptr)
        return defaultValueTextColour;
    const auto& v = activeDraft->visual;
    if (selectedHasCustomValueColour())
        return v.*(valueColourFields (selection.parameter)->colour);
    return v.value_text_colour;
}

// The readout test must come first: it rules out a missing draft and a parameter without colour
// fields before either is dereferenced.
bool CreateSession::selectedHasCustomValueColour() const
{
    return selectedIsReadout() && activeDraft->visual.*(valueColourFields (selection.parameter)->hasCustom);
}

// Falls back in two steps: the default font without a draft, the global font when the selection
// has no readout.
juce::String CreateSession::getSelectedValueFontId() const
{
    if (activeDraft == nullptr)
        return defaultFontId;
    if (! selectedIsReadout())
        return activeDraft->visual.value_text_font_id;
    return activeDraft->visual.*(valueTextStyleFields (selection.parameter)->fontId);
}

float CreateSession::getSelectedValueSizeScale() const
{
    if (! selectedIsReadout())
        return 1.0f;
    return activeDraft->visual.*(valueTextStyleFields (selection.parameter)->sizeScale);
}

// Colour and flag are set together, because the getter ignores a stored colour whose flag is off.
void CreateSession::setSelectedValueColour (juce::Colour colour)
{
    if (! selectedIsReadout())
        return;
    const auto fields = *valueColourFields (selection.parameter);
    activeDraft->visual.*fields.colour = colour;
    activeDraft->visual.*fields.hasCustom = true;
    notifyActiveVisualEdited();
}

// Wipes the stored colour to fully transparent as well as clearing the flag, so unlike
// applyGlobalReadoutStyleToAll it leaves no colour to switch back to.
void CreateSession::clearSelectedValueColour()
{
    if (! selectedIsReadout())
        return;
    const auto fields = *valueColourFields (selection.parameter);
    activeDraft->visual.*fields.colour = juce::Colour (0x00000000);
    activeDraft->visual.*fields.hasCustom = false;
    notifyActiveVisualEdited();
}

// An id that normalises to empty gives the readout the global font id instead of an empty one.
void CreateSession::setSelectedValueFont (const juce::String& fontId)
{
    if (! selectedIsReadout())
        return;
    auto& v = activeDraft->visual;
    const auto id = normaliseFontId (fontId);
    v.*(valueTextStyleFields (selection.parameter)->fontId) = id.isEmpty() ? v.value_text_font_id : id;
    notifyActiveVisualEdited();
}

void CreateSession::setSelectedValueSizeScale (float scale)
{
    if (! selectedIsReadout() || ! std::isfinite (scale))
        return;
    activeDraft->visual.*(valueTextStyleFields (selection.parameter)->sizeScale) = clampReadoutSizeScale (scale);
    notifyActiveVisualEdited();
}

// Copies the global font and size into this readout and drops its custom colour. Observers are
// told once, and only if something differed.
void CreateSession::resetSelectedReadoutStyle()
{
    if (! selectedIsReadout())
        return;
    auto& v = activeDraft->visual;
    const auto style = *valueTextStyleFields (selection.parameter);
    const auto colour = *valueColourFields (selection.parameter);

    bool changed = storeIfChanged (v.*style.fontId, globalFontIdOf (v));
    // The |= operator evaluates its right side even when changed is already true; a
    // short-circuiting || would skip the store.
    changed |= storeIfChanged (v.*style.sizeScale, clampReadoutSizeScale (v.value_text_size_scale));
    // A colour kept behind a cleared flag is left alone here, since it is not in use and wiping it
    // would not alter what is shown.
    if (v.*colour.hasCustom)
    {
        v.*colour.colour = juce::Colour (0x00000000);
        v.*colour.hasCustom = false;
        changed = true;
    }
    if (changed)
        notifyActiveVisualEdited();
}

//==============================================================================
bool CreateSession::isControlSelected() const
{
    return activeDraft != nullptr && isControlKind (selection.kind);
}

// Wider than selectedIsControl: a control kind passes even when its id has no offset fields, in
// which case getSelectedControlOffset reports zero.
bool CreateSession::selectionHasPlacement() const
{
    return activeDraft != nullptr && (isControlKind (selection.kind) || hasValueReadout (selection.parameter));
}

juce::Point<int> CreateSession::getSelectedControlOffset() const
{
    if (! selectedIsControl())
        return {};
    const auto f = *controlOffsetFields (selection.id);
    return { activeDraft->visual.*f.x, activeDraft->visual.*f.y };
}

// Clamps on reading, so an out-of-range stored scale is reported within limits while the field
// itself stays untouched.
float CreateSession::getSelectedControlScale() const
{
    if (! selectedIsControl())
        return 1.0f;
    return clampControlScale (activeDraft->visual.*(*controlScaleField (selection.id)));
}

bool CreateSession::isSelectedControlHidden() const
{
    return selectedIsControl() && activeDraft->visual.*(controlHiddenLockedFields (selection.id)->hidden);
}

bool CreateSession::isSelectedControlLocked() const
{
    return selectedIsControl() && activeDraft->visual.*(controlHiddenLockedFields (selection.id)->locked);
}

juce::Point<int> CreateSession::getSelectedValueOffset() const
{
    if (! selectedIsReadout())
        return {};
    const auto f = *valueOffsetFields (selection.parameter);
    return { activeDraft->visual.*f.x, activeDraft->visual.*f.y };
}

// Only offsets are stored, so the requested position is converted using half the panel's size and
// the control's default position. One axis is written per call and the other keeps its value.
void CreateSession::placeSelectedControl (float position, bool vertical)
{
    if (! selectedIsControl() || ! std::isfinite (position))
        return;
    auto& v = activeDraft->visual;
    const auto fields = *controlOffsetFields (selection.id);
    const auto home = defaultControlPosition (v, selection);
    const int offset = vertical ? placedControlOffset (visualHalfHeight (v), position, home.y)
                                : placedControlOffset (visualHalfWidth (v), position, home.x);
    if (storeIfChanged (v.*(vertical ? fields.y : fields.x), offset))
        notifyActiveVisualEdited();
}

void CreateSession::setSelectedControlX (float x) { placeSelectedControl (x, false); }
void CreateSession::setSelectedControlY (float y) { placeSelectedControl (y, true); }

// Writes both axes and notifies even when neither changed, unlike placeSelectedControl.
void CreateSession::setSelectedControlOffset (juce::Point<int> offset)
{
    if (! selectedIsControl())
        return;
    const auto f = *controlOffsetFields (selection.id);
    activeDraft->visual.*f.x = clampFaceplateOffset (offset.x);
    activeDraft->visual.*f.y = clampFaceplateOffset (offset.y);
    notifyActiveVisualEdited();
}

void CreateSession::setSelectedValueOffset (juce::Point<int> offset)
{
    if (! selectedIsReadout())
        return;
    const auto f = *valueOffsetFields (selection.parameter);
    activeDraft->visual.*f.x = clampFaceplateOffset (offset.x);
    activeDraft->visual.*f.y = clampFaceplateOffset (offset.y);
    notifyActiveVisualEdited();
}

void CreateSession::setSelectedControlScale (float scale)
{
    if (! selectedIsControl() || ! std::isfinite (scale))
        return;
    auto& stored = activeDraft->visual.*(*controlScaleField (selection.id));
    const auto next = clampControlScale (scale);
    // The difference is taken from the stored scale, not from the last request, so a run of tiny
    // steps in one direction still takes effect once it adds up to the threshold. Clamping first
    // means that pushing further past a limit already reached changes nothing.
    if (std::abs (next - stored) < scaleChangeThreshold)
        return;
    stored = next;
    notifyActiveVisualEdited();
}

void CreateSession::resetSelectedControlScale()
{
    if (! selectedIsControl())
        return;
    auto& stored = activeDraft->visual.*(*controlScaleField (selection.id));
    // A scale closer to 1 than the threshold counts as reset already and is left as it is.
    if (std::abs (stored - 1.0f) < scaleChangeThreshold)
        return;
    stored = 1.0f;
    notifyActiveVisualEdited();
}

void CreateSession::setSelectedControlHidden (bool hidden)
{
    // The order matters: storeIfChanged runs only after the selection is known to have these
    // fields, and its result decides whether to notify.
    if (selectedIsControl()
        && storeIfChanged (activeDraft->visual.*(controlHiddenLockedFields (selection.id)->hidden), hidden))
        notifyActiveVisualEdited();
}

void CreateSession::setSelectedControlLocked (bool locked)
{
    if (selectedIsControl()
        && storeIfChanged (activeDraft->visual.*(controlHiddenLockedFields (selection.id)->locked), locked))
        notifyActiveVisualEdited();
}

// A selection can be both a control and a readout, and then both offsets return to zero.
void CreateSession::resetSelectedOffsets()
{
    if (activeDraft == nullptr)
        return;
    auto& v = activeDraft->visual;
    // Collects the results so that one notification covers all stores. With x at 12 and y at 0,
    // the first store returns true and the second false, and observers are told once.
    bool changed = false;
    if (selectedIsControl())
    {
        const auto f = *controlOffsetFields (selection.id);
        changed |= storeIfChanged (v.*f.x, 0);
        changed |= storeIfChanged (v.*f.y, 0);
    }
    if (selectedIsReadout())
    {
        const auto f = *valueOffsetFields (selection.parameter);
        changed |= storeIfChanged (v.*f.x, 0);
        changed |= storeIfChanged (v.*f.y, 0);
    }
    if (changed)
        notifyActiveVisualEdited();
}

void CreateSession::snapSelectedPlacement (int step)
{
    if (activeDraft == nullptr || ! (isControlKind (selection.kind) || hasValueReadout (selection.parameter)))
        return;

    auto& v = activeDraft->visual;
    // The clamp comes after the snap, so a value snapped beyond the range ends on the limit, which
    // need not be a multiple of step.
    const auto snap = [step] (int value) { return clampFaceplateOffset (snapToStep (value, step)); };
    bool changed = false;
    if (selectedIsControl())
    {
        const auto f = *controlOffsetFields (selection.id);
        changed |= storeIfChanged (v.*f.x, snap (v.*f.x));
        changed |= storeIfChanged (v.*f.y, snap (v.*f.y));
    }
    if (selectedIsReadout())
    {
        const auto f = *valueOffsetFields (selection.parameter);
        changed |= storeIfChanged (v.*f.x, snap (v.*f.x));
        changed |= storeIfChanged (v.*f.y, snap (v.*f.y));
    }
    if (changed)
        notifyActiveVisualEdited();
}

//==============================================================================
bool CreateSession::selectedHasInteractionFeel() const
{
    return activeDraft != nullptr && getControlFeelFields (selection.id).has_value();
}

// Narrower than selectedHasInteractionFeel: an element may have drag and wheel fields but a null
// response pointer, which must not be dereferenced.
bool CreateSession::selectedHasVisualResponse() const
{
    if (activeDraft == nullptr)
        return false;
    const auto feel = getControlFeelFields (selection.id);
    return feel && feel->response != nullptr;
}

// Without feel fields the default is returned; otherwise the stored percentage is clamped on
// reading and not written back.
int CreateSession::getSelectedDragSensitivity() const
{
    if (! selectedHasInteractionFeel())
        return defaultDragSensitivityPct;
    return clampDragSensitivityPct (activeDraft->visual.*(getControlFeelFields (selection.id)->drag));
}

int CreateSession::getSelectedWheelSensitivity() const
{
    if (! selectedHasInteractionFeel())
        return defaultWheelSensitivityPct;
    return clampWheelSensitivityPct (activeDraft->visual.*(getControlFeelFields (selection.id)->wheel));
}

// Zero stands for an element without a response field, as well as for no draft.
int CreateSession::getSelectedVisualResponseMs() const
{
    if (! selectedHasVisualResponse())
        return 0;
    return clampVisualResponseMs (activeDraft->visual.*(getControlFeelFields (selection.id)->response));
}

// The value is clamped before it is compared, so a request beyond a limit that is already stored
// does not notify.
void CreateSession::setSelectedDragSensitivity (int pct)
{
    if (selectedHasInteractionFeel()
        && storeIfChanged (activeDraft->visual.*(getControlFeelFields (selection.id)->drag), clampDragSensitivityPct (pct)))
        notifyActiveVisualEdited();
}

void CreateSession::setSelectedWheelSensitivity (int pct)
{
    if (selectedHasInteractionFeel()
        && storeIfChanged (activeDraft->visual.*(getControlFeelFields (selection.id)->wheel), clampWheelSensitivityPct (pct)))
        notifyActiveVisualEdited();
}

void CreateSession::setSelectedVisualResponseMs (int ms)
{
    if (selectedHasVisualResponse()
        && storeIfChanged (activeDraft->visual.*(getControlFeelFields (selection.id)->response), clampVisualResponseMs (ms)))
        notifyActiveVisualEdited();
}

// Drag and wheel return to defaults common to all elements, while the response time returns to the
// default that comes with the element's own feel fields.
void CreateSession::resetSelectedInteractionFeel()
{
    if (! selectedHasInteractionFeel())
        return;
    auto& v = activeDraft->visual;
    const auto feel = *getControlFeelFields (selection.id);
    bool changed = storeIfChanged (v.*feel.drag, defaultDragSensitivityPct);
    changed |= storeIfChanged (v.*feel.wheel, defaultWheelSensitivityPct);
    // Elements without a visual response have a null member pointer here, so the store has to be
    // skipped for them.
    if (feel.response != nullptr)
        changed |= storeIfChanged (v.*feel.response, feel.defaultResponseMs);
    if (changed)
        notifyActiveVisualEdited();
}
