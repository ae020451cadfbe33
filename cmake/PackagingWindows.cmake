# The Windows release: `cmake --build --preset windows-cross --target package` makes
# a zip with ortin4report.exe (linked statically: no DLLs beside it), a short README
# in Russian, the program's own terms in Russian (packaging/windows/TERMS.txt: none
# are granted yet, and it says so) and the licences of what it links, as Debian
# ships them: CLI11 and nlohmann-json (headers compiled in), the GCC runtime (libgcc,
# libstdc++) and the mingw-w64 runtime with winpthreads. The exe lands at the root of the zip
# (the preset sets CMAKE_INSTALL_BINDIR to "."). Included by Packaging.cmake, which
# makes the package.
set(ORTIN_WINDOWS_LIBRARY_LICENCES
  "/usr/share/doc/libcli11-dev/copyright|CLI11.txt"
  "/usr/share/doc/nlohmann-json3-dev/copyright|nlohmann-json.txt"
  "/usr/share/doc/gcc-mingw-w64-base/copyright|gcc-runtime-libgcc-libstdc++.txt"
  "/usr/share/doc/mingw-w64-common/copyright|mingw-w64-runtime-winpthreads.txt"
  CACHE STRING "Licence files of the libraries in the Windows zip, as SOURCE|NAME IN THE ZIP")

# Text files in the zip get Windows line ends, so that every editor there shows them.
function(ortin_install_windows_text source destination name)
  file(READ "${source}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  set(converted "${CMAKE_BINARY_DIR}/packaging/${destination}/${name}")
  file(WRITE "${converted}" "${text}")
  install(FILES "${converted}" DESTINATION "${destination}")
endfunction()

ortin_install_windows_text("${PROJECT_SOURCE_DIR}/packaging/windows/README.txt" "." "README.txt")
ortin_install_windows_text("${PROJECT_SOURCE_DIR}/packaging/windows/TERMS.txt" "licenses" "ortin4report.txt")
foreach(entry IN LISTS ORTIN_WINDOWS_LIBRARY_LICENCES)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 source)
  list(GET parts 1 name)
  if(NOT EXISTS "${source}")
    message(FATAL_ERROR "Licence file ${source} for the Windows zip is missing")
  endif()
  ortin_install_windows_text("${source}" "licenses" "${name}")
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ortin4report)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
