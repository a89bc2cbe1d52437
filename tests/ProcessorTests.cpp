/*
 * Drives the audio processor directly, as a host would: it sets parameters, prepares, runs blocks
 * and then reads the signal path's inner state. Two calls make a parameter change reach that
 * state, a prepare or a processed block, so the tests place one of them between setting a value
 * and checking its effect. Sound parameters are set in the host's normalised range of 0 to 1, and
 * the expected decibels and circuit indices are worked out from it. Where audio should pass
 * through, samples are compared for exact equality, without a tolerance.
 */
#include "TarnwickAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/ProcessInBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
// Channel c carries 220 + 110 * c Hz, so left is 220 Hz and right is 330 Hz: swapped or duplicated
// channels show up in a sample by sample comparison. The phase is computed in double from the
// sample index, which keeps it from drifting over long buffers.
juce::AudioBuffer<float> makeSine (int channels, int samples, double rate, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * c) * i / rate));

    return buffer;
}

// Lets the processor pick up parameter changes that wait for the next block, without adding any
// signal. The buffer is cleared first because a new juce::AudioBuffer holds undefined samples.
void processSilence (TarnwickAudioProcessor& processor, int samples = 64)
{
    juce::AudioBuffer<float> buffer (2, samples);
    buffer.clear();
    process (processor, buffer, samples);
}

struct ProcessorFixture : ::testing::Test
{
    // GoogleTest builds a new fixture for each test, so every test starts with a processor that
    // has not been prepared and has no state loaded. The first-prepare tests rely on this.
    TarnwickAudioProcessor processor;

    // Normalised values in parameter list order. defaults() walks the same list, so the two
    // vectors can be compared element by element, and a vector taken earlier can be compared with
    // a later one.
    std::vector<float> values() const
    {
        std::vector<float> v;
        for (auto* p : processor.getParameterList())
            v.push_back (p->getValue());
        return v;
    }

    std::vector<float> defaults() const
    {
        std::vector<float> v;
        for (auto* p : processor.getParameterList())
            v.push_back (p->getDefaultValue());
        return v;
    }

    // Takes the processor as an argument because the state tests also apply it to a second
    // instance. All values are normalised: the circuit type is index / 7, and the input gain of
    // 0.25 on the range of -24 to 24 dB is -24 + 0.25 * 48 = -12 dB.
    void setSound (TarnwickAudioProcessor& p, float tone, float type)
    {
        p.toneParam->setValueNotifyingHost (tone);
        p.modsParam->setValueNotifyingHost (type);
        p.inputGainParam->setValueNotifyingHost (0.25f);
    }
};
} // namespace

TEST_F (ProcessorFixture, HostAnswers)
{
    EXPECT_EQ (processor.getName(), "Tarnwick");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.supportsMPE());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // With one program, an index of 3 is out of range and the rename has no effect: the current
    // program stays 0 and its name stays "Default".
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "x");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default") << "validators require the one program to have a name";

    // Assertions rather than expectations, because the lines below dereference bus 0 of each
    // direction.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST_F (ProcessorFixture, BusLayouts)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set in, out;
        bool supported;
    };

    // Supported means mono to mono or stereo to stereo. The 5.1 row has equal input and output and
    // is still refused, so equality alone is not the rule, and the two disabled rows show that
    // neither bus may be switched off.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported) << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // Goes through the host's real call as well: setBusesLayout must return false for a refused
    // layout and leave the stereo buses of the new instance in place.
    juce::AudioProcessor::BusesLayout refused;
    refused.inputBuses.add (Set::stereo());
    refused.outputBuses.add (Set::mono());
    EXPECT_FALSE (processor.setBusesLayout (refused));
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2) << "a refused layout is never used";
}

