/*
 * Tests the distortion circuit model from the inside: tests set up a CircuitModel by rate, type
 * and knobs, then read its coefficients, stage states and diode tables or listen to what it puts
 * out. Expected values come from component values, from the diode equation or from a second model
 * run beside the first. The later tests hold the block paths, for one channel and for a pair, to
 * the same bits as sample by sample processing in each supported instruction set. That choice of
 * instruction set is shared by all models, so the test that changes it puts the best one back.
 */
#include "DSP/CircuitModel.h"
#include "DSP/Pi.h"
#include "support/AllocationCounter.h"
#include "support/GuitarSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>

namespace
{
using Dsp::pi;

// Applies the rate, then the type, then the knobs, and returns the caller's own model. It also
// sets up a model that is already in use, as DriveMapping does when it turns one model from no
// drive to full drive.
CircuitModel& makeModel (CircuitModel& model, double rate, int type, float tone = 0.5f, float dist = 0.5f, float level = 0.5f)
{
    model.prepare (rate);
    model.setCircuitType (type);
    model.setControls (tone, dist, level);
    return model;
}

// The cutoff a one-pole coefficient stands for.
double cutoffOf (float g, double rate) { return std::atan ((double) g) * rate / pi; }

// The model keeps its state between calls, so a second run on the same model carries on where the
// first ended. The level fade and the type change tests rely on this.
std::vector<float> run (CircuitModel& model, const std::vector<float>& input)
{
    std::vector<float> out;
    out.reserve (input.size());

    for (auto x : input)
        out.push_back (model.processSample (x));

    return out;
}

// The index of the first sample whose bits differ, or -1.
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    // Comparing bytes tells 0.0 from -0.0 and lets a NaN match an identical NaN, neither of which
    // == would do. The pair test needs the latter, since it feeds in a NaN.
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (long) i;

    // When the common part agrees, a difference in length is reported at the end of the shorter
    // signal.
    return a.size() == b.size() ? -1 : (long) std::min (a.size(), b.size());
}

// Magnitudes of the first harmonics of f0 over a stretch of a signal (Goertzel).
std::vector<double> harmonics (const std::vector<float>& signal, size_t start, size_t length, double f0, double rate, int count)
{
    std::vector<double> result;

    for (int h = 1; h <= count; ++h)
    {
        // The harmonic's phase step in radians per sample: 110 Hz at 48 kHz gives about 0.0144 for
        // h = 1.
        const auto w = 2.0 * pi * f0 * h / rate;
        double re = 0, im = 0;

        for (size_t i = 0; i < length; ++i)
        {
            // The Hann window fades both ends, so the stretch need not hold a whole number of
            // periods. Without it, leakage from the strong fundamental would cover the weak high
            // harmonics.
            const auto window = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) length);
            re += window * signal[start + i] * std::cos (w * (double) i);
            im -= window * signal[start + i] * std::sin (w * (double) i);
        }

        // The window averages one half, so a sine of amplitude A comes out as about A / 2. The
        // tests use ratios only, where this factor cancels.
        result.push_back (std::hypot (re, im) * 2.0 / (double) length);
    }

    return result;
}

// The parameter is the sampling rate in Hz; the tests written with TEST_P (Rates, ...) run once
// for each rate in the list further down.
struct Rates : ::testing::TestWithParam<double>
{
};
} // namespace

TEST (CircuitModel, DriveMapping)
{
    struct Case
    {
        int type;
        float dist;
        double gain, highpassHz;
    };

    // DIST 0: no extra drive and a high-pass at 1 / (2 pi driveR driveC); DIST 1: the whole pot.
    const Case cases[] = {
        { 1, 0.0f, 1.0, 1.0 / (2 * pi * 4600 * 4.7e-7) },
        { 1, 1.0f, 91600.0 / 4600.0 + 1.0, 1.0 / (2 * pi * (91600 + 4600) * 4.7e-7) },
        { 5, 1.0f, 101.0, 1.0 / (2 * pi * 101000 * 4.7e-7) },
        { 3, 1.0f, 100000.0 / 2400.0 + 1.0, 1.0 / (2 * pi * 102400 * 1e-6) },
        { 4, 1.0f, 101.0, 1.0 / (2 * pi * 101000 * 1e-6) },
        { 2, 0.5f, (std::pow (81.0, 0.5) * 0.0125 - 0.0125) * 0.5 * 100000.0 / 1200.0 + 1.0,
          1.0 / (2 * pi * ((std::pow (81.0, 0.5) * 0.0125 - 0.0125) * 0.5 * 100000.0 + 1200) * 2.2e-6) },
    };

    // The type 2 row has a curved pot: at DIST 0.5, 81 to the power 0.5 is 9, so the taper is 9 *
    // 0.0125 - 0.0125 = 0.1. Half of 100 kOhm times 0.1 is 5000 ohms, which gives a gain of 5000 /
    // 1200 + 1 = 5.17 and a high-pass at about 11.7 Hz.
    for (const auto& c : cases)
    {
        CircuitModel model;
        makeModel (model, 48000.0, c.type, 0.5f, c.dist);
        EXPECT_NEAR (model.driveGain, c.gain, c.gain * 1e-6) << "type " << c.type << " dist " << c.dist;
        // The stage stores tan (pi * f / rate), which cutoffOf turns back into Hz. The tolerance
        // is wider than the gain's because the coefficient is a float.
        EXPECT_NEAR (cutoffOf (model.driveStage.g, 48000.0), c.highpassHz, c.highpassHz * 1e-5);
    }

    CircuitModel model;
    makeModel (model, 48000.0, 1, 0.5f, 0.0f);
    // The same mapping in plain numbers: 1 / (2 pi * 4600 * 4.7e-7) is 73.6 Hz, and 91600 / 4600 +
    // 1 is 20.9.
    EXPECT_NEAR (cutoffOf (model.driveStage.g, 48000.0), 73.6, 0.05);
    makeModel (model, 48000.0, 1, 0.5f, 1.0f);
    EXPECT_NEAR (model.driveGain, 20.9, 0.02);
}

