#include "DefaultCircuit.h"

#include "LaneTypes.h"
#include "Pi.h"
#include "PreciseMath.h"
#include "RangeLimit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>

namespace
{
using Dsp::pi;
constexpr double sqrt2 = 1.414213562373095;
constexpr double tableScale = 101.97000122070312;

const double inputBoost = FastMath::precisePow (FastMath::logarithmOfTen(), 0.125);
const double outputGain = (double) FastMath::precisePow (FastMath::logarithmOfTen(), 0.4f);

// Seven units in the last place above the double nearest 0.007, as the potentiometer smoothing
// has always used.
constexpr double potStep = 0.007000000000000006;

// clang-format off
constexpr float opampPositive[100] = {
    0.00548195513f, 0.0164458659f, 0.027409777f, 0.0383736864f, 0.0493375957f, 0.0603015088f, 0.0712654144f,
    0.0822293311f,  0.0931932405f, 0.10415715f,  0.115121059f,  0.126084968f,  0.137048885f,  0.148012787f,
    0.158976704f,   0.169940606f,  0.180904523f, 0.191868439f,  0.202832341f,  0.213796258f,  0.22476016f,
    0.235724077f,   0.246687979f,  0.257651895f, 0.268615812f,  0.279579699f,  0.290543616f,  0.301507503f,
    0.31247142f,    0.323435307f,  0.334399194f, 0.345363081f,  0.356326967f,  0.367290825f,  0.378254652f,
    0.38921842f,    0.400182158f,  0.411145836f, 0.422109365f,  0.433072776f,  0.444035947f,  0.454998761f,
    0.465961128f,   0.47692281f,   0.487883508f, 0.498842776f,  0.509800017f,  0.520754337f,  0.531704366f,
    0.542648375f,   0.553583622f,  0.564506292f, 0.575410962f,  0.586289942f,  0.597132266f,  0.607922673f,
    0.618639946f,   0.629255295f,  0.639730513f, 0.650016248f,  0.660051942f,  0.66976732f,   0.679086983f,
    0.687937856f,   0.696258366f,  0.704006195f, 0.711163104f,  0.717734516f,  0.723745048f,  0.729232669f,
    0.734242618f,   0.738822103f,  0.743017316f, 0.746871293f,  0.750422955f,  0.753706932f,  0.756753564f,
    0.759589434f,   0.762237489f,  0.764717758f, 0.767047644f,  0.769242227f,  0.771314621f,  0.773276448f,
    0.775137722f,   0.776907384f,  0.778593242f, 0.78020227f,   0.781740606f,  0.783213794f,  0.784626722f,
    0.785983801f,   0.787288964f,  0.788545847f, 0.789757669f,  0.790927351f,  0.792057633f,  0.793150842f,
    0.794209301f,   0.795235038f
};

constexpr float opampNegative[100] = {
    0.00548195513f, 0.0164458659f, 0.027409777f, 0.0383736864f, 0.0493375957f, 0.0603015088f, 0.0712654144f,
    0.0822293311f,  0.0931932405f, 0.10415715f,  0.115121059f,  0.126084968f,  0.137048885f,  0.148012787f,
    0.158976704f,   0.169940606f,  0.180904523f, 0.191868424f,  0.202832341f,  0.213796258f,  0.22476016f,
    0.235724062f,   0.246687979f,  0.257651865f, 0.268615782f,  0.279579669f,  0.290543556f,  0.301507443f,
    0.3124713f,     0.323435128f,  0.334398925f, 0.345362633f,  0.356326282f,  0.367289752f,  0.378253013f,
    0.389215946f,   0.400178343f,  0.411139935f, 0.422100335f,  0.433058888f,  0.444014639f,  0.454966128f,
    0.46591112f,    0.476846218f,  0.487766355f, 0.498663783f,  0.509527028f,  0.520338893f,  0.531074405f,
    0.541697502f,   0.552158117f,  0.562389433f, 0.572307527f,  0.581815422f,  0.590813577f,  0.599214494f,
    0.606958032f,   0.61401999f,   0.620411873f, 0.626172781f,  0.631358266f,  0.636030614f,  0.640251875f,
    0.644079566f,   0.647565126f,  0.6507532f,   0.653682113f,  0.656384706f,  0.658888757f,  0.661217868f,
    0.663392127f,   0.665428698f,  0.667342365f, 0.669145823f,  0.67084986f,   0.672464132f,  0.673996925f,
    0.675455391f,   0.676845968f,  0.678174376f, 0.679445446f,  0.680663764f,  0.681833208f,  0.682957411f,
    0.684039474f,   0.685082376f,  0.686088681f, 0.687060714f,  0.688000679f,  0.688910544f,  0.689792097f,
    0.690646946f,   0.691476583f,  0.692282438f, 0.693065763f,  0.693827748f,  0.694569528f,  0.695291996f,
    0.695996225f,   0.69668299f
};

constexpr float clipCurve[100] = {
    0.0f,          -0.0297094509f, -0.0600106753f, -0.0909157842f, -0.122426704f, -0.154512793f, -0.187043324f,
    -0.219597295f, -0.25104925f,   -0.279269248f,  -0.302229941f,  -0.319764733f, -0.333092988f, -0.343502313f,
    -0.351909518f, -0.358908862f,  -0.364884675f,  -0.370092124f,  -0.374706328f, -0.378851175f, -0.382617056f,
    -0.386071563f, -0.389266372f,  -0.392241806f,  -0.395029873f,  -0.397656381f, -0.400142372f, -0.402505338f,
    -0.404759794f, -0.406918138f,  -0.4089908f,    -0.410986841f,  -0.412914097f, -0.414779335f, -0.416588575f,
    -0.41834712f,  -0.420059651f,  -0.421730399f,  -0.423363149f,  -0.424961299f, -0.426527977f, -0.428065985f,
    -0.429577947f, -0.431066275f,  -0.432533175f,  -0.433980674f,  -0.435410768f, -0.436825246f, -0.438225806f,
    -0.439614117f, -0.4409917f,    -0.442360073f,  -0.443720609f,  -0.445074797f, -0.446423918f, -0.447769314f,
    -0.449112326f, -0.450454235f,  -0.451796353f,  -0.453139961f,  -0.45448634f,  -0.455836862f, -0.457192868f,
    -0.458555758f, -0.459926933f,  -0.461307913f,  -0.462700218f,  -0.464105487f, -0.465525419f, -0.466961831f,
    -0.468416661f, -0.469891965f,  -0.471389979f,  -0.472913116f,  -0.474463969f, -0.47604543f,  -0.477660626f,
    -0.479313016f, -0.481006533f,  -0.482745409f,  -0.484534562f,  -0.486379504f, -0.488286465f, -0.490262657f,
    -0.492316425f, -0.494457513f,  -0.496697396f,  -0.499049723f,  -0.501531005f, -0.504161239f, -0.506965399f,
    -0.509974897f, -0.513230026f,  -0.516783953f,  -0.52070868f,   -0.525105298f, -0.530121744f, -0.535988033f,
    -0.543090403f, -0.552155793f
};

// clang-format on
constexpr double clipBeyond = -0.5521557927131653;

// The op-amp output saturation: inverting, with a different curve for each polarity.
inline __attribute__ ((always_inline)) double opampSaturation (double y) noexcept
{
    const auto c = std::abs (y) / (std::abs (y) + 3.0);
    const auto* table = y < 0.0 ? opampNegative : opampPositive;
    // Finite inputs give p in [-0.52, 101.5]; a NaN goes below the table.
    const auto p = limitToRange (tableScale * (c - 0.005), -1.0, 200.0);
    const auto i = (int) p;

    double value;

    if (i < 0)
        value = table[0];
    else if (i >= 99)
        value = table[99];
    else
    {
        const auto f = p - i;
        value = (1.0 - f) * table[i] + f * table[i + 1];
    }

    return std::copysign (std::abs (value), -y);
}

// The inverting soft clipper of the drive section.
inline __attribute__ ((always_inline)) double clip (double x) noexcept
{
    // Finite inputs give p in [0, 102); a NaN (also from an infinity) goes beyond the table.
    const auto p = tableScale * std::abs (x) / (std::abs (x) + 3.0);
    const auto i = p < 200.0 ? (int) p : 200;

    double value = clipBeyond;

    if (i <= 98)
    {
        const auto f = p - i;
        value = (1.0 - f) * clipCurve[i] + f * clipCurve[i + 1];
    }

    return std::copysign (std::abs (value), -x);
}
} // namespace

