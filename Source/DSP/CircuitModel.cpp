#include "CircuitModel.h"

#include "RangeLimit.h"
#include "StageLanes.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace
{
constexpr double pi = 3.141592653589793;

const double inputBoost = std::pow (10.0, 0.125);
const double outputGain = (double) std::pow (10.0f, 0.4f);
const float defaultInputScale = (float) std::pow (10.0, -0.6);

// clang-format off
// The clipping diodes.
const DiodeParameters diodeA { 5.4e-9, 1.9509999752044678, 0.024399999529123306, 9300 };
const DiodeParameters diodeB { 5.8e-9, 1.9951000213623047, 0.0284000001847744, 8900 };
const DiodeParameters diodeC { 5.8e-9, 1.9951000213623047, 0.0284000001847744, 26200, true };
const DiodeParameters diodeD { 4.352e-9, 2.0, 0.0284000001847744, 8900 };
const DiodeParameters diodeE { 5.84e-9, 1.940000057220459, 0.02500000037252903, 10 };
const DiodeParameters diodeF { 2.0000000233721948e-7, 1.3220000267028809, 0.028699999675154686, 34000 };
const DiodeParameters diodeG { 3.3e-8, 2.1547000408172607, 0.02710000053048134, 1700 };
const DiodeParameters diodeH { 9.3e-11, 3.694700002670288, 0.02710000053048134, 1700 };
const DiodeParameters diodeI { 2.95e-8, 1.9600000381469727, 0.02710000053048134, 0.0735, true };
const DiodeParameters diodeJ { 2.96671e-13, 1.8216099739074707, 0.02710000053048134, 0.00957677 };
const DiodeParameters diodeK { 8e-16, 1.100000023841858, 0.026, 1.0 };

struct Clipper
{
    const DiodeParameters* diode;
    bool seriesPair;

    DiodeParameters parameters() const { return seriesPair ? diode->seriesPair() : *diode; }
};

struct Components
{
    const char* name;
    double inputScaleExponent, gainDb;
    double inputR, inputC, couplingR, couplingC, preGainR, preGainC, driveInR, driveInC;
    double smoothR, smoothC, driveR, drivePotR, driveC, clipR, clipHighC, clipLowC;
    double toneLowR, toneLowC, toneHighR, toneHighC, rail, postLowpassHz;
    int diodeCount;
    Clipper positive, negative;
};

// Types 3 and 4 always carry the 100 kOhm drive potentiometer that a preparation leaves, so a
// preset or an automated type change sounds the same whatever type came before.
const Components components[CircuitModel::numTypes] = {
    { "Default",    -0.6, 33.15916006864082, 470000, 4.7e-8, 93100, 4.7e-7, 93400, 4.7e-8, 94200, 6.8e-8,
      98200, 1e-10, 4600, 91600, 4.7e-7, 2160, 4.7e-7, 1e-8, 6660, 1e-7, 6240, 2.2e-8, 7.650000214576721,
      10610.329, 2, { &diodeD, false }, { &diodeD, false } },
    { "VK Stock",   -0.6, 33.15916006864082, 470000, 4.7e-8, 93100, 4.7e-7, 93400, 4.7e-8, 94200, 6.8e-8,
      98200, 1e-10, 4600, 91600, 4.7e-7, 2160, 4.7e-7, 1e-8, 6660, 1e-7, 6240, 2.2e-8, 7.650000214576721,
      10610.329, 2, { &diodeD, false }, { &diodeD, false } },
    { "FAT Ripper", -0.3, 17.02118765079512, 470000, 1e-7, 93100, 4.7e-7, 150000, 4.7e-8, 94200, 4.7e-7,
      98200, 2.5e-10, 1200, 100000, 2.2e-6, 2160, 4.7e-7, 2.7e-8, 6660, 1e-7, 6240, 2.2e-8, 7.650000214576721,
      10610.329, 2, { &diodeF, false }, { &diodeH, false } },
    { "K-Mod",      -0.6, 33.11957115940207, 470000, 1e-7, 100000, 1e-6, 100000, 1e-7, 100000, 1e-7,
      100000, 2.2e-10, 2400, 100000, 1e-6, 1500, 1e-6, 1e-8, 6800, 1e-7, 6800, 4.7e-8, 7.650000214576721,
      10610.329, 2, { &diodeC, false }, { &diodeH, false } },
    { "JCM",        -0.6, 33.11957115940207, 470000, 1e-7, 100000, 1e-6, 100000, 3.3e-8, 100000, 1e-6,
      100000, 2.2e-10, 1000, 100000, 1e-6, 1500, 1e-6, 1e-8, 6800, 1e-7, 15000, 4.7e-8, 7.650000214576721,
      10610.329, 4, { &diodeC, true }, { &diodeI, true } },
    { "CGS Mod",    -0.6, 29.60381122233004, 470000, 4.7e-8, 100000, 1e-6, 100000, 1.5e-7, 100000, 1e-6,
      100000, 1e-10, 1000, 100000, 4.7e-7, 2200, 1e-6, 1e-8, 6800, 1e-7, 6800, 4.7e-8, 7.650000214576721,
      10610.329, 3, { &diodeG, false }, { &diodeI, true } },
    { "Bass Mod",   -0.6, 33.11957115940207, 470000, 1e-7, 100000, 1e-6, 100000, 1e-7, 100000, 1e-7,
      100000, 1e-10, 4700, 100000, 2.2e-7, 2200, 1e-6, 2.2e-8, 6800, 4.7e-7, 15000, 2.2e-8, 7.650000214576721,
      10610.329, 2, { &diodeB, false }, { &diodeI, false } },
    { "Vintage",    -0.6, 33.15916006864082, 470000, 4.7e-8, 93100, 4.7e-7, 93400, 4.7e-8, 94200, 4.7e-7,
      98200, 2.5e-10, 4600, 100000, 1e-6, 2160, 4.7e-7, 1e-8, 6660, 1e-7, 6240, 2.2e-8, 10.200000286102295,
      6631.456, 2, { &diodeJ, false }, { &diodeJ, false } },
};
// clang-format on
} // namespace

