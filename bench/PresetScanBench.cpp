/*
 * Times a refresh of the preset list over folder trees that are awkward to walk. Each run builds
 * its tree on disk, refreshes one list over it repeatedly, then deletes the tree. The trees go
 * below the home folder, so main must have set up the isolated home first.
 */
#include "State/PresetList.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Preset folder trees that once hung the editor, built below the benchmark's own home folder.
enum Tree
{
    // The values are the benchmark's arguments, so their order must match the range and label at
    // the registration.
    linkLoop,
    deepTree,
    manyPresets
};

juce::File makeTree (Tree tree)
{
    auto root = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("scan-" + juce::String ((int) tree));
    root.deleteRecursively();
    root.createDirectory();
    const auto preset = juce::String ("<Tarnwick_Preset/>");

    switch (tree)
    {
        case linkLoop:
            for (int i = 0; i < 20; ++i)
                root.getChildFile ("p" + juce::String (i) + ".qvp").replaceWithText (preset);
            // Each link leads back to the folder that holds it, so a walk that follows links finds
            // three times as many paths at each level: 59049 at depth 10.
            for (const char* name : { "x", "y", "z" })
                (void) ::symlink (".", root.getChildFile (name).getFullPathName().toRawUTF8());
            break;

        case deepTree:
        {
            auto folder = root;
            for (int level = 0; level < 200; ++level)
            {
                // Each folder goes inside the last, so the deepest path grows by 400 characters.
                folder = folder.getChildFile ("d");
                folder.createDirectory();
                folder.getChildFile ("p.qvp").replaceWithText (preset);
            }
            break;
        }

        case manyPresets:
            for (int i = 0; i < 20000; ++i)
                root.getChildFile ("p" + juce::String (i) + ".qvp").replaceWithText (preset);
            break;
    }

    return root;
}

// One refresh of the preset menu's lists over the tree; argument: the tree.
void scanPresetFolder (benchmark::State& state)
{
    const auto root = makeTree ((Tree) state.range (0));
    PresetList list;

    for (auto _ : state)
    {
        list.refresh (root.getFullPathName());
        benchmark::DoNotOptimize (list.size());
    }

    state.counters["presets listed"] = list.size();
    root.deleteRecursively();
}
} // namespace

BENCHMARK (scanPresetFolder)->ArgName ("tree: loop, 200 deep, 20000")->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
