# Cross build for 64-bit Windows from Debian: MinGW-w64's compiler with POSIX threads (the
# standard library's threads, mutexes and condition variables), static libraries only, so that
# the plug-in and the programs need no DLL beyond Windows' own. The libraries Debian does not
# ship for MinGW are built from Debian's source packages into a prefix in the build folder
# (scripts/setup-windows). Programs built here run under Wine.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR AMD64)

set (CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set (CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set (CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if (NOT TARNWICK_WINDOWS_PREFIX)
    set (TARNWICK_WINDOWS_PREFIX "${CMAKE_BINARY_DIR}/deps/prefix")
endif ()
set (TARNWICK_WINDOWS_PREFIX "${TARNWICK_WINDOWS_PREFIX}" CACHE PATH "The Windows libraries built from Debian's sources")
# The compiler checks (which read this file again, in folders of their own) use the same prefix.
list (APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARNWICK_WINDOWS_PREFIX)

set (CMAKE_FIND_ROOT_PATH "${TARNWICK_WINDOWS_PREFIX}" /usr/x86_64-w64-mingw32)
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set (ENV{PKG_CONFIG_LIBDIR} "${TARNWICK_WINDOWS_PREFIX}/lib/pkgconfig")
set (ENV{PKG_CONFIG_PATH} "")
# The static zlib, never the import library of its DLL (Debian's MinGW zlib ships both, and the
# platform's search prefers the import library).
set (ZLIB_LIBRARY /usr/x86_64-w64-mingw32/lib/libz.a CACHE FILEPATH "zlib, linked statically")

# The C and C++ runtimes and the threads library linked in, so that nothing but Windows' own
# DLLs is needed.
set (CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The checked string functions that the libraries' fortified builds call.
set (CMAKE_C_STANDARD_LIBRARIES "-lssp")
set (CMAKE_CXX_STANDARD_LIBRARIES "-lssp")

set (CMAKE_CROSSCOMPILING_EMULATOR wine)

# The framework's CMake package is the build machine's: its code generator (juceaide) runs here,
# and its modules are source.
execute_process (COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH OUTPUT_VARIABLE build_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
file (GLOB juce_packages "/usr/lib/${build_multiarch}/cmake/JUCE-*")
if (juce_packages)
    list (GET juce_packages 0 JUCE_DIR)
endif ()