TEST_F (ProcessorFixture, NewInstancePreparedWithoutStateHoldsDefaults)
{
    processor.prepareToPlay (48000.0, 512);

    EXPECT_EQ (values(), defaults());
    EXPECT_EQ (processor.circuitIndex.load(), 0);
    EXPECT_EQ (processor.getSignalPath().getAppliedCircuitIndex(), 0);
    EXPECT_STREQ (processor.circuitName.load(), "Default");
    // The flag is raised although index 0 is also what a new processor would show, so the first
    // prepare counts as applying a circuit and anything watching the flag learns about it.
    EXPECT_TRUE (processor.circuitChanged.load());
    EXPECT_FALSE (processor.firstPrepare);
    EXPECT_EQ (processor.getPreparedSampleRate(), 48000.0);
    EXPECT_EQ (processor.getSignalPath().getCircuit (0).getProcessingRate(), 48000.0);
    EXPECT_EQ (processor.getSignalPath().getCircuit (1).getProcessingRate(), 48000.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    // The gain defaults sit in the middle of -24 to 24 dB, and 0 dB is a factor of 10^0 = 1.
    EXPECT_FLOAT_EQ (processor.getSignalPath().getInputGain(), 1.0f);
    EXPECT_FLOAT_EQ (processor.getSignalPath().getOutputGain(), 1.0f);
    EXPECT_FLOAT_EQ (processor.getSignalPath().getMixSmoother().target.load(), 1.0f);
    EXPECT_FALSE (processor.getSignalPath().isGateEnabled());
}

TEST_F (ProcessorFixture, FirstPrepareWithoutStateAppliesTheDefaultsAgain)
{
    // Without a loaded state, the first prepare resets the parameters, so this 0.9 is lost and
    // tone returns to its default of 0.5. The next test shows that a loaded state prevents the
    // reset.
    processor.toneParam->setValueNotifyingHost (0.9f);
    processor.prepareToPlay (44100.0, 256);
    EXPECT_FLOAT_EQ (processor.toneParam->getValue(), 0.5f);
}

TEST_F (ProcessorFixture, StateRestoredBeforeTheFirstPrepareSurvivesIt)
{
    TarnwickAudioProcessor source;
    // The eight circuit types are spread over 0 to 1 in steps of 1/7, so 4/7 selects index 4,
    // "JCM".
    setSound (source, 0.9f, 4.0f / 7.0f);
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);

    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // This flag is what tells the first prepare to keep the restored values instead of applying
    // the defaults.
    EXPECT_TRUE (processor.stateLoadedBeforePrepare);
    processor.prepareToPlay (48000.0, 512);

    EXPECT_FLOAT_EQ (processor.toneParam->getValue(), 0.9f);
    EXPECT_EQ (processor.getSignalPath().getAppliedCircuitIndex(), 4);
    EXPECT_STREQ (processor.circuitName.load(), "JCM");
    EXPECT_EQ (processor.modsParam->getCurrentValueAsText(), "JCM");
    // A normalised 0.25 is -12 dB, which is a factor of 10^(-12/20), about 0.251.
    EXPECT_NEAR (processor.getSignalPath().getInputGain(), std::pow (10.0f, -12.0f / 20.0f), 1e-6);
}

TEST_F (ProcessorFixture, StateRestoredAfterPrepareIsKeptByLaterPreparesAtTheSameRate)
{
    processor.prepareToPlay (48000.0, 512);

    TarnwickAudioProcessor source;
    setSound (source, 0.2f, 1.0f);
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // The flag concerns only the first prepare; once that has happened, loading a state leaves it
    // false.
    EXPECT_FALSE (processor.stateLoadedBeforePrepare);

    // Taken after the restore, so the comparison covers every parameter and not just the two that
    // setSound chose. The second prepare changes the block size but not the rate.
    const auto restored = values();
    processor.prepareToPlay (48000.0, 1024);
    EXPECT_EQ (values(), restored);
    EXPECT_FLOAT_EQ (processor.toneParam->getValue(), 0.2f);
}

