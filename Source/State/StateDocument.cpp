/*
 * Moves the processor's sound to and from one XML element. write and read handle the sound itself,
 * while the host entry points add the A/B slots, the cleared preset path and the restore counter.
 * Both host restores must enter the setter before they apply, because read accepts editor size and
 * HQ only for a short while after that entry.
 */
#include "StateDocument.h"

#include "FileNameBytes.h"
#include "PluginIdentity.h"
#include "SafeDocumentReader.h"
#include "TarnwickAudioProcessor.h"
#include "XmlNumbers.h"

StateDocument::StateDocument (TarnwickAudioProcessor& p) : processor (p) {}

void StateDocument::write (juce::XmlElement& root) const
{
    // Characters XML cannot hold are dropped here, since expat would refuse the saved document on
    // the way back.
    root.setAttribute ("presetName", SafeDocumentReader::representableInXml (processor.currentPresetName));
    root.setAttribute ("majorVersion", PluginIdentity::versionComponent (0));
    root.setAttribute ("minorVersion", PluginIdentity::versionComponent (1));
    root.setAttribute ("revisionVersion", PluginIdentity::versionComponent (2));

    for (auto* p : processor.getParameterList())
        setNumberAttribute (root, TarnwickAudioProcessor::stateAttributeName (*p), (double) p->getValue());

    if (!processor.isSavingPreset)
    {
        root.setAttribute ("newCurrentWidth", processor.defaultEditorWidth.load());
        root.setAttribute ("newCurrentHeight", processor.defaultEditorHeight.load());
        setNumberAttribute (root, "isHQ", (double) processor.hqParam->getValue());
    }
}

void StateDocument::read (const juce::XmlElement& root)
{
    processor.stateLoadedBeforePrepare = processor.firstPrepare;

    if (!root.hasTagName ("Tarnwick_Preset"))
        return;

    processor.currentPresetName = boundedName (root.getStringAttribute ("presetName"));

    // The subtraction is unsigned, so it survives the counter's wrap: entered at 0xfffffff0 and
    // read at 0x10 gives 32 ms. The flag is needed because a start time of 0 could pass for a
    // recent restore.
    const auto withinHostWindow = stateSetterEntered && juce::Time::getMillisecondCounter() - stateRestoreTime <= 199;

    if (!processor.isSavingPreset && withinHostWindow)
    {
        // A missing, unreadable or negative size fails the test and leaves the current one,
        // whereas a missing isHQ below sets HQ to 0.
        if (const auto width = integerAttribute (root, "newCurrentWidth"); width > 0)
            processor.defaultEditorWidth = width;

        if (const auto height = integerAttribute (root, "newCurrentHeight"); height > 0)
            processor.defaultEditorHeight = height;

        processor.hqParam->setValue ((float) numberAttribute (root, "isHQ", 0.0));
    }

    for (auto* p : processor.getParameterList())
    {
        // A parameter the document lacks goes to its default, so nothing of the previous sound
        // lingers.
        const auto value = numberAttribute (root, TarnwickAudioProcessor::stateAttributeName (*p), (double) p->getDefaultValue());

        if (p->isLocked || p == processor.hqParam)
            continue;

        p->setValueNotifyingHost ((float) value);
    }
}

std::unique_ptr<juce::XmlElement> StateDocument::createHostState() const
{
    auto root = std::make_unique<juce::XmlElement> ("Tarnwick_Preset");
    write (*root);
    processor.edits.writeSlots (*root);
    return root;
}

void StateDocument::restoreHostState (const juce::XmlElement& document)
{
    enterStateSetter();
    applyHostState (document);
}

void StateDocument::restoreHostChunk (const void* data, int sizeInBytes)
{
    // Stamped before parsing, so parse time counts towards the 199 ms; a chunk that yields no
    // document changes nothing else.
    enterStateSetter();

    if (auto xml = SafeDocumentReader::parseXmlChunk (data, sizeInBytes))
        applyHostState (*xml);
}

void StateDocument::enterStateSetter()
{
    stateRestoreTime = juce::Time::getMillisecondCounter();
    stateSetterEntered = true;
}

void StateDocument::applyHostState (const juce::XmlElement& document)
{
    read (document);
    processor.currentPresetPath = juce::String();

    if (document.hasTagName ("Tarnwick_Preset"))
        processor.edits.readSlots (document);

    // Raised last, so whoever sees the new count finds the name, path and slots already in place.
    ++processor.stateRestores;
}
