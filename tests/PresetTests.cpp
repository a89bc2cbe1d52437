#include "GUI/Controls/VK_PresetMenu.h"
#include "State/FactoryPresets.h"
#include "State/FileNameBytes.h"
#include "State/PresetFolderScan.h"
#include "State/PresetLibrary.h"
#include "State/PresetList.h"
#include "State/SafeDocumentReader.h"
#include "TarnwickAudioProcessor.h"
#include "support/Wine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
// The processor's folders live below the test's own home folder (see the test main).
struct PresetFixture : ::testing::Test
{
    juce::File presets = juce::File (PluginSettings::defaultBaseFolder()).getChildFile ("Quorvance/Presets/Tarnwick");

    void SetUp() override
    {
        removeTree();
        presets.createDirectory();
    }
    void TearDown() override { removeTree(); }

    // By the bytes on disk: the framework's own folder iteration cannot read names that are not
    // UTF-8.
    void removeTree() const
    {
        std::error_code ignored;
        std::filesystem::remove_all (nativeFolder(), ignored);
    }

    // The presets folder as the system's calls name it (bytes on Linux, UTF-16 on Windows).
    std::filesystem::path nativeFolder() const
    {
#if defined(_WIN32)
        return std::filesystem::path (presets.getFullPathName().toWideCharPointer());
#else
        return std::filesystem::path (bytesOfPath (presets.getFullPathName()));
#endif
    }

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
    const auto first = PresetList::firstUserIndex();
    EXPECT_EQ (list.userPresetNames(), juce::StringArray ({ "1 Clean", "2 Lead", "10 Fuzz" }));
    EXPECT_EQ (list.pathAt (first + 2), presets.getChildFile ("10 Fuzz.qvp").getFullPathName());

    // The factory bank comes first, in a sub-menu of its own; the current entry is ticked by
    // its path, and a file added meanwhile is listed when the lists are read again.
    writePreset ("3 Solo.qvp");
    list.refresh (list.presetFolder);
    juce::PopupMenu menu;
    quorvance::fillPresetMenu (menu, list, presets.getChildFile ("2 Lead.qvp").getFullPathName());
    std::vector<std::pair<int, juce::String>> items;
    juce::StringArray ticked;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        if (it.getItem().subMenu == nullptr && it.getItem().itemID != 0)
            items.emplace_back (it.getItem().itemID, it.getItem().text);
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
    }
    ASSERT_EQ (items.size(), (size_t) first + 4);
    EXPECT_EQ (items[0], std::make_pair (1, juce::String (FactoryPresets::bank()[0].name)));
    EXPECT_EQ (items[(size_t) first], std::make_pair (first + 1, juce::String ("1 Clean")));
    EXPECT_EQ (items[(size_t) first + 3], std::make_pair (first + 4, juce::String ("10 Fuzz")));
    EXPECT_EQ (ticked, juce::StringArray ({ "2 Lead" }));

    juce::PopupMenu::MenuItemIterator top (menu);
    ASSERT_TRUE (top.next());
    EXPECT_EQ (top.getItem().text, "Tarnwick Factory");
    ASSERT_NE (top.getItem().subMenu, nullptr);
    EXPECT_EQ (top.getItem().subMenu->getNumItems(), 8) << "a sub-menu per circuit type";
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
    EXPECT_EQ (list.userPresetNames(), juce::StringArray ({ "A Clean", "b Drive", "Z", "Mine" }));
    EXPECT_EQ (list.size(), PresetList::firstUserIndex() + 4);
    EXPECT_TRUE (list.nameAt (list.size()).isEmpty()) << "out of range gives empty text";

    juce::PopupMenu menu;
    quorvance::fillPresetMenu (menu, list, {});
    juce::StringArray top;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (!it.getItem().isSeparator)
            top.add (it.getItem().text);
    EXPECT_EQ (top, juce::StringArray ({ "Tarnwick Factory", "Empty", "Factory", "factory2", "Mine" }))
        << "the user's own Factory folder stays apart from the bank";
}