const char* CircuitModel::typeName (int type) noexcept { return type >= 0 && type < numTypes ? components[type].name : nullptr; }

CircuitModel::CircuitModel() :
    inputScale (defaultInputScale), compositeClipper ((size_t) DiodeTable::numEntriesFor (-DiodeTable::tableRange, DiodeTable::tableRange), 0.0f)
{
    positiveClipper.setDiode (diodeA);
    negativeClipper.setDiode (diodeA);
    prepare (44100.0);
}

//==============================================================================
float CircuitModel::Stage::linearLowpass (float u) noexcept
{
    const auto v = (g * u + s) * G;
    s = 2.0f * v - s;
    return v;
}

//==============================================================================
double CircuitModel::cutoffLimit() const noexcept { return processingRate < 44100.0 ? 0.43 * processingRate : 19000.0; }

double CircuitModel::coefficientFor (double frequency) const noexcept
{
    const auto f = std::clamp (frequency, 1e-6, cutoffLimit());
    return std::tan (pi * f / processingRate);
}

void CircuitModel::setStage (Stage& stage, double frequency) noexcept
{
    // Both coefficients come from the double tangent and are rounded once, when stored.
    const auto g = coefficientFor (frequency);
    stage.g = (float) g;
    stage.G = (float) (1.0 / (1.0 + g));
}

void CircuitModel::prepare (double rate)
{
    processingRate = rate;
    drivePotR = 100000.0;

    if (const auto* prepared = findTables (rate))
    {
        opampClipper = prepared->opamp;
    }
    else
    {
        opampClipper.setDiode (diodeK);
        opampClipper.inputGain = DiodeTable::lowpassGainFor (rate);
        opampClipper.state = 0.0;
        opampClipper.build();
    }

    updateStageCoefficients();

    const auto* prepared = findTables (rate);
    defaultCircuit.prepare (rate, prepared != nullptr ? &prepared->defaultClipper : nullptr);
}

void CircuitModel::updateStageCoefficients() noexcept
{
    auto rc = [] (double r, double c) { return 1.0 / (2.0 * pi * r * c); };

    setStage (inputStage, rc (inputR, inputC));
    setStage (couplingStage, rc (couplingR, couplingC));
    setStage (preGainStage, rc (preGainR, preGainC));
    setStage (driveInStage, rc (driveInR, driveInC));
    setStage (smoothStage, rc (smoothR, smoothC));
    setStage (driveStage, 3.0);
    setStage (clipHighStage, rc (clipR, clipHighC));
    setStage (clipLowStage, rc (clipR, clipLowC));
    setStage (toneLowStage, rc (toneLowR, toneLowC));
    setStage (toneHighStage, rc (toneHighR, toneHighC));
    setStage (dcBlocker, 5.0);
    setStage (postLowpass, postLowpassHz);
}

