// marivolute-render: renders the plug-in's look into PNG files, headless.
//
// usage: marivolute-render <command> [options]   (see --help)

#include "RenderCommands.h"
#include "RenderSupport.h"

#include <juce_events/juce_events.h>
#include <iostream>

namespace
{
using marivolute::render::Command;

// Every subcommand, in the order --help lists them.
const Command commands[] = {
    { "kit", "kit --engine N --png kit.png [--pack DIR]   knobs, slider, HQ switch, combo box, menu, tooltip",
      &marivolute::render::runKit },
    { "ratesync", "ratesync --png out.png [--engine N] [--tab 0|1|2]   the Rate knob's tempo-sync pop-up",
      &marivolute::render::runRateSync },
    { "header", "header --png h.png [--width W] [--mode faceplate|docked|detached] [--level dB]   the header bar",
      &marivolute::render::runHeader },
    { "drawer", "drawer [--open] --png out.png   the tool drawer, closed or open, at twice its size",
      &marivolute::render::runDrawer },
    { "readout", "readout --png out.png   a boxed label and value readouts, plain, mid-flip and with effects",
      &marivolute::render::runReadout },
    { "help", "help --png out.png   the Help card", &marivolute::render::runHelpCard },
    { "bug", "bug --png out.png   the Report Bug card", &marivolute::render::runBugCard },
    { "editor", "editor --engine N --png e.png [--scale S] [--pack DIR] [--drawer-open] [--custom-fixture [--damaged-backpanel]] [--photo-engine [--canvas N]] [--create docked|overlay|detached "
      "[--fixture] [--page engines|assets|cores [--group G] [--family F] [--core C | --user-core I] [--profile K] [--find WORDS]] [--draft [--cores 1|2] [--step S] [--substep U] [--canvas N]] "
      "[--select ID [--tab T]] [--hidden ID] [--locked ID] [--grid] [--tour] [--tools-open] [--delete-playing | --resume-draft | --fit-offer | --refused-import]]   the whole editor after loading, S 0.5 .. 1.5; with Create "
      "opened as the flask button opens it, beside the faceplate, over it (the editor narrowed by the dock) or in its own window "
      "(its content is drawn; needs a display), then walked by the calls a user's clicks make: a library page, its asset group G "
      "(a title or 0..5), core family F (a name, 0..4 or your) with factory core C or Your Cores card I opened, or engine K's profile (its card clicked) (where the dock shows only its Engine Builder card, as at 0.75, such a walk goes on in the window the card opens, which is drawn; needs a display); a new draft, walked to setup "
      "step S 0..3 and sub-step U as in workspace; a faceplate control ID clicked (rate, depth, offset, width, color, mix, hq, "
      "background) and inspector tab T (asset, layout, text, sound, behavior) pressed; controls hidden or locked through the "
      "inspector; --fixture fills the library with user engines, assets and core recipes; --custom-fixture plays a custom engine whose pictures are all full-size user art (the next colour's sheets "
      "over engine N's backgrounds; --damaged-backpanel: those backgrounds' files cut short; --photo-engine plays a two-core engine saved "
      "from a busy photo fitted to the 4:3 canvas (size card N: 0..4); --tour starts the guided tour once Create shows what was asked; --tools-open slides out the header's Create tools; "
      "--delete-playing (with --fixture) loads the fixture's two-core engine from its card and deletes it from the Engines page, "
      "confirmed, so the faceplate falls back to a factory engine; --resume-draft (with --draft) sets the draft aside by visiting "
      "the Engines page and brings it back with Back; --fit-offer (with --draft --step 0 --substep 2) imports a 4000 x 3000 photo "
      "as core 1's panel and paints the fit offer it brings, alone, as it is a window of its own; --refused-import (the same "
      "step) imports a PNG cut short, answers its refusal and paints the walk where it was left)",
      &marivolute::render::runEditor },
    { "create-sound", "create-sound --png s.png [--view lane|chain|module|visual|tune] [--width W --height H] [--core2] "
      "[--one-core] [--select ID] [--live on|off]   the sound chain page of Create on a factory-engine draft",
      &marivolute::render::runCreateSound },
    { "workspace-cards", "workspace-cards --png c.png [--fixture] [--pack DIR]   engine and asset group cards in each size and "
      "state, and the workspace painting kit; --fixture fills the library with user engines, assets and core recipes",
      &marivolute::render::runWorkspaceCards },
    { "workspace", "workspace --png p.png [--fixture] [--page engines|assets] [--group G] [--filter all|yours|factory] "
      "[--size WxH] [--profile N] [--hover ID --at-ms T] [--slide-ms T] [--pack DIR]   the engine workspace panel on a library page, "
      "painted by itself: G a group title or 0..5, ID a card id such as engine-card:2, T ms after the hover or page step, N the engine card whose profile is opened; "
      "--page cores [--family F] [--core C | --user-core I]: F a family name, 0..4 or your, C a factory core id, I a Your Cores card; "
      "core detail: [--stage S] [--picking-slot N] [--drag KEY] [--scroll PX]: S the stage card clicked, N the draft's slot "
      "0|1 a core is picked for (its live lane), KEY a tuning key of the stage held in a drag, PX pixels wheeled down; "
      "--draft blank|library [--cores 1|2] [--step S] [--substep N]: a draft's guided setup at step S 0..3 (1 Setup .. 4 Review), "
      "sub-step N of 1 Setup (0 core count, 1 sound, 4 panel size, 2 panel art, 3 core 2 art); library drafts come from the fixture's engines",
      &marivolute::render::runWorkspace },
    { "create-kit", "create-kit --png k.png   the Create palette, painters, icons and panel controls (alert boxes "
      "need a display: xvfb-run)",
      &marivolute::render::runCreateKit },
    { "surface", "surface --size WxH [--scale S] --png s.png   the core detail card's panel surface (S 0.25 .. 8)",
      &marivolute::render::runSurface },
    { "create-overlay", "create-overlay --engine N --png o.png [--scale S] [--grid] [--select ID] [--hidden ID] [--locked ID] [--pack DIR]   "
      "the editor with Create docked on a new draft, drawn as far as the faceplate reaches: the selection overlay, with "
      "controls hidden or locked through the inspector",
      &marivolute::render::runCreateOverlay },
    { "create-panel", "create-panel placement|topology|mapping|appearance|behavior|valuetext|picker --png p.png [--width W --height H] [--select ID] [--one-core] "
      "[--grid] [--core2] [--no-draft]   a Create inspector panel on a factory-engine draft, or the colour picker",
      &marivolute::render::runCreatePanel },
    { "stage-pictures", "stage-pictures [--live] --png sp.png   every sound module's picture at glyph, badge and full size, the "
      "live views and the bloom response, idle or fed by the processor's analysis of a test signal",
      &marivolute::render::runStagePictures },
    { "stage-detail", "stage-detail --png d.png [--core C]   the core detail's lower painters on one sheet: the macro LFO "
      "editor in Draw mode with a dragged node, Motion Guard, each stage of a recipe of factory core C (banner, tuning "
      "picture with a drag marker, tuning cards), the factory stage detail and the tuning card forms",
      &marivolute::render::runStageDetail },
    { "create-dock", "create-dock --png d.png [--view engines|assets|cores|overview|all-controls|inspector|sound|"
      "sound-selection] [--tab T] [--select ID] [--tour STEP] [--overlay] [--width W --height H]   the Create dock "
      "on a real session (a factory-engine draft outside the library views)",
      &marivolute::render::runCreateDock },
    { "asset-forms", "asset-forms --png f.png   the asset import form for three roles and the grid form over a generated "
      "3132 x 3132 knob sheet, fitting and too large",
      &marivolute::render::runAssetForms },
    { "core-cards", "core-cards --png c.png [--fixture] [--pack DIR]   the Cores page's family, core and recipe cards, core "
      "art, visualizer glyphs, engine profiles and surface swatches; --fixture adds user engines and core recipes",
      &marivolute::render::runCoreCards },
    { "compare", "compare a.png b.png [--max L] [--from-row N]   mean absolute difference per colour channel of two renders, "
      "in 8-bit levels, from row N down; exits 1 when a channel's is above L (default 1.0)",
      &marivolute::render::runCompare },
};

// Takes the stream as a parameter because the same text serves two cases: help that was asked for
// goes to standard output, and the reminder after a mistake goes to standard error. It walks the
// commands table, so a subcommand added there shows up here without another edit, and the order of
// the entries is the order the user reads.
void printUsage (std::ostream& out)
{
    // The heading ends in a newline and the entries below are indented by two spaces, so a
    // one-line entry reads as an item under it; the long entries are single lines too, left to the
    // terminal to wrap.
    out << "usage:\n";
    // Only the usage text is printed, not the name field, so a usage string has to begin with the
    // command's own name. For kit the line comes out as "  marivolute-render kit --engine N --png
    // kit.png ...".
    for (const auto& command : commands)
        out << "  marivolute-render " << command.usage << "\n";
}
} // namespace

