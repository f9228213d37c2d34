/*
 * A guided tour drawn over other components: it dims everything except a target rectangle, rings
 * that target with a pulse and shows a card with the step's text and buttons. The step list comes
 * from CreateTutorialStep, and currentIndex into it decides text, buttons and callbacks. Each
 * change of step, target or requirement runs updateButtons where the buttons are affected, then
 * resized, then a repaint; that order matters because the layout reads button visibility and
 * captions. The requirement text gates moving forward, while Back and Skip ignore it. Ending the
 * tour goes through stopTour first, and the caller then reports the outcome through onFinished or
 * onDismissed.
 */
#include "CreateTutorialOverlay.h"

#include "TourCardLayout.h"

#include "Create/Look/CreateStyle.h"
#include "UI/UiFonts.h"

#include <cmath>

namespace marivolute::create
{
namespace
{
using marivolute::ui::makeUiFontForRole;

int stepCount()
{
    return (int) CreateTutorialStep::getSteps().size();
}
} // namespace

CreateTutorialOverlay::CreateTutorialOverlay()
{
    // The overlay itself has to take part in mouse handling for hitTest to be asked which points
    // it claims.
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);

    for (auto* button : { &backButton, &nextButton, &skipButton, &doItButton })
    {
        button->setLookAndFeel (&lookAndFeel);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button->setColour (juce::TextButton::textColourOffId, CreateStyle::textPrimary());
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        addAndMakeVisible (*button);
    }
    // A property read by name, so the string has to match the one the look-and-feel checks.
    doItButton.getProperties().set ("createCompactText", true);

    backButton.onClick = [this] { goToStep (CreateTutorialStep::previousIndex (currentIndex)); };
    nextButton.onClick = [this] { next(); };
    skipButton.onClick = [this] { skip(); };
    doItButton.onClick = [this]
    {
        // The step is looked up at click time, so the action belongs to the step now showing and
        // not to one captured at construction.
        if (const auto* step = getCurrentStep(); step != nullptr && step->hasAction && onStepAction != nullptr)
            onStepAction (*step);
    };

    updateButtons();
}

// The buttons hold a plain pointer to lookAndFeel, and JUCE requires that no component still uses
// a LookAndFeel when it is destroyed, so the pointers are cleared here.
CreateTutorialOverlay::~CreateTutorialOverlay()
{
    stopTimer();
    for (auto* button : { &backButton, &nextButton, &skipButton, &doItButton })
        button->setLookAndFeel (nullptr);
}

//==============================================================================
const CreateTutorialStep* CreateTutorialOverlay::getCurrentStep() const
{
    const auto& steps = CreateTutorialStep::getSteps();
    // Null for an index outside the list, which covers an empty list too; callers test for it
    // before using the step.
    return currentIndex >= 0 && currentIndex < (int) steps.size() ? &steps[(size_t) currentIndex] : nullptr;
}

// Clamps the index instead of rejecting it: with 5 steps, 9 becomes 4 and -1 becomes 0. While the
// tour is active, onStepChanged fires even when the index stays the same. The requirement text is
// left as it was; it changes through setRequirement or refreshRequirement.
void CreateTutorialOverlay::goToStep (int index)
{
    const int count = stepCount();
    currentIndex = count == 0 || index < 0 ? 0 : juce::jmin (index, count - 1);
    updateButtons();
    resized();
    if (active && onStepChanged != nullptr)
        if (const auto* step = getCurrentStep())
            onStepChanged (*step);
    repaint();
}

void CreateTutorialOverlay::showAtStep (int index)
{
    // Set before goToStep, because updateButtons hides the buttons and onStepChanged stays silent
    // while the tour is inactive. Visibility likewise comes before the focus grab, since a hidden
    // component can't take keyboard focus.
    active = true;
    setVisible (true);
    grabKeyboardFocus();
    goToStep (index);
    startTimerHz (24);
    repaint();
}

// Ends the tour without calling anyone back; next, skip and the escape key add their own callback
// afterwards. currentIndex is kept.
void CreateTutorialOverlay::stopTour()
{
    active = false;
    stopTimer();
    setVisible (false);
    updateButtons();
    repaint();
}

