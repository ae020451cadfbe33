# Cross-building for 64-bit Windows with Debian's mingw-w64 (the posix thread model,
# which std::thread needs). Programs are linked statically, so an .exe runs without
# the compiler's DLLs beside it, under Wine too.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORTIN_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORTIN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORTIN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ORTIN_MINGW_PREFIX}-windres)

# The target's libraries and headers come from the mingw-w64 tree; the header-only
# libraries (CLI11, nlohmann-json) and the GoogleTest sources from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ORTIN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests and discovery run the programs through Wine.
find_program(ORTIN_WINE NAMES wine wine64)
if(ORTIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORTIN_WINE})
endif()

# -O2, as the Linux build (RelWithDebInfo). The mingw-w64 GCC 12 warns falsely of
# overlapping copies inside std::string's operator+ (GCC bug 105329); the native
# compiler checks the same code with the warning on.
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