TEST (CircuitModel, TypesThreeAndFourCarryTheSameDrivePotWhateverCameBefore)
{
    // The earlier types leave their own drive values behind; type 1, for one, works with 91600
    // ohms at full DIST. A type 4 that did not set its pot would therefore give a gain that
    // depends on the type before it.
    for (int before : { 0, 1, 2, 7 })
    {
        CircuitModel model;
        makeModel (model, 48000.0, before);
        model.setCircuitType (4);
        model.setControls (0.5f, 1.0f, 0.5f);
        EXPECT_EQ (model.drivePotR, 100000.0) << "after type " << before;
        EXPECT_NEAR (model.driveGain, 101.0, 1e-4);
    }
}

TEST (CircuitModel, PostLowpassFollowsTypeAndRate)
{
    struct Case
    {
        double rate;
        int type;
        double hz;
    };

    // The low-pass sits at the type's own frequency but no higher than 0.43 of the rate. At 22050
    // Hz the limit is 9481.5 Hz, which catches type 1's 10610 Hz and leaves type 7's 6631 Hz
    // alone.
    const Case cases[] = {
        { 96000.0, 1, 10610.329 }, { 96000.0, 6, 10610.329 },      { 96000.0, 7, 6631.456 }, { 44100.0, 3, 10610.329 },
        { 48000.0, 7, 6631.456 },  { 22050.0, 1, 0.43 * 22050.0 }, { 22050.0, 7, 6631.456 },
    };

    for (const auto& c : cases)
    {
        CircuitModel model;
        makeModel (model, c.rate, c.type);
        EXPECT_NEAR (cutoffOf (model.postLowpass.g, c.rate), c.hz, c.hz * 1e-5) << c.rate << " Hz, type " << c.type;
    }

    CircuitModel model;
    makeModel (model, 48000.0, 7);
    EXPECT_NEAR (model.rail, 10.2, 1e-6);
}

// A linear stage's G is rounded once from the double tangent, not computed from the rounded g:
// one float step there moves the DC blocker's low-pass gain above 1 and types 2 to 6 away
// from the model.
TEST (CircuitModel, LinearStageCoefficientsAreRoundedOnceFromDouble)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto type : { 1, 4, 7 })
        {
            CircuitModel model;
            makeModel (model, rate, type);

            for (const auto& [stage, hz] : { std::pair { &model.dcBlocker, 5.0 }, std::pair { &model.postLowpass, model.postLowpassHz } })
            {
                const auto g = std::tan (pi * hz / rate);
                // Exact equality is meant here: both floats must be the nearest ones to the double
                // values, so a tolerance would hide the very step this test looks for.
                EXPECT_EQ (stage->g, (float) g) << rate << " Hz, type " << type << ", stage at " << hz << " Hz";
                EXPECT_EQ (stage->G, (float) (1.0 / (1.0 + g))) << rate << " Hz, type " << type << ", stage at " << hz << " Hz";
            }
        }
    }

    CircuitModel model;
    makeModel (model, 48000.0, 2);
    const auto g = (double) model.dcBlocker.g, G = (double) model.dcBlocker.G;
    // With exact numbers G = 1 / (1 + g) makes this ratio 1. At 5 Hz and 48 kHz g is only about
    // 0.00033, so 1 - G keeps few digits: one float step in G moves the ratio by about 0.00018,
    // enough to take 0.99992 past 1.
    EXPECT_NEAR (g * G / (1.0 - G), 0.9999152, 1e-7) << "the DC gain of the blocker's low-pass, with the stored coefficients";
}

