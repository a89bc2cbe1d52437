# Adds the plug-in's LV2 class to the bundle's manifest, which the framework's helper has just
# written with the plain lv2:Plugin class. Run as: cmake -DMANIFEST=... -DURI=... -P this file.
file (READ "${MANIFEST}" manifest)

if (NOT manifest MATCHES "lv2:DistortionPlugin")
    file (APPEND "${MANIFEST}" "\n<${URI}> a lv2:DistortionPlugin .\n")
endif ()