void CircuitModel::setCircuitType (int type) noexcept
{
    // The Default simulation does not run while another type plays: chosen again, it starts from
    // rest with its potentiometers at the controls' positions (see setControls).
    if (type == 0 && !useDefaultModel)
    {
        defaultCircuit.clearStates();
        defaultCircuitResumes = true;
    }

    useDefaultModel = (type == 0);
    inputScale = defaultInputScale;

    if (type < 0 || type >= numTypes)
        return;

    const auto& c = components[type];
    name = c.name;
    inputScale = (float) std::pow (10.0, c.inputScaleExponent);
    gainDb = c.gainDb;
    gainLinear = gainDb <= -100.0 ? 0.0 : std::pow (10.0, gainDb / 20.0);
    inputR = c.inputR;
    inputC = c.inputC;
    couplingR = c.couplingR;
    couplingC = c.couplingC;
    preGainR = c.preGainR;
    preGainC = c.preGainC;
    driveInR = c.driveInR;
    driveInC = c.driveInC;
    smoothR = c.smoothR;
    smoothC = c.smoothC;
    driveR = c.driveR;
    drivePotR = c.drivePotR;
    driveC = c.driveC;
    clipR = c.clipR;
    clipHighC = c.clipHighC;
    clipLowC = c.clipLowC;
    toneLowR = c.toneLowR;
    toneLowC = c.toneLowC;
    toneHighR = c.toneHighR;
    toneHighC = c.toneHighC;
    rail = c.rail;
    postLowpassHz = c.postLowpassHz;
    diodeCount = c.diodeCount;

    if (const auto* prepared = findTables (processingRate))
    {
        // Same sizes: the copies reuse the tables' storage.
        const auto& tables = prepared->types[(size_t) type];
        positiveClipper = tables.positive;
        negativeClipper = tables.negative;
        std::copy (tables.composite.begin(), tables.composite.end(), compositeClipper.begin());
    }
    else
    {
        buildTypeTables (type);
    }

    updateStageCoefficients();
}

void CircuitModel::buildTypeTables (int type)
{
    const auto& c = components[type];
    const auto clipperGain = DiodeTable::lowpassGainFor (processingRate);

    for (auto [table, clipper] : { std::pair { &positiveClipper, &c.positive }, std::pair { &negativeClipper, &c.negative } })
    {
        table->setDiode (clipper->parameters());
        table->inputGain = clipperGain;
        table->state = 0.0;
        table->minInput = -DiodeTable::tableRange;
        table->maxInput = DiodeTable::tableRange;
        table->build();
    }

    buildCompositeClipper();
}

const CircuitModel::RateTables* CircuitModel::findTables (double rate) const noexcept
{
    if (tableBank != nullptr)
        for (const auto& tables : *tableBank)
            if (tables.rate == rate)
                return &tables;

    return nullptr;
}

std::shared_ptr<const CircuitModel::TableBank> CircuitModel::buildBank (double hostRate)
{
    auto bank = std::make_shared<TableBank>();
    CircuitModel builder;

    for (size_t k = 0; k < bank->size(); ++k)
    {
        auto& tables = (*bank)[k];
        tables.rate = hostRate * (double) (k + 1);
        builder.prepare (tables.rate);
        tables.opamp = builder.opampClipper;
        tables.defaultClipper = builder.defaultCircuit.getClipper();

        for (int type = 0; type < numTypes; ++type)
        {
            builder.setCircuitType (type);
            tables.types.push_back ({ builder.positiveClipper, builder.negativeClipper, builder.compositeClipper });
        }
    }

    return bank;
}

void CircuitModel::prepareTables (double hostRate)
{
    if (hasTablesFor (hostRate))
        return;

    // One bank per rate in the process, built by the first instance that needs it and shared,
    // immutable, by every instance at that rate for as long as any of them uses it.
    static std::mutex banksLock;
    static std::map<double, std::weak_ptr<const TableBank>> banks;

    const std::lock_guard<std::mutex> hold (banksLock);
    auto& slot = banks[hostRate];
    auto bank = slot.lock();

    if (bank == nullptr)
    {
        bank = buildBank (hostRate);
        slot = bank;
    }

    tableBank = std::move (bank);
}

void CircuitModel::buildCompositeClipper() noexcept
{
    // Entries step by range / n, not range / (n - 1): the table ends one step short of +5.
    const auto n = (int) compositeClipper.size();
    const auto range = 2.0 * DiodeTable::tableRange;

    for (int i = 0; i < n; ++i)
    {
        const auto x = -DiodeTable::tableRange + range / n * i;
        const auto positive = x >= 0.0 && !std::signbit (x);
        compositeClipper[(size_t) i] = (float) (positive ? positiveClipper.lookup (x) : negativeClipper.lookup (x));
    }
}