TEST_F (PresetFixture, MissingFolderListsOnlyTheFactoryBank)
{
    PresetList list;
    list.refresh (presets.getChildFile ("nowhere").getFullPathName());
    EXPECT_EQ (list.size(), PresetList::firstUserIndex());
    EXPECT_GE (list.size(), 24);
}

TEST (PresetIndex, StepsWrapAroundAndFollowADeletion)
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
}

TEST_F (PresetFixture, TheCurrentEntryIsFoundByPathThenByName)
{
    const auto crunch = writePreset ("Crunch.qvp");
    writePreset ("Mine/Classic Lead.qvp");
    PresetList list;
    list.refresh (presets.getFullPathName() + "/");
    const auto first = PresetList::firstUserIndex();
    const auto factoryLead = list.presetNames.indexOf ("Classic Lead");
    ASSERT_TRUE (list.isFactory (factoryLead));

    struct Case
    {
        juce::String path, name;
        int index;
    };

    const Case cases[] = {
        { crunch.getFullPathName(), "whatever the state says", first },
        { crunch.getFullPathName() + "/", {}, first },
        { FactoryPresets::pathFor (FactoryPresets::bank()[(size_t) factoryLead]), {}, factoryLead },
        { {}, "Crunch", first },
        { {}, "Classic Lead", first + 1 } /* the user's own preset of that name before the factory one */,
        { {}, "Classic Crunch", list.presetNames.indexOf ("Classic Crunch") },
        { presets.getChildFile ("Gone.qvp").getFullPathName(), "Crunch", -1 },
        { {}, {}, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (list.indexOfCurrent (c.path, c.name), c.index) << c.path << " " << c.name;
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
    ASSERT_TRUE (library.savePreset (file).wasOk());

    EXPECT_EQ (p.currentPresetName, "Crunch");
    EXPECT_EQ (p.currentPresetPath, file.getFullPathName());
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
    EXPECT_EQ (list.indexOf (file.getFullPathName()), PresetList::firstUserIndex());
    EXPECT_EQ (presets.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1) << "no temporary file left";
}

TEST_F (PresetFixture, LoadingAnEntryAlwaysLoadsItAndMakesItCurrent)
{
    const auto b = presets.getChildFile ("B.qvp");
    b.replaceWithText ("<Tarnwick_Preset presetName=\"Renamed since\" Tone=\"0.2\"/>");
    TarnwickAudioProcessor p;
    PresetLibrary library (p);

    ASSERT_TRUE (library.load (b.getFullPathName(), "B"));
    EXPECT_FLOAT_EQ (p.toneParam->getValue(), 0.2f);
    EXPECT_EQ (p.currentPresetName, "B") << "named after its file, as the menu shows it";
    EXPECT_EQ (p.currentPresetPath, b.getFullPathName());

    // The same entry again drops the changes.
    p.toneParam->setValueNotifyingHost (0.5f);
    p.settings->presetModified = true;
    ASSERT_TRUE (library.load (b.getFullPathName(), "B"));
    EXPECT_FLOAT_EQ (p.toneParam->getValue(), 0.2f);
    EXPECT_FALSE (p.settings->presetModified);

    // A file that went away, or is not a preset, changes nothing.
    p.toneParam->setValueNotifyingHost (0.5f);
    p.settings->presetModified = true;
    const auto junk = presets.getChildFile ("Junk.qvp");
    junk.replaceWithText ("<NotAPreset/>");
    for (const auto& path : { presets.getChildFile ("Gone.qvp").getFullPathName(), junk.getFullPathName(), juce::String() })
        EXPECT_FALSE (library.load (path, "X")) << path;
    EXPECT_FLOAT_EQ (p.toneParam->getValue(), 0.5f);
    EXPECT_EQ (p.currentPresetPath, b.getFullPathName());
    EXPECT_TRUE (p.settings->presetModified);
}

TEST_F (PresetFixture, ResetReloadsTheFileOrReturnsToTheDefaults)
{
    const auto file = writePreset ("Kept.qvp", "Tone=\"0.3\"");
    TarnwickAudioProcessor p;
    PresetLibrary library (p);
    ASSERT_TRUE (library.load (file.getFullPathName(), "Kept"));

    p.settings->presetModified = true;
    p.toneParam->setValueNotifyingHost (0.8f);
    EXPECT_TRUE (library.resetPreset());
    EXPECT_FLOAT_EQ (p.toneParam->getValue(), 0.3f);
    EXPECT_EQ (p.currentPresetName, "Kept");
    EXPECT_FALSE (p.settings->presetModified);

    // Deleting the current file leaves no file current: reset then returns every unlocked
    // control but HQ to its default.
    EXPECT_TRUE (library.deletePreset (file).wasOk());
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (p.currentPresetPath.isEmpty());
    EXPECT_TRUE (library.deletePreset (file).failed());
    EXPECT_TRUE (library.deletePreset ({}).failed());

    juce::Random random (5);
    library.randomiseParameters (random);
    p.distParam->isLocked = true;
    p.hqParam->setValueNotifyingHost (1.0f);
    p.mixParam->setValueNotifyingHost (0.2f);
    const auto lockedDist = p.distParam->getValue();
    EXPECT_TRUE (library.resetPreset());

    for (auto* parameter : p.getParameterList())
    {
        if (parameter != p.distParam && parameter != p.hqParam)
        {
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->paramID;
        }
    }
    EXPECT_EQ (p.distParam->getValue(), lockedDist);
    EXPECT_EQ (p.hqParam->getValue(), 1.0f);
    EXPECT_TRUE (p.currentPresetName.isEmpty());
    EXPECT_FALSE (p.settings->presetModified);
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
#if !defined(_WIN32)
// Links, named pipes and names that are not UTF-8 are Linux's.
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
    EXPECT_EQ (list.userPresetNames(), juce::StringArray ({ "a" })) << "each preset once; the links lead to folders already read; no pipe";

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
    EXPECT_EQ (list.userPresetNames().size(), 1 + PresetFolderScan::maxDepth - 2) << "the presets folder is level 1, deep/ level 2";
}
#endif

// A folder flooded with sub-folders (50,000, empty): at most maxFolders are listed and entered,
// and at most maxEntries of its entries are read; the init preset is looked up without listing
// any of them.
TEST_F (PresetFixture, AFloodOfFoldersIsReadOnlyToItsBounds)
{
    if (runningUnderWine())
        GTEST_SKIP() << "making 50,000 folders takes Wine's file system many minutes";

    const auto base = nativeFolder();
    for (int i = 0; i < 50000; ++i)
        ASSERT_TRUE (std::filesystem::create_directory (base / ("f" + std::to_string (i))));
    writePreset ("a.qvp", "Dist=\"0.9\"");

    PresetList list;
    list.refresh (presets.getFullPathName());
    EXPECT_EQ (list.userPresetNames(), juce::StringArray ({ "a" }));

    juce::PopupMenu menu;
    quorvance::fillPresetMenu (menu, list, {});
    auto folders = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        folders += it.getItem().subMenu != nullptr ? 1 : 0;
    EXPECT_GT (folders, 0);
    EXPECT_LE (folders, PresetFolderScan::maxFolders + 1) << "and the factory bank";

    TarnwickAudioProcessor processor (false);
    EXPECT_TRUE (processor.currentPresetName.get().isEmpty()) << "no init preset in any of them";
}

TEST_F (PresetFixture, AtMostTenThousandPresetsAreListed)
{
    for (int i = 0; i < 10050; ++i)
        presets.getChildFile ("p" + juce::String (i).paddedLeft ('0', 5) + ".qvp").replaceWithText ("<Tarnwick_Preset/>");

    PresetList list;
    list.refresh (presets.getFullPathName());
    const auto names = list.userPresetNames();
    ASSERT_EQ (names.size(), PresetFolderScan::maxFiles);
    EXPECT_EQ (names[0], "p00000");
    EXPECT_EQ (names[PresetFolderScan::maxFiles - 1], "p09999");
}

// Names a user types or a file carries: control characters cannot stand in XML 1.0 and are
// dropped from the name before it goes into a state, so it reads back whole; Save refuses such a
// name; a file name that is not UTF-8 is shown with replacement characters and still loads.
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
        // Names reach the state from preset files and host states as well as from the dialog.
        source.currentPresetName = name;
        juce::MemoryBlock state;
        source.getStateInformation (state);
        TarnwickAudioProcessor restored (false);
        restored.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_FLOAT_EQ (restored.distParam->getValue(), 0.8f) << name;
        EXPECT_FLOAT_EQ (restored.toneParam->getValue(), 0.3f) << name;
        EXPECT_EQ (restored.currentPresetName.get(), SafeDocumentReader::representableInXml (name));

        // Save refuses a name that a preset cannot carry, and says so; others save and load.
        PresetLibrary library (source);
        const auto file = presets.getChildFile (name + ".qvp");
        const auto saved = library.savePreset (file);

        if (SafeDocumentReader::representableInXml (name) != name)
        {
            EXPECT_TRUE (saved.failed()) << name;
            EXPECT_TRUE (saved.getErrorMessage().contains ("cannot be the name of a preset"));
            EXPECT_FALSE (file.exists());
            EXPECT_EQ (source.currentPresetName.get(), name) << "a refused save changes nothing";
            continue;
        }

        ASSERT_TRUE (saved.wasOk()) << name;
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

#if !defined(_WIN32)
    // A preset whose file name is not UTF-8 (Linux's names are bytes).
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
#endif
}

// File names are bytes: names that are not UTF-8 (stray lead bytes at the end, overlong forms,
// encoded surrogates) are scanned, sorted, shown with replacement characters, loaded and
// deleted by their own bytes. (A fuzzed tree with such names once read past a string's end.)
#if !defined(_WIN32)
// Links, named pipes and names that are not UTF-8 are Linux's.
TEST_F (PresetFixture, NamesThatAreNotUtf8ScanLoadAndDeleteByTheirBytes)
{
    const std::string names[] = { "x\xf4", "\xf0\x80", "\xed\xa0\x80 surrogate", "\xed\xb2\x80", "\xe0\x80\x80 overlong", "\xff", "a\xc3", "plain" };
    const auto base = presets.getFullPathName().toStdString() + "/";

    for (const auto& name : names)
    {
        const auto text = "<Tarnwick_Preset presetName=\"x\" Dist=\"0.6\"/>";
        auto* f = std::fopen ((base + name + ".qvp").c_str(), "wb");
        ASSERT_NE (f, nullptr);
        std::fputs (text, f);
        std::fclose (f);
        ASSERT_EQ (::mkdir ((base + name).c_str(), 0755), 0);
        f = std::fopen ((base + name + "/" + name + ".qvp").c_str(), "wb");
        ASSERT_NE (f, nullptr);
        std::fputs (text, f);
        std::fclose (f);
    }

    PresetList list;
    list.refresh (presets.getFullPathName());
    ASSERT_EQ (list.userPresetNames().size(), 16) << "every file, in every folder";

    for (auto i = PresetList::firstUserIndex(); i < list.size(); ++i)
    {
        EXPECT_TRUE (list.nameAt (i).toStdString().find ("\xed\xb2") == std::string::npos) << "shown with replacement characters";
        TarnwickAudioProcessor p (false);
        EXPECT_TRUE (p.loadPresetFile (juce::File (list.pathAt (i)))) << i;
        EXPECT_FLOAT_EQ (p.distParam->getValue(), 0.6f);
    }

    // Saving over a preset in a folder whose name is not UTF-8 writes it where it was read, and a
    // name in Latin-1 (a byte that is not UTF-8, no control character) saves as it is.
    {
        ASSERT_EQ (::mkdir ((base + "Cr\xe8me").c_str(), 0755), 0);
        auto* f = std::fopen ((base + "Cr\xe8me/Plain.qvp").c_str(), "wb");
        ASSERT_NE (f, nullptr);
        std::fputs ("<Tarnwick_Preset presetName=\"Plain\" Dist=\"0.6\"/>", f);
        std::fclose (f);

        TarnwickAudioProcessor saver (false);
        PresetLibrary library (saver);
        saver.distParam->setValueNotifyingHost (0.25f);

        for (const auto* name : { "Cr\xe8me/Plain.qvp", "Caf\xe9.qvp" })
        {
            SCOPED_TRACE (name);
            const auto result = library.savePreset (juce::File (pathFromBytes (base + name)));
            ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
            TarnwickAudioProcessor reader (false);
            EXPECT_TRUE (reader.loadPresetFile (juce::File (pathFromBytes (base + name))));
            EXPECT_FLOAT_EQ (reader.distParam->getValue(), 0.25f);
        }

        EXPECT_EQ (saver.currentPresetName.get(), PresetFolderScan::displayNameOf ("Caf\xe9"));
        std::error_code ignored;
        std::filesystem::remove_all (base + "Cr\xe8me", ignored);
        std::filesystem::remove (base + "Caf\xe9.qvp", ignored);
    }

    TarnwickAudioProcessor p (false);
    PresetLibrary library (p);
    list.refresh (presets.getFullPathName());
    const auto victim = list.pathAt (PresetList::firstUserIndex());
    EXPECT_TRUE (library.deletePreset (juce::File (victim)).wasOk());
    list.refresh (presets.getFullPathName());
    EXPECT_EQ (list.userPresetNames().size(), 15);
    EXPECT_EQ (list.indexOf (victim), -1);
}
#endif

// Folders and names in any script save, list, load and delete (on Windows through the wide
// calls, never the ANSI code page).
TEST_F (PresetFixture, FoldersAndNamesInAnyScriptSaveListLoadAndDelete)
{
    const auto folder = presets.getChildFile (juce::String::fromUTF8 ("R\xc3\xa9glages \xe9\x9f\xb3"));
    ASSERT_TRUE (folder.createDirectory());
    const auto name = juce::String::fromUTF8 ("Cr\xc3\xa8me \xd0\x91\xd1\x83\xd0\xb7 \xf0\x9f\x8e\xb8");

    TarnwickAudioProcessor source (false);
    source.distParam->setValueNotifyingHost (0.65f);
    PresetLibrary library (source);
    const auto file = folder.getChildFile (name + ".qvp");
    ASSERT_TRUE (library.savePreset (file).wasOk());
    EXPECT_TRUE (file.existsAsFile());

    PresetList list;
    list.refresh (presets.getFullPathName());
    const auto index = list.indexOf (file.getFullPathName());
    ASSERT_GE (index, PresetList::firstUserIndex());
    EXPECT_TRUE (list.userPresetNames().contains (name)) << list.userPresetNames().joinIntoString ("|");

    TarnwickAudioProcessor loader (false);
    PresetLibrary loading (loader);
    ASSERT_TRUE (loading.load (file.getFullPathName(), name));
    EXPECT_FLOAT_EQ (loader.distParam->getValue(), 0.65f);
    EXPECT_EQ (loader.currentPresetName.get(), name);

    // Saved again over itself: replaced in one step, nothing left beside it.
    ASSERT_TRUE (library.savePreset (file).wasOk());
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);

    ASSERT_TRUE (library.deletePreset (file).wasOk());
    EXPECT_FALSE (file.exists());
}
