# Shared settings for our own targets.

# Warnings are errors in our code; third-party headers come in as system includes.
# Product code also allows no implicit conversion between bytes, 8-bit text, QString and QUrl:
# the encoding of every literal is spelled out (u"..."_s, "..."_L1), so a UTF-8 name or a URL
# text cannot be misread. Test code (zelmora_strict(target TEST_CODE)) keeps the conversions:
# its literals are expected values, and the product headers it includes compile either way.
function(zelmora_strict target)
  cmake_parse_arguments(PARSE_ARGV 1 _strict "TEST_CODE" "" "")
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
  if(NOT _strict_TEST_CODE)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
      QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING)
  endif()
endfunction()

# Precompiled headers in families: core (stable third-party headers), ui (core and the widget
# headers), test (ui without the strict text defines, and the test frameworks), app_core, ui_app
# (the layers' families: their third-party family and the headers of ours most of the layer's
# units read), app_test (test and the records, codec kit and state-holder runtime), ui_test
# (app_test and the screen layer's headers and rigs) and walk (test and what the walks' rigs read).
# A target either builds its family's header or reuses another target's build of it
# (REUSE_FROM: the flags must match, which holds for the test areas and the sample shop).
# The generated header names them relative to the source root (an absolute path would make each
# checkout's precompiled header differ, and a compiler cache shared between checkouts miss).
set(ZELMORA_PCH_core [["cmake/pch.h"]])
set(ZELMORA_PCH_ui [["cmake/pch_ui.h"]])
set(ZELMORA_PCH_test [["cmake/pch_test.h"]])
set(ZELMORA_PCH_app_test [["cmake/pch_app_test.h"]])
set(ZELMORA_PCH_walk [["cmake/pch_walk.h"]])
set(ZELMORA_PCH_app_core [["cmake/pch_app_core.h"]])
set(ZELMORA_PCH_ui_app [["cmake/pch_ui_app.h"]])
set(ZELMORA_PCH_ui_test [["cmake/pch_ui_test.h"]])
# Unoptimised, a unit spent about a third of its time generating code for the inline functions
# and templates of its precompiled header, the same code in every unit. With ZELMORA_PCH_CODE
# (clang) a family's header is built with that code once, into an archive of its own (the
# header's "code"), and the units over it call it instead of making their own copies. Every
# target whose units read a family's header links its code: the owner's dependants through its
# link interface, the targets that reuse the header through zelmora_pch_link_code() at the end of
# the configuration. Optimised builds keep the copies (the presets turn it off).
option(ZELMORA_PCH_CODE "Build each precompiled header's code once (clang)" ON)
if(ZELMORA_PCH_CODE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(CMAKE_CXX_COMPILE_OPTIONS_INSTANTIATE_TEMPLATES_PCH -fpch-instantiate-templates -fpch-codegen)
  set(ZELMORA_PCH_CODE_ON TRUE)
  # The code holds every inline function its headers define, also ones nothing calls, and a few
  # of those call what the libraries do not export (a private helper of the standard library's
  # paths; the C++20 text printers of a test framework built as C++17). Each function in a
  # section of its own, the links drop what nothing reaches, and those calls with it. A shared
  # library keeps what it exports: the application library hides the code's symbols
  # (app/CMakeLists.txt), so that it drops them too.
  add_link_options(LINKER:--gc-sections)
else()
  set(ZELMORA_PCH_CODE_ON FALSE)
endif()

function(_zelmora_pch_code target)
  set(_dir "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir")
  set(_pch "${_dir}/cmake_pch.hxx.pch")
  set(_obj "${_dir}/cmake_pch_code.o")
  set(_archive "${_dir}/libzelmora_pch_code.a")
  # Named from the build's top, as the build report reads the job's time.
  file(RELATIVE_PATH _obj_in_build "${CMAKE_BINARY_DIR}" "${_obj}")
  string(TOUPPER "${CMAKE_BUILD_TYPE}" _config)
  separate_arguments(_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_config}}")
  # The target's own options (its optimisation level), without the ones written for the shell.
  set(_options
    "$<REMOVE_DUPLICATES:$<FILTER:$<TARGET_PROPERTY:${target},COMPILE_OPTIONS>,EXCLUDE,^SHELL:>>")
  add_custom_command(OUTPUT "${_archive}"
    COMMAND "${CMAKE_SOURCE_DIR}/cmake/compiler_launcher" - "${CMAKE_SOURCE_DIR}"
            "${CMAKE_CXX_COMPILER}" ${_flags} "${_options}" -Wno-unused-command-line-argument -fPIC
            -ffunction-sections -fdata-sections -c "${_pch}" -o "${_obj_in_build}"
    COMMAND "${CMAKE_COMMAND}" -E rm -f "${_archive}"
    COMMAND "${CMAKE_AR}" qc "${_archive}" "${_obj}"
    DEPENDS "${_pch}"
    # The launcher logs the job's processor time in the folder it runs in: the build's top.
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    COMMENT "Building the code of ${target}'s precompiled header"
    COMMAND_EXPAND_LISTS VERBATIM)
  # Nothing waits on this target: the links name the archive, which is enough for the build to
  # make it first (an order on targets would hold the units back until it is built).
  add_custom_target(${target}_pch_code DEPENDS "${_archive}")
  set_property(TARGET ${target} PROPERTY ZELMORA_PCH_CODE_ARCHIVE "${_archive}")
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE" OR _type STREQUAL "SHARED_LIBRARY")
    target_link_libraries(${target} PRIVATE "${_archive}")
  else()
    target_link_libraries(${target} INTERFACE "${_archive}")
  endif()
