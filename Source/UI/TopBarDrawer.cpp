/*
 * Moves and lays out the drawer and turns the mouse into hovers, presses and clicks. A press sets
 * opening and starts the timer; each tick steps progress, and eased() and reveal() turn that one
 * number into the positions that layout, hit testing and painting share. Hover and press are kept
 * as button indices, -1 for none, which a tick compares with the highlight on show and then fades.
 * The timer stops itself once movement and fades have settled, so code that changes a target has
 * to start it again. setUiScale() must come before the first layout, because the sizes start at
 * zero.
 */
#include "TopBarDrawer.h"

#include "../Util/Rounding.h"
#include "UiIcons.h"

#include <cmath>

namespace marivolute::ui
{
namespace
{
// At 60 ticks a second a full run lasts 21 / 60 = 0.35 s.
constexpr float tickStep = 1.0f / 21.0f;   // a full opening or closing takes 21 ticks
// After 20 ticks of an opening progress is about 0.952, so the 21st is the first to pass this; the
// first tick of a closing falls below it again.
constexpr float openThreshold = 0.985f;

/** amount moves toward target by the fraction, snapping within 0.01. */
float approach (float amount, float target, float fraction)
{
    // From 0 to 1 with a fraction of 0.22 the values run 0.22, 0.39, 0.53 and so on. The gap
    // shrinks without closing, so the snap is what makes the amount equal its target.
    return std::abs (target - amount) > 0.01f ? amount + (target - amount) * fraction : target;
}

int halfDown (int z)
{
    // An odd side puts its extra pixel right and below: 13 gives 6 before the centre and 7 after
    // it.
    return z / 2;
}
} // namespace

TopBarDrawer::TopBarDrawer()
    : mouseScreenPosition ([] { return juce::Desktop::getMousePosition(); }),
      mouseButtonDownOnDrawer ([this] { return isMouseButtonDown (false); })
{
    createButton.setName ("create");
    helpButton.setName ("help");
    feedbackButton.setName ("feedback");

    icons[0] = createIconFromResource ("header_icon_flask_svg");
    icons[1] = createIconFromResource ("header_icon_question_svg");
    icons[2] = createIconFromResource ("header_icon_bug_svg");
    chevronRight = createIconFromResource ("header_icon_chevron_right_svg");
    chevronLeft = createIconFromResource ("header_icon_chevron_left_svg");

    setInterceptsMouseClicks (true, true);

    for (int i = 0; i < 3; ++i)
    {
        auto* b = button (i);
        addChildComponent (b);
        // Moves over a button reach the drawer's own handlers this way, and so do presses, which
        // mouseDown() has to tell from its own.
        b->addMouseListener (this, false);
        b->onStateChange = [this]
        {
            // Hover and press indices run from -1 to 2, so -2 matches none and the next tick works
            // the highlight out afresh.
            highlightIndex = -2;
            startTimerIfStopped();
            repaint();
        };
    }
}

TopBarDrawer::~TopBarDrawer()
{
    stopTimer();
    for (int i = 0; i < 3; ++i)
        button (i)->removeMouseListener (this);
    chevronLeft.reset();
    chevronRight.reset();
    for (auto& icon : icons)
        icon.reset();
}

juce::ImageButton* TopBarDrawer::button (int index)
{
    // Any index but 0 and 1 gives the feedback button, -1 included, so callers must rule out
    // "none" first.
    switch (index)
    {
        case 0: return &createButton;
        case 1: return &helpButton;
        default: return &feedbackButton;
    }
}

void TopBarDrawer::startTimerIfStopped()
{
    // Starting a running timer resets its countdown, and a stream of mouse moves could then hold
    // the ticks back.
    if (! isTimerRunning())
        startTimerHz (60);
}

juce::String TopBarDrawer::getTooltip()
{
    if (! handleRect().contains (localMouse().toFloat()))
        return {};
    return shown && opening ? "Close the tools" : "Open the tools: Help and Report Bug";
}

juce::Point<int> TopBarDrawer::localMouse() const
{
    // A null source component means the point is in screen coordinates.
    return getLocalPoint (nullptr, mouseScreenPosition ? mouseScreenPosition() : juce::Desktop::getMousePosition());
}

//==============================================================================
float TopBarDrawer::scale() const noexcept
{
    return (float) juce::jmax (getHeight(), 1) / 56.0f;
}

float TopBarDrawer::eased() const
{
    // At rest the answer comes from shown and not from progress, so the result can change as soon
    // as shown is set or the timer starts.
    if (! isTimerRunning())
        return shown ? 1.0f : 0.0f;
    if (progress <= 0.0f)
        return 0.0f;
    if (progress >= 1.0f)
        return 1.0f;
    // A cubic that starts fast and settles slowly: progress 0.5 gives 1 - 0.125 = 0.875.
    const float q = 1.0f - progress;
    return 1.0f - q * q * q;
}

float TopBarDrawer::reveal() const
{
    // The icons wait for the panel: 0 up to progress 0.42, 0.5 at 0.61 and 1 from 0.80 on.
    return juce::jlimit (0.0f, 1.0f, (progress - 0.42f) / 0.38f);
}

juce::Rectangle<float> TopBarDrawer::panelRect() const
{
    const float s = scale();
    // At scale 1 the closed panel starts at -90, which leaves 60 of its 150 in view; open, it
    // starts at 0.
    const float o = -(float) (panelWidth - handleWidth) * s * (1.0f - eased());
    return { o, 9.0f * s, (float) panelWidth * s, 36.0f * s };
}

juce::Rectangle<float> TopBarDrawer::handleRect() const
{
    const float s = scale();
    const float o = -(float) (panelWidth - handleWidth) * s * (1.0f - eased());
    // The last 18 units of the panel: x 42 to 60 when closed and 132 to 150 when open, at scale 1.
    return { o + 141.0f * s - 9.0f * s, 27.0f * s - 14.0f * s, 18.0f * s, 28.0f * s };
}

//==============================================================================
void TopBarDrawer::resetAccentColour()
{
    accent = juce::Colour (accentArgb);
    for (int i = 0; i < 3; ++i)
    {
        auto* b = button (i);
        // This wipes the tooltips too, so an owner that wants one must set it after a reset.
        b->setImages (false, true, true, {}, 1.0f, {}, {}, 1.0f, {}, {}, 1.0f, {});
        b->setTooltip ({});
    }
    if (iconSize > 0)
        relayout();
}

void TopBarDrawer::setAccentColour (juce::Colour)
{
    if (accent != juce::Colour (accentArgb))
    {
        resetAccentColour();
        repaint();
    }
}

void TopBarDrawer::setUiScale (float)
{
    iconSize = 22;
    panelWidth = 150;
    handleWidth = 60;
    relayout();
}

void TopBarDrawer::setDrawerEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;
    if (! enabled)
    {
        createButton.setVisible (false);
        createButton.setBounds ({});
        createButton.setInterceptsMouseClicks (false, false);
        // With Create hidden and the drawer closed, a tick no longer looks for a hover, so a stale
        // index would stay.
        if (hoverIndex == 0)
            hoverIndex = -1;
        if (pressedIndex == 0)
            pressedIndex = -1;
    }
    relayout();
    repaint();
}