TEST (CircuitModel, DefaultCoefficientsUseAWholeRate)
{
    // The fraction of the rate is dropped and the result is at least 1: 44100.7 becomes 44100, and
    // 0.25 becomes 1 instead of 0, which could not be divided by.
    const std::pair<double, double> cases[] = { { 44100.7, 44100.0 }, { 48000.0, 48000.0 }, { 768000.0, 768000.0 }, { 0.25, 1.0 } };

    for (auto [rate, F] : cases)
    {
        DefaultCircuit circuit;
        circuit.prepare (rate);
        EXPECT_EQ (circuit.getCoefficientRate(), F) << rate;
    }
}

// The Default circuit's coefficients follow the real rate up to HQ at 384 kHz, and its
// 3.6 kHz low-pass stays stable below 14.4 kHz: a tone comes out at the same level at every
// rate high enough to carry it, and finite at the lowest.
TEST (CircuitModel, DefaultCircuitSoundsAlikeAtEveryRate)
{
    auto levelAt = [] (double rate, double frequency)
    {
        DefaultCircuit circuit;
        circuit.prepare (rate);
        circuit.setControls (0.5f, 0.3f, 0.5f);
        // The loop runs for twice this count: the first 0.2 s let the filters and the gliding pots
        // settle, and the RMS level is taken over the second 0.2 s.
        const auto samples = (int) (0.2 * rate);
        auto sum = 0.0;

        for (int i = 0; i < 2 * samples; ++i)
        {
            const auto y = circuit.processSample (0.05f * (float) std::sin (2.0 * pi * frequency * i / rate));

            if (!std::isfinite (y))
                return -1.0;

            if (i >= samples)
                sum += (double) y * y;
        }

        return std::sqrt (sum / samples);
    };

    // The discretisation's warping shows at 48 and 96 kHz (about 1.5 dB at 3 kHz); above, the
    // level converges.
    const auto reference = levelAt (192000.0, 3000.0);

    for (const auto rate : { 384000.0, 768000.0 })
        EXPECT_NEAR (20.0 * std::log10 (levelAt (rate, 3000.0) / reference), 0.0, 0.25) << rate;

    for (const auto rate : { 48000.0, 96000.0 })
        EXPECT_NEAR (20.0 * std::log10 (levelAt (rate, 3000.0) / reference), 0.0, 3.0) << rate;

    // The first three rates lie below the 14.4 kHz mentioned above. Only a finite, nonzero level
    // is asked for here, with a tone of 440 Hz that even 8 kHz can carry.
    for (const auto rate : { 8000.0, 11025.0, 14000.0, 16000.0, 22050.0 })
        EXPECT_GT (levelAt (rate, 440.0), 0.0) << rate;
}

TEST (CircuitModel, DefaultPotentiometersSettleAtTheirPositions)
{
    struct Case
    {
        float tone, dist, level;
        double t, d, l;
    };

    // The tone pot runs backwards, 1 - tone; the drive pot covers 0.1 to 0.99, so 0.5 gives 0.1 +
    // 0.5 * 0.89 = 0.545; the level pot follows its knob directly.
    const Case cases[] = { { 1.0f, 0.0f, 0.0f, 0.0, 0.1, 0.0 }, { 0.0f, 1.0f, 1.0f, 1.0, 0.99, 1.0 }, { 0.25f, 0.5f, 0.5f, 0.75, 0.545, 0.5 } };

    for (const auto& c : cases)
    {
        CircuitModel model;
        makeModel (model, 44100.0, 0, c.tone, c.dist, c.level);

        // The pots move only while samples are processed, so silence is run for 20000 samples,
        // about 0.45 s, to let them arrive.
        for (int i = 0; i < 20000; ++i)
            model.processSample (0.0f);

        EXPECT_NEAR (model.defaultCircuit.tonePot, c.t, 1e-6);
        EXPECT_NEAR (model.defaultCircuit.drivePot, c.d, 1e-6);
        EXPECT_NEAR (model.defaultCircuit.levelPot, c.l, 1e-6);
    }
}

