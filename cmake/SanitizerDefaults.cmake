# A sanitizer build compiles its report options and the project's suppressions into every program
# it links, so that ctest, a test binary started by hand and the probe all report the same way
# with nothing set in the caller's environment. *SAN_OPTIONS set by the caller still come first.
if(NOT (ORVANE_SANITIZE OR ORVANE_TSAN))
  return()
endif()

# Leaks that desktop libraries keep until the process ends are not ours to report; the same
# libraries' own threads are not ours to check for races.
file(READ ${PROJECT_SOURCE_DIR}/scripts/lsan-suppressions.txt ORVANE_LSAN_SUPPRESSIONS)
file(READ ${PROJECT_SOURCE_DIR}/scripts/tsan-suppressions.txt ORVANE_TSAN_SUPPRESSIONS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/scripts/lsan-suppressions.txt
  ${PROJECT_SOURCE_DIR}/scripts/tsan-suppressions.txt)
# Not tracking dynamic TLS: the leak check at exit crashed in its tracer reading blocks of GL
# driver libraries (loaded with dlopen) that were already gone; our own code's TLS is static.
set(ORVANE_ASAN_OPTIONS "detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0")
set(ORVANE_UBSAN_OPTIONS "print_stacktrace=1:halt_on_error=1")
set(ORVANE_TSAN_OPTIONS "halt_on_error=1:second_deadlock_stack=1")
configure_file(${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.cpp.in
  ${CMAKE_BINARY_DIR}/SanitizerDefaults.cpp @ONLY)

# Every executable of the build, in any folder.
function(orvane_collect_executables dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(found)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    orvane_collect_executables(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

orvane_collect_executables(${PROJECT_SOURCE_DIR} executables)
foreach(target IN LISTS executables)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/SanitizerDefaults.cpp)
  # Test targets build over a precompiled GoogleTest header that this file does not include.
  set_source_files_properties(${CMAKE_BINARY_DIR}/SanitizerDefaults.cpp TARGET_DIRECTORY ${target}
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endforeach()