void TopBarDrawer::resized()
{
    if (iconSize > 0)
        relayout();
}

void TopBarDrawer::relayout()
{
    const float s = scale();
    const float e = eased();
    const float o = -(float) (panelWidth - handleWidth) * s * (1.0f - e);
    const float t = reveal();
    const float k = 0.25f + 0.75f * t;

    const bool showIcons = t > 0.01f;
    const bool fullyOpen = shown && progress >= openThreshold;
    const bool moving = opening ? progress < 1.0f : progress > 0.0f;
    const int centreY = roundHalfEven (27.0 * s);

    // The floor keeps a shrunken icon's area usable: at scale 1 and k = 0.25 the side would be
    // about 5.5, and becomes 12.
    const auto side = [] (double size) { return juce::jmax (12, roundHalfEven (size)); };

    if (enabled)
    {
        const int z = side (iconSize * s);
        createButton.setVisible (true);
        createButton.setAlpha (0.0f);
        // The e terms cancel: 111 - 90e - 90(1 - e) = 21, so Create stays put while the panel
        // slides beneath it.
        createButton.setBounds (roundHalfEven (s * (111.0f - 90.0f * e) + o) - halfDown (z), centreY - halfDown (z), z, z);
        // During a run the press falls through to the drawer, whose mouseDown() finds the icon by
        // its bounds.
        createButton.setInterceptsMouseClicks (! moving || fullyOpen, false);
    }
    else
    {
        createButton.setVisible (false);
        createButton.setBounds ({});
        createButton.setInterceptsMouseClicks (false, false);
    }

    const int z = side (iconSize * s * k);
    // Centres within the panel; closed, at scale 1, they lie at -39 and -9, left of the drawer's
    // edge.
    const float xs[] = { 51.0f, 81.0f };
    juce::ImageButton* revealed[] = { &helpButton, &feedbackButton };
    for (int i = 0; i < 2; ++i)
    {
        auto* b = revealed[i];
        b->setVisible (showIcons);
        b->setAlpha (0.0f);
        b->setBounds (roundHalfEven (xs[i] * s + o) - halfDown (z), centreY - halfDown (z), z, z);
        b->setInterceptsMouseClicks (fullyOpen && showIcons, false);
    }
}

