# GoogleTest built for the target from its sources (a cross build finds no GoogleTest
# for the target to link); under the names
# find_package(GTest) gives.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${ORTIN_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(_library gtest gtest_main)
  if(NOT TARGET GTest::${_library})
    add_library(GTest::${_library} ALIAS ${_library})
  endif()
endforeach()
