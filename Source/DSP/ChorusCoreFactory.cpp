#include "ChorusCore.h"
// core-includes (one line per core class, keep sorted by id)

namespace
{
/** Stand-in for ids whose class is not in this build yet. */
class PassThroughCore final : public ChorusCore
{
public:
    void prepare (const juce::dsp::ProcessSpec&, ChorusDspEngine*) override {}
    void reset() override {}
    void process (ChorusDspEngine&, const juce::dsp::AudioBlock<float>&, float) override {}
    float getMinDelaySamples() const override { return 0.0f; }
    float getMaxDelaySamples() const override { return 0.0f; }
};
} // namespace

std::unique_ptr<ChorusCore> createChorusCore (uint8_t coreId)
{
    switch (coreId)
    {
        // core-cases (one `case N: return std::make_unique<Class>();` per core)
        default:
            break;
    }
    return std::make_unique<PassThroughCore>();
}
