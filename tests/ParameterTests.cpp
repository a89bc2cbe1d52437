/*
 * Checks the plugin's parameters through the processor that owns them: their definitions, the
 * conversions between normalised value, plain value and text, and what a change does to the
 * circuit choice and the sound. The first tests share a fixture that finds a parameter by its ID,
 * and most run tables of cases through it. The circuit type is followed furthest, from text or
 * value to the index, name and applied circuit. The last test drives two processors side by side
 * with the same signal, so that a difference in their output can only come from the parameter that
 * was set on one of them.
 */
#include "TarnwickAudioProcessor.h"
#include "support/GuitarSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// GoogleTest builds a new fixture for each test, so values set in one test do not carry over into
// the next.
struct ParameterFixture : ::testing::Test
{
    TarnwickAudioProcessor processor;

    // Searches the list by exact ID. It returns a reference, so an unknown ID has to throw, which
    // GoogleTest reports as a failure of the test that asked.
    VK_NewFloatParameter& param (const juce::String& id)
    {
        for (auto* p : processor.getParameterList())
            if (p->getParameterID() == id)
                return *p;

        throw std::runtime_error ("no parameter " + id.toStdString());
    }
};

struct TableRow
{
    const char* id;
    const char* name;
    // In plain units (percent, decibels or a step number), not normalised.
    float start, end, defaultPlain;
    const char* defaultText;
    int steps;
    bool inRandomise;
};

// The largest 32-bit signed integer, which is also JUCE's default step count for a continuous
// parameter.
constexpr auto manySteps = 0x7fffffff;

// The order of the rows matters: row i is compared with the processor's parameter i, so moving a
// row is the same as expecting another host order.
const TableRow parameterTable[] = {
    { "POWER", "Power", 0, 1, 0, "Off", 2, false },
    { "TONE", "Tone", 0, 100, 50, "50.0 %", manySteps, true },
    { "DIST", "Dist", 0, 100, 50, "50.0 %", manySteps, true },
    { "LEVEL", "Level", 0, 100, 50, "50.0 %", manySteps, true },
    { "IGAIN", "Input Gain", -24, 24, 0, "0.0 dB", manySteps, false },
    { "OGAIN", "Output Gain", -24, 24, 0, "0.0 dB", manySteps, false },
    { "MIX", "Mix", 0, 100, 100, "100.0 %", manySteps, false },
    { "HQ", "HQ", 0, 1, 0, "Off", 2, false },
    { "MODS", "Circuit Type", 0, 7, 0, "Default", 8, true },
    { "COMP", "Noise Gate", 0, 100, 0, "0.0 %", manySteps, false },
};
} // namespace

TEST_F (ParameterFixture, TheTenParametersInHostOrderWithTheirDefinitions)
{
    const auto params = processor.getParameters();
    // Stops the test on a mismatch, since the loop below indexes both the parameters and the table
    // up to 10.
    ASSERT_EQ (params.size(), 10);

    for (int i = 0; i < 10; ++i)
    {
        const auto& row = parameterTable[i];
        auto* p = dynamic_cast<VK_NewFloatParameter*> (params[i]);
        SCOPED_TRACE (row.id);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        // The limit of 4 is shorter than names such as "Power", so a shortened name would show
        // here.
        EXPECT_EQ (p->getName (4), row.name) << "the length limit is ignored";
        EXPECT_EQ (p->range.start, row.start);
        EXPECT_EQ (p->range.end, row.end);
        EXPECT_EQ (p->range.interval, 0.0f);
        EXPECT_EQ (p->range.skew, 1.0f);
        EXPECT_FLOAT_EQ (p->getPlainValue(), row.defaultPlain);
        EXPECT_FLOAT_EQ (p->getValue(), p->getDefaultValue());
        EXPECT_EQ (p->getCurrentValueAsText(), row.defaultText);
        EXPECT_EQ (p->getNumSteps(), row.steps);
        // Expected of the continuous rows too, while the two-step switches POWER and HQ must still
        // not report themselves as boolean.
        EXPECT_TRUE (p->isDiscrete());
        EXPECT_FALSE (p->isBoolean());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isOrientationInverted());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (p->getLabel().isEmpty()) << "the unit lives in the text, not the label";
        EXPECT_EQ (p->includeInRandomise.load(), row.inRandomise);
        EXPECT_FALSE (p->isLocked.load());
        EXPECT_FALSE (p->unlockAllRequested.load());
        EXPECT_EQ (p->getVersionHint(), 1);
    }
}

