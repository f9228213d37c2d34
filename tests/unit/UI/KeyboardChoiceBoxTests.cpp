#include "UI/KeyboardChoiceBox.h"
#include "UiTestKit.h"

#include <gtest/gtest.h>

using marivolute::ui::KeyboardChoiceBox;

namespace
{
/** A look whose combo box labels are told apart by their font height. */
struct SizedLook : juce::LookAndFeel_V4
{
    explicit SizedLook (float h) : height (h) {}
    juce::Font getComboBoxFont (juce::ComboBox&) override { return juce::Font (height); }
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override
    {
        label.setBounds (1, 1, box.getWidth() - 2, box.getHeight() - 2);
        label.setFont (getComboBoxFont (box));
    }
    float height;
};

juce::Label* labelOf (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}
} // namespace

// Moving the box between parents keeps its label while the look stays the
// same; a different look, met on the way or set while the box was out of
// its parent, builds a label of that look.
TEST (KeyboardChoiceBox, KeepsItsLabelUntilTheLookChanges)
{
    SizedLook small (11.0f), large (23.0f);
    juce::Component first, second, third;
    first.setLookAndFeel (&small);
    second.setLookAndFeel (&small);
    third.setLookAndFeel (&large);

    KeyboardChoiceBox box;
    box.addItem ("Lush", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setBounds (0, 0, 120, 24);
    first.addAndMakeVisible (box);
    auto* built = labelOf (box);
    ASSERT_NE (built, nullptr);
    EXPECT_FLOAT_EQ (built->getFont().getHeight(), 11.0f);

    second.addAndMakeVisible (box);
    EXPECT_EQ (labelOf (box), built) << "same look: the label stays";
    EXPECT_EQ (labelOf (box)->getText(), "Lush");

    third.addAndMakeVisible (box);
    ASSERT_NE (labelOf (box), nullptr);
    EXPECT_FLOAT_EQ (labelOf (box)->getFont().getHeight(), 23.0f);
    EXPECT_EQ (labelOf (box)->getText(), "Lush");

    // Out of its parent while the parent's look changes, then back.
    third.removeChildComponent (&box);
    third.setLookAndFeel (&small);
    third.addAndMakeVisible (box);
    EXPECT_FLOAT_EQ (labelOf (box)->getFont().getHeight(), 11.0f);

    // The box's own colour still restyles the label.
    box.setColour (juce::ComboBox::textColourId, juce::Colours::orange);
    EXPECT_EQ (labelOf (box)->findColour (juce::Label::textColourId), juce::Colours::orange);
    second.addAndMakeVisible (box);
    EXPECT_EQ (labelOf (box)->findColour (juce::Label::textColourId), juce::Colours::orange);

    third.removeChildComponent (&box);
    second.removeChildComponent (&box);
    first.setLookAndFeel (nullptr);
    second.setLookAndFeel (nullptr);
    third.setLookAndFeel (nullptr);
}

// A look that is deleted is never taken for the one the label was built
// with, whatever look takes its place.
TEST (KeyboardChoiceBox, RebuildsTheLabelWhenItsLookIsGone)
{
    juce::Component parent;
    KeyboardChoiceBox box;
    box.setBounds (0, 0, 120, 24);
    {
        SizedLook gone (13.0f);
        parent.setLookAndFeel (&gone);
        parent.addAndMakeVisible (box);
        EXPECT_FLOAT_EQ (labelOf (box)->getFont().getHeight(), 13.0f);
        parent.removeChildComponent (&box);
        parent.setLookAndFeel (nullptr);
    }
    SizedLook next (17.0f);
    parent.setLookAndFeel (&next);
    parent.addAndMakeVisible (box);
    EXPECT_FLOAT_EQ (labelOf (box)->getFont().getHeight(), 17.0f);
    parent.removeChildComponent (&box);
    parent.setLookAndFeel (nullptr);
}
