/*
 * Drives a whole TarnwickAudioProcessor, without an editor, to check the two comparison slots and
 * the undo history behind p.edits. Tests change parameters directly, as automation does, or
 * through edit(), which records the change as a step; then they switch slots, undo or redo and
 * compare values, preset name and the notifications HostEar gathered. Sessions travel as binary
 * chunks: stateOf() takes one from a processor, chunkOf() builds one from XML text and restore()
 * loads either. Processors are made fresh inside the tests, so no slot or step carries over from
 * one test to the next.
 */
#include "TarnwickAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
void restore (TarnwickAudioProcessor& p, const juce::MemoryBlock& chunk) { p.setStateInformation (chunk.getData(), (int) chunk.getSize()); }

juce::MemoryBlock stateOf (TarnwickAudioProcessor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return chunk;
}

// The text must be well-formed XML, since the parsed result is dereferenced at once; the damaged
// documents below are wrong in their content, not in their syntax. copyXmlToBinary adds the
// framework's own framing, so restore() takes the same path as a saved session.
juce::MemoryBlock chunkOf (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    return block;
}

// Counts what the host hears: value changes and gesture begins and ends, per parameter.
struct HostEar : juce::AudioProcessorParameter::Listener
{
    // Changes made before this point are not counted, so the tests build the listener after their
    // setup. It keeps a reference to the processor and unregisters in its destructor, so it has to
    // be declared after the processor and die first.
    explicit HostEar (TarnwickAudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameterList())
            parameter->addListener (this);
    }

    ~HostEar() override
    {
        for (auto* parameter : processor.getParameterList())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { ++changes[index]; }
    // The conditional picks one of the two maps and the increment creates a missing entry at zero.
    // A parameter that stayed silent has no key at all, so comparing a whole map with one expected
    // entry also proves that nothing else moved.
    void parameterGestureChanged (int index, bool starting) override { ++(starting ? begins : ends)[index]; }

    TarnwickAudioProcessor& processor;
    std::map<int, int> changes, begins, ends;
};

// An edit as the editor makes it: inside a gesture, recorded.
void edit (TarnwickAudioProcessor& p, VK_NewFloatParameter& parameter, float value)
{
    // The whole gesture runs inside the callable because that is what makes it a step. The same
    // setValueNotifyingHost call made outside recordEdit changes the sound but leaves the undo
    // depth alone.
    p.edits.recordEdit (
        [&]
        {
            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (value);
            parameter.endChangeGesture();
        });
}
} // namespace

TEST (CompareSlots, SwitchingSwapsTheSoundsAndKeepsLockedControlsAndHq)
{
    TarnwickAudioProcessor p;
    p.toneParam->setValueNotifyingHost (0.2f);
    p.levelParam->setValueNotifyingHost (0.3f);
    p.hqParam->setValueNotifyingHost (0.0f);
    p.currentPresetName = "Clean";

    // B starts as a copy of A: showing it changes nothing.
    p.edits.show (1);
    EXPECT_EQ (p.edits.shownSlot(), 1);
    EXPECT_EQ (p.toneParam->getValue(), 0.2f);

    p.toneParam->setValueNotifyingHost (0.9f);
    p.levelParam->setValueNotifyingHost (0.7f);
    p.hqParam->setValueNotifyingHost (1.0f);
    p.currentPresetName = "Crunch";
    p.levelParam->isLocked = true;

    // The level is locked while A holds 0.3 and B holds 0.7, so going back to A can tell a kept
    // 0.7 from a loaded 0.3. The listener starts here so that the setup above is not counted.
    HostEar ear (p);
    p.edits.show (0);
    EXPECT_EQ (p.toneParam->getValue(), 0.2f);
    EXPECT_EQ (p.levelParam->getValue(), 0.7f) << "a locked control is shared by both slots";
    EXPECT_EQ (p.hqParam->getValue(), 1.0f) << "HQ is the machine's, not a slot's";
    EXPECT_EQ (p.currentPresetName.get(), "Clean");

    // Only the tone changed, inside a gesture, so that a host records it.
    const auto tone = p.toneParam->getParameterIndex();
    EXPECT_EQ (ear.changes, (std::map<int, int> { { tone, 1 } }));
    EXPECT_EQ (ear.begins, (std::map<int, int> { { tone, 1 } }));
    EXPECT_EQ (ear.ends, (std::map<int, int> { { tone, 1 } }));

    p.edits.show (1);
    EXPECT_EQ (p.toneParam->getValue(), 0.9f);
    EXPECT_EQ (p.currentPresetName.get(), "Crunch");
    EXPECT_FALSE (p.edits.canUndo()) << "switching is not an edit";
}