void CircuitModel::setDriveHighpass (double driveResistance) noexcept
{
    setStage (driveStage, 1.0 / ((driveResistance + driveR) * driveC * 2.0 * pi));
}

void CircuitModel::setControls (float tone, float dist, float newLevel) noexcept
{
    toneBlend = 0.5 * tone;
    level = newLevel;

    // An audio-taper drive potentiometer, multiplied once more by the control position.
    const auto taper = (std::pow (81.0f, dist) * 0.0125f - 0.0125f) * dist;
    const auto driveResistance = (double) taper * drivePotR;
    driveGain = (double) ((float) driveResistance / (float) driveR + 1.0f);
    setDriveHighpass (driveResistance);

    defaultCircuit.setControls (tone, dist, newLevel);

    if (defaultCircuitResumes)
    {
        defaultCircuit.settlePotentiometers();
        defaultCircuitResumes = false;
    }
}

//==============================================================================
float CircuitModel::processSample (float x) noexcept { return useDefaultModel ? defaultCircuit.processSample (x) : processChain<QuickTanh> (x); }

void CircuitModel::clearStates() noexcept
{
    for (auto* stage : { &inputStage, &couplingStage, &preGainStage, &driveInStage, &smoothStage, &driveStage, &clipHighStage, &clipLowStage,
                         &toneLowStage, &toneHighStage, &postLowpass, &dcBlocker })
        stage->s = 0.0f;

    defaultCircuit.clearStates();
}

float CircuitModel::processSampleFaithful (float x) noexcept
{
    return useDefaultModel ? defaultCircuit.processSampleFaithful (x) : processChain<RoundedTanh> (x);
}

template <typename Tanh>
float CircuitModel::processChain (float x) noexcept
{
    auto u = x;

    u = chainStep<Tanh, 0> (u);
    u = chainStep<Tanh, 1> (u);
    u = chainStep<Tanh, 2> (u);
    u = chainStep<Tanh, 3> (u);
    u = chainStep<Tanh, 4> (u);
    u = chainStep<Tanh, 5> (u);
    u = chainStep<Tanh, 6> (u);
    u = chainStep<Tanh, 7> (u);
    u = chainStep<Tanh, 8> (u);
    u = chainStep<Tanh, 9> (u);
    return chainStep<Tanh, 10> (u);
}

// The chain of the modelled types, step by step; each step keeps its own states only, so that
// consecutive steps can work on different samples.
template <typename Tanh, int step>
float CircuitModel::chainStep (float u) noexcept
{
    static_assert (step >= 0 && step < numChainSteps);

    if constexpr (step == 0)
        return inputStage.highpass<Tanh> ((float) ((double) inputScale * inputBoost * u));
    else if constexpr (step == 1)
        return couplingStage.highpass<Tanh> (u);
    else if constexpr (step == 2)
        return (float) (preGainStage.highpass<Tanh> (u) * gainLinear);
    else if constexpr (step == 3)
        return (float) (driveInStage.highpass<Tanh> (u) * (driveGain / rail));
    else if constexpr (step == 4)
        return postLowpass.linearLowpass ((float) (opampClipper.lookup ((double) u) * rail));
    else if constexpr (step == 5)
        return smoothStage.lowpass<Tanh> (u);
    else if constexpr (step == 6)
        return driveStage.highpass<Tanh> (u);
    else if constexpr (step == 7)
    {
        if (diodeCount <= 0)
            return u;

        const auto n = (int) compositeClipper.size();
        const auto lo = -DiodeTable::tableRange;
        const auto hi = DiodeTable::tableRange;
        const auto p = (limitToRange ((double) u, lo, hi) - lo) * ((double) (n - 1) / (hi - lo));
        const auto i = (int) p;
        const auto a = i < n ? (double) compositeClipper[(size_t) i] : 0.0;
        const auto b = i + 1 < n ? (double) compositeClipper[(size_t) i + 1] : 0.0;
        const auto f = p - (double) i;
        return dcBlocker.linearHighpass ((float) (a * (1.0 - f) + b * f));
    }
    else if constexpr (step == 8)
        return clipHighStage.highpass<Tanh> (u);
    else if constexpr (step == 9)
        return clipLowStage.lowpass<Tanh> (u);
    else
    {
        const auto clipped = u;
        const auto shaped = Tanh::of (clipped);
        const auto lp = toneLowStage.lowpassFromShaped<Tanh> (shaped);
        const auto hp = clipped - toneHighStage.lowpassFromShaped<Tanh> (shaped);
        const auto out = (float) ((hp * toneBlend + (1.0 - toneBlend) * lp) * level);
        return (float) (out * outputGain);
    }
}

