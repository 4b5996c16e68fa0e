find_package(GTest REQUIRED)
include(GoogleTest)

# velmora_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [RESOURCE_LOCK <names...>]
#                  [FULL_LEAK_STACKS])
# One GoogleTest program per area; every TEST becomes its own CTest case. RESOURCE_LOCK names what the tests
# share with tests of other programs (the X clipboard, say), so that CTest never runs two of them at once.
# FULL_LEAK_STACKS: the program drives GStreamer (and through it PulseAudio and OpenSSL), whose threads allocate
# on their own; see the leak options below.
function(velmora_add_test name)
  cmake_parse_arguments(ARG "FULL_LEAK_STACKS" "" "SOURCES;LIBS;LABELS;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT 120)
  # gtest_discover_tests cannot carry list-valued properties (several labels, several environment entries): it
  # flattens them into separate arguments. So a second include file, run by CTest after the discovered tests
  # are defined, sets them on every test of the program.
  set(environment
    "G_DEBUG=fatal-criticals" "LC_ALL=C" "VELMORA_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
    "VELMORA_BUILD_DIR=${CMAKE_BINARY_DIR}" "VELMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  # Leaks fail a sanitized test; what the libraries keep by design is suppressed by name, never our code. The
  # system's libraries are built without frame pointers, so the quick unwinder stops at their first frame
  # (g_malloc, say), where no suppression can tell their allocations from ours. A program that drives the
  # media libraries has each allocation's stack walked in full, so that the suppressions can name what those
  # libraries keep; the others keep the quick walk, which the full one would make several times slower.
  if(VELMORA_SANITIZE)
    set(leak_options "suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/lsan.supp:print_suppressions=0")
    if(ARG_FULL_LEAK_STACKS)
      string(APPEND leak_options ":fast_unwind_on_malloc=0")
    endif()
    list(APPEND environment "LSAN_OPTIONS=${leak_options}")
  endif()
  set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE "${properties_file}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "    LABELS [==[${ARG_LABELS}]==]\n"
    "    ENVIRONMENT [==[${environment}]==]\n"
    "    RESOURCE_LOCK [==[${ARG_RESOURCE_LOCK}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
  if("headless" IN_LIST ARG_LABELS)
    velmora_headless_program(${name})
  endif()
endfunction()

# velmora_headless_program(<target>)
# Every program that a test labelled headless runs, as one target: the sanitizer build runs only those tests,
# and builds only their programs and what they use (`--target velmora_headless_tests`), not the screens' tests.
function(velmora_headless_program target)
  if(NOT TARGET velmora_headless_tests)
    add_custom_target(velmora_headless_tests)
  endif()
  add_dependencies(velmora_headless_tests ${target})
endfunction()

# velmora_add_test_client(<name> SOURCES <files...> [LIBS <targets...>] [ABI_VERSION_SHIFT <n> | NO_ABI_VERSION])
# A test application library for the engine host to load, built as a module into tests/lib/ of the build folder.
# It says that it was built for this build's version of the engine's interface; with ABI_VERSION_SHIFT for the
# version <n> away from it, so that it stands for a library of another build; with NO_ABI_VERSION it says
# nothing, as a library from before the version existed.
function(velmora_add_test_client name)
  cmake_parse_arguments(ARG "NO_ABI_VERSION" "ABI_VERSION_SHIFT" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE engine_host ${ARG_LIBS})
  if(NOT ARG_NO_ABI_VERSION)
    if(NOT DEFINED ARG_ABI_VERSION_SHIFT)
      set(ARG_ABI_VERSION_SHIFT 0)
    endif()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/test_client_abi_version.cc)
    target_compile_definitions(${name} PRIVATE TEST_CLIENT_ABI_VERSION_SHIFT=${ARG_ABI_VERSION_SHIFT})
  endif()
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/lib PREFIX "lib")
endfunction()

# velmora_check_headless_links(): a headless test program that links the screens, the views, the chrome or
# the application library fails the configuration. Where the tests link the areas they name
# (VELMORA_HIDDEN_CLIENT, as in the sanitizer build), such a link would bring every screen into the sanitizer
# build again; elsewhere every test of an area links the whole application library, and nothing is checked.
function(velmora_check_headless_links)
  if(NOT VELMORA_HIDDEN_CLIENT OR NOT TARGET velmora_headless_tests)
    return()
  endif()
  set(widgets velmora_screens velmora_views velmora_chrome velmora_app clientcore)
  get_target_property(programs velmora_headless_tests MANUALLY_ADDED_DEPENDENCIES)
  foreach(program IN LISTS programs)
    set(seen "")
    set(queue ${program})
    while(queue)
      list(POP_FRONT queue target)
      if(target IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${target})
      if(target IN_LIST widgets)
        message(FATAL_ERROR "${program} is a headless test program but links ${target}: link the areas the "
                            "test needs instead, or label the program gui")
      endif()
      foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(items ${target} ${property})
        foreach(item IN LISTS items)
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
          if(TARGET "${item}")
            list(APPEND queue ${item})
          endif()
        endforeach()
      endforeach()
    endwhile()
  endforeach()
endfunction()