TEST (CircuitModel, TableEntriesSolveTheDiodeEquation)
{
    // Replays each table's ramp and checks every entry against the equation it was solved from.
    // The op-amp clipper's steep ends may stop at the iteration cap.
    auto check = [] (const DiodeTable& table, double rate, bool mayHitCap, const std::string& what)
    {
        const auto n = (int) table.values.size();
        const auto G = DiodeTable::lowpassGainFor (rate);
        const auto k = -2.0 * G * table.R * table.Is;
        const auto nVt = table.n * table.Vt;
        const auto step = (float) (table.maxInput - table.minInput) / (float) (n - 1);
        // The low-pass starts from rest at the table's lowest input, and each entry depends on the
        // state left by the one before. The entries can therefore be checked only in order, from
        // the first.
        auto state = 0.0;
        int unsolved = 0;

        ASSERT_EQ (n, 1100) << what;

        for (int i = 0; i < n; ++i)
        {
            const auto x = (float) table.minInput + step * (float) i;
            // What the low-pass would give for input x without the diodes. The diode current then
            // pulls it to v, the solution of v = e + k * sinh (v / nVt), where k is negative.
            const auto e = ((double) x - state) * G + state;
            const auto v = (double) table.values[(size_t) i];
            const auto residual = std::abs (e + k * std::sinh (v / nVt) - v);
            const auto slope = std::abs ((k / nVt) * std::cosh (v / nVt) - 1.0);

            // The residual over the slope is the length of one Newton step, an estimate of how far
            // v lies from the true solution. An entry counts as unsolved when that is more than
            // 0.1 mV.
            if (residual / slope > 1e-4)
                ++unsolved;

            // The trapezoidal update of the low-pass state. It uses the stored entry, not a
            // freshly solved voltage, so the replay follows the path the table was built along.
            state = 2.0 * v - state;
        }

        // With 1100 entries, fewer than 275 may be left unsolved where the iteration cap can
        // strike; elsewhere not one may.
        if (mayHitCap)
            EXPECT_LT (unsolved, n / 4) << what;
        else
            EXPECT_EQ (unsolved, 0) << what;
    };

    for (double rate : { 44100.0, 96000.0 })
    {
        for (int type = 0; type < CircuitModel::numTypes; ++type)
        {
            CircuitModel model;
            makeModel (model, rate, type);
            check (model.positiveClipper, rate, false, "positive, type " + std::to_string (type));
            check (model.negativeClipper, rate, false, "negative, type " + std::to_string (type));
        }

        CircuitModel model;
        makeModel (model, rate, 1);
        check (model.opampClipper, rate, true, "op-amp at " + std::to_string (rate));
    }
}

TEST (CircuitModel, SymmetricAndAsymmetricClippers)
{
    for (int type = 0; type < CircuitModel::numTypes; ++type)
    {
        CircuitModel model;
        makeModel (model, 48000.0, type);
        // These three types clip both half waves with the same diodes. The others must differ in
        // the table and in at least one of R and Is.
        const auto symmetric = (type == 0 || type == 1 || type == 7);
        EXPECT_EQ (model.positiveClipper.values == model.negativeClipper.values, symmetric) << "type " << type;
        EXPECT_EQ (model.positiveClipper.R == model.negativeClipper.R && model.positiveClipper.Is == model.negativeClipper.Is, symmetric);
    }

    CircuitModel model;
    makeModel (model, 48000.0, 4);
    EXPECT_EQ (model.diodeCount, 4);
    EXPECT_NEAR (model.positiveClipper.R, 2 * 26200.0, 1e-9) << "a series pair doubles the resistance";
    EXPECT_NEAR (model.negativeClipper.R, 2 * 0.0735, 1e-12);
    EXPECT_LT (model.positiveClipper.Is, 5.8e-9) << "and needs twice the voltage for the same current";

    // The composite table steps by range / n: its entry n / 2 sits at exactly 0 V.
    EXPECT_EQ (model.compositeClipper.size(), 1100u);
    EXPECT_EQ (model.compositeClipper[550], (float) model.positiveClipper.lookup (0.0));
    // The entry just below the middle stands for -5 + 10 / 1100 * 549, about -0.009 V, and comes
    // from the negative table. The change of table thus lies between entries 549 and 550, with 0 V
    // on the positive side.
    EXPECT_EQ (model.compositeClipper[549], (float) model.negativeClipper.lookup (-5.0 + 10.0 / 1100 * 549));
}

TEST (CircuitModel, SeriesSearchGivesAboutTwiceTheVoltageAtOneMilliamp)
{
    for (const auto& diode : { DiodeParameters { 5.8e-9, 1.9951000213623047, 0.0284000001847744, 26200, true },
                               DiodeParameters { 2.95e-8, 1.9600000381469727, 0.02710000053048134, 0.0735, true } })
    {
        const auto pair = diode.seriesPair();
        const auto E = diode.n * diode.Vt;
        // The diode law solved for the voltage at 1 mA, leaving out the -1 term, which is
        // negligible at this current. The first diode gives about 0.68 V, so its pair should land
        // near 1.37 V.
        const auto pairVoltage = E * std::log (0.001 / pair.Is);
        const auto twiceSingle = 2.0 * E * std::log (0.001 / diode.Is);

        // The search stops as soon as it is no more than 50 mV above twice the single voltage,
        // which its last step may overshoot.
        EXPECT_LT (pairVoltage - twiceSingle, 0.05);
        EXPECT_GT (pairVoltage / twiceSingle, 0.9);
        EXPECT_EQ (pair.R, 2.0 * diode.R);
    }
}