// How the coefficients come about. Each linear section of the circuit is an analogue transfer
// function H(s) = (b0 + b1 s + b2 s^2 + ...) / (a0 + a1 s + a2 s^2 + ...), whose a's and b's are
// sums of products of the section's resistors and capacitors (and, for the op-amp stage and the
// tone network, of the potentiometer's two halves, d and 1 - d or t and 1 - t of its track). The
// bilinear transform s = 2F (1 - z^-1) / (1 + z^-1), with F the processing rate, turns it into a
// digital filter; multiplying out by (1 + z^-1)^n leaves, for each power of z^-1, a polynomial in
// F whose coefficients are the component products times powers of 2. Those polynomials are what
// prepare evaluates: the first-order input high-pass gives E = 2 a1 F + a0 and b = 2 b1 F; the
// third-order network gives the cubic and quadratic terms (P F, F^2) beside constants; the op-amp
// stage, the tone network and the output stage give quadratics in F whose coefficients are in
// turn polynomials in their potentiometer's position, evaluated per sample (process). The
// component products are kept as the values they multiply out to, rounded to 15 significant
// digits, which is what makes this model's output the same on every build: evaluating them from
// the component values at run time would move their last bits. The two Butterworth sections
// (23 Hz and 7.2 kHz) are pre-warped at their corner: K = tan (pi fc / F), where 72.2566... is
// pi x 23 and 22619.46... is pi x 7200. The drive section's first-order network is transformed
// the same way around a 100 kOhm drive potentiometer and 47 nF: kA = 2F (100 kOhm (1 - d) +
// 4.7 kOhm) 47 nF and kB = 2.047 x 2F x 100 kOhm x 47 nF, with 2F x 47 nF folded into driveCa =
// 9.4e-8 F and 2F x 100 kOhm x 47 nF into driveCb = 0.0094 F.
void DefaultCircuit::prepare (double processingRate, const DiodeTable* preparedClipper)
{
    // A whole rate, so that a host's 44100.7 Hz gives the coefficients of 44100 Hz.
    F = (double) (int) std::max (processingRate, 1.0);
    const auto F2 = F * F;

    const auto E = 2.08232145615427e-5 * F + 0.000485701045951343;
    inA1 = (0.000485701045951343 - 2.08232145615427e-5 * F) / E;
    inB0 = 2.07110717442793e-5 * F;
    inB1 = -inB0;
    inK = 1.0 / E;

    const auto P = 3.53982651634833e-10 * F;
    netD1 = (2.38582349500046e-7 - P) * F + 5.83969638702466e-5;
    netD2 = -(P + 2.38582349500046e-7) * F + 5.83969638702466e-5;
    netD3 = (P - 2.38582349500046e-7) * F + 1.94656546234155e-5;
    netK = 1.0 / ((P + 2.38582349500046e-7) * F + 1.94656546234155e-5);
    netE0 = -5.51041967277497e-9 * F2;
    netE1 = 5.51041967277497e-9 * F2;

    opM1 = 3.0314296262996e-10 * F - 3.38397180940322e-9;
    opM2 = 1.49503874539434e-11 * F + 1.66555708487018e-5;
    opM3 = 3.0314296262996e-10 * F + 1.59012835323858e-5;
    opM4 = 1.49503874539434e-11 * F + 7.50903344506575e-7;
    opM5 = 3.0314296262996e-10 * F + 3.38397180940322e-9;
    opM6 = 1.49503874539434e-11 * F - 1.66555708487018e-5;
    opM7 = 1.49503874539434e-11 * F - 7.50903344506575e-7;
    opM8 = 3.0314296262996e-10 * F - 1.59012835323858e-5;

    const auto K = FastMath::preciseTan (72.25663103256524 / F);
    const auto c = 1.0 / K;
    hpB = c * c;
    hpA1 = 2.0 * (1.0 - c * c);
    hpA2 = (c - sqrt2) / K + 1.0;
    hpK = 1.0 / ((c + sqrt2) / K + 1.0);
    hpB1 = -2.0 * c * c;

    // The 3.6 kHz low-pass's pre-warp stays below the tangent's pole, where the other types'
    // stages stop too: at low rates it would pass pi / 2 and the filter turn unstable.
    const auto Kl = FastMath::preciseTan (std::min (22619.46710584651 / F, 0.43 * pi));
    const auto cl = 1.0 / Kl;
    lpA1 = 2.0 * (1.0 - cl * cl);
    lpA2 = (cl - sqrt2) / Kl + 1.0;
    lpK = 1.0 / ((cl + sqrt2) / Kl + 1.0);

    driveCa = 9.4e-8 * F;
    driveCb = 0.0094 * F;

    toneD0 = (3.3778968192322e-10 * F + 1.55559824875468e-6) * F + 0.00114855258827151;
    toneD1 = (2.65571689713263e-10 * F + 7.50424979344313e-7) * F + 0.000537812599864916;
    toneD2 = -(2.89644353783249e-10 * F + 9.44398925362792e-7) * F - 0.000537812599864916;
    toneF10 = -6.7557936384644e-10 * F2 + 0.00229710517654303;
    toneF11 = -5.31143379426527e-10 * F2 + 0.00107562519972983;
    toneF12 = 5.79288707566498e-10 * F2 - 0.00107562519972983;
    toneF20 = (3.3778968192322e-10 * F - 1.55559824875468e-6) * F + 0.00114855258827151;
    toneF21 = (2.65571689713263e-10 * F - 7.50424979344313e-7) * F + 0.000537812599864916;
    toneF22 = (9.44398925362792e-7 - 2.89644353783249e-10 * F) * F - 0.000537812599864916;
    toneN00 = (5.20602596669238e-8 - 2.18842400636233e-10 * F) * F + 0.000537812599864916;
    toneN01 = (2.33324618325395e-7 + 2.18842400636233e-10 * F) * F + 0.000182856283954071;
    toneN10 = 4.37684801272465e-10 * F2 + 0.00107562519972983;
    toneN11 = 0.000365712567908143 - 4.37684801272465e-10 * F2;
    toneN20 = -(2.18842400636233e-10 * F + 5.20602596669238e-8) * F + 0.000537812599864916;
    toneN21 = (2.18842400636233e-10 * F - 2.33324618325395e-7) * F + 0.000182856283954071;

    outA1 = -8.67759017720285e-10 * F2 + 4.88695959653553e-8;
    outA2 = (4.33879508860142e-10 * F - 7.11639898820675e-9) * F + 2.44347979826776e-8;
    outK = 1.0 / ((4.33879508860142e-10 * F + 7.11639898820675e-9) * F + 2.44347979826776e-8);
    outB0 = 4.28019579852603e-10 * F2;
    outB1 = -8.56039159705207e-10 * F2;

    const auto state = clipper.state;

    if (preparedClipper != nullptr)
    {
        // Same sizes: the copy reuses the table's storage.
        clipper = *preparedClipper;
    }
    else
    {
        clipper.setDiode ({ 5.8e-9, 1.9951000213623047, 0.0284000001847744, 8900.0 });
        clipper.inputGain = DiodeTable::lowpassGainFor (processingRate);
        clipper.state = 0.0;
        clipper.build();
    }

    clipper.state = state;
}

