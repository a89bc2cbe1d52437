/*
 * Turns one XML settings file into the members of PluginSettings and back, and derives the folder
 * tree from a base folder. The base folder is the constructor's if given, else the one set for the
 * process, else the system's. loadSettings puts the paths at their defaults, lets readDocument lay
 * the file's values over them, and calls saveSettings when the file is missing or of a lower
 * version. saveSettings writes what createDocument builds from the current members. The paths are
 * empty until loadSettings has run, so it must come before any save.
 */
#include "PluginSettings.h"

#include "EditorSize.h"
#include "FileSystem.h"
#include "PluginIdentity.h"
#include "SafeDocumentReader.h"
#include "XmlNumbers.h"

namespace
{
// The plug-in code "Tkw7" read as a big-endian 32-bit integer.
const juce::String legacyRootTag = juce::String ((juce::int64) (juce::uint32) JucePlugin_PluginCode) + "_Plugin_Settings";
} // namespace

// An XML name cannot begin with a digit, as the older tag does, so the prefix also makes this one
// well formed. "Tkw7" is 0x546B7737, which gives QRVPLG_1416329015_Plugin_Settings.
juce::String PluginSettings::rootTag() { return "QRVPLG_" + legacyRootTag; }

namespace
{
// A static inside the function is built on first use, so the folder can be set or read at any
// point of start-up. An empty file means that none was set.
juce::File& processBaseFolder()
{
    static juce::File folder;
    return folder;
}
} // namespace

// Settings already loaded keep their paths until their next loadSettings, which is where the base
// folder is looked up.
void PluginSettings::setProcessBaseFolder (const juce::File& folder) { processBaseFolder() = folder; }

juce::File PluginSettings::systemBaseFolder()
{
#if JUCE_LINUX
    // The shared documents folder maps to a system folder here that users cannot write.
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
#else
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
#endif
}

juce::File PluginSettings::defaultBaseFolder()
{
    if (processBaseFolder() != juce::File())
        return processBaseFolder();

    return systemBaseFolder();
}

PluginSettings::PluginSettings (juce::File baseFolderToUse) :
    settingsFileName (juce::String (PluginIdentity::pluginName) + ".qvs"), baseFolderOverride (std::move (baseFolderToUse))
{
}

void PluginSettings::loadSettings()
{
    const juce::String maker = PluginIdentity::manufacturerName;
    const juce::String product = PluginIdentity::pluginName;

    // A second pass happens only after an older file was deleted: it finds no file, writes the
    // defaults and leaves the loop.
    for (;;)
    {
        baseFolder = (baseFolderOverride != juce::File() ? baseFolderOverride : defaultBaseFolder()).getFullPathName();

        // Folders end in the system's separator, as the framework writes full paths (a path
        // is compared with those as text).
        const auto folderOf = [&] (juce::StringArray names)
        {
            const auto separator = juce::File::getSeparatorString();
            // The separator at the end lets a file name be appended directly, as getSettingsFile
            // does. For a base of /base, the settings folder is /base/, the maker's name, then
            // /Settings/.
            return baseFolder + separator + names.joinIntoString (separator) + separator;
        };
        defaultSettingsPath = folderOf ({ maker, "Settings" });
        defaultPresetsPath = folderOf ({ maker, "Presets", product });
        defaultSamplesPath = folderOf ({ maker, "Samples", product });
        defaultIrFilesPath = folderOf ({ maker, "IRs", product });
        defaultMidiMapsPath = folderOf ({ maker, "MIDI", product });

        settingsPath = defaultSettingsPath;
        presetsPath = defaultPresetsPath;
        samplesPath = defaultSamplesPath;
        irFilesPath = defaultIrFilesPath;
        midiMapsPath = defaultMidiMapsPath;

        // Assumes the current version until readDocument says otherwise. A file that cannot be
        // parsed, or that names another plug-in, therefore does not look outdated below and is not
        // overwritten.
        loadedSettingsVersion = settingsVersion;

        for (const auto& folder : { settingsPath, midiMapsPath })
            if (!juce::File (folder).isDirectory())
                juce::File (folder).createDirectory();

        // settingsPath has just been reset, so this is the file in the default settings folder,
        // whatever folder a document names later.
        const auto file = getSettingsFile();

        if (!file.existsAsFile())
        {
            saveSettings();
            break;
        }

        if (auto root = SafeDocumentReader::parseXml (file))
        {
            if (root->hasTagName (rootTag()))
            {
                readDocument (*root);
            }
            else if (root->hasTagName (legacyRootTag))
            {
                // A file of the older format is replaced by a fresh one with the defaults.
                if (file.deleteFile())
                    continue;
            }
        }

        // With settingsVersion at 3, a file of version 2, or one without a version (read as 0), is
        // written again; one of version 3 or 4 is left alone.
        if (loadedSettingsVersion < settingsVersion)
            saveSettings();

        break;
    }

    // Worked out after the loop because the document may have moved presetsPath. The User folder
    // is used only if it exists; it is not created here.
    const auto userFolder = presetsPath + "User" + juce::File::getSeparatorString();
    const auto userPresets = juce::File (userFolder);
    presetSaveFolder = userPresets.isDirectory() ? userFolder : presetsPath;
}

