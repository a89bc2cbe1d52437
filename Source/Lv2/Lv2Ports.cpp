#include "Lv2Ports.h"

#include "PluginIdentity.h"

#include <string>

namespace Lv2Ports
{
namespace
{
const std::string stereo = PluginIdentity::lv2Uri;
const std::string mono = stereo + "-mono";
const std::string ui = stereo + "#ui";
const std::string document = stereo + "#document";
const std::string factoryPreset = stereo + "#factoryPreset";
const std::string earlierState = stereo + ":StateString";
const std::string earlierProgram = stereo + ":Program";
} // namespace

const std::array<Variant, 2>& variants()
{
    static const std::array<Variant, 2> all { { { stereo.c_str(), "Tarnwick", { 2 } }, { mono.c_str(), "Tarnwick Mono", { 1 } } } };
    return all;
}

const char* stereoUri() { return stereo.c_str(); }
const char* monoUri() { return mono.c_str(); }
const char* uiUri() { return ui.c_str(); }
const char* documentKey() { return document.c_str(); }
const char* factoryPresetKey() { return factoryPreset.c_str(); }
const char* earlierStateKey() { return earlierState.c_str(); }
const char* earlierProgramKey() { return earlierProgram.c_str(); }
} // namespace Lv2Ports
