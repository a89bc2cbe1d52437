#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Opens web links in the user's browser. Only http and https addresses are opened; anything
// else (a file, a program, a scheme of some other application) is ignored.
namespace WebLinks
{
bool isWebAddress (const juce::String& address);

// Returns whether the address was handed to the browser.
bool open (const juce::String& address);

// Where accepted addresses go; the browser by default. Tests put a recorder here.
std::function<void (const juce::URL&)>& opener();
} // namespace WebLinks
