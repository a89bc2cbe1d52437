#pragma once

#include "EditorSize.h"

#include <juce_core/juce_core.h>

#include <vector>

// The settings every instance on the machine shares: the folders for presets, samples, IRs and
// MIDI maps, the remembered editor size and a few switches, kept in one XML file below the base
// folder. Only the message thread uses it.
class PluginSettings
{
public:
    // A named number carried through the file unchanged.
    struct CustomSetting
    {
        juce::String name;
        double value = 0.0;
        int position = 0;
    };

    // The machine's folder for the folder tree: the shared documents folder (on Windows the
    // public documents folder, which every account may write; on macOS the shared users
    // folder), or on Linux the user's documents folder.
    static juce::File systemBaseFolder();

    // The base folder of the folder tree: the system's, or the folder a test process gave for all
    // its settings.
    static juce::File defaultBaseFolder();

    // Makes folder the default base folder of every settings object of this process (Windows
    // takes the user's folders from the shell, not from the environment, so a test process
    // isolates itself here). An empty file restores the user's folders.
    static void setProcessBaseFolder (const juce::File& folder);

    // baseFolderToUse replaces the default base folder, so that tests can work in a folder of
    // their own.
    explicit PluginSettings (juce::File baseFolderToUse = {});

    // Reads the settings file, creating the settings and MIDI folders and the file when missing.
    void loadSettings();

    // Writes the settings file into settingsPath; a failed write is not reported.
    void saveSettings();

    juce::File getSettingsFile() const { return juce::File (settingsPath + settingsFileName); }

    static juce::String rootTag();

    juce::String baseFolder;
    juce::String defaultSettingsPath, defaultPresetsPath, defaultSamplesPath, defaultIrFilesPath, defaultMidiMapsPath;
    juce::String settingsPath, presetsPath, samplesPath, irFilesPath, midiMapsPath;
    int settingsVersion = 3;
    int loadedSettingsVersion = 0;
    int savedWidth = EditorSize::settingsDefaultWidth, savedHeight = EditorSize::settingsDefaultHeight;
    juce::String settingsFileName;
    juce::String presetSaveFolder;
    juce::String initPresetPath;
    bool presetModified = false;
    bool newsfeedDisabled = false;
    bool guiSizeSaved = false;
    bool usingLegacyParameters = false;
    std::vector<CustomSetting> customSettings;

    // Replacements for the newsfeed's built-in service address, path, Basic credentials and
    // product tag; empty means the built-in value. Written only when set.
    juce::String newsfeedAddress, newsfeedPath, newsfeedCredentials, newsfeedProductTag;

    // Applies a parsed settings document: the loader's own step, without the file writes that
    // may follow it (the settings fuzzer drives it, since a fuzzed file names any folder).
    void readDocument (const juce::XmlElement& root);

private:
    std::unique_ptr<juce::XmlElement> createDocument() const;

    juce::File baseFolderOverride;
};