void DefaultCircuit::setControls (float tone, float dist, float level) noexcept
{
    toneTarget = (1.0 - tone) * potStep;
    driveTarget = (double) (0.89f * dist + 0.1f) * potStep;
    levelTarget = level * potStep;
}

void DefaultCircuit::clearStates() noexcept
{
    signal = {};
    clipper.state = 0.0;
}

float DefaultCircuit::processSample (float x) noexcept { return process<DiodeTable::QuickHyperbolic> (x); }

float DefaultCircuit::processSampleFaithful (float x) noexcept { return process<DiodeTable::PreciseHyperbolic> (x); }

// The model in five sections, each with its own states, in the order the signal passes them; a
// sample goes through all five (process), or the block path runs them as a pipeline, each on its
// own sample, for one channel or for the two channels of a pair side by side in the lanes of a
// vector (T is double or Two); the lanes take the operations of the single channel, each rounded
// alike, and the table reads, the float roundings and the diode clippers lane by lane.

namespace
{
using Two = LaneTypes<2>::Doubles;

// f on each lane.
template <typename T, typename Function>
inline __attribute__ ((always_inline)) T eachLane (T x, Function f) noexcept
{
    if constexpr (std::is_same_v<T, double>)
        return f (x);
    else
        return T { f (x[0]), f (x[1]) };
}

// x rounded to float and held in double. The lanes convert as vectors: GCC 12's basic-block
// vectorizer takes two neighbouring scalar round trips through float for no operation at all.
template <typename T>
inline __attribute__ ((always_inline)) T roundedToFloat (T x) noexcept
{
    if constexpr (std::is_same_v<T, double>)
        return (double) (float) x;
    else
        return __builtin_convertvector(__builtin_convertvector(x, LaneTypes<2>::Floats), Two);
}
} // namespace

