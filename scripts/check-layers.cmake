# Fails when a file of the state layer includes the GUI: the framework's GUI modules, the
# editor's headers or the processor's editor. Run by CTest: cmake -DSOURCE_DIR=... -P this file.
file (GLOB state_files "${SOURCE_DIR}/Source/State/*.h" "${SOURCE_DIR}/Source/State/*.cpp")
set (offences "")

foreach (file IN LISTS state_files)
    file (STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach (line IN LISTS includes)
        if (line MATCHES "juce_gui_basics|juce_gui_extra|juce_graphics|juce_audio_utils|[\"<]GUI/|Editor\\.h|Controls/")
            string (APPEND offences "\n  ${file}: ${line}")
        endif ()
    endforeach ()
endforeach ()

if (NOT state_files)
    message (FATAL_ERROR "no state files found below ${SOURCE_DIR}/Source/State")
endif ()

if (offences)
    message (FATAL_ERROR "the state layer includes the GUI:${offences}")
endif ()