//==============================================================================
void TopBarDrawer::timerCallback()
{
    const float before = progress;
    const int highlightBefore = highlightIndex;
    const bool pressedBefore = highlightPressed;
    const float amountBefore = highlightAmount, handleBefore = handleHoverAmount;

    progress = opening ? juce::jmin (progress + tickStep, 1.0f) : juce::jmax (progress - tickStep, 0.0f);
    // Float steps of 1/21 do not sum to exactly 1: without the snap, rounding
    // could add a 22nd tick to a full run.
    if (progress > 1.0f - 1.0e-4f)
        progress = 1.0f;
    else if (progress < 1.0e-4f)
        progress = 0.0f;
    if (progress != before)
        relayout();

    if (opening && progress >= 1.0f)
    {
        progress = 1.0f;
        relayout();
    }
    else if (! opening && progress <= 0.0f)
    {
        progress = 0.0f;
        // shown holds until the closing run has ended, and must drop before relayout(), which
        // reads it.
        shown = false;
        relayout();
    }

    updateHandleHover();

    const bool active = shown || createButton.isVisible();
    if (active)
        updateHoverIndex();

    int pressedNow = pressedIndex;
    // A button that took the press itself leaves pressedIndex at -1, so its own down state is
    // asked.
    if (active && pressedNow < 0)
        for (int i = 0; i < 3; ++i)
            if (button (i)->isVisible() && button (i)->isDown())
            {
                pressedNow = i;
                break;
            }

    const int shownIndex = active ? (pressedNow >= 0 ? pressedNow : hoverIndex) : -1;
    const bool shownPressed = pressedNow >= 0;
    if (shownIndex != highlightIndex || shownPressed != highlightPressed)
    {
        highlightIndex = shownIndex;
        highlightPressed = shownPressed;
        if (shownIndex >= 0)
        {
            // Going straight from one icon to another moves the label at once, while
            // highlightAmount carries on from its present value.
            labelIndex = shownIndex;
            labelPressed = shownPressed;
            highlightTarget = 1.0f;
        }
        else
        {
            highlightTarget = 0.0f;
        }
    }

    highlightAmount = approach (highlightAmount, highlightTarget, 0.22f);
    if (highlightAmount <= 0.001f && highlightIndex < 0)
    {
        // The last highlighted icon keeps its label until its highlight has faded.
        labelIndex = -1;
        labelPressed = false;
    }
    handleHoverAmount = approach (handleHoverAmount, handleHoverTarget, 0.24f);

    if (progress != before || highlightIndex != highlightBefore || highlightPressed != pressedBefore
        || highlightAmount != amountBefore || handleHoverAmount != handleBefore)
        repaint();

    const bool atEnd = opening ? progress >= 1.0f : progress <= 0.0f;
    if (atEnd && std::abs (highlightAmount - highlightTarget) <= 0.001f
        && std::abs (handleHoverAmount - handleHoverTarget) <= 0.001f)
        stopTimer();
}

void TopBarDrawer::updateHoverIndex()
{
    int index = -1;
    // While a button is held on the drawer itself nothing counts as hovered; pressedIndex carries
    // the highlight instead.
    if (! (mouseButtonDownOnDrawer && mouseButtonDownOnDrawer()))
    {
        const auto mouse = localMouse();
        for (int i = 0; i < 3; ++i)
            if (button (i)->isVisible() && button (i)->getBounds().contains (mouse))
            {
                index = i;
                break;
            }
    }

    if (index != hoverIndex)
    {
        hoverIndex = index;
        highlightIndex = -2;
        startTimerIfStopped();
        repaint();
    }
}