DefaultCircuit::Potentiometers<double> DefaultCircuit::potentiometers() const noexcept
{
    return { tonePot, drivePot, levelPot, toneTarget, driveTarget, levelTarget };
}

void DefaultCircuit::setPotentiometers (const Potentiometers<double>& pots) noexcept
{
    tonePot = pots.tone;
    drivePot = pots.drive;
    levelPot = pots.level;
}

// The potentiometers' glide, the input stage and the clipper network's input.
template <typename T>
inline __attribute__ ((always_inline)) T DefaultCircuit::inputSection (T x, Signal<T>& s, Potentiometers<T>& pots, T& t, T& d) const noexcept
{
    pots.tone = 0.993 * pots.tone + pots.toneTarget;
    pots.drive = 0.993 * pots.drive + pots.driveTarget;
    t = pots.tone;
    d = pots.drive;

    // The boosted input is held in single precision; kept inside its range so that the largest
    // inputs saturate instead of turning into infinities.
    const T u = roundedToFloat (eachLane (x * inputBoost, [] (double boosted) { return std::clamp (boosted, -(double) FLT_MAX, (double) FLT_MAX); }));

    const T w = u - inA1 * s.w1;
    const T a = (inB1 * s.w1 + inB0 * w) * inK;

    const T p = a - (netD3 * s.p3 + netD2 * s.p2 + netD1 * s.p1) * netK;
    const T b = netK * (netE0 * (p + s.p3) + netE1 * (s.p1 + s.p2));

    s.w1 = w;
    s.p3 = s.p2;
    s.p2 = s.p1;
    s.p1 = p;
    return b;
}

