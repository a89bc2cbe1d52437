/*
 * Checks how the processor saves its state to an XML document and takes it back, through a host's
 * binary chunk and through a preset file. The helpers at the top wrap XML text into a chunk, feed
 * it to setStateInformation and take snapshots of the parameter values for comparison. The tests
 * usually move a processor off its defaults first, so that a value that was reset can be told from
 * one left alone. The last test sends thousands of damaged chunks and files through one processor
 * and runs audio after each.
 */
#include "TarnwickAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The text must be well-formed XML: the result of parseXML is dereferenced unchecked. Broken
// chunks are therefore built byte by byte in the tests that need them.
juce::MemoryBlock chunkOf (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    return block;
}

void restore (TarnwickAudioProcessor& p, const juce::MemoryBlock& chunk) { p.setStateInformation (chunk.getData(), (int) chunk.getSize()); }

// Normalised values in the order of the parameter list, so two snapshots can be compared position
// by position.
std::vector<float> valuesOf (const TarnwickAudioProcessor& p)
{
    std::vector<float> v;
    for (auto* param : p.getParameterList())
        v.push_back (param->getValue());
    return v;
}

// Moves every parameter away from its default.
void detune (TarnwickAudioProcessor& p)
{
    // The target always lies well away from the default: 0.5 goes to 0.8, 1 goes to 0.2, 0 goes to
    // 0.8.
    for (auto* param : p.getParameterList())
        param->setValueNotifyingHost (param->getDefaultValue() > 0.5f ? 0.2f : 0.8f);
    p.currentPresetName = "Before";
}

// The range check is written as a negated "inside" test so that NaN fails too: each comparison
// with NaN is false, and "v < 0 || v > 1" would let it through.
bool consistent (const TarnwickAudioProcessor& p)
{
    for (auto v : valuesOf (p))
        if (!(v >= 0.0f && v <= 1.0f))
            return false;

    return p.defaultEditorWidth > 0 && p.defaultEditorHeight > 0;
}
} // namespace

TEST (StateDocument, AttributesInOrderWithTheirFormats)
{
    TarnwickAudioProcessor p;
    p.currentPresetName = "Crunch";
    p.toneParam->setValueNotifyingHost (0.25f);
    p.hqParam->setValueNotifyingHost (1.0f);

    juce::XmlElement root ("Tarnwick_Preset");
    p.writeStateDocument (root);

    const juce::StringArray names { "presetName",  "majorVersion", "minorVersion",    "revisionVersion",  "Power", "Tone",
                                    "Dist",        "Level",        "InputGain",       "OutputGain",       "Mix",   "HQ",
                                    "CircuitType", "NoiseGate",    "newCurrentWidth", "newCurrentHeight", "isHQ" };
    // Matched to the names by index. Whole numbers are expected without a decimal point ("1", not
    // "1.0"), and HQ, switched on above, appears twice: as the parameter HQ and as isHQ.
    const juce::StringArray values { "Crunch", "2", "1", "0", "0", "0.25", "0.5", "0.5", "0.5", "0.5", "1", "1", "0", "0", "700", "540", "1" };

    ASSERT_EQ (root.getNumAttributes(), names.size());
    for (int i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ (root.getAttributeName (i), names[i]);
        EXPECT_EQ (root.getAttributeValue (i), values[i]) << names[i];
    }

    juce::XmlElement preset ("Tarnwick_Preset");
    // The flag changes what writeStateDocument emits: of the 17 attributes above, the two editor
    // sizes and isHQ drop out, which leaves 14. HQ itself stays.
    p.isSavingPreset = true;
    p.writeStateDocument (preset);
    p.isSavingPreset = false;
    EXPECT_EQ (preset.getNumAttributes(), 14) << "preset files carry no editor size and no isHQ";
    EXPECT_FALSE (preset.hasAttribute ("isHQ"));

    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    const auto* bytes = static_cast<const char*> (chunk.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The chunk is a 4-byte tag, a 4-byte little-endian text length, the text and a closing zero.
    // The length leaves out the other 9 bytes: a text of 100 bytes makes a chunk of 109.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4) + 9, chunk.getSize());
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);
    EXPECT_FALSE (juce::String (bytes + 8).containsChar ('\n')) << "one line";
}