TEST (CircuitModel, LevelZeroSilencesThePedal)
{
    const auto input = makeGuitarSignal (48000.0, 24000);

    // Type 0 is left out because its level pot glides. In the other types a level of zero must
    // give exact zeros from the first sample on.
    for (int type = 1; type < CircuitModel::numTypes; ++type)
    {
        CircuitModel model;
        makeModel (model, 48000.0, type, 0.5f, 1.0f, 0.0f);

        for (auto y : run (model, input))
            ASSERT_EQ (y, 0.0f) << "type " << type;
    }

    CircuitModel model;
    makeModel (model, 48000.0, 0, 0.5f, 1.0f, 1.0f);
    // This run brings the pot up to full level and fills the filters, so the next one starts from
    // a sounding pedal. Without it the glide checked at sample 10 would have nothing to fade.
    run (model, input);
    model.setControls (0.5f, 1.0f, 0.0f);
    const auto faded = run (model, input);
    EXPECT_GT (std::abs (faded[10]), 1e-4f) << "the level pot glides down";
    // 12000 samples are 0.25 s at 48 kHz, the time the glide is given to reach silence.
    for (size_t i = 12000; i < faded.size(); ++i)
        ASSERT_LT (std::abs (faded[i]), 1e-9f);
}

TEST (CircuitModel, TypeChangeKeepsTheStageStates)
{
    CircuitModel model;
    makeModel (model, 48000.0, 2);
    run (model, makeGuitarSignal (48000.0, 4800));

    const auto before = std::vector<float> { model.inputStage.s,   model.couplingStage.s, model.preGainStage.s,  model.driveInStage.s,
                                             model.smoothStage.s,  model.driveStage.s,    model.clipHighStage.s, model.clipLowStage.s,
                                             model.toneLowStage.s, model.toneHighStage.s, model.postLowpass.s,   model.dcBlocker.s };
    // Guards the comparison below: had the run left the input stage at zero, a type change that
    // clears it would go unnoticed.
    ASSERT_NE (before[0], 0.0f);
    const auto pots = model.defaultCircuit.tonePot;

    // The way leads through type 0, which uses the separate Default circuit, so switching that
    // circuit in and out must not disturb the stages either. No sample is processed in between,
    // hence the exact comparison.
    model.setCircuitType (5);
    model.setCircuitType (0);
    model.setCircuitType (6);

    const auto after = std::vector<float> { model.inputStage.s,   model.couplingStage.s, model.preGainStage.s,  model.driveInStage.s,
                                            model.smoothStage.s,  model.driveStage.s,    model.clipHighStage.s, model.clipLowStage.s,
                                            model.toneLowStage.s, model.toneHighStage.s, model.postLowpass.s,   model.dcBlocker.s };
    EXPECT_EQ (after, before);
    EXPECT_EQ (model.defaultCircuit.tonePot, pots);
}

TEST (CircuitModel, TypesOutsideTheRangeChangeOnlyTheModelSwitchAndInputScale)
{
    CircuitModel model;
    makeModel (model, 48000.0, 2);
    const auto table = model.positiveClipper.values;

    for (int type : { 8, -1, 1000 })
    {
        // Each round starts again from a valid type, so what is checked afterwards comes from this
        // one bad number and not from the previous round.
        model.setCircuitType (2);
        model.setCircuitType (type);
        EXPECT_FALSE (model.useDefaultModel);
        // The scale is 10 to the power -0.6, about 0.25 or -12 dB. The name, gain and table
        // checked next must still be those of type 2.
        EXPECT_EQ (model.inputScale, (float) std::pow (10.0, -0.6));
        EXPECT_STREQ (model.name, "FAT Ripper");
        EXPECT_EQ (model.gainDb, 17.02118765079512);
        EXPECT_EQ (model.positiveClipper.values, table);
        EXPECT_TRUE (std::isfinite (model.processSample (0.3f)));
    }

    EXPECT_EQ (CircuitModel::typeName (8), nullptr);
    EXPECT_STREQ (CircuitModel::typeName (7), "Vintage");
}

TEST_P (Rates, SilenceSettlesToSilence)
{
    const auto rate = GetParam();
    const auto input = makeGuitarSignal (rate, (int) rate / 2);

    for (int type = 0; type < CircuitModel::numTypes; ++type)
    {
        CircuitModel model;
        makeModel (model, rate, type, 0.5f, 1.0f, 1.0f);
        run (model, input);

        // Starts far above the limit, so the check can pass only if the loop has put a quiet
        // sample here. After 3 s of silence the limit is 1e-5, or -100 dB of full scale.
        float last = 1.0f;
        for (int i = 0; i < (int) (3 * rate); ++i)
            last = model.processSample (0.0f);

        EXPECT_LT (std::abs (last), 1e-5f) << "type " << type;
    }
}