namespace
{
std::atomic<int> chosenInstructionSet { -1 };
} // namespace

CircuitModel::InstructionSet CircuitModel::bestInstructionSet() noexcept
{
    return __builtin_cpu_supports ("avx512f") ? InstructionSet::avx512
           : __builtin_cpu_supports ("avx2")  ? InstructionSet::avx2
                                              : InstructionSet::baseline;
}

void CircuitModel::useInstructionSet (InstructionSet set) noexcept { chosenInstructionSet = (int) set; }

CircuitModel::InstructionSet CircuitModel::instructionSet() noexcept
{
    if (const auto chosen = chosenInstructionSet.load (std::memory_order_relaxed); chosen >= 0)
        return (InstructionSet) chosen;

    static const auto best = bestInstructionSet();
    return best;
}

template <int numChannels>
void CircuitModel::processChains (CircuitModel* const* models, float* const* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    switch (instructionSet())
    {
        case InstructionSet::avx512:
            processChainsAvx512<numChannels> (models, samples, numSamples, gainIn, gainOut);
            break;
        case InstructionSet::avx2:
            processChainsAvx2<numChannels> (models, samples, numSamples, gainIn, gainOut);
            break;
        case InstructionSet::baseline:
            processChainsBaseline<numChannels> (models, samples, numSamples, gainIn, gainOut);
            break;
    }
}

void CircuitModel::processBlock (float* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    if (useDefaultModel)
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = defaultCircuit.processSample (samples[i] * gainIn) * gainOut;

        return;
    }

    CircuitModel* const models[] = { this };
    processChains<1> (models, &samples, numSamples, gainIn, gainOut);
}

void CircuitModel::processBlockPair (
    CircuitModel& left, CircuitModel& right, float* leftSamples, float* rightSamples, int numSamples, float gainIn, float gainOut) noexcept
{
    if (left.useDefaultModel || right.useDefaultModel)
    {
        left.processBlock (leftSamples, numSamples, gainIn, gainOut);
        right.processBlock (rightSamples, numSamples, gainIn, gainOut);
        return;
    }

    CircuitModel* const models[] = { &left, &right };
    float* const samples[] = { leftSamples, rightSamples };
    processChains<2> (models, samples, numSamples, gainIn, gainOut);
}

template <int numChannels>
__attribute__ ((target ("avx512f"))) void
CircuitModel::processChainsAvx512 (CircuitModel* const* models, float* const* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    processChainLanes<numChannels> (models, samples, numSamples, gainIn, gainOut);
}

template <int numChannels>
__attribute__ ((target ("avx2"))) void
CircuitModel::processChainsAvx2 (CircuitModel* const* models, float* const* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    processChainLanes<numChannels> (models, samples, numSamples, gainIn, gainOut);
}