TEST_F (ProcessorFixture, RateChangeKeepsEveryValueAndReprepares)
{
    processor.prepareToPlay (44100.0, 512);
    setSound (processor, 0.7f, 1.0f);
    processor.powerParam->setValueNotifyingHost (1.0f);
    // Runs a block so that the new circuit and power setting are in use before the rate changes;
    // the checks below then show that they are applied again to the re-prepared signal path.
    processSilence (processor);
    const auto before = values();

    processor.prepareToPlay (96000.0, 512);

    EXPECT_EQ (values(), before);
    EXPECT_EQ (processor.getPreparedSampleRate(), 96000.0);
    EXPECT_EQ (processor.getSignalPath().getCircuit (0).getProcessingRate(), 96000.0);
    // 1920 samples are 20 ms at 96 kHz. The HQ test below expects 960 at 48 kHz, the same 20 ms,
    // so the capacity follows the host rate.
    EXPECT_EQ (processor.getSignalPath().getDryDelay (0).getCapacity(), 1920) << "room for HQ's latency at twice the rate";
    EXPECT_EQ (processor.getSignalPath().getAppliedCircuitIndex(), 7) << "the type is applied again after the re-preparation";
    // State and target differ on purpose: the target keeps the footswitch on, while the state
    // starts from 0 and fades in again.
    EXPECT_EQ (processor.getSignalPath().getPowerSmoother().state, 0.0f) << "the smoothers restart after every preparation";
    EXPECT_FLOAT_EQ (processor.getSignalPath().getPowerSmoother().target.load(), 1.0f);
}