TEST (StateDocument, RootOnlyDocumentRestoresDefaultsAndSwitchesHqOff)
{
    TarnwickAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    detune (p);
    // Differs from the initial 700, so the check at the end can tell a width left alone from one
    // that was reset.
    p.defaultEditorWidth = 1000;

    restore (p, chunkOf ("<Tarnwick_Preset/>"));

    for (auto* param : p.getParameterList())
        if (param != p.hqParam)
        {
            EXPECT_EQ (param->getValue(), param->getDefaultValue()) << param->getParameterID();
        }

    // Checked apart from the loop because a missing isHQ means off, whatever the parameter's
    // default is.
    EXPECT_EQ (p.hqParam->getValue(), 0.0f);
    EXPECT_TRUE (p.currentPresetName.isEmpty());
    EXPECT_EQ (p.defaultEditorWidth, 1000);
}

TEST (StateDocument, EditorSizeOnlyFromPositiveValues)
{
    const std::tuple<const char*, int, int> cases[] = { { "0", 700, 540 }, { "-5", 700, 540 }, { "800", 800, 800 }, { "abc", 700, 540 } };

    for (const auto& [text, width, height] : cases)
    {
        // A new processor for each case, or the 800 of the third would still be there when "abc"
        // is expected to leave 700 by 540.
        TarnwickAudioProcessor p;
        restore (p, chunkOf (juce::String ("<Tarnwick_Preset newCurrentWidth=\"") + text + "\" newCurrentHeight=\"" + text + "\"/>"));
        EXPECT_EQ (p.defaultEditorWidth, width) << text;
        EXPECT_EQ (p.defaultEditorHeight, height) << text;
    }
}

TEST (StateDocument, LockedParametersSurviveRestores)
{
    // The first document offers another value for the locked parameter, the second omits it, which
    // would put an unlocked one back to its default.
    for (const auto* document : { "<Tarnwick_Preset Tone=\"0.9\" Dist=\"0.1\"/>", "<Tarnwick_Preset/>" })
    {
        TarnwickAudioProcessor p;
        p.toneParam->setValueNotifyingHost (0.3f);
        p.toneParam->isLocked = true;
        restore (p, chunkOf (document));
        EXPECT_EQ (p.toneParam->getValue(), 0.3f) << document;
    }
}

TEST (StateDocument, HqComesOnlyFromTheHostChunk)
{
    const juce::String withHqAttribute = "<Tarnwick_Preset HQ=\"1\" Tone=\"0.7\"/>";
    const juce::String withIsHq = "<Tarnwick_Preset isHQ=\"1\"/>";

    TarnwickAudioProcessor p;
    restore (p, chunkOf (withHqAttribute));
    EXPECT_EQ (p.hqParam->getValue(), 0.0f) << "the parameter attribute is written but never applied";
    // Shows that the document was accepted, so the HQ value above is not merely the result of a
    // rejected chunk.
    EXPECT_FLOAT_EQ (p.toneParam->getValue(), 0.7f);

    restore (p, chunkOf (withIsHq));
    EXPECT_EQ (p.hqParam->getValue(), 1.0f);

    // A document applied outside the host's restore (a preset) leaves HQ and the size alone.
    TarnwickAudioProcessor q;
    juce::TemporaryFile preset (".qvp");
    // A preset file holds the bare XML text, without the tag and length that frame a host chunk.
    preset.getFile().replaceWithText ("<Tarnwick_Preset isHQ=\"1\" HQ=\"1\" newCurrentWidth=\"900\"/>");
    q.loadPresetFile (preset.getFile());
    EXPECT_EQ (q.hqParam->getValue(), 0.0f);
    EXPECT_EQ (q.defaultEditorWidth, 700);
}

TEST (StateDocument, ForeignAndBrokenChunksChangeNothing)
{
    TarnwickAudioProcessor p;
    detune (p);
    const auto before = valuesOf (p);

    // The size is given because the literal contains zeros: 4 bytes of tag, 4 of length, 4 of text
    // and the literal's own terminator make 13. The length field says 0 although text follows.
    juce::MemoryBlock zeroLength;
    zeroLength.append ("VC2!\0\0\0\0<x/>", 13);

    // In order: a foreign root element, a tag with nothing after it, a wrong tag, a zero length, a
    // correct frame around text that is not XML, and an empty block.
    const juce::MemoryBlock cases[] = {
        chunkOf ("<Other_Preset Tone=\"0.1\"/>"),           juce::MemoryBlock ("VC2!", 4),
        juce::MemoryBlock ("XYZ!\x05\0\0\0<a/>\0", 13),     zeroLength,
        juce::MemoryBlock ("VC2!\x08\0\0\0not xml!\0", 17), {},
    };

    for (const auto& chunk : cases)
    {
        p.stateLoadedBeforePrepare = false;
        restore (p, chunk);
        EXPECT_EQ (valuesOf (p), before);
        EXPECT_EQ (p.currentPresetName, "Before");
    }

    restore (p, chunkOf ("<Other_Preset Tone=\"0.1\"/>"));
    EXPECT_TRUE (p.stateLoadedBeforePrepare) << "the one thing a foreign document changes";
}