// Picks one table entry by the first argument and hands it the rest. The exit code is 0 for
// requested help, 2 when no command or an unknown one is given, and otherwise whatever the
// command's run function returns. Options are not looked at here; each command parses its own.
int main (int argc, char** argv)
{
    // Starts at 1 to leave out the program's own path, so args[0] is the subcommand. The bytes are
    // decoded as UTF-8 explicitly because juce::String's plain char constructor is meant for
    // ASCII, and a file name with accented letters would be garbled by it.
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Help is recognised only as the first argument: "--help" alone prints the list, while "kit
    // --help" goes on to the kit command with "--help" among its arguments. This is settled before
    // JUCE's GUI side is started, so the list can be read on a machine without a display.
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h")
    {
        // An empty command line counts as a usage mistake, so the list goes to standard error and
        // the code is 2. With --help the list is the wanted result: standard output, where it can
        // be piped to a pager, and code 0.
        printUsage (args.isEmpty() ? std::cerr : std::cout);
        return args.isEmpty() ? 2 : 0;
    }

    // A linear search that leaves the function at the first match. Names must therefore differ
    // from one another, as a second entry with the same name would be listed in the help but not
    // reached.
    for (const auto& command : commands)
    {
        // juce::String compares the characters here, not the pointer, and it minds upper and lower
        // case: "Kit" matches nothing and ends at the unknown-command message. A shortened name
        // does not match either.
        if (args[0] == command.name)
        {
            // Starts JUCE's message manager and GUI services, which components, fonts and timers
            // need, and shuts them down when this scope is left. The return below is evaluated
            // first, so everything a command holds in local variables is destroyed while JUCE is
            // still up. Made only once a command matched, so a mistyped name costs no start-up.
            juce::ScopedJuceInitialiser_GUI juceInit;
            // A box the plug-in opens by itself (a notice at start) is a
            // window of its own: on a bare display without a window
            // manager's atoms Xlib's default handler would end the tool
            // there, with its workers still decoding.
            if (std::getenv ("DISPLAY") != nullptr)
                marivolute::render::prepareBareXDisplay();
            // Drops the command's name, so a command sees its own arguments from index 0: "compare
            // a.png b.png" arrives as a.png and b.png. Options::parse reads name and value pairs
            // from index 0, and would reject a leftover name as an unexpected argument.
            args.remove (0);
            // Returning from inside the loop also matters because args[0] is no longer the command
            // name after the removal; another turn of the loop would compare table names with an
            // option.
            return command.run (args);
        }
    }

    // Reached only when no table entry matched. The name is quoted in the message so that a stray
    // space or an empty argument can be seen.
    std::cerr << "marivolute-render: unknown command \"" << args[0] << "\"\n";
    printUsage (std::cerr);
    // The same code that commands such as create-sound return for bad arguments, which lets a
    // script tell a wrong call (2) from a render that failed (1, as fail returns).
    return 2;
}
