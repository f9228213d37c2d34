/*
 * Draws alert windows, their buttons and card panels in one colour scheme, and shows message boxes
 * that clean up after themselves. A button's styling travels as component properties:
 * applyBrandProperties writes them, and the look-and-feel reads them back when it measures and
 * draws, so a button needs both the properties and this look-and-feel to appear as primary.
 * showBrandedMessageBox joins the parts: it builds and styles the alert, has it laid out at a
 * fixed size, then leaves alert and look-and-feel to a modal callback that outlives the call.
 */
#include "BrandedDialogLookAndFeel.h"

#include "../Util/Rounding.h"
#include "UiFonts.h"

namespace marivolute::ui
{
namespace
{
juce::Colour colour (juce::uint32 argb, float alpha = 1.0f)
{
    // Replaces whatever alpha argb carries, so the top byte of a colour passed here has no effect.
    return juce::Colour (argb).withAlpha (alpha);
}

/** A component's local bounds as floats, half a pixel in on every side, so
    one-pixel lines fall on pixel centres. */
juce::Rectangle<float> panelRect (juce::Rectangle<int> bounds)
{
    return bounds.toFloat().reduced (0.5f);
}

bool isPrimary (const juce::Component& c)
{
    // A button that was never styled has no such property and counts as secondary.
    return (bool) c.getProperties().getWithDefault ("brandPrimary", false);
}

void applyBrandProperties (juce::Button& button, bool primary)
{
    auto& props = button.getProperties();
    props.set ("brandPrimary", primary);
    props.set ("brandBold", true);
    props.set ("brandFontHeight", primary ? 12.6 : 12.0);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The drawing methods below go by brandPrimary and not by these two colours, which matter only
    // where another look-and-feel draws the button.
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (primary ? brand::accent : brand::panel));
    button.setColour (juce::TextButton::textColourOffId, primary ? juce::Colours::white : juce::Colour (brand::text));
}

void drawIconBadge (juce::Graphics& g, const juce::Font& glyphFont, juce::MessageBoxIconType icon,
                    juce::Rectangle<int> circle)
{
    // Every type but the warning gets the accent colour and the letter i, questions included.
    const auto tint = juce::Colour (icon == juce::MessageBoxIconType::WarningIcon ? brand::warning : brand::accent);
    const auto c = circle.toFloat();

    g.setColour (tint.withAlpha (0.14f));
    // The halo is a fixed 36 pixels, 5 more on each side of a 26-pixel circle; a circle of another
    // size would sit off its centre.
    g.fillEllipse (c.getX() - 5.0f, c.getY() - 5.0f, 36.0f, 36.0f);
    g.setColour (tint.withAlpha (0.82f));
    g.drawEllipse (c, 1.2f);
    g.setFont (glyphFont);
    g.drawFittedText (icon == juce::MessageBoxIconType::WarningIcon ? "!" : "i", circle,
                      juce::Justification::centred, 1);
}
} // namespace

//==============================================================================
BrandedDialogLookAndFeel::BrandedDialogLookAndFeel() : typefaces (ProductTypefaceResources::getShared())
{
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (brand::background));
    setColour (juce::AlertWindow::textColourId, juce::Colour (brand::text));
    setColour (juce::AlertWindow::outlineColourId, colour (brand::accent, 0.6f));
    setColour (juce::TextButton::buttonColourId, juce::Colour (brand::panel));
    setColour (juce::TextButton::textColourOffId, juce::Colour (brand::text));
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
}

BrandedDialogLookAndFeel::~BrandedDialogLookAndFeel() = default;

juce::Font BrandedDialogLookAndFeel::getBrandFont (float height, bool bold) const
{
    const int weight = bold ? 2 : 0;
    // The shared typefaces may be absent; the font is then made without one, with bold passed on
    // as a flag and the same minimum height.
    if (typefaces == nullptr)
        return makeFontFromTypeface (nullptr, height, minimumFontHeight, bold);
    return typefaces->getFont (weight, height, minimumFontHeight);
}

juce::Font BrandedDialogLookAndFeel::getBrandMonoFont (float height) const
{
    if (typefaces == nullptr)
        return makeFontFromTypeface (nullptr, height, minimumFontHeight, false);
    return typefaces->getMonoFont (0, height, minimumFontHeight);
}

void BrandedDialogLookAndFeel::styleLabel (juce::Label& label, const juce::String& text, float height, bool bold,
                                           juce::Colour textColour, juce::Justification justification) const
{
    // Setting the text without notification keeps styling from reaching the label's listeners.
    label.setText (text, juce::dontSendNotification);
    label.setFont (getBrandFont (height, bold));
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, textColour);
}

