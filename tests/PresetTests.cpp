#include "State/PresetFolderScan.h"
#include "State/PresetLibrary.h"
#include "State/PresetList.h"
#include "State/SafeDocumentReader.h"
#include "TarnwickAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The processor's folders live below the test's own home folder (see the test main).
struct PresetFixture : ::testing::Test
{
    juce::File presets = juce::File (PluginSettings::defaultBaseFolder()).getChildFile ("Quorvance/Presets/Tarnwick");

    void SetUp() override
    {
        presets.deleteRecursively();
        presets.createDirectory();
    }
    void TearDown() override { presets.deleteRecursively(); }

    juce::File writePreset (const juce::String& relative, const juce::String& attributes = {})
    {
        auto file = presets.getChildFile (relative);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tarnwick_Preset presetName=\"" + file.getFileNameWithoutExtension() +
                              "\" " + attributes + "/>\n");
        return file;
    }

    static std::vector<std::pair<int, juce::String>> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<int, juce::String>> items;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().subMenu == nullptr)
                items.emplace_back (it.getItem().itemID, it.getItem().text);
        return items;
    }
};
} // namespace

TEST_F (PresetFixture, ListedInNaturalOrderWithItemIdsFollowingTheLists)
{
    writePreset ("2 Lead.qvp");
    writePreset ("10 Fuzz.qvp");
    writePreset ("1 Clean.qvp");
    presets.getChildFile ("notes.txt").replaceWithText ("x");
    presets.getChildFile ("Tarnwick.qvs").replaceWithText ("x");

    PresetList list;
    list.refresh (presets.getFullPathName());
    EXPECT_EQ (list.presetNames, juce::StringArray ({ "1 Clean", "2 Lead", "10 Fuzz" }));
    EXPECT_EQ (list.pathAt (2), presets.getChildFile ("10 Fuzz.qvp").getFullPathName());

    juce::PopupMenu menu;
    list.nextItemNumber = 0;
    list.addFolderToMenu (menu, list.presetFolder, 1);
    const auto items = itemsOf (menu);
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0], std::make_pair (1, juce::String ("1 Clean")));
    EXPECT_EQ (items[2], std::make_pair (3, juce::String ("10 Fuzz")));
}

TEST_F (PresetFixture, FoldersSortWithFilesByFullPathDepthFirst)
{
    writePreset ("Mine.qvp");
    writePreset ("Factory/b Drive.qvp");
    writePreset ("Factory/A Clean.qvp");
    writePreset ("factory2/Z.QVP");
    writePreset ("Empty/readme.txt");

    PresetList list;
    list.refresh (presets.getFullPathName());
    EXPECT_EQ (list.presetNames, juce::StringArray ({ "A Clean", "b Drive", "Z", "Mine" }));
    EXPECT_EQ (list.size(), 4);
    EXPECT_TRUE (list.nameAt (9).isEmpty()) << "out of range gives empty text";

    juce::PopupMenu menu;
    list.nextItemNumber = 0;
    list.addFolderToMenu (menu, list.presetFolder, 0);
    juce::StringArray top;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        top.add (it.getItem().text);
    EXPECT_EQ (top, juce::StringArray ({ "Empty", "Factory", "factory2", "Mine" }));
}

TEST_F (PresetFixture, MissingFolderGivesEmptyLists)
{
    PresetList list;
    list.refresh (presets.getChildFile ("nowhere").getFullPathName());
    EXPECT_EQ (list.size(), 0);
}