TEST (CompareSlots, BothSlotsRoundTripThroughTheHostState)
{
    TarnwickAudioProcessor p;
    p.toneParam->setValueNotifyingHost (0.25f);
    p.currentPresetName = "First";
    p.edits.show (1);
    p.toneParam->setValueNotifyingHost (0.75f);
    p.currentPresetName = "Second";
    // Taken while B is shown, so the root must carry B's sound and A's has to travel in the
    // Compare element. The tones 0.25 and 0.75 are exact in binary, which lets the text read back
    // as a double compare equal without a tolerance.
    const auto chunk = stateOf (p);

    // The root keeps the shown slot's sound, as an older version reads it.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Second");
    EXPECT_EQ (xml->getDoubleAttribute ("Tone"), 0.75);
    ASSERT_NE (xml->getChildByName ("Compare"), nullptr);
    EXPECT_EQ (xml->getChildByName ("Compare")->getStringAttribute ("shown"), "B");

    TarnwickAudioProcessor q;
    restore (q, chunk);
    EXPECT_EQ (q.edits.shownSlot(), 1);
    EXPECT_EQ (q.toneParam->getValue(), 0.75f);
    q.edits.show (0);
    EXPECT_EQ (q.toneParam->getValue(), 0.25f);
    EXPECT_EQ (q.currentPresetName.get(), "First");
}

TEST (CompareSlots, StatesWithoutTheSlotsStartBothFromTheState)
{
    struct Case
    {
        const char* what;
        const char* document;
    };

    const Case cases[] = {
        { "an older version's chunk", R"(<Tarnwick_Preset presetName="Old" Tone="0.4" Dist="0.6"/>)" },
        { "a damaged slot element", R"(<Tarnwick_Preset presetName="Old" Tone="0.4" Dist="0.6"><Compare shown="Q"/></Tarnwick_Preset>)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TarnwickAudioProcessor p;
        // Showing B before the restore makes the next check mean something: slot 0 can come back
        // only if the restore itself resets the shown slot.
        p.edits.show (1);
        restore (p, chunkOf (c.document));
        EXPECT_EQ (p.edits.shownSlot(), 0);
        EXPECT_EQ (p.toneParam->getValue(), 0.4f);
        p.edits.show (1);
        EXPECT_EQ (p.toneParam->getValue(), 0.4f) << "B is a copy of the state";
        EXPECT_EQ (p.distParam->getValue(), 0.6f);
        EXPECT_EQ (p.currentPresetName.get(), "Old");
    }

    // Slot values out of range or not numbers come back within range.
    TarnwickAudioProcessor p;
    restore (p, chunkOf (R"(<Tarnwick_Preset Tone="0.4"><Compare shown="A"><Slot Tone="7" Dist="nan" Level="-3"/></Compare></Tarnwick_Preset>)"));
    // With A marked as shown, the Slot element describes B, so B has to be shown before its values
    // can be read. Tone 7 comes back as 1 and Level -3 as 0.
    p.edits.show (1);
    EXPECT_EQ (p.toneParam->getValue(), 1.0f);
    // A value that is not a number fails both comparisons, so this pair proves that "nan" became a
    // real number in range without fixing which one.
    EXPECT_GE (p.distParam->getValue(), 0.0f);
    EXPECT_LE (p.distParam->getValue(), 1.0f);
    EXPECT_EQ (p.levelParam->getValue(), 0.0f);
}

// A name from a host state, of the root or of an A/B slot, is bounded as a preset file's name is.
TEST (CompareSlots, NamesFromAHostStateAreBoundedAsFileNamesAre)
{
    const auto rootName = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 200);
    const auto slotName = juce::String::fromUTF8 ("\xe2\x82\xac") + juce::String::repeatedString ("x", 1000000);
    const auto document = "<Tarnwick_Preset presetName=\"" + rootName + "\" Tone=\"0.4\"><Compare shown=\"A\"><Slot presetName=\"" + slotName +
                          "\" Tone=\"0.6\"/></Compare></Tarnwick_Preset>";
    TarnwickAudioProcessor p;
    restore (p, chunkOf (document));

    for (const auto slot : { 0, 1 })
    {
        p.edits.show (slot);
        EXPECT_EQ (p.toneParam->getValue(), slot == 0 ? 0.4f : 0.6f);
        const auto name = p.currentPresetName.get();
        // The root name is 200 characters of two bytes, and 127 of them make 254 bytes; one more
        // would pass 255. The slot name starts with a three-byte character, after which 252 single
        // bytes fill the limit exactly.
        EXPECT_EQ (name.getNumBytesAsUTF8(), slot == 0 ? 254u : 255u) << "cut at a character's boundary, within 255 bytes";
        EXPECT_TRUE ((slot == 0 ? rootName : slotName).startsWith (name));
    }
}

TEST (CompareSlots, PresetsSavedCarryNoSlots)
{
    TarnwickAudioProcessor p;
    juce::XmlElement root ("Tarnwick_Preset");
    // The flag has to be set before the document is written: the same processor's host state does
    // carry a Compare element.
    p.isSavingPreset = true;
    p.writeStateDocument (root);
    EXPECT_EQ (root.getChildByName ("Compare"), nullptr);
}

