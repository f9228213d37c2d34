#pragma once

// A plug-in loaded only to process (a render, a headless export) needs no
// display. JUCE 7.0.5's plug-in message thread connects to the X server as
// it starts, whether or not an editor will ever be shown, and Xlib ends the
// whole process when that connection breaks: a host exporting with DISPLAY
// set would die with the display. The windowing layer reconnects by itself
// the first time anything asks for it (an editor, a window, the screens).

namespace marivolute::platform
{
/** Closes the windowing layer's display connection on the message thread,
    soon, unless an editor (whose windows are all the plug-in makes) has
    been made since the plug-in was loaded: a window's cursors and settings
    must stay on the connection they were made on. Call as a plug-in
    instance is made, before its processor; does nothing but on X11. */
void releaseDisplayWhileHeadless();

/** Marks that an editor has been made: from now on the display stays. */
void noteEditorMade() noexcept;

/** Paints the windowing layer still has in flight to the display server
    for a window (an X11 Window handle), after taking in the server's word
    on those it has finished. While one is in flight the windowing layer
    holds back any further paint of that window. 0 but on X11. */
int paintsInFlight (void* nativeWindow);
} // namespace marivolute::platform
