/*
 * Runs PluginSettings on real files below a temporary base folder and checks both the fields it
 * loads and the text it leaves on disk. A test plants a file, or lets a first load create one,
 * then loads through a new object and compares. Loading is not read-only: it creates a missing
 * file and upgrades one with an older version, so several tests compare the file with what was
 * planted. The later tests stress the same path with several threads and with damaged text.
 */
#include "State/PluginSettings.h"
#include "State/XmlNumbers.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// GoogleTest builds a new fixture for each test, so no test sees another's files. The members
// initialise in declaration order and each path is derived from the one above it, so their order
// matters.
struct SettingsFixture : ::testing::Test
{
    // TemporaryFile picks an unused name and creates nothing, so the base folder does not exist
    // until a test or a load makes it.
    juce::TemporaryFile baseHolder { "", juce::TemporaryFile::useHiddenFile };
    juce::File base = baseHolder.getFile();
    juce::File settingsFolder = base.getChildFile ("Quorvance/Settings");
    juce::File settingsFile = settingsFolder.getChildFile ("Tarnwick.qvs");

    // The holder's destructor deletes its target as a single file, which does not work on a folder
    // with contents. The tree therefore has to go here, before the members are destroyed.
    void TearDown() override { base.deleteRecursively(); }

    // Reads through a new object, so whatever a later call returns has come through the file and
    // not from memory. The returned settings still point at the base folder and can be changed and
    // saved.
    PluginSettings load()
    {
        PluginSettings settings (base);
        settings.loadSettings();
        return settings;
    }

    // Writes the UTF-8 bytes as they are, with no line end conversion, so a test can later compare
    // the file with the same string. createDirectory also makes missing parents, which lets this
    // work right after the base folder was deleted.
    void writeSettingsFile (const juce::String& text)
    {
        settingsFolder.createDirectory();
        settingsFile.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // A path below the base folder, and an absolute path, as this system writes them.
    juce::String path (const char* relative) const { return base.getFullPathName() + native (relative); }
    // A Windows path is absolute only with a drive: "/custom/presets/" becomes
    // "C:\custom\presets\" there and stays unchanged elsewhere.
    static juce::String absolute (const char* path) { return (juce::File::getSeparatorChar() == '\\' ? "C:" : "") + native (path); }
    static juce::String native (const char* path) { return juce::String (path).replaceCharacter ('/', juce::File::getSeparatorChar()); }
};
} // namespace

// The settings file that scripts/quiet-home gives the plug-in in the hosts the scripts start
// (validators, lilv's hosts): it reads as the newsfeed off and is kept as it is.
TEST_F (SettingsFixture, TheScriptsQuietSettingsTurnTheNewsfeedOff)
{
    const juce::File quiet (TARNWICK_TESTS_DIR "/data/settings-newsfeed-off.qvs");
    // copyFileTo needs the target folder to exist, and no load has created it yet.
    ASSERT_TRUE (settingsFolder.createDirectory());
    ASSERT_TRUE (quiet.copyFileTo (settingsFile));

    const auto settings = load();
    EXPECT_TRUE (settings.newsfeedDisabled);
    EXPECT_EQ (settings.presetsPath, path ("/Quorvance/Presets/Tarnwick/"));
    EXPECT_EQ (settingsFile.loadFileAsString(), quiet.loadFileAsString()) << "a current file is not written again";
}

