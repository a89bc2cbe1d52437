// libFuzzer entry points for every outside document the plug-in and the renderer read. One source, built once
// per target with TARNWICK_FUZZ_TARGET naming the entry point.
#include "Newsfeed/VK_NewsfeedProcessor.h"
#include "Newsfeed/VK_NewsfeedThread.h"
#include "State/PluginSettings.h"
#include "State/PresetFolderScan.h"
#include "State/PresetList.h"
#include "State/SafeDocumentReader.h"
#include "TarnwickAudioProcessor.h"
#include "support/IsolatedHome.h"

#if TARNWICK_FUZZ_TARGET == 7
#include "SoundFile.h"
#endif

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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

    // Written in place with plain stdio: the framework's replaceWithData goes through a
    // temporary file and an fsync, which would take most of each run.
    juce::File write (const char* name, const uint8_t* data, size_t size)
    {
        auto file = folder.getChildFile (name);
        file.getParentDirectory().createDirectory();

        if (auto* f = std::fopen (file.getFullPathName().toRawUTF8(), "wb"))
        {
            std::fwrite (data, 1, size, f);
            std::fclose (f);
        }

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
#elif TARNWICK_FUZZ_TARGET == 6
    // A preset folder tree grown from the bytes: folders, presets, links (to ".", "..", the
    // root or an earlier entry) and named pipes, with names that need not be UTF-8. The menu's
    // scan and the init preset's search must end and open nothing but regular files.
    const auto root = w.folder.getChildFile ("tree");
    std::error_code ignored;
    std::filesystem::remove_all (root.getFullPathName().toStdString(), ignored);
    root.createDirectory();

    std::vector<std::string> folders { root.getFullPathName().toStdString() };
    std::vector<std::string> made;
    auto current = folders.front();

    for (size_t i = 0; i + 2 < size && made.size() < 64; i += 3)
    {
        const auto op = data[i] % 6;
        const std::string name { (char) ('a' + data[i + 1] % 4), (char) (data[i + 2] == 0 ? 'q' : data[i + 2]) };
        const auto path = current + "/" + (op == 1 ? name + ".qvp" : name);

        if (name.find ('/') != std::string::npos)
            continue;

        switch (op)
        {
            case 0:
                if (::mkdir (path.c_str(), 0700) == 0)
                    folders.push_back (path);
                break;
            case 1:
                // By its bytes: the name need not be UTF-8.
                if (auto* f = std::fopen (path.c_str(), "wb"))
                {
                    std::fputs ("<Tarnwick_Preset Dist=\"0.5\"/>", f);
                    std::fclose (f);
                }
                break;
            case 2:
            {
                const char* targets[] = { ".", "..", folders.front().c_str(), made.empty() ? "." : made.back().c_str() };
                (void) ::symlink (targets[data[i + 1] % 4], path.c_str());
                break;
            }
            case 3:
                (void) ::mkfifo (path.c_str(), 0600);
                break;
            case 4:
                current = folders[data[i + 1] % folders.size()];
                break;
            default:
                current = folders.front();
                break;
        }

        made.push_back (path);
    }

    PresetList list;
    list.refresh (root.getFullPathName());

    for (int k = 0; k < list.size(); ++k)
        w.processor->loadPresetFile (juce::File (list.pathAt (k)));

    PresetFolderScan scan;
    for (const auto& folder : scan.enter (root.getFullPathName()))
        if (folder.isFolder)
        {
            scan.enter (folder.path);
            scan.leave();
        }
#elif TARNWICK_FUZZ_TARGET == 7

    // A take, as the renderer reads it: opened from memory, read to its end in blocks.
    (void) w;
    juce::String error;

    if (auto take = render::InputTake::openMemory (data, size, error))
    {
        juce::AudioBuffer<float> block (take->channels, 512);

        while (take->read (block, 0, 512) == 512)
        {
        }
    }
#else
#error "TARNWICK_FUZZ_TARGET names no entry point"
#endif

    return 0;
}