void CreateTutorialOverlay::hideTour()
{
    stopTour();
}

void CreateTutorialOverlay::next()
{
    // The requirement is asked for again at the moment of the press, so a text that has gone stale
    // neither blocks a satisfied step nor lets an unsatisfied one pass.
    if (! refreshRequirement())
        return;

    const int n = CreateTutorialStep::nextIndex (currentIndex);
    // nextIndex returning the same index marks the last step.
    if (n == currentIndex)
    {
        // Stopping comes before the callback, so a listener that starts the tour again isn't
        // undone when it returns.
        stopTour();
        if (onFinished != nullptr)
            onFinished();
    }
    else
    {
        goToStep (n);
    }
}

void CreateTutorialOverlay::skip()
{
    // Skipping on the last step, where the button reads "End", counts as finishing and doesn't
    // consult the requirement. On earlier steps it counts as dismissing.
    const bool onLastStep = CreateTutorialStep::nextIndex (currentIndex) == currentIndex;
    stopTour();
    if (onLastStep && onFinished != nullptr)
        onFinished();
    else if (! onLastStep && onDismissed != nullptr)
        onDismissed();
}

//==============================================================================
void CreateTutorialOverlay::setTargetBounds (juce::Rectangle<int> bounds)
{
    // The card is placed relative to the target, so the buttons on it have to be laid out again as
    // well.
    targetBounds = bounds;
    resized();
    repaint();
}

void CreateTutorialOverlay::setPreferredCardBounds (juce::Rectangle<int> bounds)
{
    if (bounds == preferredCardBounds)
        return;
    preferredCardBounds = bounds;
    resized();
    repaint();
}

void CreateTutorialOverlay::setRequirement (const juce::String& text)
{
    if (text == requirement)
        return;
    requirement = text;
    updateButtons();
    resized();
    repaint();
}

// Returns true when nothing holds the step back. Without a step or a requirementForStep callback,
// the text last stored decides; otherwise the callback's answer replaces it, and an unchanged
// answer costs no layout or repaint.
bool CreateTutorialOverlay::refreshRequirement()
{
    const auto* step = getCurrentStep();
    if (step == nullptr || requirementForStep == nullptr)
        return requirement.isEmpty();

    const auto answer = requirementForStep (*step);
    if (answer != requirement)
    {
        requirement = answer;
        updateButtons();
        resized();
        repaint();
    }
    return answer.isEmpty();
}

//==============================================================================
void CreateTutorialOverlay::updateButtons()
{
    const auto* step = getCurrentStep();
    // A neighbour index equal to the current one means there is no step in that direction: Back
    // disappears at the start, and Next becomes "Finish" at the end.
    const int prev = CreateTutorialStep::previousIndex (currentIndex);
    const int nextIndex = CreateTutorialStep::nextIndex (currentIndex);
    const bool last = nextIndex == currentIndex;

    backButton.setVisible (active && prev != currentIndex);
    nextButton.setVisible (active && step != nullptr);
    skipButton.setVisible (active);
    doItButton.setVisible (active && step != nullptr && step->hasAction);

    nextButton.setButtonText (last ? "Finish" : "Next");
    nextButton.setTooltip (requirement);
    // Next is dimmed but not disabled, so that a press still reaches next(), which checks the
    // requirement again.
    nextButton.setAlpha (requirement.isNotEmpty() ? 0.48f : 1.0f);

    if (step != nullptr)
        doItButton.setButtonText (step->actionCaption.isNotEmpty() ? step->actionCaption : juce::String ("Do It"));

    skipButton.setButtonText (last ? "End" : "Skip");
}

// Computed afresh on each call and used by both resized and paint, which keeps the buttons on the
// card as drawn.
juce::Rectangle<int> CreateTutorialOverlay::getCardBounds() const
{
    return tourcard::computeCardBounds (getLocalBounds(), targetBounds, preferredCardBounds);
}

