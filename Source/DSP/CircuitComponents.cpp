/*
 * Keeps the component values of the circuit types in one constant table, indexed by type number,
 * together with the diodes its rows point to. A row is filled by position, so its numbers must
 * stay in the order of the members of Type; it ends in the positive and the negative clipper, each
 * naming a diode and whether it is used as a series pair. CircuitModel reads a row through ofType
 * and copies the values into its own members. The rows of types 0 and 1 differ in name only.
 */
#include "CircuitComponents.h"

namespace CircuitComponents
{
namespace
{
// clang-format off
// The clipping diodes.
constexpr DiodeParameters diodeA { 5.4e-9, 1.9509999752044678, 0.024399999529123306, 9300 };
constexpr DiodeParameters diodeB { 5.8e-9, 1.9951000213623047, 0.0284000001847744, 8900 };
// Differs from diodeB in the fourth value and the flag only. The flag belongs to the diode and is
// separate from the seriesPair choice in a row: K-Mod takes this diode singly, JCM as a pair.
constexpr DiodeParameters diodeC { 5.8e-9, 1.9951000213623047, 0.0284000001847744, 26200, true };
constexpr DiodeParameters diodeD { 4.352e-9, 2.0, 0.0284000001847744, 8900 };
constexpr DiodeParameters diodeF { 2.0000000233721948e-7, 1.3220000267028809, 0.028699999675154686, 34000 };
constexpr DiodeParameters diodeG { 3.3e-8, 2.1547000408172607, 0.02710000053048134, 1700 };
constexpr DiodeParameters diodeH { 9.3e-11, 3.694700002670288, 0.02710000053048134, 1700 };
constexpr DiodeParameters diodeI { 2.95e-8, 1.9600000381469727, 0.02710000053048134, 0.0735, true };
constexpr DiodeParameters diodeJ { 2.96671e-13, 1.8216099739074707, 0.02710000053048134, 0.00957677 };
// No row points here; only opampDiode takes these values.
constexpr DiodeParameters diodeK { 8e-16, 1.100000023841858, 0.026, 1.0 };

// Types 3 and 4 always carry the 100 kOhm drive potentiometer that a preparation leaves, so a
// preset or an automated type change sounds the same whatever type came before.
const Type types[numTypes] = {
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

// A namespace-scope const is local to its file by default; the extern declaration in the header is
// what lets other files link to these two.
const DiodeParameters initialDiode = diodeA, opampDiode = diodeK;

// There is no range check, so callers must test for 0 to numTypes - 1 first, as typeName and
// setCircuitType do. The table is static, so the reference and the name in it stay valid.
const Type& ofType (int type) noexcept { return types[type]; }
} // namespace CircuitComponents
