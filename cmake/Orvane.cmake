# orvane_library(NAME [NODE_CLASSES] [DEPENDS lib...] [PACKAGES target...])
# Builds every .cpp of the calling folder (and its subfolders that are not libraries of their own)
# into the static library orvane_<NAME>. NODE_CLASSES marks a library whose node classes register
# themselves by name: nothing refers to them, so programs link such libraries whole through
# orvane_nodes (orvane_link_node_classes).
function(orvane_library name)
  cmake_parse_arguments(ARG "NODE_CLASSES" "" "DEPENDS;PACKAGES;EXCLUDE_DIRS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(dir IN LISTS ARG_EXCLUDE_DIRS)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  if(sources)
    add_library(orvane_${name} STATIC ${sources})
    # Subsystems call each other (scenegraph, io, player, render, resources): repeat the cycle on the
    # link line often enough for the linker to resolve it.
    set_property(TARGET orvane_${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
    set(scope PUBLIC)
    target_compile_options(orvane_${name} PRIVATE -Wall -Wextra -Wno-unused-parameter -Werror)
  else()
    # A subsystem folder whose first sources have not been written yet.
    add_library(orvane_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(orvane_${name} ${scope} ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(orvane_${name} ${scope} Threads::Threads)
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(orvane_${name} ${scope} orvane_${dep})
  endforeach()
  if(ARG_PACKAGES)
    target_link_libraries(orvane_${name} ${scope} ${ARG_PACKAGES})
  endif()
  if(ARG_NODE_CLASSES AND sources)
    set_property(GLOBAL APPEND PROPERTY ORVANE_NODE_CLASS_LIBRARIES orvane_${name})
  endif()
endfunction()

# orvane_nodes: every node-class library linked whole (their type records are found by name at
# run time), followed by the libraries themselves for their own dependencies. Programs that read
# worlds (the probe, the application, tests that read real worlds) link it.
function(orvane_link_node_classes)
  add_library(orvane_nodes INTERFACE)
  get_property(libs GLOBAL PROPERTY ORVANE_NODE_CLASS_LIBRARIES)
  foreach(lib IN LISTS libs)
    # One option per library: CMake folds repeated identical options into one.
    target_link_options(orvane_nodes INTERFACE
      "LINKER:--whole-archive,$<TARGET_FILE:${lib}>,--no-whole-archive")
    target_link_libraries(orvane_nodes INTERFACE ${lib})
  endforeach()
endfunction()

# orvane_tests(NAME LIBS lib... [PACKAGES target...])
# One GoogleTest executable test_<NAME> from every .cpp of the calling tests folder.
function(orvane_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS;PACKAGES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(test_${name} PRIVATE -Wall -Wno-unused-parameter)
  target_compile_definitions(test_${name} PRIVATE
    ORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    ORVANE_SHARED_DIR="${ORVANE_SHARED_DIR}")
  foreach(lib IN LISTS ARG_LIBS)
    target_link_libraries(test_${name} PRIVATE orvane_${lib})
  endforeach()
  target_link_libraries(test_${name} PRIVATE ${ARG_PACKAGES} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(test_${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300)
endfunction()