TEST_F (SettingsFixture, FirstRunCreatesTheFoldersAndAFileWithTheDefaults)
{
    const auto settings = load();

    EXPECT_EQ (settings.baseFolder, base.getFullPathName());
    EXPECT_EQ (settings.settingsPath, path ("/Quorvance/Settings/"));
    EXPECT_EQ (settings.presetsPath, path ("/Quorvance/Presets/Tarnwick/"));
    EXPECT_EQ (settings.samplesPath, path ("/Quorvance/Samples/Tarnwick/"));
    EXPECT_EQ (settings.irFilesPath, path ("/Quorvance/IRs/Tarnwick/"));
    EXPECT_EQ (settings.midiMapsPath, path ("/Quorvance/MIDI/Tarnwick/"));
    // With no User subfolder present, saving falls back to the presets folder itself.
    EXPECT_EQ (settings.presetSaveFolder, settings.presetsPath);
    EXPECT_EQ (settings.savedWidth, 960);
    EXPECT_EQ (settings.savedHeight, 540);
    EXPECT_TRUE (juce::File (settings.settingsPath).isDirectory());
    EXPECT_TRUE (juce::File (settings.midiMapsPath).isDirectory());
    EXPECT_FALSE (juce::File (settings.presetsPath).exists()) << "only the settings and MIDI folders are created";

    const auto text = settingsFile.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QRVPLG_1416329015_Plugin_Settings pluginName=\"Tarnwick\""));
    // Once the CR LF pairs are removed, a line feed is left only where a line ended without its
    // CR.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "CR LF line ends";

    auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    const juce::StringArray order { "pluginName",   "settingsVersion",  "presetsPath",           "samplesPath",  "settingsPath", "irFilesPath",
                                    "midiMapsPath", "newsfeedDisabled", "usingLegacyParameters", "guiSizeSaved", "savedWidth",   "savedHeight" };
    // The loop below compares by index, so a missing or extra attribute has to stop the test here.
    ASSERT_EQ (root->getNumAttributes(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (root->getAttributeName (i), order[i]);
    EXPECT_EQ (root->getStringAttribute ("settingsVersion"), "3");
    EXPECT_EQ (root->getStringAttribute ("newsfeedDisabled"), "0");
    EXPECT_EQ (root->getChildByName ("CUSTOM_SETTINGS"), nullptr);
}

TEST_F (SettingsFixture, RoundTripIsByteExact)
{
    {
        auto settings = load();
        settings.guiSizeSaved = true;
        settings.savedWidth = 1050;
        settings.presetsPath = path ("/Somewhere else/with a rather long folder name that wraps the line/");
        // The values cover a fraction, a zero and a small negative number with an exponent; the
        // last field is the attribute's position.
        settings.customSettings = { { "alpha", 1.5, 0 }, { "beta", 0.0, 1 }, { "gamma", -2.25e-7, 2 } };
        settings.saveSettings();
    }

    juce::MemoryBlock first, second;
    ASSERT_TRUE (settingsFile.loadFileAsData (first));
    // A second object loads the saved file and saves it unchanged; any loss in number formatting,
    // attribute order or wrapping would show as a byte difference.
    load().saveSettings();
    ASSERT_TRUE (settingsFile.loadFileAsData (second));
    EXPECT_EQ (first, second);

    const auto settings = load();
    EXPECT_TRUE (settings.guiSizeSaved);
    EXPECT_EQ (settings.savedWidth, 1050);
    EXPECT_EQ (settings.presetsPath, path ("/Somewhere else/with a rather long folder name that wraps the line/"));
    EXPECT_TRUE (settingsFile.loadFileAsString().contains ("\r\n                                   ")) << "long lines are wrapped";
}

TEST_F (SettingsFixture, FilesOfOtherVersionsAndProducts)
{
    // An empty presetsPath stands for the default folder, which is filled in at the comparison.
    // The flag rewritten says whether loading alone may change the file.
    struct Case
    {
        const char* name;
        juce::String content;
        bool rewritten;
        juce::String presetsPath;
        int width;
    };

    const auto custom = absolute ("/custom/presets/");
    // A width of 0 that is present in the file is kept, while an absent one gives 960. The other
    // product's file has an old version and a path of its own, yet it is neither read nor
    // upgraded: the product name outranks the version.
    const Case cases[] = {
        { "older version", "<QRVPLG_1416329015_Plugin_Settings pluginName=\"Tarnwick\" settingsVersion=\"2\" presetsPath=\"" + custom + "\"/>", true,
          custom, 960 },
        { "no version", "<QRVPLG_1416329015_Plugin_Settings pluginName=\"Tarnwick\" savedWidth=\"0\"/>", true, "", 0 },
        { "current without width", "<QRVPLG_1416329015_Plugin_Settings pluginName=\"Tarnwick\" settingsVersion=\"3\" savedHeight=\"700\"/>", false,
          "", 960 },
        { "another product", "<QRVPLG_1416329015_Plugin_Settings pluginName=\"Other\" settingsVersion=\"1\" presetsPath=\"/x/\"/>", false, "", 960 },
        { "foreign root", "<Something settingsVersion=\"1\"/>", false, "", 960 },
        { "not XML", "this is not a settings file <", false, "", 960 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Removes what the previous case left, so each case starts with nothing but its own file.
        base.deleteRecursively();
        writeSettingsFile (c.content);

        const auto settings = load();
        EXPECT_EQ (settings.presetsPath, c.presetsPath.isEmpty() ? path ("/Quorvance/Presets/Tarnwick/") : c.presetsPath);
        EXPECT_EQ (settings.savedWidth, c.width);

        const auto text = settingsFile.loadFileAsString();
        EXPECT_EQ (text == c.content, !c.rewritten);

        if (c.rewritten)
        {
            EXPECT_EQ (juce::parseXML (text)->getStringAttribute ("settingsVersion"), "3");
        }
    }
}

// Unlike a foreign root, which is left on disk, this tag makes the load overwrite the file. Its
// values are not carried over: the width 1234 gives way to the default 960.
TEST_F (SettingsFixture, OlderRootTagIsReplacedByAFreshFile)
{
    writeSettingsFile ("<1416329015_Plugin_Settings pluginName=\"Tarnwick\" settingsVersion=\"3\" savedWidth=\"1234\"/>");
    const auto settings = load();
    EXPECT_EQ (settings.savedWidth, 960);
    auto root = juce::parseXML (settingsFile);
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("QRVPLG_1416329015_Plugin_Settings"));
    EXPECT_EQ (root->getIntAttribute ("savedWidth"), 960);
}

// Found by fuzzing the settings file: a relative folder made the plug-in write its settings file
// into whatever folder the host had been started from.
TEST_F (SettingsFixture, RelativeFoldersFallBackToTheDefaults)
{
    const auto midi = absolute ("/absolute/midi/");
    // Version 2 forces a save during the load, which is what shows where the file is written. The
    // three bad folders cover a plain relative path, one that climbs upwards and an empty one.
    writeSettingsFile ("<QRVPLG_1416329015_Plugin_Settings pluginName=\"Tarnwick\" settingsVersion=\"2\" settingsPath=\"relative/\" "
                       "presetsPath=\"../up/\" samplesPath=\"\" midiMapsPath=\"" +
                       midi + "\"/>");
    const auto settings = load();
    EXPECT_EQ (settings.settingsPath, path ("/Quorvance/Settings/"));
    EXPECT_EQ (settings.presetsPath, path ("/Quorvance/Presets/Tarnwick/"));
    EXPECT_EQ (settings.samplesPath, path ("/Quorvance/Samples/Tarnwick/"));
    EXPECT_EQ (settings.midiMapsPath, midi) << "an absolute folder of the user's choice is kept";
    // A relative path would resolve against the working directory, so a stray folder would appear
    // there.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("relative").exists());
    // The planted file said 2, so reading 3 from this location proves that the save landed here.
    EXPECT_EQ (integerAttribute (*juce::parseXML (settingsFile), "settingsVersion"), 3) << "the upgraded file went to the default folder";
}

TEST_F (SettingsFixture, CustomSettingsAreCarriedThrough)
{
    // The version is current, so loading leaves the file alone and the explicit save below does
    // the writing. The text "x" is not a number: it loads as 0.0 and is saved as "0", so the
    // original text is not preserved.
    writeSettingsFile ("<QRVPLG_1416329015_Plugin_Settings pluginName=\"Tarnwick\" settingsVersion=\"3\">"
                       "<CUSTOM_SETTINGS a=\"1.5\" b=\"x\"/></QRVPLG_1416329015_Plugin_Settings>");
    auto settings = load();
    ASSERT_EQ (settings.customSettings.size(), 2u);
    EXPECT_EQ (settings.customSettings[0].name, "a");
    EXPECT_EQ (settings.customSettings[0].value, 1.5);
    EXPECT_EQ (settings.customSettings[0].position, 0);
    EXPECT_EQ (settings.customSettings[1].name, "b");
    EXPECT_EQ (settings.customSettings[1].value, 0.0);
    EXPECT_EQ (settings.customSettings[1].position, 1);

    settings.saveSettings();
    const auto root = juce::parseXML (settingsFile);
    auto* custom = root->getChildByName ("CUSTOM_SETTINGS");
    ASSERT_NE (custom, nullptr);
    EXPECT_EQ (custom->getStringAttribute ("a"), "1.5");
    EXPECT_EQ (custom->getStringAttribute ("b"), "0");
}

TEST_F (SettingsFixture, SaveFolderPrefersTheUserSubfolder)
{
    // The folder must exist before the load, which is when the save folder is chosen.
    base.getChildFile ("Quorvance/Presets/Tarnwick/User").createDirectory();
    EXPECT_EQ (load().presetSaveFolder, path ("/Quorvance/Presets/Tarnwick/User/"));
}

TEST_F (SettingsFixture, InstancesSharingTheFolderNeverCorruptIt)
{
    // Creates the file before the reader starts; otherwise its first parses would find nothing and
    // count as unreadable.
    load();
    std::atomic<bool> stop { false };
    std::atomic<int> unreadable { 0 };

    // Parses the file over and over while the others save, so a moment in which it is missing or
    // half written can be caught.
    std::thread reader (
        [&]
        {
            while (!stop)
            {
                auto root = juce::parseXML (settingsFile);
                if (root == nullptr || !root->hasTagName (PluginSettings::rootTag()))
                    ++unreadable;
            }
        });

    std::vector<std::thread> instances;
    for (int t = 0; t < 4; ++t)
        instances.emplace_back (
            [&, t]
            {
                for (int i = 0; i < 40; ++i)
                {
                    // Each round uses an object of its own, so the threads share the files and no
                    // settings in memory.
                    PluginSettings settings (base);
                    settings.loadSettings();
                    settings.savedWidth = 1000 + t;
                    settings.saveSettings();
                }
            });

    for (auto& thread : instances)
        thread.join();
    // The reader stops only after the writers have been joined, so it covers all their saves.
    stop = true;
    reader.join();

    EXPECT_EQ (unreadable.load(), 0);
    const auto width = load().savedWidth;
    // Whichever save came last wins; threads 0 to 3 write 1000 to 1003, and another width would
    // mean a lost or mixed file.
    EXPECT_TRUE (width >= 1000 && width <= 1003) << width;
    EXPECT_EQ (settingsFolder.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no temporary files left";
}

TEST_F (SettingsFixture, HostileSettingsFilesAreReadSafelyAndNeverDestroyed)
{
    load();
    const auto good = settingsFile.loadFileAsString();
    // The fixed seed repeats the same cases on each run, so the index in a failure message
    // identifies the text.
    juce::Random random (4242);

    for (int i = 0; i < 1500; ++i)
    {
        auto text = good;

        // The cases rotate through three kinds of damage, each applied to the good text. The first
        // cuts it to between 1 and length - 1 characters, so it is never empty or whole; the last
        // appends up to 1999 unclosed elements.
        if (i % 3 == 0)
            text = text.substring (0, 1 + random.nextInt (text.length() - 1));
        else if (i % 3 == 1)
            for (int flips = 1 + random.nextInt (6); flips > 0; --flips)
            {
                // Replaces one character with a code from 32 to 121, so the length stays the same.
                // Up to six such changes may hit the same place.
                const auto at = random.nextInt (text.length());
                text = text.substring (0, at) + juce::String::charToString ((juce::juce_wchar) (32 + random.nextInt (90))) + text.substring (at + 1);
            }
        else
            text = text + juce::String::repeatedString ("<x a=\"1\">", random.nextInt (2000));

        writeSettingsFile (text);
        // Parsed separately from the load, this decides whether the file must come through
        // untouched; text that still parses may be rewritten.
        const auto parses = juce::parseXML (text) != nullptr;

        load();

        if (!parses)
        {
            ASSERT_EQ (settingsFile.loadFileAsString(), text) << "an unparsable file is left alone: case " << i;
        }
        ASSERT_TRUE (settingsFile.existsAsFile()) << i;
    }
}