// The op-amp stage's filter coefficients at a drive potentiometer position.
template <typename T>
inline __attribute__ ((always_inline)) DefaultCircuit::OpampCoefficients<T> DefaultCircuit::opampCoefficients (T d) const noexcept
{
    const auto F2 = F * F;
    const T qd = -3.18093350083904e-10 * d * F;
    const T P2 = ((6.36186700167807e-10 * d - 6.0628592525992e-10) * d - 2.99007749078869e-11) * F2;
    OpampCoefficients<T> c;
    c.A0 = ((opM1 + qd) * d + opM2) * F + 0.000169198590470162;
    c.A1 = P2 + 0.000338397180940324;
    c.A2 = ((opM5 + qd) * d + opM6) * F + 0.000169198590470162;
    c.B0 = ((opM3 + qd) * d + opM4) * F + 0.000169198590470161;
    c.B1 = P2 + 0.000338397180940323;
    c.B2 = ((opM7 + qd) * d + opM8) * F + 0.000169198590470161;
    return c;
}

// The op-amp stage, whose filter follows the drive, and its output saturation.
template <typename T>
inline __attribute__ ((always_inline)) T DefaultCircuit::opampSection (T b, const OpampCoefficients<T>& c, Signal<T>& s) const noexcept
{
    const T z = b - (c.A2 * s.z2 + c.A1 * s.z1) / c.A0;
    const T y = (c.B2 * s.z2 + c.B1 * s.z1 + c.B0 * z) / c.A0;

    s.z2 = s.z1;
    s.z1 = z;
    return eachLane (y, opampSaturation);
}