TEST (PresetIndex, StepsDeletesSavesAndSyncs)
{
    struct Step
    {
        int c, n, backward, forward;
    };

    // Three presets: previous from the first selects the third, next from the third the first.
    const Step steps[] = { { 0, 3, 2, 1 }, { 2, 3, 1, 0 }, { 1, 3, 0, 2 }, { 5, 3, 0, 0 }, { 0, 0, -1, 0 }, { -3, 3, 2, 2 }, { 0, 1, 0, 0 } };

    for (const auto& s : steps)
    {
        EXPECT_EQ (PresetIndex::stepBackward (s.c, s.n), s.backward) << s.c << " of " << s.n;
        EXPECT_EQ (PresetIndex::stepForward (s.c, s.n), s.forward) << s.c << " of " << s.n;
    }

    // Deleting the first of three leaves two and selects the new last one.
    EXPECT_EQ (PresetIndex::stepBackward (0, 2), 1);

    const juce::StringArray names { "Clean", "Crunch", "Lead" };
    EXPECT_EQ (PresetIndex::afterSave (names, "Lead"), 2);
    EXPECT_EQ (PresetIndex::afterSave (names, "Elsewhere"), 1);

    const auto fresh = PresetIndex::sync (0.0f, {}, { "00 - INIT", "Clean" });
    EXPECT_EQ (fresh.shownPresetName, "00 - INIT");
    EXPECT_EQ (fresh.index, 0);
    EXPECT_FALSE (fresh.showModifiedMarker);

    const auto noInit = PresetIndex::sync (0.0f, {}, names);
    EXPECT_EQ (noInit.index, 1) << "no init preset: the second entry, without loading it";

    const auto loaded = PresetIndex::sync (2.0f, "Lead", names);
    EXPECT_EQ (loaded.index, 2);
    EXPECT_TRUE (loaded.showModifiedMarker);
}

TEST_F (PresetFixture, InitPresetIsLoadedAtConstructionAndSurvivesThePrepare)
{
    writePreset ("00 - INIT.qvp", "Tone=\"0.1\"");
    writePreset ("Factory/00 - INIT.qvp", "Tone=\"0.9\" Dist=\"0.2\"");

    TarnwickAudioProcessor p;
    EXPECT_EQ (p.currentPresetName, "00 - INIT");
    EXPECT_EQ (p.settings->initPresetPath, presets.getChildFile ("Factory/00 - INIT.qvp").getFullPathName())
        << "only folders below the presets folder are searched";
    EXPECT_FLOAT_EQ (p.toneParam->getValue(), 0.9f);

    p.prepareToPlay (48000.0, 256);
    EXPECT_FLOAT_EQ (p.toneParam->getValue(), 0.9f);
    EXPECT_FLOAT_EQ (p.distParam->getValue(), 0.2f);
}

TEST_F (PresetFixture, SaveWritesAPresetFileWithoutHostOnlyAttributes)
{
    TarnwickAudioProcessor p;
    PresetLibrary library (p);
    p.settings->presetModified = true;
    p.hqParam->setValueNotifyingHost (1.0f);
    p.distParam->setValueNotifyingHost (0.75f);

    const auto file = presets.getChildFile ("Crunch.qvp");
    ASSERT_TRUE (library.savePreset (file));

    EXPECT_EQ (p.currentPresetName, "Crunch");
    EXPECT_EQ (p.settings->presetSaveFolder, file.getFullPathName());
    EXPECT_FALSE (p.settings->presetModified);
    EXPECT_FALSE (p.isSavingPreset);

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("presetName"), "Crunch");
    EXPECT_EQ (root->getStringAttribute ("Dist"), "0.75");
    EXPECT_FALSE (root->hasAttribute ("newCurrentWidth") || root->hasAttribute ("newCurrentHeight") || root->hasAttribute ("isHQ"));

    PresetList list;
    list.refresh (presets.getFullPathName());
    EXPECT_EQ (PresetIndex::afterSave (list.presetNames, p.currentPresetName), 0);
}

TEST_F (PresetFixture, LoadingThroughTheListSkipsThePresetAlreadyLoaded)
{
    writePreset ("A.qvp", "Tone=\"0.1\"");
    writePreset ("B.qvp", "Tone=\"0.2\"");
    TarnwickAudioProcessor p;
    PresetLibrary library (p);
    PresetList list;
    list.refresh (presets.getFullPathName());

    EXPECT_TRUE (library.loadFromList (list, 1));
    EXPECT_FLOAT_EQ (p.toneParam->getValue(), 0.2f);
    EXPECT_EQ (p.currentPresetName, "B");

    p.toneParam->setValueNotifyingHost (0.5f);
    EXPECT_FALSE (library.loadFromList (list, 1));
    EXPECT_FLOAT_EQ (p.toneParam->getValue(), 0.5f);

    EXPECT_TRUE (library.loadFromList (list, 7)) << "out of range: an empty path loads nothing";
    EXPECT_FLOAT_EQ (p.toneParam->getValue(), 0.5f);
}

