#pragma once

#include "../Assets/PreviewFrames.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace marivolute::ui
{
/** Repaints a component whenever art previews arrive, so what it painted
    without them (an empty art well) is painted again with them. A member of
    the component; message thread only. */
class PreviewRepainter : private PreviewFrames::Listener
{
public:
    explicit PreviewRepainter (juce::Component& owner, PreviewFrames& frames = PreviewFrames::getInstance())
        : component (owner), previews (frames)
    {
        previews.addListener (this);
    }

    ~PreviewRepainter() override { previews.removeListener (this); }

private:
    void previewFramesArrived() override { component.repaint(); }

    juce::Component& component;
    PreviewFrames& previews;

    JUCE_DECLARE_NON_COPYABLE (PreviewRepainter)
};
} // namespace marivolute::ui