endfunction()

function(zelmora_pch target)
  cmake_parse_arguments(PARSE_ARGV 1 _pch "" "FAMILY;REUSE_FROM" "")
  if(_pch_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${_pch_REUSE_FROM})
    return()
  endif()
  if(NOT _pch_FAMILY)
    set(_pch_FAMILY core)
  endif()
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_precompile_headers(${target} PRIVATE "${ZELMORA_PCH_${_pch_FAMILY}}")
  # clang writes the headers' modification times into the header it precompiles: two
  # checkouts of one tree then make different ones, and a compiler cache shared between them
  # misses on every unit built over it. Without the times, equal sources give equal bytes.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
  if(ZELMORA_PCH_CODE_ON)
    _zelmora_pch_code(${target})
  endif()
endfunction()

# The targets that reuse another target's precompiled header link its code (called once,
# after every target is defined).
function(_zelmora_targets_below dir out)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_sub ${_subdirs})
    _zelmora_targets_below("${_sub}" _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()
function(zelmora_pch_link_code)
  if(NOT ZELMORA_PCH_CODE_ON)
    return()
  endif()
  _zelmora_targets_below("${CMAKE_SOURCE_DIR}" _all)
  foreach(_target ${_all})
    get_target_property(_owner ${_target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(_owner)
      get_target_property(_archive ${_owner} ZELMORA_PCH_CODE_ARCHIVE)
      if(_archive)
        target_link_libraries(${_target} PRIVATE "${_archive}")
      endif()
    endif()
  endforeach()
endfunction()

# Collects the sources of a folder tree (new files are picked up at the next build).
function(zelmora_sources out dir)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS
    "${dir}/*.cpp" "${dir}/*.h")
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# Globbed sources: when the file list changes, moc must rescan the target even in an existing
# build folder (the autogen step does not notice new headers by itself).
function(zelmora_track_sources target)
  get_target_property(_srcs ${target} SOURCES)
  list(SORT _srcs)
  string(JOIN "\n" _content ${_srcs})
  set(_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  set(_old "")
  if(EXISTS "${_file}")
    file(READ "${_file}" _old)
  endif()
  if(NOT _old STREQUAL _content)
    file(WRITE "${_file}" "${_content}")
    # Forces the autogen step to run again at the next build.
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
endfunction()

# Units are compiled in batches of a few files of one folder (unity builds): a file spends most
# of its compile time reading the headers it shares with its neighbours (a feature's state
# holders, kit and records; a test's rigs and fakes), so a batch reads them once; the clean
# build takes about half the CPU time. Names at file scope must therefore be unique within a
# folder (anonymous namespaces included). A file that cannot share a unit sets
# SKIP_UNITY_BUILD_INCLUSION. ZELMORA_UNITY_FILES=1 compiles each file alone (quicker when editing
# one file over and over; ccache serves either).
# A batch of more than ZELMORA_UNITY_BYTES of source is cut in parts: by file count alone, a
# folder of long files (the larger screen and test suites) made a few units that took several
# times as long as the rest and finished the build alone. Sizes are read when CMake configures.
set(ZELMORA_UNITY_FILES 16 CACHE STRING "Source files per compiled unit (1: no batching)")
set(ZELMORA_UNITY_BYTES 160000 CACHE STRING "Source bytes per compiled unit, about")
set(ZELMORA_UNITY_MIN_FILES 4 CACHE STRING "A folder of fewer source files joins its parent's units")
# A build folder configured before the batches grew keeps the old defaults in its cache, and
# would batch unlike a fresh checkout (and CI): those are moved to the new ones.
if(ZELMORA_UNITY_FILES STREQUAL "5" AND ZELMORA_UNITY_BYTES STREQUAL "60000")
  set(ZELMORA_UNITY_FILES 16 CACHE STRING "Source files per compiled unit (1: no batching)" FORCE)
  set(ZELMORA_UNITY_BYTES 160000 CACHE STRING "Source bytes per compiled unit, about" FORCE)
endif()
function(zelmora_unity_groups target root)
  if(ZELMORA_UNITY_FILES LESS_EQUAL 1)
    return()
  endif()
  get_target_property(_srcs ${target} SOURCES)
  list(FILTER _srcs INCLUDE REGEX "\\.cpp$")
  list(SORT _srcs)
  set(_folders "")
  set(_dirs "")
  foreach(_src ${_srcs})
    get_source_file_property(_skip "${_src}" SKIP_UNITY_BUILD_INCLUSION)
    if(_skip)
      continue()
    endif()
    get_filename_component(_dir "${_src}" DIRECTORY)
    file(RELATIVE_PATH _dir "${root}" "${_dir}")
    string(MAKE_C_IDENTIFIER "${_dir}" _key)
    # The folder and every folder above it, which may take its files.
    set(_walk "${_dir}")
    while(NOT _walk STREQUAL "")
      string(MAKE_C_IDENTIFIER "${_walk}" _walk_key)
      if(DEFINED _seen_${_walk_key})
        break()
      endif()
      set(_seen_${_walk_key} ON)
      list(APPEND _dirs "${_walk}")
      get_filename_component(_walk "${_walk}" DIRECTORY)
    endwhile()
    list(APPEND _folders "${_key}")
    list(APPEND _files_${_key} "${_src}")
  endforeach()
  list(REMOVE_DUPLICATES _folders)
  # A folder of fewer than ZELMORA_UNITY_MIN_FILES files joins its parent's batches, deepest
  # first, so that its neighbours share a unit: a unit of one file still pays the precompiled
  # header's load and the code of every inline function it uses, about two seconds a unit.
  list(SORT _dirs ORDER DESCENDING)
  foreach(_dir ${_dirs})
    string(MAKE_C_IDENTIFIER "${_dir}" _key)
    list(LENGTH _files_${_key} _n)
    if(_n EQUAL 0 OR NOT _n LESS ZELMORA_UNITY_MIN_FILES OR _dir STREQUAL "")
      continue()
    endif()
    get_filename_component(_up "${_dir}" DIRECTORY)
    string(MAKE_C_IDENTIFIER "${_up}" _up_key)
    list(APPEND _files_${_up_key} ${_files_${_key}})
    list(SORT _files_${_up_key})
    set(_files_${_key} "")
    list(REMOVE_ITEM _folders "${_key}")
    list(APPEND _folders "${_up_key}")
  endforeach()
  list(REMOVE_DUPLICATES _folders)
  foreach(_key ${_folders})
    list(LENGTH _files_${_key} _n)
    # Even batches: 7 files make 4 + 3, not 5 + 2.
    math(EXPR _groups "(${_n} + ${ZELMORA_UNITY_FILES} - 1) / ${ZELMORA_UNITY_FILES}")
    set(_i 0)
    foreach(_src ${_files_${_key}})
      math(EXPR _group "${_i} * ${_groups} / ${_n}")
      list(APPEND _batch_${_key}_${_group} "${_src}")
      math(EXPR _i "${_i} + 1")
    endforeach()
    math(EXPR _last "${_groups} - 1")
    foreach(_group RANGE ${_last})
      # A batch over the byte bound is cut in parts of even bytes, in name order; files that
      # were not together before are never put together, so no new name clash can arise.
      set(_total 0)
      set(_sizes "")
      foreach(_src ${_batch_${_key}_${_group}})
        set(_size 1)
        if(EXISTS "${_src}")
          file(SIZE "${_src}" _size)
        endif()
        list(APPEND _sizes ${_size})
        math(EXPR _total "${_total} + ${_size}")
      endforeach()
      math(EXPR _parts "(${_total} + ${ZELMORA_UNITY_BYTES} - 1) / ${ZELMORA_UNITY_BYTES}")
      set(_before 0)
      set(_j 0)
      foreach(_src ${_batch_${_key}_${_group}})
        set(_name "${target}_${_key}_${_group}")
        if(_parts GREATER 1)
          list(GET _sizes ${_j} _size)
          # A file goes to the part its middle byte falls in.
          math(EXPR _part "(2 * ${_before} + ${_size}) * ${_parts} / (2 * ${_total} + 1)")
          string(APPEND _name "_${_part}")
          math(EXPR _before "${_before} + ${_size}")
        endif()
        set_source_files_properties("${_src}" PROPERTIES UNITY_GROUP "${_name}")
        math(EXPR _j "${_j} + 1")
      endforeach()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# automoc compiles the moc output of all of a target's headers as one unit
# (<target>_autogen/mocs_compilation.cpp): for the ui layer the slowest unit of the build, and
# one that every header change recompiles whole. That unit is left out; its list is compiled as
# PARTS units of neighbouring headers instead, split at build time as automoc rewrites it.
function(zelmora_split_mocs target parts)
  set(_autogen "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen")
  set(_all "${_autogen}/mocs_compilation.cpp")
  set_source_files_properties("${_all}" PROPERTIES HEADER_FILE_ONLY ON)
  set(_parts "")
  math(EXPR _last "${parts} - 1")
  foreach(_i RANGE ${_last})
    list(APPEND _parts "${_autogen}/mocs_part_${_i}.cpp")
  endforeach()
  add_custom_command(OUTPUT ${_parts}
    COMMAND "${CMAKE_COMMAND}" "-DMOCS=${_all}" "-DPARTS=${parts}"
            -P "${CMAKE_SOURCE_DIR}/cmake/split_mocs.cmake"
    DEPENDS "${_all}" "${CMAKE_SOURCE_DIR}/cmake/split_mocs.cmake"
    COMMENT "Splitting the moc output of ${target} into ${parts} units" VERBATIM)
  target_sources(${target} PRIVATE ${_parts})
  set_source_files_properties(${_parts} PROPERTIES GENERATED ON SKIP_AUTOGEN ON
    SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# A program that a test executable's tests start, built before the executable is linked.
# add_dependencies would do it too, but the Ninja generator then holds back every compile of the
# test target until the program is linked, so the test compiles waited for the whole
# application layer to be compiled first.
function(zelmora_test_needs_program target program)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:${program}>")
endfunction()
