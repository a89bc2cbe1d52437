// libFuzzer entry points for every outside document the plug-in reads. One source, built once
// per target with TARNWICK_FUZZ_TARGET naming the entry point.
#include "Newsfeed/VK_NewsfeedProcessor.h"
#include "Newsfeed/VK_NewsfeedThread.h"
#include "State/PluginSettings.h"
#include "State/SafeDocumentReader.h"
#include "TarnwickAudioProcessor.h"
#include "support/IsolatedHome.h"

#include <cstdint>
#include <memory>

namespace
{
struct FuzzWorld
{
    FuzzWorld() : home (makeIsolatedHome())
    {
        PluginSettings settings;
        settings.loadSettings();
        settings.newsfeedDisabled = true;
        settings.saveSettings();
        processor = std::make_unique<TarnwickAudioProcessor> (false);
        folder = home.getChildFile ("fuzz");
        folder.createDirectory();
    }

    juce::File write (const char* name, const uint8_t* data, size_t size)
    {
        auto file = folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (data, size);
        return file;
    }

    juce::File home;
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<TarnwickAudioProcessor> processor;
    juce::File folder;
};

FuzzWorld& world()
{
    static FuzzWorld instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& w = world();

#if TARNWICK_FUZZ_TARGET == 1
    w.processor->setStateInformation (data, (int) size);
#elif TARNWICK_FUZZ_TARGET == 2
    w.processor->loadPresetFile (w.write ("preset.qvp", data, size));
#elif TARNWICK_FUZZ_TARGET == 3
    // The settings file is read and applied as the loader does it; what the loader would then
    // write goes to the folders the file names, which a fuzzed file may put anywhere.
    PluginSettings settings (w.folder);

    if (auto root = SafeDocumentReader::parseXml (w.write ("Tarnwick.qvs", data, size)))
        settings.readDocument (*root);
#elif TARNWICK_FUZZ_TARGET == 4
    quorvance::VK_NewsfeedProcessor store;
    store.newsfeedFile = w.write ("newsfeed.xml", data, size).getFullPathName();
    store.loadStoredStates();
#elif TARNWICK_FUZZ_TARGET == 5
    juce::var answer;

    if (SafeDocumentReader::parseJson (data, size, answer).wasOk() && answer.isArray())
    {
        juce::Array<NewsItem> items;

        for (const auto& element : *answer.getArray())
            quorvance::VK_NewsfeedThread::addItem (element, "tarnwick", items);
    }
#else
#error "TARNWICK_FUZZ_TARGET names no entry point"
#endif

    return 0;
}