//==============================================================================
void BrandedDialogLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                     bool highlighted, bool down)
{
    const auto p = panelRect (button.getLocalBounds());

    if (! isPrimary (button))
    {
        // The fill grows denser with use: 0.58 idle, 0.78 under the mouse, 0.92 pressed. A press
        // takes precedence over the hover.
        g.setColour (colour (brand::panel, down ? 0.92f : (highlighted ? 0.78f : 0.58f)));
        g.fillRoundedRectangle (p, 6.0f);
        // The outline follows the hover only: a press the mouse has left keeps the idle rim.
        g.setColour (colour (brand::accent, highlighted ? 0.58f : 0.34f));
        g.drawRoundedRectangle (p.reduced (0.4f), 6.0f, 1.0f);
        return;
    }

    auto base = juce::Colour (brand::accent);
    if (down)
        base = base.darker (0.1f);
    else if (highlighted)
        base = base.brighter (0.08f);

    // The gradient spans both sides of the base colour, so a hover or press shifts the whole
    // button and keeps its shading.
    g.setGradientFill (juce::ColourGradient (base.brighter (0.08f), p.getTopLeft(), base.darker (0.12f),
                                             p.getBottomRight(), false));
    g.fillRoundedRectangle (p, 6.0f);
}

juce::Font BrandedDialogLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto& props = button.getProperties();
    // Without the property the height follows the button: 34 pixels give 15.64, while 20 would
    // give 9.2 and are raised to 11.
    const auto height = (double) props.getWithDefault ("brandFontHeight",
                                                       juce::jmax (0.46 * (double) buttonHeight, 11.0));
    const bool bold = (bool) props.getWithDefault ("brandBold", true);
    return getBrandFont ((float) height, bold);
}

void BrandedDialogLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (isPrimary (button) ? colour (0xffffffff, 0.96f) : colour (brand::text, 0.88f));
    // The font comes from the method getWidthsForTextButtons measures with, so a change to it
    // reaches both the width and the drawing.
    g.setFont (getTextButtonFont (button, button.getHeight()));

    const auto area = button.getLocalBounds().withTrimmedLeft (10).withTrimmedRight (10);
    g.drawFittedText (button.getButtonText(), area.withWidth (juce::jmax (0, area.getWidth())),
                      juce::Justification::centred, 1);
}

//==============================================================================
juce::Array<int> BrandedDialogLookAndFeel::getWidthsForTextButtons (juce::AlertWindow&,
                                                                   const juce::Array<juce::TextButton*>& buttons)
{
    juce::Array<int> widths;
    for (auto* button : buttons)
    {
        if (button == nullptr)
        {
            // A null entry still gets a width, so the result stays in step with the buttons, index
            // by index.
            widths.add (90);
            continue;
        }
        // The height of 34 counts only for a button without brandFontHeight, whose font is derived
        // from it.
        const auto textWidth = getTextButtonFont (*button, 34).getStringWidthFloat (button->getButtonText());
        // The 48 pixels are room around the text: a text 50.4 wide gives 98, one of 20 is raised
        // from 68 to 90, and one of 130 is cut from 178 to 168.
        widths.add (juce::jlimit (90, 168, roundHalfEven (textWidth) + 48));
    }
    return widths;
}

void BrandedDialogLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                             const juce::Rectangle<int>& textArea, juce::TextLayout& layout)
{
    paintBrandAlertBox (g, alert, textArea, layout, getBrandFont (17.0f, true));
}

void paintBrandAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                         juce::TextLayout& layout, const juce::Font& glyphFont)
{
    const auto p = panelRect (alert.getLocalBounds());
    const auto i = p.reduced (7.0f);

    // The layers go down back to front: shadow, card, inner panel, rim, highlights, footer, then
    // icon and text. A fill moved further down would cover the lines drawn before it.
    g.setColour (colour (0xff000000, 0.62f));
    g.fillRoundedRectangle (p.translated (0.0f, 2.0f), 5.0f);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (brand::panel).brighter (0.05f), p.getY(),
                                                       juce::Colour (brand::background), p.getBottom()));
    g.fillRoundedRectangle (p, 5.0f);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff242027), i.getY(), juce::Colour (0xff101012),
                                                       i.getBottom()));
    g.fillRoundedRectangle (i, 4.0f);

    g.setColour (colour (brand::accent, 0.68f));
    g.drawRoundedRectangle (p, 5.0f, 1.0f);

    g.setColour (colour (0xffffffff, 0.08f));
    g.drawLine (i.getX() + 8.0f, i.getY() + 1.0f, i.getRight() - 8.0f, i.getY() + 1.0f, 1.0f);

    g.setColour (colour (brand::accent, 0.62f));
    // The bar is inset by 18 pixels on each side; the limit keeps its width from going negative in
    // a very narrow window.
    g.fillRoundedRectangle ({ i.getX() + 18.0f, i.getY(), juce::jmax (i.getWidth() - 36.0f, 0.0f), 2.0f }, 1.0f);

    // The button line: the top of the highest button, else near the bottom.
    int buttonLine = alert.getHeight() - 16;
    for (auto* child : alert.getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            buttonLine = juce::jmin (buttonLine, child->getY());

    if (alert.getNumButtons() > 0)
    {
        // The footer starts 12 pixels above the highest button, but not above the inner panel: a
        // button at 140 puts it at 128.
        const auto top = juce::jmax (i.getY(), (float) buttonLine - 12.0f);
        const juce::Rectangle<float> footer (i.getX(), top, i.getWidth(), juce::jmax (0.0f, i.getBottom() - top));
        g.setColour (colour (0xff000000, 0.24f));
        g.fillRoundedRectangle (footer, 4.0f);
        g.setColour (colour (brand::accent, 0.24f));
        g.drawLine (footer.getX() + 8.0f, footer.getY(), footer.getRight() - 8.0f, footer.getY(), 1.0f);
    }

    const int bandTop = 28;
    // The text band ends 13 pixels above the buttons, just short of the footer, yet not before 70,
    // so it is at least 42 pixels high. A button line of 140 gives a band from 28 to 127.
    const int bandBottom = juce::jmax (70, buttonLine - 13);
    juce::Rectangle<int> band (textArea.getX() + 22, bandTop, juce::jmax (textArea.getWidth() - 44, 0),
                               bandBottom - bandTop);

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        // The icon is centred in a column of 42 pixels, or less in a narrow band. In a band from
        // 28 to 127 the circle lies 8 pixels in and starts at y = 64.
        const int column = juce::jmin (42, band.getWidth());
        const juce::Rectangle<int> circle (band.getX() + (column - 26) / 2,
                                           bandTop + ((bandBottom - bandTop) - 26) / 2, 26, 26);
        drawIconBadge (g, glyphFont, alert.getAlertType(), circle);
        // Only a box with an icon gives up this column; otherwise the text has the whole band.
        band.removeFromLeft (column);
    }

    layout.draw (g, band.toFloat());
}

//==============================================================================
void styleBrandButton (juce::Button& button, BrandedDialogLookAndFeel& look, bool primary)
{
    // The button does not own the look-and-feel, so the caller has to keep it alive for as long as
    // the button uses it.
    button.setLookAndFeel (&look);
    applyBrandProperties (button, primary);
}

juce::TextButton* findAlertButton (juce::AlertWindow& alert, const juce::String& buttonName)
{
    // Looks at direct children only and returns the first match. AlertWindow names a button after
    // its text, so "OK" finds the button added as "OK".
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getName() == buttonName)
                return button;
    return nullptr;
}

void styleAlertButton (juce::AlertWindow& alert, const juce::String& buttonName, bool primary)
{
    // An unknown name changes nothing. No look-and-feel is set here, since the button takes the
    // one of its alert window.
    if (auto* button = findAlertButton (alert, buttonName))
        applyBrandProperties (*button, primary);
}