TEST_F (PresetFixture, DeleteAndReset)
{
    const auto file = writePreset ("Gone.qvp", "Tone=\"0.3\"");
    TarnwickAudioProcessor p;
    PresetLibrary library (p);

    p.settings->presetModified = true;
    p.toneParam->setValueNotifyingHost (0.8f);
    library.resetPreset (file);
    EXPECT_FLOAT_EQ (p.toneParam->getValue(), 0.3f);
    EXPECT_FALSE (p.settings->presetModified);

    EXPECT_TRUE (library.deletePreset (file));
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (library.deletePreset (file));
    EXPECT_FALSE (library.deletePreset ({}));
}

TEST_F (PresetFixture, RandomiseDrawsForEveryParameterAndSetsOnlyTheUnlockedSoundOnes)
{
    TarnwickAudioProcessor p;
    PresetLibrary library (p);
    p.distParam->isLocked = true;
    const auto before =
        std::vector<float> { p.powerParam->getValue(), p.distParam->getValue(), p.inputGainParam->getValue(), p.outputGainParam->getValue(),
                             p.mixParam->getValue(),   p.hqParam->getValue(),   p.compParam->getValue() };

    juce::Random random (99), replay (99);
    library.randomiseParameters (random);

    std::vector<float> draws;
    for (int i = 0; i < 10; ++i)
        draws.push_back (replay.nextFloat());

    EXPECT_EQ (p.toneParam->getValue(), draws[1]);
    EXPECT_EQ (p.levelParam->getValue(), draws[3]);
    EXPECT_EQ (p.modsParam->getValue(), draws[8]);
    EXPECT_EQ (before,
               (std::vector<float> { p.powerParam->getValue(), p.distParam->getValue(), p.inputGainParam->getValue(), p.outputGainParam->getValue(),
                                     p.mixParam->getValue(), p.hqParam->getValue(), p.compParam->getValue() }));
    EXPECT_TRUE (p.settings->presetModified);
}

