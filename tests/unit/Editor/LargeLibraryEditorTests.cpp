// Create over a large library, through the real editor: opening it and
// switching between its pages reads nothing that grows with the library on
// the message thread (the file calls they make are counted), and each page
// fills in with every engine, picture and core. The longest message of the
// run is recorded as a property; its target lives in the benchmark
// (BM_LargeLibrary).

#include "PluginEditorFixture.h"
#include "Editor/CreateHosting/CreateHosting.h"

#include "Create/Dock/CreateDockPanel.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Engines/CustomEngineManager.h"
#include "LargeLibraryFixture.h"

namespace
{
constexpr testsupport::LargeLibrarySize librarySize { 300, 1500, 150, 5 };

class LargeLibraryEditor : public editortest::EditorTest
{
protected:
    void SetUp() override
    {
        processor.reset();
        ASSERT_TRUE (testsupport::writeLargeLibrary (librarySize));
        processor = std::make_unique<MarivoluteAudioProcessor>();
    }

    /** Runs action, then the message loop until settled() holds, keeping
        the longest single message; the file calls the message thread made. */
    long runCounted (const std::function<void()>& action, const std::function<bool()>& settled)
    {
        long files = 0;
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        {
            const testsupport::AudioThreadGuard guard;
            action();
            files = guard.fileAccesses();
        }
        longestMs = juce::jmax (longestMs, juce::Time::getMillisecondCounterHiRes() - t0);
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (! settled() && juce::Time::getMillisecondCounter() < deadline)
        {
            const double t = juce::Time::getMillisecondCounterHiRes();
            if (juce::dispatchNextMessageOnSystemQueue (true))
                longestMs = juce::jmax (longestMs, juce::Time::getMillisecondCounterHiRes() - t);
            else
                juce::Thread::sleep (1);
        }
        EXPECT_TRUE (settled());
        return files;
    }

    double longestMs = 0.0;
};
} // namespace

TEST_F (LargeLibraryEditor, CreateOpensAndSwitchesPagesWithoutRereadingTheLibrary)
{
    // A library this large is read on a worker: the processor is there at
    // once with the factory engines, and the rest arrives on a message.
    auto* library = processor->getCustomEngineManager();
    EXPECT_TRUE (library->isLoading());
    runCounted ([] {}, [library] { return ! library->isLoading(); });
    EXPECT_EQ (library->engines.size(), 5u + (size_t) librarySize.engines);

    auto& e = openEditor();
    e.finishLoadingScreen();
    auto everythingListed = [&e]
    {
        auto* dock = e.getCreateHosting().getCreateDock();
        if (dock == nullptr)
            return false;
        auto& panel = dock->getEnginePanel();
        return panel.getEnginesPage().getItems().size() == 5u + (size_t) librarySize.engines
            && panel.getAssetsPage().getItems().size() >= (size_t) librarySize.pictures
            && panel.getUserCores().size() == (size_t) librarySize.cores;
    };

    runCounted ([&e] { e.toggleCreate(); }, everythingListed);
    ASSERT_TRUE (e.getCreateHosting().isCreateOpen());
    {
        auto& panel = e.getCreateHosting().getCreateDock()->getEnginePanel();
        ASSERT_EQ (panel.getEnginesPage().getItems().size(), 5u + (size_t) librarySize.engines);
        // Every stored picture, and the engines' uses of them.
        ASSERT_GE (panel.getAssetsPage().getItems().size(), (size_t) librarySize.pictures);
        ASSERT_EQ (panel.getUserCores().size(), (size_t) librarySize.cores);
    }
    for (const auto& row : e.getCreateHosting().getCreateDock()->getEnginePanel().getAssetsPage().getItems())
        ASSERT_FALSE (row.missing) << row.asset.name;

    // Each switch looks at the folders' stamps and reads nothing else of
    // the library: far fewer file calls than the library holds files. Nor
    // does it copy the pictures: an unchanged library keeps the very list
    // the Assets page was handed.
    auto& panel = e.getCreateHosting().getCreateDock()->getEnginePanel();
    const auto* pictureList = panel.getAssetsPage().getSharedItems().get();
    for (int round = 0; round < 2; ++round)
        for (auto page : { &marivolute::createhost::CreateHosting::onLibraryAssets, &marivolute::createhost::CreateHosting::onLibraryCores,
                           &marivolute::createhost::CreateHosting::onLibraryEngines })
        {
            const auto files = runCounted ([&] { (e.getCreateHosting().*page)(); }, everythingListed);
            if (testsupport::AudioThreadGuard::countsLocksAndFiles())
                EXPECT_LT (files, 100) << "page switch " << round;
        }
    EXPECT_EQ (panel.getAssetsPage().getSharedItems().get(), pictureList);

    RecordProperty ("longest_message_ms", juce::String (longestMs, 1).toStdString());
}
