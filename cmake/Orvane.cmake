# orvane_library(NAME [NODE_CLASSES] [DEPENDS lib...] [PACKAGES target...] [UNITY_EXCLUDE file...])
# Builds every .cpp of the calling folder (and its subfolders that are not libraries of their own)
# into the static library orvane_<NAME>. NODE_CLASSES marks a library whose node classes register
# themselves by name: nothing refers to them, so programs link such libraries whole through
# orvane_nodes (orvane_link_nodes).
function(orvane_library name)
  cmake_parse_arguments(ARG "NODE_CLASSES" "" "DEPENDS;PACKAGES;EXCLUDE_DIRS;UNITY_EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(dir IN LISTS ARG_EXCLUDE_DIRS)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  if(sources)
    add_library(orvane_${name} STATIC ${sources})
    set(scope PUBLIC)
    target_compile_options(orvane_${name} PRIVATE -Wall -Wextra -Wno-unused-parameter -Werror)
    # Unity batches roughly halve a library's compile time. A file that cannot share a batch (one
    # that includes the X11 headers, whose macros clash with our names) is named in UNITY_EXCLUDE.
    set_target_properties(orvane_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
    foreach(file IN LISTS ARG_UNITY_EXCLUDE)
      set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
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
# run time, so nothing else pulls them in). Programs that read worlds (the probe, the application,
# tests that read real worlds) link it through orvane_link_nodes.
function(orvane_link_node_classes)
  add_library(orvane_nodes INTERFACE)
  get_property(libs GLOBAL PROPERTY ORVANE_NODE_CLASS_LIBRARIES)
  foreach(lib IN LISTS libs)
    target_link_libraries(orvane_nodes INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()

# orvane_link_nodes(TARGET): links orvane_nodes into TARGET. A node-class library that TARGET also
# reaches plainly (through another library) is linked once, whole.
function(orvane_link_nodes target)
  target_link_libraries(${target} PRIVATE orvane_nodes)
  get_property(libs GLOBAL PROPERTY ORVANE_NODE_CLASS_LIBRARIES)
  foreach(lib IN LISTS libs)
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
  endforeach()
endfunction()

# orvane_tests(NAME LIBS lib... [PACKAGES target...] [UNITY_EXCLUDE file...])
# One GoogleTest executable test_<NAME> from every .cpp of the calling tests folder.
function(orvane_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS;PACKAGES;UNITY_EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  # Test code is mostly GoogleTest macro expansion: compiled without optimisation or debug tables
  # it builds several times faster; the libraries it tests keep their own flags. A test file costs
  # about as much for the GoogleTest headers as for itself, so files are compiled in unity batches
  # of 8, which reads those headers once per batch (a quarter of the compile time). A precompiled
  # GoogleTest header no longer pays once files are batched: making it for every program and
  # loading it costs more than the batches' own parse of the headers.
  # In a batch, a fixture class in an anonymous namespace used by TEST_F draws a harmless
  # subobject-linkage warning from every test of it.
  target_compile_options(test_${name} PRIVATE -Wall -Wno-unused-parameter -Wno-subobject-linkage
    -O0 -g0)
  set_target_properties(test_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # A file whose headers clash with the others' (X11, GLib, libjpeg) is named in UNITY_EXCLUDE.
  foreach(file IN LISTS ARG_UNITY_EXCLUDE)
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  target_compile_definitions(test_${name} PRIVATE
    ORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    ORVANE_SHARED_DIR="${ORVANE_SHARED_DIR}")
  foreach(lib IN LISTS ARG_LIBS)
    if(lib STREQUAL "nodes")
      orvane_link_nodes(test_${name})
    else()
      target_link_libraries(test_${name} PRIVATE orvane_${lib})
    endif()
  endforeach()
  target_link_libraries(test_${name} PRIVATE ${ARG_PACKAGES} GTest::gmock GTest::gtest_main)
  # Listing the tests of a large executable takes longer than the 5 s default on a loaded machine.
  gtest_discover_tests(test_${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
