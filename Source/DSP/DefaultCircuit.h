#pragma once

#include "DiodeTable.h"

// The "Default" circuit: a discretised simulation of one fixed pedal circuit whose components
// are folded into coefficient polynomials in the sample rate. Its three potentiometers glide
// toward the control positions sample by sample.
class DefaultCircuit
{
public:
    // Sets the coefficients for the processing rate; the signal states and the potentiometers
    // stay (clearStates and restartPotentiometers clear them). The diode clipper's table is
    // copied from a prepared one for this rate when given, else built here (milliseconds).
    void prepare (double processingRate, const DiodeTable* preparedClipper = nullptr);

    const DiodeTable& getClipper() const noexcept { return clipper; }
    void setControls (float tone, float dist, float level) noexcept;
    float processSample (float x) noexcept;

    // processSample over a block, in place, with the gains around the model: the same samples.
    void processBlock (float* samples, int numSamples, float gainIn, float gainOut) noexcept;

    // processBlock on the two channels of a stereo pair at once: the same samples.
    static void processBlockPair (
        DefaultCircuit& left, DefaultCircuit& right, float* leftSamples, float* rightSamples, int numSamples, float gainIn, float gainOut) noexcept;

    // The same with the precise sinh and cosh in the diode clipper's Newton iteration: the
    // yardstick of processSample.
    float processSampleFaithful (float x) noexcept;

    // Clears the signal states, as after construction; coefficients and potentiometers stay.
    void clearStates() noexcept;

    // Puts the potentiometers back where a preparation leaves them, gliding up from zero.
    void restartPotentiometers() noexcept { tonePot = drivePot = levelPot = 0.0; }

    // Puts the potentiometers where their glide would end: at the controls' positions.
    void settlePotentiometers() noexcept
    {
        tonePot = toneTarget / (1.0 - 0.993);
        drivePot = driveTarget / (1.0 - 0.993);
        levelPot = levelTarget / (1.0 - 0.993);
    }

    // The processing rate as the coefficients use it: truncated to a whole number.
    double getCoefficientRate() const noexcept { return F; }

    // The smoothed potentiometers: tone (runs opposite to TONE), drive and level.
    double tonePot = 0.0, drivePot = 0.0, levelPot = 0.0;

private:
    double F = 44100.0;

    double inA1 = 0, inB0 = 0, inB1 = 0, inK = 0;
    double netD1 = 0, netD2 = 0, netD3 = 0, netK = 0, netE0 = 0, netE1 = 0;
    double opM1 = 0, opM2 = 0, opM3 = 0, opM4 = 0, opM5 = 0, opM6 = 0, opM7 = 0, opM8 = 0;
    double hpB = 0, hpA1 = 0, hpA2 = 0, hpK = 0, hpB1 = 0;
    double lpA1 = 0, lpA2 = 0, lpK = 0;
    double driveCa = 0, driveCb = 0;
    double toneD0 = 0, toneD1 = 0, toneD2 = 0;
    double toneF10 = 0, toneF11 = 0, toneF12 = 0, toneF20 = 0, toneF21 = 0, toneF22 = 0;
    double toneN00 = 0, toneN01 = 0, toneN10 = 0, toneN11 = 0, toneN20 = 0, toneN21 = 0;
    double outA1 = 0, outA2 = 0, outK = 0, outB0 = 0, outB1 = 0;

    double toneTarget = 0, driveTarget = 0, levelTarget = 0;

    // The signal states of the sections, of one channel (double) or of a pair side by side.
    template <typename T>
    struct Signal
    {
        T w1 {}, p1 {}, p2 {}, p3 {}, z1 {}, z2 {}, r1 {}, r2 {};
        T e1 {}, h1 {}, m1 {}, m2 {}, o1 {}, o2 {}, y1 {}, y2 {};

        // f on each state and the same state of another channel's (or lanes') signal.
        template <typename Other, typename Function>
        void alongside (Other& other, Function f)
        {
            f (w1, other.w1), f (p1, other.p1), f (p2, other.p2), f (p3, other.p3), f (z1, other.z1), f (z2, other.z2);
            f (r1, other.r1), f (r2, other.r2), f (e1, other.e1), f (h1, other.h1), f (m1, other.m1), f (m2, other.m2);
            f (o1, other.o1), f (o2, other.o2), f (y1, other.y1), f (y2, other.y2);
        }
    };

    // The potentiometers and where they glide.
    template <typename T>
    struct Potentiometers
    {
        T tone, drive, level, toneTarget, driveTarget, levelTarget;
    };

    Signal<double> signal;
    DiodeTable clipper;

    template <typename Hyperbolic>
    float process (float x) noexcept;

    template <typename T>
    struct OpampCoefficients
    {
        T A0, A1, A2, B0, B1, B2;
    };

    template <typename T>
    struct NetworkCoefficients
    {
        T feedback, divisor, previousInput, input;
    };

    template <typename T>
    struct ToneCoefficients
    {
        T D, F1, F2, N0, N1, N2;
    };

    template <typename T>
    OpampCoefficients<T> opampCoefficients (T d) const noexcept;
    template <typename T>
    NetworkCoefficients<T> networkCoefficients (T d) const noexcept;
    template <typename T>
    ToneCoefficients<T> toneCoefficients (T t) const noexcept;

    Potentiometers<double> potentiometers() const noexcept;
    void setPotentiometers (const Potentiometers<double>& pots) noexcept;

    template <typename T>
    T inputSection (T x, Signal<T>& s, Potentiometers<T>& pots, T& t, T& d) const noexcept;
    template <typename T>
    T opampSection (T b, const OpampCoefficients<T>& c, Signal<T>& s) const noexcept;
    template <typename T>
    T networkSection (T o, const NetworkCoefficients<T>& c, Signal<T>& s) const noexcept;
    template <typename Hyperbolic>
    double clipperSection (const DiodeTable::Equation& equation, double lowOut) noexcept;
    void clipperInput (double lowOut, double& vStart, double& epsilon) const noexcept;
    double clipperOutput (double v) noexcept;
    template <typename T>
    T toneSection (T v, const ToneCoefficients<T>& c, Signal<T>& s, Potentiometers<T>& pots) const noexcept;

    template <typename T>
    struct Handover;
    template <int numChannels>
    static void runPipelines (DefaultCircuit* const (&circuits)[(size_t) numChannels],
                              float* const (&samples)[(size_t) numChannels],
                              int numSamples,
                              float gainIn,
                              float gainOut) noexcept;
};