void TopBarDrawer::updateHandleHover()
{
    const bool moving = opening ? progress != 1.0f : progress != 0.0f;
    const auto handle = handleRect();
    // The handle stays lit for the whole run, and the mouse decides again once it ends.
    const float target = moving ? 1.0f : (handle.contains (localMouse().toFloat()) ? 1.0f : 0.0f);

    if (target != handleHoverTarget)
    {
        handleHoverTarget = target;
        startTimerIfStopped();
        repaint (juce::Rectangle<float> (handle.getX() - 4.0f, handle.getY() - 4.0f, handle.getWidth() + 8.0f,
                                         handle.getHeight() + 8.0f)
                     .toNearestInt());
    }
}

//==============================================================================
bool TopBarDrawer::hitTest (int x, int y)
{
    const float s = scale();
    const auto r = panelRect().getIntersection (getLocalBounds().toFloat());
    const float right = r.isEmpty() ? 0.0f : r.getRight();

    // The full height counts, up to the panel's right edge but at least the closed tab's width;
    // clicks further right reach what lies beneath.
    if (x >= 0 && x < getWidth() && y >= 0 && y < juce::jmax (getHeight(), 1)
        && (float) x <= juce::jmax ((float) handleWidth * s, right))
        return true;
    return r.contains ((float) x, (float) y);
}

void TopBarDrawer::mouseMove (const juce::MouseEvent&)
{
    updateHandleHover();
    if (shown || createButton.isVisible())
        updateHoverIndex();
}

void TopBarDrawer::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void TopBarDrawer::mouseExit (const juce::MouseEvent&)
{
    const auto mouse = localMouse();
    // Moving onto one of the buttons also sends an exit, though the mouse is still inside the
    // drawer.
    if (hitTest (mouse.x, mouse.y))
    {
        updateHandleHover();
        return;
    }

    if (hoverIndex >= 0)
        startTimerIfStopped();
    hoverIndex = -1;
    if (handleHoverTarget != 0.0f)
        startTimerIfStopped();
    handleHoverTarget = 0.0f;
}

void TopBarDrawer::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return; // a button heard as its listener: it handles its own click

    if ((shown && progress >= openThreshold) || createButton.isVisible())
    {
        const juce::Point<int> position ((int) e.position.x, (int) e.position.y);
        for (int i = 0; i < 3; ++i)
        {
            auto* b = button (i);
            if (b->isVisible() && b->getBounds().contains (position))
            {
                pressedIndex = hoverIndex = labelIndex = highlightIndex = i;
                labelPressed = highlightPressed = true;
                highlightTarget = 1.0f;
                startTimerIfStopped();
                repaint();
                return;
            }
        }
    }

    // A press elsewhere toggles the drawer; during the animation it goes
    // toward the nearer end in eased terms.
    handlePressed = handleRect().contains (e.position);
    handleHoverTarget = 1.0f;
    // Under half open in eased terms a press opens, otherwise it closes. During an opening, 4
    // ticks give 0.47 and still open, 5 give 0.56 and close. This has to be read before shown
    // changes and the timer starts.
    opening = eased() < 0.5f;
    if (opening || progress > 0.0f)
    {
        shown = true;
        if (! opening)
            hoverIndex = -1;
    }
    else
    {
        shown = false;
        hoverIndex = -1;
    }
    startTimerHz (60);
    // Two presses early in one opening both report true, so a listener must accept the same value
    // twice.
    if (onOpenChange)
        onOpenChange (opening);
}

void TopBarDrawer::mouseUp (const juce::MouseEvent&)
{
    if (pressedIndex >= 0)
    {
        auto* b = button (pressedIndex);
        pressedIndex = -1;
        labelPressed = highlightPressed = false;
        // A release outside the icon cancels the click.
        if (b->isVisible() && b->getBounds().contains (localMouse()))
            b->triggerClick();
        updateHoverIndex();
        startTimerIfStopped();
        repaint();
    }
    else if (handlePressed)
    {
        handlePressed = false;
        updateHandleHover();
        repaint();
    }
}
} // namespace marivolute::ui
