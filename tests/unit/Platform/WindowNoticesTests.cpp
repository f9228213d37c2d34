// The display server's notices of a window's size, read through a
// connection of our own, without waiting.

#include "Platform/WindowNotices.h"
#include "../UI/WindowTestKit.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cmath>

namespace platform = marivolute::platform;

namespace
{
/** A 300 x 200 window on the desktop; px converts its sizes to the
    server's pixels. */
struct DesktopWindow
{
    DesktopWindow()
    {
        window.setSize (300, 200);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    // Needs the peer that addToDesktop made, so it works only once the constructor has run. It
    // rounds to the nearest pixel: 300 at a scale of 1.5 gives 450.
    int px (int size) const { return (int) std::lround (size * window.getPeer()->getPlatformScaleFactor()); }

    juce::Component window;
};
} // namespace

TEST (WindowNotices, TellsOfAWindowsNewSizeOnceTheServerHasIt)
{
    UITEST_REQUIRE_DISPLAY();

    DesktopWindow desk;
    auto& window = desk.window;
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    platform::WindowNotices notices (peer->getNativeHandle());
    ASSERT_TRUE (notices.isWatching());
    const auto first = notices.read();
    EXPECT_EQ (first.width, desk.px (300));
    EXPECT_EQ (first.height, desk.px (200));

    window.setSize (420, 260);
    // Each read hands over only the notices that came since the one before, so they are summed
    // across the polls; a single read might miss the one that counted.
    int seen = 0;
    platform::WindowNotices::Read last = first;
    uitest::pumpUntil ([&]
    {
        last = notices.read();
        seen += last.notices;
        return last.width == desk.px (420);
    }, 10000);
    EXPECT_GE (seen, 1);
    EXPECT_EQ (last.width, desk.px (420));
    EXPECT_EQ (last.height, desk.px (260));
    EXPECT_EQ (notices.read().notices, 0) << "a notice is read once";
}

TEST (WindowNotices, AMarkOnTheWindowComesBackOnce)
{
    UITEST_REQUIRE_DISPLAY();

    DesktopWindow desk;
    auto& window = desk.window;
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    platform::WindowNotices notices (peer->getNativeHandle());
    ASSERT_TRUE (notices.isWatching());
    EXPECT_EQ (notices.read().marks, 0);

    window.setSize (420, 260);
    // The resize is read to its end first, so the mark is set on a window whose new width has
    // already arrived.
    uitest::pumpUntil ([&] { return notices.read().width == desk.px (420); }, 10000);
    notices.mark();
    int marks = 0;
    // Marks are added up because a read uses them up; the sum would show a mark that came back
    // twice in one read.
    uitest::pumpUntil ([&]
    {
        marks += notices.read().marks;
        return marks > 0;
    }, 10000);
    EXPECT_EQ (marks, 1);
    EXPECT_EQ (notices.read().marks, 0) << "a mark is read once";
}

TEST (WindowNotices, NoWindowIsNotWatched)
{
    // A null handle is allowed: the object can still be read, and gives zeros rather than a size.
    platform::WindowNotices notices (nullptr);
    EXPECT_FALSE (notices.isWatching());
    const auto read = notices.read();
    EXPECT_EQ (read.notices, 0);
    EXPECT_EQ (read.width, 0);
}
