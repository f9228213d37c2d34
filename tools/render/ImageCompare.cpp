// "compare": how far two renders of the same scene lie apart, as the mean
// absolute difference of each colour channel in 8-bit levels, so that a
// change which should leave the pictures as they were is checked by number
// as well as by eye. --from-row leaves out the rows above it (the header,
// when only the faceplate below it is in question).

#include "RenderCommands.h"
#include "RenderSupport.h"

#include "Util/PngImage.h"

#include <juce_graphics/juce_graphics.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace marivolute::render
{
namespace
{
/** A render of ours: a regular file, read whole, decoded by libpng. */
juce::Image readRender (const juce::File& file)
{
    constexpr juce::int64 largestFile = 256 * 1024 * 1024;
    constexpr int largestSide = 16384;
    juce::MemoryBlock bytes;
    std::error_code error;
    if (! std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error) || file.getSize() > largestFile
        || ! file.loadFileAsData (bytes))
        return {};
    return decodePngImage (bytes.getData(), bytes.getSize(), largestSide);
}
} // namespace

int runCompare (const juce::StringArray& arguments)
{
    auto args = arguments;
    juce::StringArray files;
    while (! args.isEmpty() && ! args[0].startsWith ("--"))
    {
        files.add (args[0]);
        args.remove (0);
    }
    Options options;
    if (files.size() != 2 || ! options.parse (args, { "max", "from-row" }))
        return fail ("compare takes two PNG files, an optional --max LEVEL and --from-row N");
    const double limit = options.has ("max") ? options.get ("max").getDoubleValue() : 1.0;
    int firstRow = 0;
    if (options.has ("from-row"))
    {
        const auto row = options.getInt ("from-row", 0, 16383);
        if (! row.has_value())
            return 2;
        firstRow = *row;
    }

    const auto a = readRender (juce::File::getCurrentWorkingDirectory().getChildFile (files[0]));
    const auto b = readRender (juce::File::getCurrentWorkingDirectory().getChildFile (files[1]));
    if (! a.isValid() || ! b.isValid())
        return fail ("not a readable PNG: " + (a.isValid() ? files[1] : files[0]));
    if (a.getBounds() != b.getBounds())
        return fail ("the renders differ in size: " + juce::String (a.getWidth()) + "x" + juce::String (a.getHeight()) + " and "
                     + juce::String (b.getWidth()) + "x" + juce::String (b.getHeight()));
    if (firstRow >= a.getHeight())
        return fail ("--from-row is below the picture");

    // Unpremultiplied, as a viewer shows them.
    std::array<double, 3> sums {};
    for (int y = firstRow; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sums[0] += std::abs ((int) p.getRed() - (int) q.getRed());
            sums[1] += std::abs ((int) p.getGreen() - (int) q.getGreen());
            sums[2] += std::abs ((int) p.getBlue() - (int) q.getBlue());
        }
    const double pixels = (double) a.getWidth() * (double) (a.getHeight() - firstRow);
    double worst = 0.0;
    char line[128];
    std::snprintf (line, sizeof (line), "R=%.3f G=%.3f B=%.3f", sums[0] / pixels, sums[1] / pixels, sums[2] / pixels);
    for (const double s : sums)
        worst = juce::jmax (worst, s / pixels);
    std::cout << line << (worst > limit ? "  over " : "  within ") << limit << "\n";
    return worst > limit ? 1 : 0;
}
} // namespace marivolute::render