// The clipping network's feedback at a drive potentiometer position.
template <typename T>
inline __attribute__ ((always_inline)) DefaultCircuit::NetworkCoefficients<T> DefaultCircuit::networkCoefficients (T d) const noexcept
{
    const T kA = ((1.0 - d) * 100000.0 + 4700.0) * driveCa;
    const auto kB = 2.047 * driveCb;
    const T input = T {} + (1.0 + kB), previousInput = T {} + (1.0 - kB);
    return { (1.0 - kA) / (1.0 + kA), 1.0 + kA, previousInput, input };
}

// The high-pass, the clipping network and the low-pass behind it; its output is rounded to float.
template <typename T>
inline __attribute__ ((always_inline)) T DefaultCircuit::networkSection (T o, const NetworkCoefficients<T>& c, Signal<T>& s) const noexcept
{
    const T r = o - (hpA2 * s.r2 + hpA1 * s.r1) * hpK;
    const T g = (hpB * (r + s.r2) + hpB1 * s.r1) * hpK;

    const T q1 = eachLane (g, clip);
    const T e = g - q1;
    const T h = -c.feedback * s.h1 + (c.previousInput * s.e1 + c.input * e) / c.divisor;
    const T q2 = eachLane (q1 + h - g, clip);

    const T m = g - ((lpA1 * s.m1 + lpA2 * s.m2) * lpK + q1 + q2);
    const T lowOut = roundedToFloat (lpK * (s.m2 + 2.0 * s.m1 + m));

    s.r2 = s.r1;
    s.r1 = r;
    s.e1 = e;
    s.h1 = h;
    s.m2 = s.m1;
    s.m1 = m;
    return lowOut;
}

// The diode clipper, solved from its table's answer.
template <typename Hyperbolic>
inline __attribute__ ((always_inline)) double DefaultCircuit::clipperSection (const DiodeTable::Equation& equation, double lowOut) noexcept
{
    double vStart, epsilon;
    clipperInput (lowOut, vStart, epsilon);
    return clipperOutput (clipper.solveWith<Hyperbolic> (equation, epsilon, vStart));
}

// The Newton iteration's start (the table's answer) and its equation's constant term.
inline __attribute__ ((always_inline)) void DefaultCircuit::clipperInput (double lowOut, double& vStart, double& epsilon) const noexcept
{
    vStart = (double) clipper.lookup (lowOut);
    epsilon = (lowOut - clipper.state) * clipper.inputGain + clipper.state;
}

// The clipper's state after the solution v.
inline __attribute__ ((always_inline)) double DefaultCircuit::clipperOutput (double v) noexcept
{
    clipper.state = 2.0 * v - clipper.state;
    return v;
}

// The tone stack's coefficients at a tone potentiometer position.
template <typename T>
inline __attribute__ ((always_inline)) DefaultCircuit::ToneCoefficients<T> DefaultCircuit::toneCoefficients (T t) const noexcept
{
    ToneCoefficients<T> c;
    c.D = (toneD2 * t + toneD1) * t + toneD0;
    c.F2 = (toneF22 * t + toneF21) * t + toneF20;
    c.F1 = (toneF12 * t + toneF11) * t + toneF10;
    c.N2 = toneN20 * t + toneN21;
    c.N1 = toneN10 * t + toneN11;
    c.N0 = toneN00 * t + toneN01;
    return c;
}

