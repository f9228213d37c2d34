#pragma once

#include "../Model/CreateSelection.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

class CreateSession;

namespace marivolute::create
{
/** Where the three mapping cards go in a panel of that size; pure. The
    cards stack below 220 px of content width and sit in a row from there;
    with their minimum sizes they may run past the panel's edge. */
struct SoundMappingLayout
{
    bool stacked = false;
    std::array<juce::Rectangle<int>, 3> cards;
};

SoundMappingLayout layoutSoundMappingCards (int width, int height);

/** "single core" for a one-core draft, else "core 2 lane" or "core 1 lane"
    by the auditioned core. */
juce::String soundMappingLaneText (const CreateSession* session);

/** The "Sound" inspector tab: for the selected element, which control the
    user touches, which host parameter it drives and which core lane hears
    it, as three numbered cards joined by arrows. It has no controls; the
    lane is read from the session at each paint. Message thread only. */
class CreateSoundMappingPanel : public juce::Component
{
public:
    explicit CreateSoundMappingPanel (CreateSession* session);
    ~CreateSoundMappingPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void setSelectedTarget (const CreateSelectedTarget& target);
    const CreateSelectedTarget& getSelectedTarget() const noexcept { return selectedTarget; }

private:
    CreateSession* createSession;
    CreateSelectedTarget selectedTarget;
    juce::Label titleLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateSoundMappingPanel)
};
} // namespace marivolute::create