void CreateTutorialOverlay::resized()
{
    const auto row = tourcard::computeControlsRow (getCardBounds());
    tourcard::ButtonRowInput input;
    input.back = backButton.isVisible();
    input.doIt = doItButton.isVisible();
    input.next = nextButton.isVisible();
    input.skip = skipButton.isVisible();
    // The caption is compared as text, so changing "End" in updateButtons means changing it here
    // too.
    input.skipIsEnd = skipButton.getButtonText() == "End";

    const auto laid = tourcard::layoutButtons (row, input);
    backButton.setBounds (laid.back);
    doItButton.setBounds (laid.doIt);
    nextButton.setBounds (laid.next);
    skipButton.setBounds (laid.skip);
}

//==============================================================================
bool CreateTutorialOverlay::hitTest (int x, int y)
{
    if (! active)
        return false;
    // Only the visible buttons claim the mouse. Clicks on the dimmed area, the card's text or the
    // target go through to whatever lies beneath, so the user can carry out the step during the
    // tour.
    for (auto* button : { &backButton, &nextButton, &skipButton, &doItButton })
        if (button->isVisible() && button->getBounds().contains (x, y))
            return true;
    return false;
}

bool CreateTutorialOverlay::keyPressed (const juce::KeyPress& key)
{
    if (! active)
        return false;

    if (key == juce::KeyPress::escapeKey)
    {
        // Escape reports a dismissal on any step, the last one included, unlike skip().
        stopTour();
        if (onDismissed != nullptr)
            onDismissed();
        return true;
    }

    if (key == juce::KeyPress::leftKey)
    {
        // With no earlier step the key is left unconsumed, so a parent may still handle it.
        if (! backButton.isVisible())
            return false;
        goToStep (CreateTutorialStep::previousIndex (currentIndex));
        return true;
    }

    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey || key == juce::KeyPress::rightKey)
    {
        // The key counts as handled even if a requirement keeps the tour on the same step.
        next();
        return true;
    }
    return false;
}

void CreateTutorialOverlay::timerCallback()
{
    // One pulse takes about 35 ticks (2 pi / 0.18), roughly 1.5 seconds at 24 Hz. Wrapping the
    // phase keeps it small, so float precision doesn't fade over a long tour.
    pulsePhase = std::fmod (pulsePhase + 0.18f, juce::MathConstants<float>::twoPi);
    // The outer ring reaches at most 10 + 2.3 + 0.5 = 12.8 px beyond the target, so a margin of 16
    // covers it. A larger ring in paint needs a larger margin here.
    repaint (targetBounds.expanded (16));
}

//==============================================================================
void CreateTutorialOverlay::paint (juce::Graphics& g)
{
    if (! active)
        return;

    // Backdrop: four bands round the undimmed hole.
    const auto bounds = getLocalBounds();
    const auto hole = tourcard::computeHole (bounds, targetBounds);
    g.setColour (juce::Colours::black.withAlpha (0.34f));
    if (hole.isEmpty())
    {
        g.fillRect (bounds);
    }
    else
    {
        // The top and bottom bands span the full width and the side bands only the hole's height,
        // so no two overlap; an overlap would show darker, as the fill is translucent.
        g.fillRect (bounds.withBottom (hole.getY()));
        g.fillRect (bounds.withTop (hole.getBottom()));
        g.fillRect (juce::Rectangle<int>::leftTopRightBottom (0, hole.getY(), hole.getX(), hole.getBottom()));
        g.fillRect (juce::Rectangle<int>::leftTopRightBottom (hole.getRight(), hole.getY(), bounds.getRight(),
                                                              hole.getBottom()));
    }

    if (! targetBounds.isEmpty())
    {
        // p swings between 0 and 1, which moves the ring from 7 to 10 px off the target and
        // brightens it at the same time.
        const float p = 0.5f + 0.5f * std::sin (pulsePhase);
        const float d = 7.0f + 3.0f * p;
        const auto t = targetBounds.toFloat();
        const juce::Rectangle<float> b (t.getX() - d, t.getY() - d, juce::jmax (t.getWidth() + 2 * d, 0.0f),
                                        juce::jmax (t.getHeight() + 2 * d, 0.0f));

        const juce::Rectangle<float> outer (b.getX() - 2.3f, b.getY() - 2.3f,
                                            juce::jmax (juce::jmax (b.getWidth() + 6.0f, 0.0f) - 1.4f, 0.0f),
                                            juce::jmax (juce::jmax (b.getHeight() + 6.0f, 0.0f) - 1.4f, 0.0f));
        g.setColour (CreateStyle::accent().withAlpha (0.22f + 0.08f * p));
        g.drawRoundedRectangle (outer, 9.0f, 1.0f);

        g.setColour (CreateStyle::accent().withAlpha (0.62f + 0.18f * p));
        g.drawRoundedRectangle (b.reduced (1.0f), 7.0f, 1.4f);
    }

    const auto card = getCardBounds();
    if (! card.isEmpty())
        paintCard (g, card);
}