// Preset folders a user, a synchroniser or an attacker can make: the scan of the menu and of the
// init preset ends, and never opens what is not a regular file.
TEST_F (PresetFixture, HostileFolderTreesScanInBoundedTimeAndOpenOnlyRegularFiles)
{
    writePreset ("a.qvp", "Dist=\"0.9\"");
    ASSERT_EQ (::symlink (".", presets.getChildFile ("x").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (".", presets.getChildFile ("y").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("..", presets.getChildFile ("up").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::mkfifo (presets.getChildFile ("pipe.qvp").getFullPathName().toRawUTF8(), 0600), 0);
    presets.getChildFile ("Init").createDirectory();
    ASSERT_EQ (::mkfifo (presets.getChildFile ("Init/00 - INIT.qvp").getFullPathName().toRawUTF8(), 0600), 0);

    PresetList list;
    list.refresh (presets.getFullPathName());
    EXPECT_EQ (list.presetNames, juce::StringArray ({ "a" })) << "each preset once; the links lead to folders already read; no pipe";

    // A processor made over a pipe named as the init preset starts at once, with its defaults.
    TarnwickAudioProcessor processor (false);
    EXPECT_EQ (processor.distParam->getValue(), processor.distParam->getDefaultValue());
    processor.loadPresetFile (presets.getChildFile ("pipe.qvp"));
    EXPECT_EQ (processor.distParam->getValue(), processor.distParam->getDefaultValue()) << "a pipe is refused, not waited on";

    // 200 levels deep, a preset on each: read down to the depth limit only.
    auto deep = presets.getChildFile ("deep");
    for (int level = 0; level < 200; ++level)
    {
        deep = deep.getChildFile ("d");
        ASSERT_TRUE (deep.createDirectory());
        deep.getChildFile ("p.qvp").replaceWithText ("<Tarnwick_Preset/>");
    }

    list.refresh (presets.getFullPathName());
    EXPECT_EQ (list.size(), 1 + PresetFolderScan::maxDepth - 2) << "the presets folder is level 1, deep/ level 2";
}

TEST_F (PresetFixture, AtMostTenThousandPresetsAreListed)
{
    for (int i = 0; i < 10050; ++i)
        presets.getChildFile ("p" + juce::String (i).paddedLeft ('0', 5) + ".qvp").replaceWithText ("<Tarnwick_Preset/>");

    PresetList list;
    list.refresh (presets.getFullPathName());
    ASSERT_EQ (list.size(), PresetFolderScan::maxFiles);
    EXPECT_EQ (list.nameAt (0), "p00000");
    EXPECT_EQ (list.nameAt (PresetFolderScan::maxFiles - 1), "p09999");
}

// Names a user types or a file carries: control characters cannot stand in XML 1.0 and are
// dropped from the name before it goes into a state or a preset, so both read back whole; a file
// name that is not UTF-8 is shown with replacement characters and still loads.
TEST_F (PresetFixture, HostileNamesNeverLoseASessionOrAPreset)
{
    const juce::String names[] = { juce::String::fromUTF8 ("Lead\x01"),
                                   juce::String::fromUTF8 ("\x08"
                                                           "Crunch\x1f"
                                                           "y"),
                                   juce::String::fromUTF8 ("Clean \xef\xbf\xbe"), juce::String::fromUTF8 ("Fuzz \xf0\x9f\x8e\xb8") };

    for (const auto& name : names)
    {
        TarnwickAudioProcessor source (false);
        source.distParam->setValueNotifyingHost (0.8f);
        source.toneParam->setValueNotifyingHost (0.3f);
        PresetLibrary library (source);
        const auto file = presets.getChildFile (name + ".qvp");
        ASSERT_TRUE (library.savePreset (file)) << name;

        juce::MemoryBlock state;
        source.getStateInformation (state);
        TarnwickAudioProcessor restored (false);
        restored.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_FLOAT_EQ (restored.distParam->getValue(), 0.8f) << name;
        EXPECT_FLOAT_EQ (restored.toneParam->getValue(), 0.3f) << name;
        EXPECT_EQ (restored.currentPresetName.get(), SafeDocumentReader::representableInXml (name));

        TarnwickAudioProcessor loaded (false);
        loaded.loadPresetFile (file);
        EXPECT_FLOAT_EQ (loaded.distParam->getValue(), 0.8f) << name;
    }

    EXPECT_EQ (SafeDocumentReader::representableInXml (names[1]), "Crunchy");
    EXPECT_EQ (SafeDocumentReader::representableInXml (names[3]), names[3]) << "characters beyond the basic plane stay";

    // A state that an older build wrote with the references XML 1.0 refuses.
    const juce::String older = "<Tarnwick_Preset presetName=\"Lead&#1;&#x8; Tone\" Dist=\"0.7\"/>";
    juce::MemoryOutputStream chunk;
    chunk.writeInt (0x21324356);
    chunk.writeInt ((int) older.getNumBytesAsUTF8());
    chunk << older;
    TarnwickAudioProcessor restored (false);
    restored.setStateInformation (chunk.getData(), (int) chunk.getDataSize());
    EXPECT_FLOAT_EQ (restored.distParam->getValue(), 0.7f);
    EXPECT_EQ (restored.currentPresetName.get(), "Lead Tone");

    // A preset whose file name is not UTF-8.
    const std::string rawName = presets.getFullPathName().toStdString() + "/Bad \xff\xfe name.qvp";
    {
        const std::string text = "<Tarnwick_Preset presetName=\"x\" Dist=\"0.6\"/>";
        auto* f = std::fopen (rawName.c_str(), "wb");
        ASSERT_NE (f, nullptr);
        std::fwrite (text.data(), 1, text.size(), f);
        std::fclose (f);
    }

    PresetList list;
    list.refresh (presets.getFullPathName());
    const auto index = list.presetNames.indexOf (juce::String::fromUTF8 ("Bad \xef\xbf\xbd\xef\xbf\xbd name"));
    ASSERT_GE (index, 0) << list.presetNames.joinIntoString ("|");
    TarnwickAudioProcessor loaded (false);
    loaded.loadPresetFile (juce::File (list.pathAt (index)));
    EXPECT_FLOAT_EQ (loaded.distParam->getValue(), 0.6f);
}