TEST_F (ParameterFixture, TextOfValues)
{
    struct Case
    {
        const char* id;
        float normalised;
        const char* text;
    };

    // The text comes from the plain value: IGAIN at 0.4271 is -24 + 48 * 0.4271 = -3.4992, shown
    // as -3.5 dB. MODS at 0.4 is 0.4 * 7 = 2.8, so step 3. The switches read On for anything above
    // zero, even 1e-6, and values outside 0 to 1 show the text of the nearer end.
    const Case cases[] = {
        { "POWER", 0.0f, "Off" },     { "POWER", 0.5f, "On" },       { "POWER", 1e-6f, "On" },
        { "HQ", 0.0f, "Off" },        { "HQ", 1.0f, "On" },          { "TONE", 0.0f, "0.0 %" },
        { "TONE", 0.123f, "12.3 %" }, { "IGAIN", 0.0f, "-24.0 dB" }, { "IGAIN", 0.4271f, "-3.5 dB" },
        { "OGAIN", 1.0f, "24.0 dB" }, { "COMP", 1.0f, "100.0 %" },   { "TONE", 1.5f, "100.0 %" },
        { "TONE", -1.0f, "0.0 %" },   { "MODS", 1.0f, "Vintage" },   { "MODS", 0.0f, "Default" },
        { "MODS", 0.4f, "K-Mod" },    { "MODS", 0.99f, "Vintage" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (param (c.id).getText (c.normalised, 2), c.text) << c.id << " at " << c.normalised;
}

TEST_F (ParameterFixture, ValueOfTexts)
{
    struct Case
    {
        const char* id;
        const char* text;
        float normalised;
    };

    // Numbers are plain values, clamped to the range and then normalised: 12 dB gives (12 + 24) /
    // 48 = 0.75, and 30 stops at 24 dB, so 1.0. Text without a number counts as plain zero, which
    // is 0.5 for a gain but 0.0 for TONE. "1e9" shows that the exponent is read: a plain 1 would
    // give 0.01.
    const Case cases[] = {
        { "OGAIN", "12 dB", 0.75f }, { "OGAIN", "30", 1.0f },   { "OGAIN", "-100", 0.0f }, { "IGAIN", "-6.0 dB", 0.375f }, { "IGAIN", "loud", 0.5f },
        { "TONE", "loud", 0.0f },    { "TONE", "25 %", 0.25f }, { "MIX", "  75", 0.75f },  { "POWER", "1", 1.0f },         { "COMP", "1e9", 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (param (c.id).getValueForText (c.text), c.normalised) << c.id << " \"" << c.text << "\"";
}

// A host's automation lane, parameter list and typed values name the circuit that a value
// selects, and read a name (the hosts' or the editor's shorter label) or a number back.
TEST_F (ParameterFixture, CircuitTypeTextsRoundTripForEveryCircuit)
{
    auto& mods = param ("MODS");

    for (int type = 0; type < CircuitModel::numTypes; ++type)
    {
        const juce::String name (CircuitModel::typeName (type));
        const auto value = mods.getValueForText (name);
        EXPECT_EQ (mods.getText (value, 1024), name);
        EXPECT_EQ (mods.getValueForText (juce::String (type)), value) << type;
        EXPECT_EQ (mods.getValueForText (name.toUpperCase()), value) << name;

        // No block is processed and no update is called in between: setting the value must itself
        // move circuitIndex.
        mods.setValue (value);
        EXPECT_EQ (processor.circuitIndex.load(), type) << name << ": the value selects that circuit";
    }

    const std::pair<const char*, const char*> labels[] = { { "CGS", "CGS Mod" }, { "FAT", "FAT Ripper" }, { "Bass", "Bass Mod" }, { "JCM", "JCM" } };

    for (const auto& [label, name] : labels)
        EXPECT_EQ (mods.getText (mods.getValueForText (label), 1024), name) << label;

    // JCM is neither the first circuit nor the last, so a fallback to zero, or "12" and "-1"
    // clamped to the ends, would differ from the current value and fail below.
    mods.setValue (mods.getValueForText ("JCM"));
    const auto current = mods.getValue();
    for (const char* unknown : { "Fuzz", "", "12", "-1", "J" })
        EXPECT_EQ (mods.getValueForText (unknown), current) << "\"" << unknown << "\" leaves the circuit as it is";
}

TEST_F (ParameterFixture, SetValueClampsWhatHostsAndDocumentsSend)
{
    auto& tone = param ("TONE");

    // NaN follows 0.25, so the expected 0 means that it is replaced by zero rather than ignored,
    // which would leave the old value standing.
    const std::pair<float, float> cases[] = {
        { 1.5f, 1.0f },
        { -0.2f, 0.0f },
        { 0.25f, 0.25f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 1.0f },
    };

    for (auto [in, expected] : cases)
    {
        tone.setValue (in);
        EXPECT_EQ (tone.getValue(), expected) << in;
    }
}

TEST_F (ParameterFixture, PlainValues)
{
    auto& tone = param ("TONE");
    tone.setValue (0.025f);
    EXPECT_FLOAT_EQ (tone.getPlainValue(), 2.5f);
    EXPECT_EQ (tone.getPlainValueRounded(), 2.0f) << "halfway goes to the even neighbour";
    tone.setValue (0.035f);
    EXPECT_EQ (tone.getPlainValueRounded(), 4.0f);

    // -24 + 48 * 0.25 = -12; an argument of 2.0 is held at the top of the range.
    EXPECT_FLOAT_EQ (param ("IGAIN").toPlainValue (0.25f), -12.0f);
    EXPECT_FLOAT_EQ (param ("IGAIN").toPlainValue (2.0f), 24.0f);
}

// A normalised MODS value selects the nearest circuit: hosts send the scale points as the LV2
// bundle writes them (six digits, a hair below k/7 for most), values a little either side of
// k/7, and the VST3's k/7 in double; each must select circuit k, name it and apply it.
TEST_F (ParameterFixture, CircuitTypeIsTheNearestStep)
{
    struct Case
    {
        const char* source;
        float normalised;
        int type;
    };

    // Six digits fall just short of the step: 0.142857 * 7 = 0.999999, which truncation would turn
    // into circuit 0 and rounding turns into 1. In the same way 0.857 * 7 = 5.999 must give 6.
    std::vector<Case> cases = { { "scale point", 0.142857f, 1 },
                                { "scale point", 0.285714f, 2 },
                                { "scale point", 0.428571f, 3 },
                                { "scale point", 0.571429f, 4 },
                                { "scale point", 0.714286f, 5 },
                                { "scale point", 0.857143f, 6 },
                                { "end", 1.0f, 7 },
                                { "start", 0.0f, 0 },
                                { "Qtractor", 0.857f, 6 },
                                { "Qtractor", 0.571f, 4 },
                                { "below zero", -0.5f, 0 },
                                { "above one", 2.0f, 7 } };

    for (int k = 0; k < CircuitModel::numTypes; ++k)
    {
        // Eight circuits have seven gaps between them, hence the division by one less than the
        // count; the last circuit lands exactly on 1.
        const auto exact = (double) k / (CircuitModel::numTypes - 1);
        cases.push_back ({ "VST3 step", (float) exact, k });
        cases.push_back ({ "k/7 - 1e-6", (float) std::max (0.0, exact - 1e-6), k });
        cases.push_back ({ "k/7 + 1e-6", (float) std::min (1.0, exact + 1e-6), k });
    }

    processor.prepareToPlay (44100.0, 64);

    for (const auto& c : cases)
    {
        auto& mods = *processor.modsParam;
        // The order matters: the value is set first, then updateParameters() runs, and only then
        // is the signal path asked which circuit it applied.
        mods.setValueNotifyingHost (c.normalised);
        processor.updateParameters();

        EXPECT_EQ (mods.circuitType(), c.type) << c.source << " " << c.normalised;
        EXPECT_EQ (processor.getSignalPath().getAppliedCircuitIndex(), c.type) << c.source << " " << c.normalised << ": the circuit applied";
        // Compares the characters, as comparing the two pointers would test only whether they
        // share storage.
        EXPECT_STREQ (processor.circuitName.load(), CircuitModel::typeName (c.type)) << c.source << " " << c.normalised;
        EXPECT_EQ (mods.getText (c.normalised, 100), CircuitModel::typeName (c.type)) << c.source << " " << c.normalised;
    }
}

// What a host hears of a parameter change: the next block sounds the new value (POWER's fade
// starts there), and setting the value a parameter already has changes nothing.
TEST (ParameterChanges, AreHeardFromTheNextBlockAndRepeatsChangeNothing)
{
    // 1024 samples make two blocks of 512: block 0 brings both processors to the same running
    // state, and block 1 is the one compared.
    const auto rate = 48000.0;
    const auto signal = makeGuitarSignal (rate, 1024);

    auto run = [&] (TarnwickAudioProcessor& p, int block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, signal.data() + 512 * block, 512);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        return buffer;
    };

    // Each value has to differ from what the parameter holds after the warm-up, which is its
    // default or, for POWER, 1. Otherwise the run that expects a difference would find none.
    const std::pair<const char*, float> changes[] = { { "POWER", 0.0f },       { "TONE", 0.9f },  { "DIST", 0.1f }, { "LEVEL", 0.8f },
                                                      { "IGAIN", 0.7f },       { "OGAIN", 0.3f }, { "MIX", 0.4f },  { "HQ", 1.0f },
                                                      { "MODS", 4.0f / 7.0f }, { "COMP", 0.95f } };

    for (const auto& [id, value] : changes)
    {
        for (const auto repeat : { false, true })
        {
            TarnwickAudioProcessor changed (false, false), unchanged (false, false);

            for (auto* p : { &changed, &unchanged })
            {
                // Power is off by default, so it is switched on before the first block. The change
                // under test then meets a processor that is already running.
                p->prepareToPlay (rate, 512);
                p->powerParam->setValueNotifyingHost (1.0f);
                run (*p, 0);
            }

            auto* parameter = [&]
            {
                for (auto* p : changed.getParameterList())
                    if (p->getParameterID() == id)
                        return p;
                return (VK_NewFloatParameter*) nullptr;
            }();

            // Reads the value back at this point, so the repeat for POWER sends the 1 set above
            // and not its default of 0.
            parameter->setValueNotifyingHost (repeat ? parameter->getValue() : value);

            const auto a = run (changed, 1), b = run (unchanged, 1);
            auto difference = 0.0f;
            for (int i = 0; i < 512; ++i)
                difference = std::max (difference, std::abs (a.getSample (0, i) - b.getSample (0, i)));

            // A repeat must leave the output equal to the last bit, so no tolerance is given. A
            // real change must move at least one sample by more than 1e-4, about -80 dB of full
            // scale, within the very next block.
            if (repeat)
                EXPECT_EQ (difference, 0.0f) << id << " set to the value it has";
            else
                EXPECT_GT (difference, 1.0e-4f) << id << " changed: the next block sounds it";
        }
    }
}
