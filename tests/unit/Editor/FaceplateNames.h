#pragma once

// Whether what a faceplate prints or draws names the controls it shows:
// each name by its own control (above a knob, by the slider or its readout),
// nearer to it than to any other; each control in its ring and the Color
// slider along its slot; nothing under the panel's rail or light pipe. The
// faults come back as text, empty when there are none.

#include "Editor/FaceplateArrangement.h"
#include "Editor/FaceplateMarkings.h"

#include <juce_graphics/juce_graphics.h>
#include <array>
#include <cmath>

namespace faceplatenames
{
using marivolute::faceplate::PanelMarkings;
namespace fp = marivolute::faceplate;

/** The parts of a faceplate as shown: the six controls, then the HQ switch
    (empty when not shown), and the six readouts, in one coordinate space. */
struct Shown
{
    std::array<juce::Rectangle<float>, fp::numControls + 1> controls;
    std::array<juce::Rectangle<float>, fp::numControls> readouts;
};

inline Shown shownOf (const fp::FaceplateArrangement& a)
{
    Shown s;
    for (int c = 0; c < fp::numControls; ++c)
    {
        s.controls[(size_t) c] = a.visible[(size_t) c] ? a.controls[(size_t) c].toFloat() : juce::Rectangle<float>();
        s.readouts[(size_t) c] = a.visible[(size_t) c] ? a.readouts[(size_t) c].toFloat() : juce::Rectangle<float>();
    }
    s.controls[fp::numControls] = a.hqVisible ? a.hqSwitch.toFloat() : juce::Rectangle<float>();
    return s;
}

/** The gap between two boxes (0 when they touch or meet). */
inline float gapBetween (juce::Rectangle<float> a, juce::Rectangle<float> b)
{
    const float dx = juce::jmax (0.0f, juce::jmax (a.getX() - b.getRight(), b.getX() - a.getRight()));
    const float dy = juce::jmax (0.0f, juce::jmax (a.getY() - b.getBottom(), b.getY() - a.getBottom()));
    return std::hypot (dx, dy);
}

inline const char* partName (int control)
{
    return control < fp::numControls ? fp::controlNames[control] : "hq";
}

/** A name (caption c of PanelMarkings order: the six controls, then HQ)
    placed at box: faults when it does not name its own control. */
inline juce::String misplacedName (const Shown& s, int c, juce::Rectangle<float> box)
{
    const juce::String name = juce::String (partName (c)) + " name " + box.toString();
    const auto& own = s.controls[(size_t) c];
    if (own.isEmpty())
        return name + " names a control not shown\n";
    juce::String faults;
    for (size_t o = 0; o < s.controls.size(); ++o)
        if (box.intersects (s.controls[o]))
            faults << name << " lies on the " << partName ((int) o) << " control\n";
    for (size_t o = 0; o < s.readouts.size(); ++o)
        if (box.intersects (s.readouts[o]))
            faults << name << " lies on the " << partName ((int) o) << " readout\n";

    // Beside its own control or readout, nearer to them than to any other.
    auto nearness = [&s] (int o, juce::Rectangle<float> b)
    {
        float d = gapBetween (b, s.controls[(size_t) o]);
        if (o < fp::numControls && ! s.readouts[(size_t) o].isEmpty())
            d = juce::jmin (d, gapBetween (b, s.readouts[(size_t) o]));
        return d;
    };
    const float mine = nearness (c, box);
    if (mine > box.getHeight())
        faults << name << " is " << mine << " px from its control\n";
    for (int o = 0; o < (int) s.controls.size(); ++o)
        if (o != c && ! s.controls[(size_t) o].isEmpty() && nearness (o, box) <= mine)
            faults << name << " is as near to the " << partName (o) << " control\n";

    // A knob's name stands over it.
    if (c <= fp::width && (box.getBottom() > own.getY() + 1.0f || std::abs (box.getCentreX() - own.getCentreX()) > own.getWidth() * 0.1f))
        faults << name << " does not stand over its knob " << own.toString() << "\n";
    return faults;
}

/** Faults of printed or drawn markings against the controls shown: names,
    rings, the slot and the bars. */
inline juce::String markingFaults (const Shown& s, const PanelMarkings& m)
{
    juce::String faults;
    for (int c = 0; c < PanelMarkings::numCaptions; ++c)
        if (m.captions[(size_t) c].text.isNotEmpty())
            faults << misplacedName (s, c, m.captions[(size_t) c].box);

    const int ringControl[PanelMarkings::numRings] = { fp::rate, fp::depth, fp::offset, fp::width, fp::mix, fp::numControls };
    for (int r = 0; r < PanelMarkings::numRings; ++r)
    {
        const auto& ring = m.rings[(size_t) r];
        const auto& control = s.controls[(size_t) ringControl[r]];
        if (ring.radius <= 0.0f || control.isEmpty())
            continue;
        const float side = control.getWidth();
        if (ring.centre.getDistanceFrom (control.getCentre()) > juce::jmax (2.0f, side * 0.06f))
            faults << partName (ringControl[r]) << " ring at " << ring.centre.toString() << " off its control " << control.toString() << "\n";
        if (r < PanelMarkings::hqRing && ring.radius < side * 0.4f)
            faults << partName (ringControl[r]) << " ring of radius " << ring.radius << " inside its control " << control.toString() << "\n";
    }

    const auto& slider = s.controls[fp::color];
    if (! slider.isEmpty() && ! m.sliderSlot.isEmpty()
        && (std::abs (m.sliderSlot.getCentreY() - slider.getCentreY()) > 2.0f || std::abs (m.sliderSlot.getX() - slider.getX()) > 2.0f
            || std::abs (m.sliderSlot.getRight() - slider.getRight()) > 2.0f))
        faults << "the slot " << m.sliderSlot.toString() << " is not under the slider " << slider.toString() << "\n";

    for (const auto& bar : { m.rail, m.lightPipe })
    {
        if (bar.isEmpty())
            continue;
        for (int c = 0; c < fp::numControls; ++c)
            if (s.readouts[(size_t) c].intersects (bar) || s.controls[(size_t) c].intersects (bar))
                faults << partName (c) << " lies under a bar at " << bar.toString() << "\n";
    }
    return faults;
}

/** The supplied panel's markings where the faceplate draws the panel over face. */
inline PanelMarkings onFaceplate (const PanelMarkings& panel, juce::Rectangle<int> face, juce::Point<int> panelSize)
{
    const float sx = (float) face.getWidth() / (float) panelSize.x, sy = (float) face.getHeight() / (float) panelSize.y;
    auto box = [&] (juce::Rectangle<float> r)
    {
        return juce::Rectangle<float> ((float) face.getX() + r.getX() * sx, (float) face.getY() + r.getY() * sy, r.getWidth() * sx, r.getHeight() * sy);
    };
    auto m = panel;
    for (auto& ring : m.rings)
        ring = { { (float) face.getX() + ring.centre.x * sx, (float) face.getY() + ring.centre.y * sy }, ring.radius * sx };
    for (auto& caption : m.captions)
        caption.box = box (caption.box);
    m.sliderSlot = box (m.sliderSlot);
    m.rail = box (m.rail);
    m.lightPipe = box (m.lightPipe);
    return m;
}
} // namespace faceplatenames