// The tone stack, which follows the tone potentiometer, and the output stage at the level; the
// output holds a float.
template <typename T>
inline __attribute__ ((always_inline)) T
DefaultCircuit::toneSection (T v, const ToneCoefficients<T>& c, Signal<T>& s, Potentiometers<T>& pots) const noexcept
{
    const T toneIn = roundedToFloat (v);
    const T to = toneIn - (c.F2 * s.o2 + c.F1 * s.o1) / c.D;
    const T j = ((c.N2 * s.o2 + c.N1 * s.o1 + c.N0 * to) / c.D) - (outA2 * s.y2 + outA1 * s.y1) * outK;

    pots.level = 0.993 * pots.level + pots.levelTarget;
    const T out = roundedToFloat (roundedToFloat ((outB0 * s.y2 + outB1 * s.y1 + outB0 * j) * pots.level * outK) * outputGain);

    s.o2 = s.o1;
    s.o1 = to;
    s.y2 = s.y1;
    s.y1 = j;
    return out;
}

template <typename Hyperbolic>
float DefaultCircuit::process (float x) noexcept
{
    auto pots = potentiometers();
    double t, d;
    const auto b = inputSection ((double) x, signal, pots, t, d);
    const auto o = opampSection (b, opampCoefficients (d), signal);
    const auto lowOut = networkSection (o, networkCoefficients (d), signal);
    const auto v = clipperSection<Hyperbolic> (clipper.equation(), lowOut);
    const auto out = toneSection (v, toneCoefficients (t), signal, pots);
    setPotentiometers (pots);
    return (float) out;
}

// What each section of the pipeline last handed to the next.
template <typename T>
struct DefaultCircuit::Handover
{
    T b {}, o {}, v {}, lowOut {};
    T tIn {}, dIn {}, tOp {}, dOp {}, tNet {}, tClip {};
};