template <int numChannels>
void CircuitModel::processChainsBaseline (CircuitModel* const* models, float* const* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    processChainLanes<numChannels> (models, samples, numSamples, gainIn, gainOut);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

template <int numChannels>
inline __attribute__ ((always_inline)) void
CircuitModel::processChainLanes (CircuitModel* const* models, float* const* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    // Ten tanh stages per channel, in lane order, with the chain step each belongs to. Step j
    // works on sample t - j at time step t, from what step j - 1 left at time step t - 1, so
    // the stages of a time step are independent of each other, in one channel and across
    // channels, and run side by side: one channel in a vector of 16 lanes, a pair in 16 + 8.
    constexpr int stagesPerChannel = 10;
    constexpr int stepOfStage[stagesPerChannel] = { 0, 1, 2, 3, 5, 6, 8, 9, 10, 10 };
    constexpr bool pair = numChannels == 2;
    using Low = StageLanes<16>;
    using High = StageLanes<8>;

    typename Low::Floats gLow {}, sLow {};
    typename Low::Ints stepLow {};
    typename High::Floats gHigh {}, sHigh {};
    typename High::Ints stepHigh {};

    const auto setLane = [] (auto& low, auto& high, int lane, auto value)
    {
        if (lane < 16)
            low[lane] = value;
        else
            high[lane - 16] = value;
    };

    for (int lane = 0; lane < 24; ++lane)
        setLane (stepLow, stepHigh, lane, -1000);

    Stage* stages[(size_t) numChannels][stagesPerChannel];

    for (int c = 0; c < numChannels; ++c)
    {
        auto& m = *models[c];
        Stage* const channelStages[] = { &m.inputStage, &m.couplingStage, &m.preGainStage, &m.driveInStage, &m.smoothStage,
                                         &m.driveStage, &m.clipHighStage, &m.clipLowStage, &m.toneLowStage, &m.toneHighStage };

        for (int k = 0; k < stagesPerChannel; ++k)
        {
            const auto lane = c * stagesPerChannel + k;
            stages[c][k] = channelStages[k];
            setLane (gLow, gHigh, lane, channelStages[k]->g);
            setLane (sLow, sHigh, lane, channelStages[k]->s);
            setLane (stepLow, stepHigh, lane, stepOfStage[k]);
        }
    }

    float carry[(size_t) numChannels][numChainSteps] {};
    double inputFactor[(size_t) numChannels], driveFactor[(size_t) numChannels];

    for (int c = 0; c < numChannels; ++c)
    {
        inputFactor[c] = (double) models[c]->inputScale * inputBoost;
        driveFactor[c] = models[c]->driveGain / models[c]->rail;
    }

    constexpr auto last = numChainSteps - 1;

    for (int t = 0; t < numSamples + last; ++t)
    {
        const auto stepActive = [t, numSamples] (int step) { return t - step >= 0 && t - step < numSamples; };

        typename Low::Floats uLow {};
        typename High::Floats uHigh {};
        float first[(size_t) numChannels];

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* k = carry[c];
            const auto lane = c * stagesPerChannel;
            first[c] = t < numSamples ? (float) (inputFactor[c] * (samples[c][t] * gainIn)) : 0.0f;
            const float inputs[stagesPerChannel] = { first[c], k[0], k[1], k[2], k[4], k[5], k[7], k[8], k[9], k[9] };

            for (int j = 0; j < stagesPerChannel; ++j)
                setLane (uLow, uHigh, lane + j, inputs[j]);
        }

        const auto sampleOfLow = t - stepLow;
        const auto yLow = Low::lowpass (uLow, gLow, sLow, (sampleOfLow >= 0) & (sampleOfLow < numSamples));
        typename High::Floats yHigh {};

        if constexpr (pair)
        {
            const auto sampleOfHigh = t - stepHigh;
            yHigh = High::lowpass (uHigh, gHigh, sHigh, (sampleOfHigh >= 0) & (sampleOfHigh < numSamples));
        }

        for (int c = 0; c < numChannels; ++c)
        {
            auto& m = *models[c];
            auto* k = carry[c];
            float y[stagesPerChannel];

            for (int j = 0; j < stagesPerChannel; ++j)
            {
                const auto lane = c * stagesPerChannel + j;
                y[j] = lane < 16 ? yLow[lane] : yHigh[lane - 16];
            }

            // The steps without a tanh stage: the op-amp clipper and the diode clipper.
            const auto opamp = stepActive (4) ? m.chainStep<QuickTanh, 4> (k[3]) : 0.0f;
            const auto diodes = stepActive (7) ? m.chainStep<QuickTanh, 7> (k[6]) : 0.0f;

            const auto clipped = k[9];
            const auto lp = y[8];
            const auto hp = clipped - y[9];
            const auto out = (float) ((hp * m.toneBlend + (1.0 - m.toneBlend) * lp) * m.level);

            k[10] = (float) (out * outputGain);
            k[9] = y[7];
            k[8] = k[7] - y[6];
            k[7] = diodes;
            k[6] = k[5] - y[5];
            k[5] = y[4];
            k[4] = opamp;
            k[3] = (float) ((k[2] - y[3]) * driveFactor[c]);
            k[2] = (float) ((k[1] - y[2]) * m.gainLinear);
            k[1] = k[0] - y[1];
            k[0] = first[c] - y[0];

            if (t >= last)
                samples[c][t - last] = k[last] * gainOut;
        }
    }

    for (int c = 0; c < numChannels; ++c)
    {
        for (int j = 0; j < stagesPerChannel; ++j)
        {
            const auto lane = c * stagesPerChannel + j;
            stages[c][j]->s = lane < 16 ? sLow[lane] : sHigh[lane - 16];
        }
    }
}

#pragma GCC diagnostic pop