TEST (EditHistory, UndoAndRedoMoveOnlyWhatTheStepChangedWithGestures)
{
    TarnwickAudioProcessor p;
    edit (p, *p.toneParam, 0.1f);
    edit (p, *p.toneParam, 0.6f);

    // Automation after the edit is not recorded and stays when the edit is undone.
    p.levelParam->setValueNotifyingHost (0.33f);
    EXPECT_EQ (p.edits.undoDepth(), 2);

    HostEar ear (p);
    ASSERT_TRUE (p.edits.undo());
    EXPECT_EQ (p.toneParam->getValue(), 0.1f);
    EXPECT_EQ (p.levelParam->getValue(), 0.33f);
    const auto tone = p.toneParam->getParameterIndex();
    EXPECT_EQ (ear.changes, (std::map<int, int> { { tone, 1 } }));
    EXPECT_EQ (ear.begins, ear.changes);
    EXPECT_EQ (ear.ends, ear.changes);

    ASSERT_TRUE (p.edits.redo());
    EXPECT_EQ (p.toneParam->getValue(), 0.6f);
    EXPECT_FALSE (p.edits.redo());

    // A new edit ends what could be redone.
    ASSERT_TRUE (p.edits.undo());
    // The depth goes from 2 to 1 with the undo and back to 2 with this edit, which takes the place
    // of the undone step. Repeating the same value below must therefore leave it at 2.
    edit (p, *p.distParam, 0.9f);
    EXPECT_FALSE (p.edits.canRedo());

    // An edit that changes nothing is no step; a state restore clears nothing.
    const auto depth = p.edits.undoDepth();
    edit (p, *p.distParam, 0.9f);
    EXPECT_EQ (p.edits.undoDepth(), depth);
    restore (p, stateOf (p));
    EXPECT_EQ (p.edits.undoDepth(), depth);
}

TEST (EditHistory, KeepsTheNewestStepsUpToItsLimit)
{
    TarnwickAudioProcessor p;
    // Fifty edits more than the history holds push out the oldest fifty. Undoing the rest stops at
    // the value the fiftieth edit left, 50 / edits; with a limit of 100 that would be 50 / 150.
    // Each edit sets a new value because an unchanged one would add no step.
    const auto edits = EditSession::historyLimit + 50;

    for (int i = 1; i <= edits; ++i)
        edit (p, *p.toneParam, (float) i / (float) edits);

    EXPECT_EQ (p.edits.undoDepth(), EditSession::historyLimit);
    EXPECT_GE (EditSession::historyLimit, 100);

    for (int i = 0; i < EditSession::historyLimit; ++i)
        ASSERT_TRUE (p.edits.undo());

    EXPECT_FALSE (p.edits.undo());
    EXPECT_EQ (p.toneParam->getValue(), 50.0f / (float) edits);
}

TEST (EditHistory, StepsBelongToTheirSlotAndCopiesAreSteps)
{
    TarnwickAudioProcessor p;
    edit (p, *p.toneParam, 0.2f);
    p.edits.show (1);
    // B began as a copy of A at 0.2, so undoing this edit gives 0.2 in B as well; the shown slot,
    // not the tone, tells the two apart.
    edit (p, *p.toneParam, 0.8f);
    p.edits.show (0);
    EXPECT_EQ (p.toneParam->getValue(), 0.2f);

    // Undoing B's edit shows B and undoes it there; A is untouched.
    ASSERT_TRUE (p.edits.undo());
    EXPECT_EQ (p.edits.shownSlot(), 1);
    EXPECT_EQ (p.toneParam->getValue(), 0.2f);
    ASSERT_TRUE (p.edits.redo());
    EXPECT_EQ (p.toneParam->getValue(), 0.8f);

    // Copy B to A, undo the copy: A has its own sound again.
    p.edits.copyShownToOther();
    // Position 1 of the values holds the tone. Undoing the copy gives the hidden slot A its 0.2
    // back while the shown B stays at 0.8.
    EXPECT_EQ (p.edits.otherSlot().values[1], 0.8f);
    ASSERT_TRUE (p.edits.undo());
    EXPECT_EQ (p.edits.otherSlot().values[1], 0.2f);
    EXPECT_EQ (p.toneParam->getValue(), 0.8f);
}

TEST (EditHistory, UndoingAPresetLoadBringsBackTheNameAndTheModifiedMark)
{
    TarnwickAudioProcessor p;
    p.currentPresetName = "Mine";
    p.currentPresetPath = "/presets/Mine.qvp";
    p.settings->presetModified = true;
    const auto& factory = FactoryPresets::bank().front();

    // Name, path and modified mark are set inside the callable along with the sound, so one undo
    // takes back all of them together.
    p.edits.recordEdit (
        [&]
        {
            p.loadPreset (FactoryPresets::pathFor (factory));
            p.currentPresetName = factory.name;
            p.currentPresetPath = FactoryPresets::pathFor (factory);
            p.settings->presetModified = false;
        });

    ASSERT_TRUE (p.edits.undo());
    EXPECT_EQ (p.currentPresetName.get(), "Mine");
    EXPECT_EQ (p.currentPresetPath.get(), "/presets/Mine.qvp");
    EXPECT_TRUE (p.settings->presetModified);
    ASSERT_TRUE (p.edits.redo());
    EXPECT_EQ (p.currentPresetName.get(), factory.name);
    EXPECT_FALSE (p.settings->presetModified);
}
