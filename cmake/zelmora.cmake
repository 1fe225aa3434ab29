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
