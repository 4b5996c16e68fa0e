# How the libraries of this tree become the few shared objects that a process loads.
#
# Every area keeps its own library target, the place where its sources and its usage are listed
# (engine_library, velmora_library, velmora_plugin), and each is a static archive of position-independent
# code (a thin one: it names the objects instead of copying them). What a process loads is made of them:
#   - lib/libvelmora_engine.so: every area of the engine, the interface that the program and the application
#     library share and that a process must hold once;
#   - lib/libclientcore.so: every area of the application, and its entry point;
#   - the program itself, with the plugins linked in.
# Every target outside the engine that names an engine area links libvelmora_engine.so in its place, with
# that area's include paths and the libraries it exposes, so that a headless area still brings no toolkit
# headers (velmora_link_areas_once arranges this once every target exists).
#
# VELMORA_HIDDEN_CLIENT (on in every build type but Debug) compiles the application's areas with hidden
# visibility: libclientcore.so then exports its two entry points and nothing else, and drops what nothing
# reaches; the benchmarks, the gallery and the tests link the areas they need into themselves. Off, as in the
# Debug build the tests use, libclientcore.so exports everything, and the tests link it in place of the areas
# they name, the way they link the engine: every test of an application area then waits for the whole
# library, screens included. The sanitizer build keeps it on, so that it compiles only the areas its headless
# tests name and never the screens (and never links the instrumented library at all).

if(CMAKE_BUILD_TYPE STREQUAL "Debug" AND NOT VELMORA_SANITIZE)
  set(velmora_hidden_client_default OFF)
else()
  set(velmora_hidden_client_default ON)
endif()
option(VELMORA_HIDDEN_CLIENT "libclientcore.so exports only its entry points (tests then link the areas)"
       ${velmora_hidden_client_default})

