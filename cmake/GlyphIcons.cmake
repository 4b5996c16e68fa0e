# The app's own icon set: the drawings of the glyphs that clientcore/core/widgets/glyph_set.inc lists, taken
# from the pinned npm package in third_party/icons (installed by scripts/setup with npm ci) and compiled into
# a target as a GResource of symbolic icons under /com/velmora/icons (scalable/actions/
# velmora-<icon>-symbolic.svg, and a mirrored velmora-<icon>-symbolic-rtl.svg for the glyphs that point along
# the reading direction). The package's licence is installed beside the program's other assets.
include(GNUInstallDirs)

function(velmora_add_glyph_icons target)
  set(glyph_set ${PROJECT_SOURCE_DIR}/clientcore/core/widgets/glyph_set.inc)
  set(icons_dir ${PROJECT_SOURCE_DIR}/third_party/icons)
  set(package ${icons_dir}/node_modules/@phosphor-icons/core)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${glyph_set} ${icons_dir}/package-lock.json)

  file(READ ${icons_dir}/package-lock.json lock)
  string(JSON pinned GET "${lock}" packages "node_modules/@phosphor-icons/core" version)
  set(installed "")
  if(EXISTS ${package}/package.json)
    file(READ ${package}/package.json manifest)
    string(JSON installed GET "${manifest}" version)
  endif()
  if(NOT installed STREQUAL pinned OR NOT EXISTS ${package}/LICENSE)
    message(FATAL_ERROR
      "The app's icon set, @phosphor-icons/core ${pinned} (third_party/icons/package-lock.json), is not installed "
      "in third_party/icons/node_modules (found: '${installed}'). Run scripts/setup, which installs it with npm ci.")
  endif()

  set(out ${CMAKE_CURRENT_BINARY_DIR}/glyph_icons)
  file(STRINGS ${glyph_set} lines REGEX "^VELMORA_GLYPH\\(")
  set(entries "")
  set(files "")
  set(seen "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^VELMORA_GLYPH\\(([A-Za-z0-9_]+), 0x([0-9A-F]+), \"([a-z0-9-]+)\", ([01])\\)$")
      message(FATAL_ERROR "glyph_set.inc: cannot read the line '${line}'")
    endif()
    set(icon ${CMAKE_MATCH_3})
    set(mirrored ${CMAKE_MATCH_4})
    set(source ${package}/assets/regular/${icon}.svg)
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "glyph_set.inc: @phosphor-icons/core ${pinned} has no drawing '${icon}' (${line})")
    endif()
    if(icon IN_LIST seen)
      message(FATAL_ERROR "glyph_set.inc: the drawing '${icon}' stands for two glyphs; each glyph has its own")
    endif()
    list(APPEND seen ${icon})
    set(name scalable/actions/velmora-${icon}-symbolic.svg)
    configure_file(${source} ${out}/${name} COPYONLY)
    string(APPEND entries "    <file preprocess=\"xml-stripblanks\">${name}</file>\n")
    list(APPEND files ${out}/${name})
    if(mirrored)
      # The same drawing flipped about its vertical middle (the set's drawings are 256 units wide).
      file(READ ${source} svg)
      if(NOT svg MATCHES "viewBox=\"0 0 256 256\"")
        message(FATAL_ERROR "${source}: expected a 256-unit square drawing to mirror")
      endif()
      string(REGEX REPLACE "(<svg[^>]*>)" "\\1<g transform=\"matrix(-1 0 0 1 256 0)\">" svg "${svg}")
      string(REPLACE "</svg>" "</g></svg>" svg "${svg}")
      set(rtl scalable/actions/velmora-${icon}-symbolic-rtl.svg)
      file(WRITE ${out}/${rtl}.new "${svg}")
      configure_file(${out}/${rtl}.new ${out}/${rtl} COPYONLY)
      string(APPEND entries "    <file preprocess=\"xml-stripblanks\">${rtl}</file>\n")
      list(APPEND files ${out}/${rtl})
    endif()
  endforeach()

  set(xml ${out}/glyph_icons.gresource.xml)
  file(WRITE ${xml}.new "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"/com/velmora/icons\">\n${entries}  </gresource>\n</gresources>\n")
  configure_file(${xml}.new ${xml} COPYONLY)
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/velmora_glyph_icons.c
    COMMAND glib-compile-resources --generate-source --sourcedir=${out}
            --target=${CMAKE_CURRENT_BINARY_DIR}/velmora_glyph_icons.c ${xml}
    DEPENDS ${xml} ${files}
    COMMENT "Compiling the app's icon set")
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/velmora_glyph_icons.c)

  # The licence of the drawings, beside the program's other assets (in the tree and installed).
  configure_file(${package}/LICENSE ${CMAKE_BINARY_DIR}/assets/icons/phosphor-icons.LICENSE COPYONLY)
  install(FILES ${package}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora/assets/icons
          RENAME phosphor-icons.LICENSE)
endfunction()