TEST_F (ProcessorFixture, HighQualityDoublesTheProcessingRateAndReportsLatencyOnlyWhileOn)
{
    processor.prepareToPlay (48000.0, 512);
    // The oversampler's latency may be fractional, while a host is told whole samples. It must
    // round to more than 0, or the checks for zero latency with HQ off could not tell the two
    // modes apart.
    const auto oversamplerLatency = (int) std::nearbyint (processor.getSignalPath().getOversamplerLatency());
    ASSERT_GT (oversamplerLatency, 0);

    processor.hqParam->setValueNotifyingHost (1.0f);
    EXPECT_EQ (processor.getLatencySamples(), 0) << "the switch happens at the next block";
    processSilence (processor);
    EXPECT_TRUE (processor.getSignalPath().isHqActive());
    EXPECT_EQ (processor.getSignalPath().getCircuit (0).getProcessingRate(), 96000.0);
    EXPECT_EQ (processor.getSignalPath().getGate (0).getSampleRate(), 48000.0) << "the gate stays at the host rate";
    EXPECT_EQ (processor.getSignalPath().getDryDelay (0).getCapacity(), 960);
    EXPECT_EQ (processor.getLatencySamples(), oversamplerLatency);

    // Prepares again while HQ is on: 2 * 44100 = 88200. Doubling the previous processing rate
    // would give 192000, and keeping it 96000.
    processor.prepareToPlay (44100.0, 512);
    EXPECT_EQ (processor.getSignalPath().getCircuit (0).getProcessingRate(), 88200.0) << "twice the new rate, never the old one";

    // 0.49 lies just under the middle of the range and counts as off, so this also pins the
    // switch's threshold from below.
    processor.hqParam->setValueNotifyingHost (0.49f);
    processSilence (processor);
    EXPECT_FALSE (processor.getSignalPath().isHqActive());
    EXPECT_EQ (processor.getSignalPath().getCircuit (0).getProcessingRate(), 44100.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST_F (ProcessorFixture, UpdateParametersAppliesChangesOnceAndClearsTheFlag)
{
    processor.prepareToPlay (48000.0, 512);
    // Using up the changes left by the prepare gives a known start. circuitChanged is then cleared
    // by hand, so that finding it true later proves that updateParameters() raised it.
    processSilence (processor);
    EXPECT_FALSE (processor.parametersDirty.load());
    processor.circuitChanged = false;

    // The values are chosen so that each result can be worked out: 0 is -24 dB, 0.375 is -24 + 18
    // = -6 dB, 0.0015 lies just above the gate's threshold, and 5.4 / 7 falls between two types
    // and must round to index 5.
    processor.inputGainParam->setValueNotifyingHost (0.0f);
    processor.outputGainParam->setValueNotifyingHost (0.375f);
    processor.mixParam->setValueNotifyingHost (0.25f);
    processor.compParam->setValueNotifyingHost (0.0015f);
    processor.modsParam->setValueNotifyingHost (5.4f / 7.0f);
    EXPECT_TRUE (processor.parametersDirty.load());

    processor.updateParameters();

    EXPECT_FALSE (processor.parametersDirty.load());
    EXPECT_NEAR (processor.getSignalPath().getInputGain(), std::pow (10.0f, -24.0f / 20.0f), 1e-7);
    EXPECT_NEAR (processor.getSignalPath().getOutputGain(), std::pow (10.0f, -6.0f / 20.0f), 1e-6);
    EXPECT_FLOAT_EQ (processor.getSignalPath().getMixSmoother().target.load(), 0.25f);
    EXPECT_TRUE (processor.getSignalPath().isGateEnabled());
    EXPECT_EQ (processor.getSignalPath().getAppliedCircuitIndex(), 5);
    EXPECT_EQ (processor.circuitIndex.load(), 5);
    EXPECT_STREQ (processor.circuitName.load(), "CGS Mod");
    EXPECT_TRUE (processor.circuitChanged.load());

    // Exactly on the threshold, so the gate turns off. This second update changes no circuit,
    // which is why circuitChanged must stay as it was cleared above.
    processor.compParam->setValueNotifyingHost (0.001f);
    processor.circuitChanged = false;
    processor.updateParameters();
    EXPECT_FALSE (processor.getSignalPath().isGateEnabled()) << "the gate runs only above 0.001";
    EXPECT_FALSE (processor.circuitChanged.load()) << "an unchanged type is not applied again";
}

TEST_F (ProcessorFixture, PowerOffPassesTheInputUnchanged)
{
    for (const auto& layout : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        // A new instance for each layout, since the layout has to be set before the processor is
        // prepared. Power is left at its default, which is off.
        TarnwickAudioProcessor p;
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (layout);
        l.outputBuses.add (layout);
        ASSERT_TRUE (p.setBusesLayout (l));
        p.prepareToPlay (44100.0, 128);
        // Tone and mix are moved away from their defaults to show that neither colours the signal
        // while the footswitch is off.
        p.toneParam->setValueNotifyingHost (0.1f);
        p.mixParam->setValueNotifyingHost (0.3f);

        // 1000 samples are seven blocks of 128 and a rest of 104, so a short last block is part of
        // the run.
        const auto input = makeSine (layout.size(), 1000, 44100.0);
        auto buffer = input;
        process (p, buffer, 128);

        for (int c = 0; c < layout.size(); ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << layout.getDescription() << " " << c << " " << i;
    }
}

TEST_F (ProcessorFixture, EmptyBlocksAndMidiPassUntouched)
{
    processor.prepareToPlay (44100.0, 64);
    processor.powerParam->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    // A copy of the raw event bytes, compared after both an empty and a full block: the events
    // must be neither consumed nor moved.
    const auto midiBefore = midi.data;

    processor.processBlock (empty, midi);
    // The power target is 1 at this point, so a single smoothing step would already have lifted
    // the state above 0.
    EXPECT_EQ (processor.getSignalPath().getPowerSmoother().state, 0.0f) << "no sample, no smoothing step";

    auto buffer = makeSine (2, 64, 44100.0);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (midi.data, midiBefore);
}

TEST_F (ProcessorFixture, BypassedBlocksPassTheInput)
{
    processor.prepareToPlay (44100.0, 64);
    // The footswitch is on, so an unchanged signal can only come from the bypass call itself.
    processor.powerParam->setValueNotifyingHost (1.0f);

    const auto input = makeSine (2, 64, 44100.0);
    auto buffer = input;
    juce::MidiBuffer midi;
    processor.processBlockBypassed (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i));
}

TEST_F (ProcessorFixture, StateRoundTrip)
{
    processor.prepareToPlay (48000.0, 512);

    TarnwickAudioProcessor source;
    source.prepareToPlay (48000.0, 512);
    // Each parameter gets its own value, 0.1 for the first up to 0.1 + 9 * 0.07 = 0.73 for the
    // tenth, so a value restored into the wrong parameter is noticed.
    for (auto* p : source.getParameterList())
        p->setValueNotifyingHost (0.1f + 0.07f * (float) source.getParameters().indexOf (p));
    // The preset name and the editor size are not parameters, yet they travel in the same chunk.
    source.currentPresetName = "Crunchy Lead";
    source.defaultEditorWidth = 1050;
    source.defaultEditorHeight = 810;

    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (processor.getParameterList()[(size_t) i]->getValue(), source.getParameterList()[(size_t) i]->getValue()) << i;

    EXPECT_EQ (processor.currentPresetName, "Crunchy Lead");
    EXPECT_EQ (processor.defaultEditorWidth, 1050);
    EXPECT_EQ (processor.defaultEditorHeight, 810);
    EXPECT_EQ (processor.hqParam->getValue(), source.hqParam->getValue());
}

// Once the footswitch is off and its fade has finished, the circuits are not computed; switched
// on again, the fade-in starts from circuits in the state of freshly prepared ones.
TEST_F (ProcessorFixture, FadedOutFootswitchRestsTheCircuitsAndRestartsThemCleared)
{
    processor.prepareToPlay (48000.0, 256);
    processor.distParam->setValueNotifyingHost (0.8f);
    processor.modsParam->setValueNotifyingHost (3.0f / 7.0f);
    // One continuous second of sine. The blocks are cut from it at multiples of 256, so the input
    // has no jumps between blocks; the last one used ends at sample 82 * 256 = 20992.
    const auto take = makeSine (2, 48000, 48000.0);

    // Processes a copy and returns it, so the take stays intact as the reference for the dry
    // comparison and for the fresh circuit's input.
    auto runFrom = [&] (int start, int samples)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, take, c, start, samples);

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        return buffer;
    };

    processor.powerParam->setValueNotifyingHost (1.0f);
    // 40 blocks of 256 samples are about 213 ms at 48 kHz, enough to fill the filters with signal.
    // The same length with the power off then lets the fade finish.
    for (int i = 0; i < 40; ++i)
        runFrom (i * 256, 256);

    processor.powerParam->setValueNotifyingHost (0.0f);
    for (int i = 40; i < 80; ++i)
        runFrom (i * 256, 256);

    // The sine is still running, so computing the circuit for one more block would move this
    // filter state. Exact equality before and after means that the circuit did not run.
    const auto restingState = processor.getSignalPath().getCircuit (0).clipLowStage.s;
    const auto dry = runFrom (80 * 256, 256);
    EXPECT_EQ (processor.getSignalPath().getCircuit (0).clipLowStage.s, restingState) << "the circuit is not computed while the pedal rests";

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (dry.getSample (0, i), take.getSample (0, 80 * 256 + i)) << "a resting pedal passes its input unchanged";

    processor.powerParam->setValueNotifyingHost (1.0f);
    runFrom (81 * 256, 256);

    // The reference is a circuit that has processed nothing but this one block, with the same
    // rate, type and controls. Any remnant of the 40 blocks played earlier would leave the pedal's
    // filter states different from its own.
    CircuitModel fresh;
    fresh.prepare (48000.0);
    fresh.setCircuitType (3);
    fresh.setControls (processor.toneParam->getValue(), 0.8f, processor.levelParam->getValue());
    // Samples 81 * 256 up to, but not including, 82 * 256: the same 256 samples that the pedal has
    // just received on channel 0. They are copied because processBlock needs a buffer it can write
    // to.
    std::vector<float> block (take.getReadPointer (0, 81 * 256), take.getReadPointer (0, 82 * 256));
    fresh.processBlock (block.data(), 256, 1.0f, 1.0f);

    EXPECT_EQ (processor.getSignalPath().getCircuit (0).clipLowStage.s, fresh.clipLowStage.s) << "the fade-in starts from cleared circuits";
    EXPECT_EQ (processor.getSignalPath().getCircuit (0).toneHighStage.s, fresh.toneHighStage.s);
}
