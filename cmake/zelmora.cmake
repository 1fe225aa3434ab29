# Shared settings for our own targets.

# Warnings are errors in our code; third-party headers come in as system includes.
function(zelmora_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
endfunction()

# One precompiled header of the heavy, stable includes, shared by all our targets.
set(ZELMORA_PCH_HEADER "${CMAKE_SOURCE_DIR}/cmake/pch.h")
function(zelmora_pch target)
  target_precompile_headers(${target} PRIVATE "${ZELMORA_PCH_HEADER}")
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