void PluginSettings::readDocument (const juce::XmlElement& root)
{
    // Leaves before any member is touched, so the defaults and the assumed version stay in force.
    if (root.getStringAttribute ("pluginName") != PluginIdentity::pluginName)
        return;

    // A folder must be an absolute path: a relative one would resolve against whatever folder
    // the host was started from, and the plug-in would write its files there.
    auto folder = [&root] (const char* name, const juce::String& defaultPath)
    {
        const auto path = root.getStringAttribute (name, defaultPath);
        return juce::File::isAbsolutePath (path) ? path : defaultPath;
    };

    loadedSettingsVersion = integerAttribute (root, "settingsVersion", 0);
    presetsPath = folder ("presetsPath", defaultPresetsPath);
    samplesPath = folder ("samplesPath", defaultSamplesPath);
    settingsPath = folder ("settingsPath", defaultSettingsPath);
    irFilesPath = folder ("irFilesPath", defaultIrFilesPath);
    midiMapsPath = folder ("midiMapsPath", defaultMidiMapsPath);
    newsfeedDisabled = root.getBoolAttribute ("newsfeedDisabled", false);
    usingLegacyParameters = root.getBoolAttribute ("usingLegacyParameters", false);
    guiSizeSaved = root.getBoolAttribute ("guiSizeSaved", false);
    savedWidth = integerAttribute (root, "savedWidth", EditorSize::settingsDefaultWidth);
    savedHeight = integerAttribute (root, "savedHeight", EditorSize::settingsDefaultHeight);
    newsfeedAddress = root.getStringAttribute ("newsfeedAddress");
    newsfeedPath = root.getStringAttribute ("newsfeedPath");
    newsfeedCredentials = root.getStringAttribute ("newsfeedCredentials");
    newsfeedProductTag = root.getStringAttribute ("newsfeedProductTag");

    if (auto* custom = root.getChildByName ("CUSTOM_SETTINGS"))
    {
        // The list is replaced, not added to, so reading twice makes no duplicates. A document
        // without this element leaves the list as it was.
        customSettings.clear();

        for (int i = 0; i < custom->getNumAttributes(); ++i)
            customSettings.push_back ({ custom->getAttributeName (i), parseNumber (custom->getAttributeValue (i)), i });
    }
}

// The counterpart of readDocument: a value survives a save and a load only if both use the same
// attribute name.
std::unique_ptr<juce::XmlElement> PluginSettings::createDocument() const
{
    auto root = std::make_unique<juce::XmlElement> (rootTag());
    root->setAttribute ("pluginName", PluginIdentity::pluginName);
    // Writes the current version, not the loaded one, so a rewritten file is not found outdated at
    // the next load.
    root->setAttribute ("settingsVersion", settingsVersion);
    root->setAttribute ("presetsPath", presetsPath);
    root->setAttribute ("samplesPath", samplesPath);
    root->setAttribute ("settingsPath", settingsPath);
    root->setAttribute ("irFilesPath", irFilesPath);
    root->setAttribute ("midiMapsPath", midiMapsPath);
    root->setAttribute ("newsfeedDisabled", newsfeedDisabled ? 1 : 0);
    root->setAttribute ("usingLegacyParameters", usingLegacyParameters ? 1 : 0);
    root->setAttribute ("guiSizeSaved", guiSizeSaved ? 1 : 0);
    root->setAttribute ("savedWidth", savedWidth);
    root->setAttribute ("savedHeight", savedHeight);

    // The pairs hold pointers to the members, so no string is copied. An address left out here
    // reads back as empty.
    for (const auto& [name, value] :
         { std::pair { "newsfeedAddress", &newsfeedAddress }, std::pair { "newsfeedPath", &newsfeedPath },
           std::pair { "newsfeedCredentials", &newsfeedCredentials }, std::pair { "newsfeedProductTag", &newsfeedProductTag } })
        if (value->isNotEmpty())
            root->setAttribute (name, *value);

    if (!customSettings.empty())
    {
        auto* custom = root->createNewChildElement ("CUSTOM_SETTINGS");

        // A name that XML does not allow is skipped, as it would make the whole file unreadable.
        // Positions are not written: the order of the list sets them at the next load.
        for (const auto& setting : customSettings)
            if (juce::XmlElement::isValidXmlName (setting.name))
                setNumberAttribute (*custom, setting.name, setting.value);
    }

    return root;
}

void PluginSettings::saveSettings()
{
    // Written whole to a new hidden file beside the target and moved over it in one step, so that
    // instances saving at the same time never leave a half-written file, a moment with none, or
    // a temporary file behind (on Windows too, where another instance may be reading it).
    const auto file = getSettingsFile();
    // Kept in a variable because toRawUTF8 points into the string, which must live until the write
    // is done.
    const auto text = createDocument()->toString();
    juce::String error;
    const auto temporary = FileSystem::writeNewFile (file.getParentDirectory().getFullPathName(), "." + file.getFileName() + "-", ".tmp",
                                                     text.toRawUTF8(), text.getNumBytesAsUTF8(), error);

    // An empty name means that nothing was written, so there is nothing to move or remove. If the
    // move fails, the temporary file is removed.
    if (temporary.isNotEmpty() && !FileSystem::replace (temporary, file.getFullPathName(), error))
        FileSystem::remove (temporary, error);
}
