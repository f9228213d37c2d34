#include "MessageLoop.h"

// JUCE's X11 declarations, which its plug-in message thread needs.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
// JUCE's own message thread for plug-ins on Linux, and the loop a host's UI
// thread drives (the same two its other Linux plug-in formats use).
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

namespace marivolute::lv2
{
struct MessageLoopHold::Impl
{
    // JUCE first (the message manager), then the thread that runs it.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::SharedResourcePointer<juce::MessageThread> thread;
};

MessageLoopHold::MessageLoopHold() : impl (std::make_unique<Impl>()) {}
MessageLoopHold::~MessageLoopHold() = default;

struct HostUiLoopHold::Impl
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::SharedResourcePointer<juce::HostDrivenEventLoop> loop;
};

HostUiLoopHold::HostUiLoopHold() : impl (std::make_unique<Impl>()) {}
HostUiLoopHold::~HostUiLoopHold() = default;

void HostUiLoopHold::dispatchPending()
{
    impl->loop->processPendingEvents();
}
} // namespace marivolute::lv2