TEST_P (Rates, NoTypeEverProducesNanOrInfinity)
{
    const auto rate = GetParam();
    // Zero, numbers at and below the smallest normal float, values far past any rail, and the
    // largest floats of both signs.
    const float extremes[] = { 0.0f, 1e-38f, -1e-42f, 1.0f, -1.0f, 1e4f, -1e4f, 1e30f, -1e30f, FLT_MAX, -FLT_MAX, FLT_MIN };
    const float controls[] = { 0.0f, 0.37f, 1.0f };
    auto guitar = makeGuitarSignal (rate, 512, 82.0, 4.0f);

    for (int type = 0; type < CircuitModel::numTypes; ++type)
    {
        CircuitModel model;
        model.prepare (rate);
        model.setCircuitType (type);

        for (auto tone : controls)
            for (auto dist : controls)
                for (auto level : controls)
                {
                    // The model is not prepared again between knob settings, so whatever an
                    // extreme input leaves in the filters meets the next setting and the next
                    // stretch of guitar.
                    model.setControls (tone, dist, level);

                    for (auto x : guitar)
                        ASSERT_TRUE (std::isfinite (model.processSample (x))) << type;

                    for (auto x : extremes)
                        for (int repeat = 0; repeat < 8; ++repeat)
                            ASSERT_TRUE (std::isfinite (model.processSample (x))) << "type " << type << " x " << x;
                }
    }
}

TEST_P (Rates, EveryTypeDistortsAndSoundsDifferent)
{
    const auto rate = GetParam();
    const auto f0 = 110.0;
    const auto input = makeGuitarSignal (rate, (int) rate, f0);
    // The first 0.05 s are left out, and the 0.4 s after them are measured.
    const auto start = (size_t) (0.05 * rate);
    const auto length = (size_t) (0.4 * rate);

    // The same measurement on the input is the baseline: what it finds above the eighth harmonic
    // is leakage, not distortion.
    const auto clean = harmonics (input, start, length, f0, rate, 16);
    std::vector<std::vector<double>> profiles;

    for (int type = 0; type < CircuitModel::numTypes; ++type)
    {
        CircuitModel model;
        makeModel (model, rate, type, 0.5f, 0.6f, 0.5f);
        const auto out = run (model, input);
        const auto h = harmonics (out, start, length, f0, rate, 16);

        // The input has eight harmonics; the clipping adds the ones above them.
        double added = 0, cleanHigh = 0;
        // Index k holds harmonic k + 1, so this sums harmonics 9 to 16.
        for (size_t k = 8; k < h.size(); ++k)
        {
            added += h[k] * h[k];
            cleanHigh += clean[k] * clean[k];
        }

        EXPECT_GT (std::sqrt (added) / h[0], 0.01) << "type " << type;
        // The added harmonics must also stand 100 times, or 40 dB, above the baseline, so that
        // leakage cannot pass for clipping.
        EXPECT_GT (std::sqrt (added) / h[0], 100.0 * std::sqrt (cleanHigh) / clean[0]) << "type " << type;

        std::vector<double> profile;
        for (size_t k = 1; k < h.size(); ++k)
            profile.push_back (20.0 * std::log10 (h[k] / h[0] + 1e-9));
        profiles.push_back (profile);
    }

    for (size_t a = 0; a < profiles.size(); ++a)
        for (size_t b = a + 1; b < profiles.size(); ++b)
        {
            double largest = 0;
            for (size_t k = 0; k < profiles[a].size(); ++k)
                largest = std::max (largest, std::abs (profiles[a][k] - profiles[b][k]));

            // One harmonic that differs by more than 1 dB is enough to tell two types apart.
            EXPECT_GT (largest, 1.0) << "types " << a << " and " << b << " have the same harmonic profile";
        }
}

