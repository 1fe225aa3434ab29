# The platform headers are what a host or plug-in built by another compiler includes: each must
# stand alone under clang as well.
find_program(ZELMORA_CLANG_CXX NAMES clang++ clang++-14)
if(ZELMORA_CLANG_CXX)
  file(GLOB _platform_headers CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/platform/*.h")
  set(_qt_core_includes "$<TARGET_PROPERTY:Qt6::Core,INTERFACE_INCLUDE_DIRECTORIES>")
  add_test(NAME platform.headers_with_clang
    COMMAND "${ZELMORA_CLANG_CXX}" -std=c++20 -fsyntax-only -fPIC -Wall -Wextra -Werror
      -Wno-pragma-once-outside-header "-I${CMAKE_SOURCE_DIR}"
      "$<$<BOOL:${_qt_core_includes}>:-isystem$<JOIN:${_qt_core_includes},;-isystem>>"
      -x c++ ${_platform_headers}
    COMMAND_EXPAND_LISTS)
else()
  # scripts/setup installs clang; without it the check fails rather than vanish.
  add_test(NAME platform.headers_with_clang
    COMMAND "${CMAKE_COMMAND}" -E echo "clang++ not found: run scripts/setup")
  set_tests_properties(platform.headers_with_clang PROPERTIES WILL_FAIL TRUE)
endif()
