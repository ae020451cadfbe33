# Compiler settings shared by every target of the project, as interface libraries.
# (The language, C++20, is set once for every target in the top-level CMakeLists.txt.)
add_library(project_options INTERFACE)
if(MSVC)
  # The sources and their Russian texts are UTF-8; standard conformance as GCC's.
  target_compile_options(project_options INTERFACE /utf-8 /permissive-)
endif()
if(WIN32)
  # <windows.h> without its min and max macros, which break std::min and std::max.
  target_compile_definitions(project_options INTERFACE NOMINMAX)
endif()

add_library(project_warnings INTERFACE)
if(MSVC)
  # Visual Studio (the window's Windows build): its own names for the same checks.
  target_compile_options(project_warnings INTERFACE /W4)
else()
  target_compile_options(project_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
    -Wold-style-cast -Woverloaded-virtual -Wnull-dereference)
endif()
# Warnings as errors (./test.sh turns it on): only for the targets that link
# project_warnings, the project's own; third-party code and headers are not checked.
if(ORTIN_WARNINGS_AS_ERRORS)
  if(MSVC)
    target_compile_options(project_warnings INTERFACE /WX)
  else()
    target_compile_options(project_warnings INTERFACE -Werror)
  endif()
endif()

if(ORTIN_SANITIZE)
  target_compile_options(project_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()

if(ORTIN_BUILD_FUZZ)
  # Coverage feedback for the fuzz targets (fuzz/) from every library they run, not
  # only from the targets.
  target_compile_options(project_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
