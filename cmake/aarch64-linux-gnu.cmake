# Cross build for 64-bit ARM Linux (Raspberry Pi-class pedalboard hosts) from Debian: Debian's
# aarch64 cross compiler and the arm64 builds of the libraries, installed side by side with the
# machine's own through multiarch (scripts/setup-arm64). Programs built for aarch64 run under
# qemu's user-mode emulator, with the arm64 libraries.
set (CMAKE_SYSTEM_NAME Linux)
set (CMAKE_SYSTEM_PROCESSOR aarch64)

set (CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set (CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set (CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The arm64 libraries live beside the machine's in /usr/lib/aarch64-linux-gnu and share /usr/include.
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set (ENV{PKG_CONFIG_PATH} "")

# The programs run with the arm64 C library of multiarch (libc6:arm64, whose loader is the
# /lib/ld-linux-aarch64.so.1 they ask for), not the cross compiler's copy in /usr/aarch64-linux-gnu:
# that copy's loader with multiarch's C library is a mismatched pair, whose first thread start
# loops for ever.
set (CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)

# The framework's CMake package is the build machine's: its code generator (juceaide) runs here,
# and its modules are source.
execute_process (COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH OUTPUT_VARIABLE build_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
file (GLOB juce_packages "/usr/lib/${build_multiarch}/cmake/JUCE-*")
if (juce_packages)
    list (GET juce_packages 0 JUCE_DIR)
endif ()
