// "help" and "bug": the information cards at their design sizes, as their
// dialog windows show them (the Bug Report card with a sample diagnostic).

#include "RenderCommands.h"
#include "RenderSupport.h"

#include "UI/InfoDialogs.h"

namespace marivolute::render
{
namespace
{
int renderCard (const juce::StringArray& args, juce::Component& card)
{
    Options options;
    if (! options.parse (args, { "png" }))
        return 2;
    if (options.get ("png").isEmpty())
    {
        fail ("--png needs a file name");
        return 2;
    }

    juce::Image canvas (juce::Image::ARGB, card.getWidth(), card.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (canvas);
        paintComponent (g, card);
    }
    return writePng (canvas, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
}
} // namespace

int runHelpCard (const juce::StringArray& args)
{
    ui::HelpDialog card;
    return renderCard (args, card);
}

int runBugCard (const juce::StringArray& args)
{
    ui::BugReportDialog card ("preset: Wide Sky\nengine: Purple");
    return renderCard (args, card);
}
} // namespace marivolute::render
