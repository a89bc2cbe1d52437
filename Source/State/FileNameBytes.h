#pragma once

#include <juce_core/juce_core.h>

#include <string>

// File names on Linux are bytes and need not be UTF-8, while the framework's strings must hold
// valid UTF-8 (reading one that does not runs past its end). A path from the file system is
// turned into a string with every byte that is not part of a valid UTF-8 sequence written as the
// lone surrogate U+DC00 + byte, which no valid UTF-8 name can hold; bytesOfPath gives the bytes
// back, to open the file by.
juce::String pathFromBytes (const std::string& bytes);
std::string bytesOfPath (const juce::String& path);

// Whether a folder (or a link to one) is at the path, found by its bytes.
bool isFolderAt (const juce::String& path);

// The length of the valid UTF-8 sequence at bytes[i], or 0 when it is not one.
size_t validUtf8SequenceAt (const std::string& bytes, size_t i);

// The bytes with every valid UTF-8 sequence kept and every other byte replaced by what
// replace(text, byte) appends for it.
template <typename Replace>
std::string withValidUtf8 (const std::string& bytes, Replace&& replace)
{
    std::string text;
    text.reserve (bytes.size());

    for (size_t i = 0; i < bytes.size();)
    {
        if (const auto length = validUtf8SequenceAt (bytes, i); length > 0)
        {
            text.append (bytes, i, length);
            i += length;
        }
        else
        {
            replace (text, (unsigned char) bytes[i++]);
        }
    }

    return text;
}

// A preset's name is its file's name, which holds at most maxNameBytes bytes: a name that comes
// from a document (a host state, an A/B slot) is cut to the same length, at a character's
// boundary.
inline constexpr size_t maxNameBytes = 255;
juce::String boundedName (const juce::String& name);
