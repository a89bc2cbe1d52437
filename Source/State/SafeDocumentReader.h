#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

// The one door through which outside documents (host chunks, preset files, the settings file,
// the news file and the feed's answer) reach the plug-in. It refuses, before anything is built
// from them, what our own documents never hold and what could hang or crash a parser: more
// than maxDocumentBytes, invalid UTF-8, document type and entity declarations, processing
// instructions, unfinished references, nesting deeper than maxDepth, elements of more than
// maxAttributes attributes, documents whose attributes would take more than maxAttributeSteps
// steps to add (the framework's elements search their attributes on each addition) or hold
// more than maxAttributeNames different attribute names and, in JSON, numbers outside the
// ranges the plug-in reads. A refused document reads as no document at all. Every document is
// read in time linear in its size.
namespace SafeDocumentReader
{
inline constexpr size_t maxDocumentBytes = 1 << 20;
inline constexpr int maxDepth = 64;
inline constexpr int maxAttributes = 2048;
inline constexpr int64_t maxAttributeSteps = 1 << 22;
inline constexpr int maxAttributeNames = 4096;

// XML text, parsed by expat into the framework's element tree; nullptr when refused or not
// well-formed. Whitespace-only text between elements is dropped, as the framework's parser does.
std::unique_ptr<juce::XmlElement> parseXml (const void* data, size_t numBytes);

// A file of at most maxDocumentBytes, read and parsed as above.
std::unique_ptr<juce::XmlElement> parseXml (const juce::File& file);

// The bytes of a regular file of at most maxDocumentBytes; false for anything else (a folder, a
// named pipe, a device, a file that grows past the limit while read), without ever waiting.
bool readRegularFile (const juce::File& file, juce::MemoryBlock& bytes);

// The framework's binary XML chunk (magic, length, UTF-8 text): a chunk of another kind, with a
// length of 0 or a refused text gives nullptr. A length beyond the chunk is cut to the bytes
// present, and the text ends at its first zero byte.
std::unique_ptr<juce::XmlElement> parseXmlChunk (const void* data, int numBytes);

// JSON text parsed by the framework after a strict check: the JSON grammar alone (RFC 8259),
// nesting depth, string escapes and number syntax (at most 15 integer digits, 15 fraction digits and a three-digit exponent).
juce::Result parseJson (const void* data, size_t numBytes, juce::var& result);

// Whether XML 1.0 can hold a character: tab, line ends and the rest above the control
// characters, but for surrogates and U+FFFE, U+FFFF.
bool isRepresentableInXml (juce::juce_wchar c) noexcept;

// The text without the characters that XML 1.0 cannot hold: what a user or a file supplies
// (preset names) passes here before it goes into a document we write, so that we read back
// every document we write.
juce::String representableInXml (const juce::String& text);

} // namespace SafeDocumentReader
