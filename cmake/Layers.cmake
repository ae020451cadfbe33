# The rule of the layers: the front ends (each window, each command line) are leaves.
# No library of src/ links one, directly or through other libraries, so none can
# include its headers; the programs (src/programs), the tests, the benchmarks and the
# fuzz targets may. ortin_front_end(<target>) marks a front end where it is made;
# ortin_check_layers(), called once every target is made, stops the configure at a
# library that breaks the rule, naming the chain of links that reaches the front end.

function(ortin_front_end target)
  set_property(TARGET ${target} PROPERTY ORTIN_FRONT_END TRUE)
endfunction()

# Every target made in `dir` and the folders under it.
function(_ortin_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    _ortin_targets_in(${folder} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The chain "a -> b -> front end" from `target` to the first front end its links reach
# (the target itself not counted); empty when they reach none.
function(_ortin_front_end_chain target out)
  get_property(known GLOBAL PROPERTY _ORTIN_CHAIN_${target} SET)
  if(known)
    get_property(chain GLOBAL PROPERTY _ORTIN_CHAIN_${target})
    set(${out} "${chain}" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY _ORTIN_CHAIN_${target} "")  # a cycle ends here
  set(chain "")
  get_target_property(links ${target} LINK_LIBRARIES)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  foreach(link IN LISTS links interface)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
    if(NOT TARGET "${link}")
      continue()
    endif()
    get_target_property(imported ${link} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(frontEnd ${link} ORTIN_FRONT_END)
    if(frontEnd)
      set(chain "${link}")
      break()
    endif()
    _ortin_front_end_chain(${link} below)
    if(below)
      set(chain "${link} -> ${below}")
      break()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY _ORTIN_CHAIN_${target} "${chain}")
  set(${out} "${chain}" PARENT_SCOPE)
endfunction()

function(ortin_check_layers)
  _ortin_targets_in(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(folder ${target} SOURCE_DIR)
    if(NOT type MATCHES "LIBRARY$" OR NOT folder MATCHES "^${PROJECT_SOURCE_DIR}/src/")
      continue()
    endif()
    _ortin_front_end_chain(${target} chain)
    if(chain)
      message(FATAL_ERROR "The library ${target} links a front end (${target} -> ${chain}): the windows "
        "and the command lines are leaves, so what they share goes into a library of its own under them "
        "(CONTRIBUTING.md).")
    endif()
  endforeach()
endfunction()
