#pragma once

#include <juce_core/juce_core.h>

#include <array>

// Text kept out of the binary in plain form: each character is XOR-ed with a one-byte key,
// clamped to the printable range 33..126. Scrambling happens at compile time, so only the
// scrambled characters are stored.
template <size_t N>
class ScrambledText
{
public:
    constexpr ScrambledText (const char (&text)[N], int key) : usedKey (clampKey (key))
    {
        for (size_t i = 0; i < N - 1; ++i)
            codes[i] = (char32_t) (unsigned char) text[i] ^ (char32_t) usedKey;
    }

    juce::String unscramble() const
    {
        juce::String result;

        for (auto code : codes)
            result += juce::String::charToString ((juce::juce_wchar) (code ^ (char32_t) usedKey));

        return result;
    }

private:
    static constexpr int clampKey (int key) { return key < 33 ? 33 : (key > 126 ? 126 : key); }

    int usedKey;
    std::array<char32_t, N - 1> codes {};
};