TEST (CircuitModel, ChangingTypeAndProcessingNeverAllocate)
{
    CircuitModel model;
    model.prepare (48000.0);
    const auto input = makeGuitarSignal (48000.0, 256);

    // Counting starts after prepare and after the input is made, as both may allocate. The output
    // is thrown away below for the same reason: collecting it in a vector would count.
    AllocationCounter counter;

    // Visits each type, then one outside the range, then a valid one again, so the refused change
    // is covered too.
    for (int type : { 0, 1, 2, 3, 4, 5, 6, 7, 9, 3 })
    {
        model.setCircuitType (type);
        model.setControls (0.2f, 0.8f, 0.6f);

        for (auto x : input)
            model.processSample (x);
    }

    EXPECT_EQ (counter.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P (CircuitModel,
                          Rates,
                          ::testing::Values (44100.0, 48000.0, 88200.0, 96000.0),
                          [] (const auto& testInfo) { return std::to_string ((int) testInfo.param); });

// The block path against the faithful model (processSampleFaithful), on guitar takes, for
// every type at every host rate with HQ off and on, at the corners of the three knobs, one
// channel and a stereo pair, in each instruction set (those this machine's processor lacks are
// skipped, and say so): the same samples, bit for bit.
class CircuitModelFastPath : public ::testing::TestWithParam<CircuitModel::InstructionSet>
{
};

TEST_P (CircuitModelFastPath, GivesTheFaithfulModelsSamplesBitForBit)
{
    struct Corner
    {
        float tone, dist, level;
    };

    const auto set = GetParam();

    // Skipping returns here, before the shared instruction set is touched, so there is nothing to
    // put back.
    if (!CircuitModel::isSupported (set))
        GTEST_SKIP() << "this machine's processor cannot run the " << CircuitModel::instructionSetName (set) << " lanes";

    const Corner corners[] = { { 0.5f, 0.5f, 0.5f }, { 0.0f, 1.0f, 1.0f }, { 1.0f, 0.0f, 0.3f }, { 1.0f, 1.0f, 1.0f } };

    for (const auto hostRate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto hq : { false, true })
        {
            // HQ runs the circuit at twice the host's rate, so it is tested simply as a model
            // prepared for that rate.
            const auto rate = hq ? 2.0 * hostRate : hostRate;
            const auto length = (int) (0.3 * rate);
            const std::vector<float> inputs[] = { makeGuitarSignal (rate, length, 82.4, 0.8f), makeGuitarSignal (rate, length, 110.0, 0.3f) };

            // The first block to start past the middle (blocks of changing sizes, as below).
            long knobsMoveAt = 0;
            // Walks the same sizes as the block loop below: 1, 4, 13, 40, 121, 364, 59 and so on,
            // with starts at 0, 1, 5, 18, 58, 179, 543. The two rules must stay alike; otherwise
            // no block would start at knobsMoveAt, and the knobs would move in the faithful run
            // only.
            for (size_t size = 1; knobsMoveAt < length / 2; size = size * 3 % 517 + 1)
                knobsMoveAt += (long) size;

            for (int type = 0; type < CircuitModel::numTypes; ++type)
            {
                for (const auto& corner : corners)
                {
                    const auto make = [&] (CircuitModel& model) -> CircuitModel&
                    { return makeModel (model, rate, type, corner.tone, corner.dist, corner.level); };
                    // Halfway, at the start of a block, the knobs move to the next corner and the
                    // potentiometers glide there.
                    const auto& next = corners[(size_t) (&corner - corners + 1) % std::size (corners)];
                    // The neighbour in the list, with the last corner going back to the first, so
                    // each corner serves once as a start and once as a target.
                    const auto moveKnobs = [&next] (CircuitModel& model) { model.setControls (next.tone, next.dist, next.level); };
                    std::vector<float> expected[2];

                    for (int c = 0; c < 2; ++c)
                    {
                        CircuitModel faithful;
                        make (faithful);
                        for (const auto x : inputs[c])
                        {
                            // The number of samples already put out is the index of the next one,
                            // so the knobs move just before the sample at which the block loop
                            // moves them.
                            if (expected[c].size() == (size_t) knobsMoveAt)
                                moveKnobs (faithful);
                            expected[c].push_back (faithful.processSampleFaithful (x));
                        }
                    }

                    {
                        // The choice holds for the class, not for one model, and is made before
                        // the models under test are set up.
                        CircuitModel::useInstructionSet (set);
                        CircuitModel single, pair[2];
                        make (single);
                        make (pair[0]);
                        make (pair[1]);
                        auto mono = inputs[0];
                        auto left = inputs[0], right = inputs[1];

                        // Blocks of changing sizes, as hosts hand them over.
                        for (size_t start = 0, size = 1; start < mono.size(); start += size, size = size * 3 % 517 + 1)
                        {
                            // The knobs are set between blocks, so the new position holds from the
                            // block's first sample, as in the faithful run.
                            if (start == (size_t) knobsMoveAt)
                                for (auto* model : { &single, &pair[0], &pair[1] })
                                    moveKnobs (*model);

                            const auto n = (int) std::min (size, mono.size() - start);
                            // Processing is in place: the buffers copied from the inputs above
                            // become the output.
                            single.processBlock (mono.data() + start, n, 1.0f, 1.0f);
                            CircuitModel::processBlockPair (pair[0], pair[1], left.data() + start, right.data() + start, n, 1.0f, 1.0f);
                        }

                        const auto where = ::testing::Message()
                                           << "type " << type << " at " << rate << " Hz, tone " << corner.tone << ", dist " << corner.dist
                                           << ", level " << corner.level << ", " << CircuitModel::instructionSetName (set);
                        EXPECT_EQ (firstDifference (mono, expected[0]), -1) << where;
                        // The pair's left channel has the same input as the single model and must
                        // match the same reference, which ties the two block paths to each other
                        // as well.
                        EXPECT_EQ (firstDifference (left, expected[0]), -1) << where;
                        EXPECT_EQ (firstDifference (right, expected[1]), -1) << where;
                    }
                }
            }
        }
    }

    // Later tests in the same process would otherwise run on whichever set was tested last.
    CircuitModel::useInstructionSet (CircuitModel::bestInstructionSet());
}

INSTANTIATE_TEST_SUITE_P (InstructionSets,
                          CircuitModelFastPath,
                          ::testing::Values (CircuitModel::InstructionSet::baseline,
                                             CircuitModel::InstructionSet::avx2,
                                             CircuitModel::InstructionSet::avx512),
                          [] (const auto& testInfo) { return std::string (CircuitModel::instructionSetName (testInfo.param)); });

// A stereo pair runs its channels side by side (the Default model's diode clippers iterate
// together until both have stopped): each channel gives what it gives on its own, with its own
// knob positions, also while the other's iteration runs to its limit on a NaN or an infinity,
// and when the two were prepared for different rates.
TEST (CircuitModelPair, EachChannelOfAPairGivesItsOwnSamples)
{
    constexpr double rate = 48000.0;
    const auto guitar = makeGuitarSignal (rate, 2000, 82.4, 0.8f);
    auto broken = makeGuitarSignal (rate, 2000, 110.0, 0.3f);
    // Only the right channel gets the bad values, one NaN and, 800 samples later, an infinity, so
    // any trace of them on the left has crossed between the channels.
    broken[700] = std::numeric_limits<float>::quiet_NaN();
    broken[1500] = std::numeric_limits<float>::infinity();

    // The second round gives the right channel its own rate, so the two models no longer share
    // coefficients or tables.
    for (const auto rightRate : { rate, 44100.0 })
    {
        for (int type = 0; type < CircuitModel::numTypes; ++type)
        {
            CircuitModel aloneLeft, aloneRight, pair[2];
            makeModel (aloneLeft, rate, type, 0.3f, 0.9f, 0.6f);
            makeModel (pair[0], rate, type, 0.3f, 0.9f, 0.6f);
            makeModel (aloneRight, rightRate, type, 0.8f, 0.2f, 0.9f);
            makeModel (pair[1], rightRate, type, 0.8f, 0.2f, 0.9f);

            auto left = guitar, right = broken, expectedLeft = guitar, expectedRight = broken;

            // The sizes run 1, 6, 31, 156, 179 and so on. Pair and single models get the same
            // blocks, so any difference comes from running side by side.
            for (size_t start = 0, size = 1; start < left.size(); start += size, size = size * 5 % 301 + 1)
            {
                const auto n = (int) std::min (size, left.size() - start);
                CircuitModel::processBlockPair (pair[0], pair[1], left.data() + start, right.data() + start, n, 1.0f, 1.0f);
                aloneLeft.processBlock (expectedLeft.data() + start, n, 1.0f, 1.0f);
                aloneRight.processBlock (expectedRight.data() + start, n, 1.0f, 1.0f);
            }

            const auto where = ::testing::Message() << "type " << type << ", right channel at " << rightRate << " Hz";
            EXPECT_EQ (firstDifference (left, expectedLeft), -1) << where;
            EXPECT_EQ (firstDifference (right, expectedRight), -1) << where;
            // Equality alone would also hold if both left runs had gone bad in the same way, so
            // the left channel is checked for finite samples too.
            EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float x) { return std::isfinite (x); })) << where;
        }
    }
}