//==============================================================================
void paintBrandPanel (juce::Graphics& g, juce::Rectangle<int> r, const juce::Image& background)
{
    const auto p = panelRect (r);

    // Fills the whole clip area first, so the corners outside the rounded card have a colour too.
    g.fillAll (juce::Colour (brand::background));

    {
        // The rounded clip ends with this block; the outlines after it are drawn without it.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (p, 10.0f);
        g.reduceClipRegion (clip);

        if (background.isValid())
        {
            // fillDestination keeps the picture's proportions and covers the card, and the clip
            // cuts off what hangs over.
            g.drawImage (background, p.toNearestInt().toFloat(), juce::RectanglePlacement::fillDestination);
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (brand::panel), p.getTopLeft(),
                                                     juce::Colour (brand::background), p.getBottomRight(), false));
            g.fillRect (p);
        }

        // Lies over the picture and the plain gradient alike: the upper part is darkened for
        // contrast, the lower part takes on the accent colour.
        g.setGradientFill (juce::ColourGradient::vertical (colour (brand::background, 0.82f), p.getY(),
                                                           colour (brand::accent, 0.34f), p.getBottom()));
        g.fillRect (p);

        // The right band darkens the card's right third; it fades in over
        // the band's own width, so no hard edge runs down the card.
        const auto bandWidth = juce::jmin (0.34f * p.getWidth(), p.getWidth());
        // On a card 300 wide the band is 102: the fade starts 153 pixels from the right edge and
        // is complete 51 pixels from it.
        const float fadeStart = p.getRight() - 1.5f * bandWidth, fadeEnd = p.getRight() - 0.5f * bandWidth;
        g.setGradientFill (juce::ColourGradient (colour (brand::background, 0.0f), fadeStart, 0.0f,
                                                 colour (brand::background, 0.28f), fadeEnd, 0.0f, false));
        g.fillRect (p.withLeft (juce::jmax (p.getX(), fadeStart)));
    }

    g.setColour (colour (brand::accent, 0.7f));
    g.drawRoundedRectangle (r.toFloat().reduced (0.8f), 10.0f, 1.1f);
    g.setColour (colour (0xffffffff, 0.055f));
    g.drawRoundedRectangle (r.toFloat().reduced (5.0f), 8.0f, 0.8f);
}

//==============================================================================
namespace
{
/** Owns a shown message box: deletes it (after taking its look-and-feel
    away) when it is dismissed; the look-and-feel goes with the last
    reference, which this callback holds. */
class MessageBoxDismissal : public juce::ModalComponentManager::Callback
{
public:
    MessageBoxDismissal (juce::AlertWindow* box, std::shared_ptr<BrandedDialogLookAndFeel> lookAndFeel,
                         std::function<void()> then)
        : alert (box), look (std::move (lookAndFeel)), afterwards (std::move (then))
    {
    }

    void modalStateFinished (int) override
    {
        // The pointer reads null when something else has deleted the alert already; the follow-up
        // below still runs. The result number is ignored, so every way of closing the box counts
        // the same.
        if (alert != nullptr)
        {
            // The look-and-feel is detached while it still exists: the look member holds it until
            // this callback is destroyed, which is after the alert has gone.
            alert->setLookAndFeel (nullptr);
            delete alert.getComponent();
        }
        // Runs once the alert is deleted, so the follow-up can open another box without the old
        // one on screen.
        if (afterwards)
            afterwards();
    }

private:
    juce::Component::SafePointer<juce::AlertWindow> alert;
    std::shared_ptr<BrandedDialogLookAndFeel> look;
    std::function<void()> afterwards;
};
} // namespace

void showBrandedMessageBox (juce::Component* parent, juce::MessageBoxIconType icon, const juce::String& title,
                            const juce::String& message, std::function<void()> afterDismissal)
{
    auto look = std::make_shared<BrandedDialogLookAndFeel>();

    auto* alert = new juce::AlertWindow (title, message, icon, nullptr);
    alert->setLookAndFeel (look.get());
    // Return and Escape both press this one button, so the box can be closed from the keyboard
    // either way.
    alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    // Has to come before the new layout below, which measures the button with the font height set
    // here.
    styleAlertButton (*alert, "OK", true);

    // JUCE lays an alert out only when its content changes, and only a new
    // message keeps the size already set: set the fixed size, then have the
    // text and the button laid out again for it (growing only where a long
    // message needs more room).
    alert->setSize (420, 186);
    // setMessage ignores a text equal to the present one, so a different text goes in first: a
    // space when the message is empty, otherwise an empty string.
    alert->setMessage (message.isEmpty() ? juce::String (" ") : juce::String());
    alert->setMessage (message);

    // Over the window the parent sits in (the plug-in's editor, not one strip
    // of it); without a parent, the screen.
    alert->centreAroundComponent (parent != nullptr ? parent->getTopLevelComponent() : nullptr, alert->getWidth(),
                                  alert->getHeight());

    alert->setVisible (true);
    // Returns at once, without waiting for the user. JUCE owns the callback from here on, and its
    // copy of look keeps the look-and-feel alive after this function ends. The final false leaves
    // deleting the alert to the callback, which must detach the look-and-feel first.
    alert->enterModalState (true, new MessageBoxDismissal (alert, look, std::move (afterDismissal)), false);
}
} // namespace marivolute::ui
