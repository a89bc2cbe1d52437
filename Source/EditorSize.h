#pragma once

// The editor's sizes: the pedal face is drawn at its base size and shown scaled.
namespace EditorSize
{
inline constexpr int baseWidth = 1400, baseHeight = 1080;
// The size a new instance's editor opens at.
inline constexpr int defaultWidth = 700, defaultHeight = 540;
// The size the settings file remembers until the editor stores one.
inline constexpr int settingsDefaultWidth = 960, settingsDefaultHeight = 540;
} // namespace EditorSize