template <int numChannels>
void DefaultCircuit::runPipelines (DefaultCircuit* const (&circuits)[(size_t) numChannels],
                                   float* const (&samples)[(size_t) numChannels],
                                   int numSamples,
                                   float gainIn,
                                   float gainOut) noexcept
{
    // Section k works on sample i - k at step i, on what section k - 1 left at step i - 1, so the
    // five sections of a step are independent of each other and the processor overlaps them.
    // Each section touches only its own states, which end as after the samples one by one. The
    // first four steps fill the pipeline and the last four empty it; in between, every section
    // runs at every step. A pair's channels share the coefficients that follow the rate (both
    // are prepared for the same one); their diode clippers iterate together.
    using T = std::conditional_t<numChannels == 1, double, Two>;
    const auto& circuit = *circuits[0];

    // A channel's value in the lanes.
    const auto lane = [] (const T& lanes, int c)
    {
        if constexpr (numChannels == 1)
            return lanes;
        else
            return lanes[c];
    };
    const auto setLane = [] (T& lanes, int c, double value)
    {
        if constexpr (numChannels == 1)
            lanes = value;
        else
            lanes[c] = value;
    };

    Signal<T> s;
    Potentiometers<T> pots;
    DiodeTable::Equation equations[(size_t) numChannels];
    DiodeTable* tables[(size_t) numChannels];

    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = *circuits[c];
        s.alongside (channel.signal, [&setLane, c] (T& lanes, double value) { setLane (lanes, c, value); });
        setLane (pots.tone, c, channel.tonePot);
        setLane (pots.drive, c, channel.drivePot);
        setLane (pots.level, c, channel.levelPot);
        setLane (pots.toneTarget, c, channel.toneTarget);
        setLane (pots.driveTarget, c, channel.driveTarget);
        setLane (pots.levelTarget, c, channel.levelTarget);
    }

    for (int c = 0; c < numChannels; ++c)
    {
        equations[c] = circuits[c]->clipper.equation();
        tables[c] = &circuits[c]->clipper;
    }

    // While the tone and drive potentiometers rest (their glide has reached its fixed point), the
    // coefficients that follow them are the same at every sample of the block.
    const T tRest = 0.993 * pots.tone + pots.toneTarget, dRest = 0.993 * pots.drive + pots.driveTarget;
    auto atRest = true;
    for (int c = 0; c < numChannels; ++c)
        atRest = atRest && lane (tRest, c) == lane (pots.tone, c) && lane (dRest, c) == lane (pots.drive, c);

    const auto opampAtRest = circuit.opampCoefficients (dRest);
    const auto networkAtRest = circuit.networkCoefficients (dRest);
    const auto toneAtRest = circuit.toneCoefficients (tRest);

    Handover<T> handover;

    const auto step = [&] (int i, auto full, auto rest)
    {
        const auto runs = [numSamples] (int sample) { return decltype (full)::value || (sample >= 0 && sample < numSamples); };
        constexpr bool resting = decltype (rest)::value;

        if (runs (i - 4))
        {
            const auto out = circuit.toneSection (handover.v, resting ? toneAtRest : circuit.toneCoefficients (handover.tClip), s, pots);
            for (int c = 0; c < numChannels; ++c)
                samples[c][i - 4] = (float) lane (out, c) * gainOut;
        }

        if (runs (i - 3))
        {
            if constexpr (numChannels == 2)
            {
                double starts[2], constants[2];

                for (int c = 0; c < 2; ++c)
                    circuits[c]->clipperInput (handover.lowOut[c], starts[c], constants[c]);

                DiodeTable::solveSideBySide<DiodeTable::QuickHyperbolic> (tables, equations, constants, starts);

                for (int c = 0; c < 2; ++c)
                    handover.v[c] = circuits[c]->clipperOutput (starts[c]);
            }
            else
            {
                handover.v = circuits[0]->template clipperSection<DiodeTable::QuickHyperbolic> (equations[0], handover.lowOut);
            }

            handover.tClip = handover.tNet;
        }

        if (runs (i - 2))
        {
            handover.lowOut = circuit.networkSection (handover.o, resting ? networkAtRest : circuit.networkCoefficients (handover.dOp), s);
            handover.tNet = handover.tOp;
        }

        if (runs (i - 1))
        {
            handover.o = circuit.opampSection (handover.b, resting ? opampAtRest : circuit.opampCoefficients (handover.dIn), s);
            handover.tOp = handover.tIn;
            handover.dOp = handover.dIn;
        }

        if (runs (i))
        {
            T x {};
            for (int c = 0; c < numChannels; ++c)
                setLane (x, c, (double) (samples[c][i] * gainIn));

            handover.b = circuit.inputSection (x, s, pots, handover.tIn, handover.dIn);
        }
    };

    const auto filled = std::min (4, numSamples);
    int i = 0;

    for (; i < filled; ++i)
        step (i, std::false_type {}, std::false_type {});

    if (atRest)
        for (; i < numSamples; ++i)
            step (i, std::true_type {}, std::true_type {});
    else
        for (; i < numSamples; ++i)
            step (i, std::true_type {}, std::false_type {});

    for (; i < numSamples + 4; ++i)
        step (i, std::false_type {}, std::false_type {});

    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = *circuits[c];
        s.alongside (channel.signal, [&lane, c] (const T& lanes, double& value) { value = lane (lanes, c); });
        channel.tonePot = lane (pots.tone, c);
        channel.drivePot = lane (pots.drive, c);
        channel.levelPot = lane (pots.level, c);
    }
}

void DefaultCircuit::processBlock (float* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    DefaultCircuit* const circuits[] = { this };
    float* const channels[] = { samples };
    runPipelines<1> (circuits, channels, numSamples, gainIn, gainOut);
}

void DefaultCircuit::processBlockPair (
    DefaultCircuit& left, DefaultCircuit& right, float* leftSamples, float* rightSamples, int numSamples, float gainIn, float gainOut) noexcept
{
    // The lanes share the coefficients that follow the rate.
    if (left.F != right.F)
    {
        left.processBlock (leftSamples, numSamples, gainIn, gainOut);
        right.processBlock (rightSamples, numSamples, gainIn, gainOut);
        return;
    }

    DefaultCircuit* const circuits[] = { &left, &right };
    float* const channels[] = { leftSamples, rightSamples };
    runPipelines<2> (circuits, channels, numSamples, gainIn, gainOut);
}
