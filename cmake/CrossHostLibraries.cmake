# What a cross build takes from the build machine: the header-only libraries and the
# GoogleTest sources, as Debian ships them. Their own package files would put the
# build machine's /usr/include before the target's headers, so the targets they
# define are made here first, each on a folder that holds nothing but its headers;
# find_package() then finds them defined and adds nothing.
set(ORTIN_HOST_INCLUDE_DIR /usr/include CACHE PATH "Where the build machine's header-only libraries are")
set(ORTIN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources, built for the target")

set(_ortin_host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${_ortin_host_headers})
foreach(_folder CLI nlohmann)
  file(CREATE_LINK ${ORTIN_HOST_INCLUDE_DIR}/${_folder} ${_ortin_host_headers}/${_folder} SYMBOLIC)
endforeach()
foreach(_target CLI11::CLI11 nlohmann_json::nlohmann_json)
  add_library(${_target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${_target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_ortin_host_headers})
endforeach()