// The tables prepared for a host rate and for HQ are the ones a model builds for itself.
TEST (CircuitModel, PreparedTablesEqualTablesBuiltInPlace)
{
    for (const auto hostRate : { 44100.0, 96000.0 })
    {
        CircuitModel prepared;
        // One call prepares the tables for the host rate and for its double; the loop below goes
        // on to use both from this one model.
        prepared.prepareTables (hostRate);
        EXPECT_TRUE (prepared.hasTablesFor (hostRate));

        for (const auto rate : { hostRate, 2.0 * hostRate })
        {
            // This model was not given prepareTables, so it has to make its tables by itself and
            // serves as the reference.
            CircuitModel built;
            prepared.prepare (rate);
            built.prepare (rate);
            EXPECT_EQ (prepared.opampClipper.values, built.opampClipper.values) << rate;

            for (int type = 0; type < CircuitModel::numTypes; ++type)
            {
                prepared.setCircuitType (type);
                built.setCircuitType (type);
                // The tables are compared exactly, value by value: the block paths promise equal
                // bits, which a table that was merely close would break.
                EXPECT_EQ (prepared.positiveClipper.values, built.positiveClipper.values) << rate << " Hz, type " << type;
                EXPECT_EQ (prepared.negativeClipper.values, built.negativeClipper.values) << rate << " Hz, type " << type;
                EXPECT_EQ (prepared.compositeClipper, built.compositeClipper) << rate << " Hz, type " << type;
                EXPECT_EQ (prepared.positiveClipper.Is, built.positiveClipper.Is);
            }
        }
    }
}