foreach(language C CXX)
  set(CMAKE_${language}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${language}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# velmora_client_area(<target>): the target is an area of the application library.
function(velmora_client_area target)
  set_property(GLOBAL APPEND PROPERTY VELMORA_CLIENT_AREAS ${target})
  if(VELMORA_HIDDEN_CLIENT)
    velmora_hidden_objects(${target})
  endif()
endfunction()

# velmora_hidden_objects(<target>): the target's code is compiled with hidden visibility, each function and
# object in a section of its own, so that a shared library made of it exports only what is marked for export
# and leaves out what nothing calls.
function(velmora_hidden_objects target)
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
endfunction()

# Every build-system target below `dir`.
function(velmora_targets_below out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    velmora_targets_below(more ${subdirectory})
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# `items` with each word naming one of `areas` replaced by `<area>_shared`.
function(velmora_area_names_replaced out items areas)
  set(result "")
  foreach(item IN LISTS items)
    foreach(area IN LISTS areas)
      string(REGEX REPLACE "(^|[^A-Za-z0-9_])${area}($|[^A-Za-z0-9_])" "\\1${area}_shared\\2" item "${item}")
    endforeach()
    list(APPEND result "${item}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Links every one of `areas` whole into the shared library `combined`, and makes for each area its stand-in
# `<area>_shared`: the combined library with the area's usage (include paths, definitions, the libraries it
# exposes, the other areas by their stand-ins), without its archive.
function(velmora_combine_areas combined areas)
  # Each archive once in whole, then the areas as libraries for what they link themselves (their archives
  # again add nothing).
  set(archives "")
  foreach(area IN LISTS areas)
    list(APPEND archives "$<TARGET_FILE:${area}>")
  endforeach()
  set_property(TARGET ${combined} PROPERTY LINK_LIBRARIES
               "-Wl,--whole-archive" ${archives} "-Wl,--no-whole-archive" ${areas})
  set_property(TARGET ${combined} PROPERTY INTERFACE_LINK_LIBRARIES "")
  target_link_options(${combined} PRIVATE "LINKER:-O1" "LINKER:--as-needed")
  foreach(area IN LISTS areas)
    add_library(${area}_shared INTERFACE)
    foreach(property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES
                     INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_FEATURES)
      get_target_property(value ${area} ${property})
      if(value)
        set_property(TARGET ${area}_shared PROPERTY ${property} "${value}")
      endif()
    endforeach()
    get_target_property(exposed ${area} INTERFACE_LINK_LIBRARIES)
    set(kept "")
    foreach(item IN LISTS exposed)
      # What only the archive's own link needed is inside the combined library now.
      if(NOT item MATCHES "^\\$<LINK_ONLY:")
        list(APPEND kept "${item}")
      endif()
    endforeach()
    velmora_area_names_replaced(kept "${kept}" "${areas}")
    set_property(TARGET ${area}_shared PROPERTY INTERFACE_LINK_LIBRARIES ${combined} ${kept})
  endforeach()
endfunction()

# Whether one of `items` names one of `names`.
function(velmora_names_any out items names)
  set(found FALSE)
  foreach(item IN LISTS items)
    foreach(name IN LISTS names)
      if(item MATCHES "(^|[^A-Za-z0-9_])${name}($|[^A-Za-z0-9_])")
        set(found TRUE)
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Every target but `skipped` that links one of `areas` links its stand-in instead. A library that only
# gathers areas (an interface library such as engine_core, naming areas or other such libraries) stays as it
# is, for the areas that link it, and gets a stand-in of its own for everyone else.
function(velmora_link_stand_ins areas skipped)
  velmora_targets_below(targets ${PROJECT_SOURCE_DIR})
  set(gatherers "")
  set(names ${areas})
  set(grew TRUE)
  while(grew)
    set(grew FALSE)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY" OR target IN_LIST names OR target MATCHES "_shared$")
        continue()
      endif()
      get_target_property(items ${target} INTERFACE_LINK_LIBRARIES)
      velmora_names_any(gathers "${items}" "${names}")
      if(gathers)
        list(APPEND gatherers ${target})
        list(APPEND names ${target})
        set(grew TRUE)
      endif()
    endforeach()
  endwhile()
  # The stand-ins of the areas name the gathering libraries' stand-ins too.
  foreach(area IN LISTS areas)
    get_target_property(items ${area}_shared INTERFACE_LINK_LIBRARIES)
    velmora_area_names_replaced(replaced "${items}" "${gatherers}")
    set_property(TARGET ${area}_shared PROPERTY INTERFACE_LINK_LIBRARIES "${replaced}")
  endforeach()
  foreach(gatherer IN LISTS gatherers)
    get_target_property(items ${gatherer} INTERFACE_LINK_LIBRARIES)
    velmora_area_names_replaced(replaced "${items}" "${names}")
    add_library(${gatherer}_shared INTERFACE)
    set_property(TARGET ${gatherer}_shared PROPERTY INTERFACE_LINK_LIBRARIES "${replaced}")
    foreach(property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS)
      get_target_property(value ${gatherer} ${property})
      if(value)
        set_property(TARGET ${gatherer}_shared PROPERTY ${property} "${value}")
      endif()
    endforeach()
  endforeach()
  foreach(target IN LISTS targets)
    if(target IN_LIST skipped OR target IN_LIST names OR target MATCHES "_shared$")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(items ${target} ${property})
      if(items)
        velmora_area_names_replaced(replaced "${items}" "${names}")
        set_property(TARGET ${target} PROPERTY ${property} "${replaced}")
      endif()
    endforeach()
  endforeach()
endfunction()

# Makes lib/libvelmora_engine.so and lib/libclientcore.so of the areas and links them wherever an area is
# named outside its library. Called once, after every target of the build exists.
function(velmora_link_areas_once)
  get_property(engine GLOBAL PROPERTY VELMORA_ENGINE_AREAS)
  get_property(client GLOBAL PROPERTY VELMORA_CLIENT_AREAS)
  set(source ${CMAKE_BINARY_DIR}/velmora_engine.cc)
  file(CONFIGURE OUTPUT ${source}
       CONTENT "// The engine's one shared library: its code is the engine's areas, linked in whole.\n")
  add_library(velmora_engine SHARED ${source})

  # The application's areas link the engine's stand-ins, as everything outside the engine does; clientcore
  # itself is made of the application's areas.
  velmora_combine_areas(velmora_engine "${engine}")
  # The engine's calls to its own functions are bound when it is linked, as the application library's are
  # (below): it exports everything in every build, and its 15,600 call slots were each looked up by name at
  # their first use.
  target_link_options(velmora_engine PRIVATE "LINKER:-Bsymbolic-functions")
  velmora_link_stand_ins("${engine}" "velmora_engine")
  velmora_combine_areas(clientcore "${client}")
  target_link_libraries(clientcore PRIVATE engine_host_shared PkgConfig::GTKMM)
  # Its calls into the libraries it stands on are bound as they are first made (the host loads it lazily):
  # binding the 190,000 call slots at load was a good part of the start. Every reference resolves when it is
  # linked (-z defs), and a library from another build is refused at load by the interface version check.
  # Its calls to its own functions are bound when it is linked (-Bsymbolic-functions): where it exports
  # everything (VELMORA_HIDDEN_CLIENT off), each of them was otherwise a call slot of its own that the loader
  # looked up by name through the process's libraries at its first call (239,000 of them) or a vtable slot
  # looked up at load, and the lookups kept 8 MB more of its symbol table resident. Nothing defines one of
  # its functions again to replace it, so binding them inside it changes no call. Where it exports only its
  # entry points, they are bound inside it already.
  target_link_options(clientcore PRIVATE "LINKER:-z,defs" "LINKER:-z,lazy" "LINKER:-Bsymbolic-functions"
                      ${VELMORA_RELR_LINK_OPTIONS})
  if(VELMORA_HIDDEN_CLIENT)
    velmora_hidden_objects(clientcore)
    # Only the entry points, whatever else the code or the libraries it was made of mark for export (the
    # standard library's templates instantiated for its own types, for one).
    set(script ${CMAKE_BINARY_DIR}/clientcore.exports)
    file(CONFIGURE OUTPUT ${script}
         CONTENT "{\n  global: velmora_client_main; velmora_client_abi_version;\n  local: *;\n};\n")
    target_link_options(clientcore PRIVATE "LINKER:--version-script=${script}" "LINKER:--exclude-libs,ALL"
                        "LINKER:--gc-sections")
    if(VELMORA_LINKER_LLD)
      # The code that runs at load (every file's static initialisation, in .text.startup) and the code the
      # compiler marks cold (.text.unlikely) each lie together rather than spread over the whole text: the
      # kernel maps file pages in runs of 64 KB around each one touched, so the scattered initialisers alone
      # kept 4 MB of the library resident. (GNU ld's own script groups them already.)
      target_link_options(clientcore PRIVATE "LINKER:-z,keep-text-section-prefix")
    endif()
    set_property(TARGET clientcore APPEND PROPERTY LINK_DEPENDS ${script})
  else()
    velmora_link_stand_ins("${client}" "clientcore")
  endif()
endfunction()