TEST (StateDocument, AttributeNamesDropTheSpaces)
{
    TarnwickAudioProcessor p;
    // CircuitType and NoiseGate are the document's names for the parameters held in modsParam and
    // compParam.
    restore (p, chunkOf ("<Tarnwick_Preset InputGain=\"0.25\" OutputGain=\"0.75\" CircuitType=\"1\" NoiseGate=\"0.5\" presetName=\"Named\"/>"));
    EXPECT_EQ (p.inputGainParam->getValue(), 0.25f);
    EXPECT_EQ (p.outputGainParam->getValue(), 0.75f);
    EXPECT_EQ (p.modsParam->getValue(), 1.0f);
    EXPECT_EQ (p.compParam->getValue(), 0.5f);
    EXPECT_EQ (p.currentPresetName, "Named");

    // The gain stands at 0.25 from the restore above, so 0.5 rules out both a value left alone and
    // one taken from the misspelt attributes (0.9).
    restore (p, chunkOf ("<Tarnwick_Preset Input_Gain=\"0.9\" Input-Gain=\"0.9\"/>"));
    EXPECT_EQ (p.inputGainParam->getValue(), 0.5f) << "other spellings are unknown attributes: the default is restored";
}

TEST (StateDocument, HostileChunksAndPresetFilesNeverBreakTheProcessor)
{
    TarnwickAudioProcessor source;
    source.prepareToPlay (48000.0, 128);
    detune (source);
    source.currentPresetName = "Fuzzed";
    juce::MemoryBlock good;
    source.getStateInformation (good);

    TarnwickAudioProcessor p;
    p.prepareToPlay (48000.0, 128);
    // A fixed seed gives the same sequence on each run, so the case number in a failure message
    // can be reproduced.
    juce::Random random (20261212);
    juce::TemporaryFile presetFile (".qvp");
    juce::AudioBuffer<float> block (2, 128);
    juce::MidiBuffer midi;

    for (int i = 0; i < 3000; ++i)
    {
        // Damage starts from the intact chunk each round and does not add up, while p is kept, so
        // each restore meets the state left by the earlier ones.
        juce::MemoryBlock chunk (good);
        // The four kinds take turns: cut short, one to eight flipped bits, a false length, and
        // pure noise.
        const auto kind = i % 4;

        if (kind == 0)
            chunk.setSize ((size_t) random.nextInt ((int) good.getSize()));
        else if (kind == 1)
            for (int flips = 1 + random.nextInt (8); flips > 0; --flips)
                static_cast<char*> (chunk.getData())[random.nextInt ((int) chunk.getSize())] ^= (char) (1 << random.nextInt (8));
        else if (kind == 2)
        {
            // Grows the block by up to 99999 zeroed bytes, then overwrites bytes 4 to 7, the
            // length field, with any 32-bit value. The claimed length may thus be far beyond the
            // block, or negative when read as signed.
            chunk.setSize (good.getSize() + (size_t) random.nextInt (100000), true);
            const auto length = (juce::uint32) random.nextInt();
            chunk.copyFrom (&length, 4, 4);
        }
        else
        {
            chunk.setSize ((size_t) random.nextInt (600));
            random.fillBitsRandomly (chunk.getData(), chunk.getSize());
        }

        restore (p, chunk);
        ASSERT_TRUE (consistent (p)) << "chunk case " << i;

        // The same bytes as a preset file, from the document's text onward.
        presetFile.getFile().replaceWithData (chunk.getSize() > 8 ? static_cast<const char*> (chunk.getData()) + 8 : chunk.getData(),
                                              chunk.getSize() > 8 ? chunk.getSize() - 8 : chunk.getSize());
        // With the 8-byte frame gone, damaged text meets the preset loader directly instead of
        // first having to pass as a host chunk.
        p.loadPresetFile (presetFile.getFile());
        ASSERT_TRUE (consistent (p)) << "preset case " << i;

        // processBlock works in place, so the last round's output is cleared before a single
        // impulse is set on the first channel.
        block.clear();
        block.setSample (0, 0, 0.5f);
        p.processBlock (block, midi);
        ASSERT_TRUE (std::isfinite (block.getMagnitude (0, 128))) << i;
    }
}