void CreateTutorialOverlay::paintCard (juce::Graphics& g, juce::Rectangle<int> q)
{
    CreateStyle::paintSelectionCard (g, q, true, juce::Colours::transparentBlack, 0.0f);

    g.setColour (CreateStyle::accent().withAlpha (0.52f));
    // The highlight stops 5 px short of both ends: for a width of 300 it runs from x + 5 to x + 1
    // + 298 - 4 = x + 295.
    g.drawLine ((float) q.getX() + 5.0f, (float) q.getY() + 0.5f,
                (float) (q.getX() + 1 + juce::jmax (q.getWidth() - 2, 0) - 4), (float) q.getY() + 0.5f, 1.4f);

    const auto* step = getCurrentStep();
    if (step == nullptr)
        return;

    const bool narrow = q.getWidth() < tourcard::narrowWidth;
    const auto row = tourcard::computeControlsRow (q);
    juce::Rectangle<int> t (q.getX() + 14, q.getY() + 10, juce::jmax (q.getWidth() - 28, 0),
                            juce::jmax (q.getHeight() - 20, 0));
    // On a narrow card the text stops 7 px above the button row; on a wide one it stops 14 px to
    // the left of it.
    if (narrow)
        t.setHeight (juce::jmax (row.getY() - 7 - t.getY(), 0));
    else
        t.setWidth (juce::jmax (row.getX() - 14 - t.getX(), 0));

    // Badge with the step number.
    const int s = narrow ? 30 : 34;
    // The badge is centred in a column 10 px wider than itself, so a 34 px badge gets 5 px on
    // either side. A text area narrower than that limits the column.
    const int column = juce::jmin (t.getWidth(), s + 10);
    const juce::Rectangle<int> badge (t.getX() + (column - s) / 2, t.getY() + (t.getHeight() - s) / 2, s, s);
    const auto circle = badge.toFloat().reduced (0.5f);
    g.setColour (CreateStyle::accent().withAlpha (0.08f));
    g.fillEllipse (circle);
    const auto bright = CreateStyle::textBright().withAlpha (0.84f);
    g.setColour (bright);
    g.drawEllipse (circle, 1.1f);
    g.setFont (makeUiFontForRole (2));
    g.drawFittedText (juce::String (currentIndex + 1), badge, juce::Justification::centred, 1);
    t.removeFromLeft (column);

    // The body's lines: as many as its text needs, up to three on a narrow
    // card and two on a wide one, each a whole line of its font.
    const auto bodyFont = makeUiFontForRole (1);
    const float lineHeight = juce::jmax (bodyFont.getHeight(), 1.0f);
    juce::GlyphArrangement bodyGlyphs;
    bodyGlyphs.addJustifiedText (bodyFont, step->body, 0.0f, 0.0f, (float) juce::jmax (t.getWidth(), 1),
                                 juce::Justification::topLeft);
    // Laying the text out at the real width and dividing its height by the line height gives the
    // line count: 42 px at 14 px a line is 3, cut to 2 on a wide card. An empty body still counts
    // as one.
    const int needed = juce::jmax (1, juce::roundToInt (bodyGlyphs.getBoundingBox (0, -1, true).getHeight() / lineHeight));
    const int wanted = juce::jmin (needed, narrow ? 3 : 2);

    const int hh = narrow ? 12 : 14;
    const int titleHeight = narrow ? 18 : 20;
    const bool hasStrip = requirement.isNotEmpty() && t.getHeight() >= 13;
    // Has to match what the strip takes from the bottom further down: its own height, plus a 3 px
    // gap on wide cards.
    const int stripSpace = hasStrip ? hh + (narrow ? 0 : 3) : 0;
    // A requirement that leaves the body short of its lines takes the
    // eyebrow's row: the badge still numbers the step.
    const bool eyebrow = ! hasStrip
                         || t.getHeight() - hh - titleHeight - stripSpace - 2 >= (int) std::ceil (wanted * lineHeight);

    // On a narrow card with a strip and two wanted lines of 13 px, 12 + 18 + 12 + 2 = 44 px are
    // spoken for, so the eyebrow needs a text height of at least 70.
    if (eyebrow)
    {
        g.setFont (makeUiFontForRole (0));
        g.drawFittedText ("GUIDED TOUR - " + juce::String (currentIndex + 1) + " OF " + juce::String (stepCount()),
                          t.removeFromTop (juce::jmin (hh, t.getHeight())), juce::Justification::centredLeft, 1);
    }

    if (t.getHeight() > 0)
    {
        g.setFont (makeUiFontForRole (3));
        g.setColour (CreateStyle::textPrimary());
        g.drawFittedText (step->title, t.removeFromTop (juce::jmin (titleHeight, t.getHeight())),
                          juce::Justification::centredLeft, 1);
    }

    juce::Rectangle<int> strip;
    // The height is tested again because the eyebrow and title have taken their share since
    // hasStrip was set. The strip is cut off before the body is measured, so the requirement gets
    // its room first.
    if (hasStrip && t.getHeight() >= 13)
    {
        strip = t.removeFromBottom (juce::jmin (hh, t.getHeight()));
        if (! narrow && t.getHeight() > 3)
            t.removeFromBottom (3);
    }
    if (t.getHeight() > 2)
        t.removeFromTop (2);

    // Only whole lines: a line that does not fit would run into the strip.
    const int lines = juce::jmin (wanted, (int) ((float) t.getHeight() / lineHeight));
    if (lines >= 1)
    {
        g.setFont (bodyFont);
        g.setColour (CreateStyle::textPrimary().withAlpha (0.86f));
        // Rounding up avoids clipping a fractional line height: two lines of 13.4 px get 27 px.
        // This still fits, since the whole-pixel height was already found to hold that many lines.
        g.drawFittedText (step->body, t.withHeight ((int) std::ceil (lines * lineHeight)), juce::Justification::topLeft, lines);
    }

    if (! strip.isEmpty())
    {
        g.setColour (CreateStyle::warning().withAlpha (0.16f));
        g.fillRoundedRectangle (juce::Rectangle<int> (strip.getX(), strip.getY() + 1, strip.getWidth(),
                                                      juce::jmax (strip.getHeight() - 2, 0))
                                    .toFloat(),
                                3.0f);
        g.setFont (makeUiFontForRole (0));
        g.setColour (CreateStyle::warning().brighter (0.36f).withAlpha (0.94f));
        g.drawFittedText ("Required: " + requirement,
                          { strip.getX() + 5, strip.getY(), juce::jmax (strip.getWidth() - 10, 0), strip.getHeight() },
                          juce::Justification::centredLeft, 1);
    }
}

void CreateTutorialOverlay::paintOverChildren (juce::Graphics& g)
{
    // These outlines extend past the buttons' edges and are drawn after the children, so the
    // buttons can't cover them.
    if (! active)
        return;

    for (auto* button : { &backButton, &nextButton, &skipButton, &doItButton })
        if (button->isVisible() && button->hasKeyboardFocus (false))
        {
            g.setColour (CreateStyle::accent().withAlpha (0.92f));
            g.drawRoundedRectangle (button->getBounds().toFloat().reduced (0.5f).expanded (2.0f), 5.0f, 1.4f);
        }

    // This outline sits 1 px closer to the button than the focus ring, so both can be seen when
    // Next has focus and a requirement is pending.
    if (nextButton.isVisible() && requirement.isNotEmpty())
    {
        g.setColour (CreateStyle::warning().withAlpha (0.72f));
        g.drawRoundedRectangle (nextButton.getBounds().toFloat().reduced (0.5f).expanded (1.0f), 5.0f, 1.1f);
    }
}
} // namespace marivolute::create
