# The built application against the sample shop, end to end, in one test executable. It links
# the application's own compiled objects once more with a single one swapped: the environment
# record, compiled here as the local flavour pointing at the sample shop on this build folder's
# loopback ports. Only this test links it; the program, data/app.so and what is installed keep
# the build's own environment record.
if(TARGET sample_backend AND TARGET zelmora_host_window AND TARGET printer_bridge_plugin)
  # Ports of this build folder, so that build folders on one machine (and scripts/run on the
  # default ports) do not meet; below the kernel's range of ephemeral ports. A test process takes
  # four from a base: the sample shop's HTTP, its MQTT, the programs' print relay and the shop's
  # customer service. A run by hand has ZELMORA_E2E_HTTP_PORT as its base; each ctest shard one
  # of its own after it (below).
  string(MD5 _e2e_hash "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${_e2e_hash}" 0 4 _e2e_hex)
  math(EXPR _e2e_http "21000 + (0x${_e2e_hex} % 2000) * 4")
  set(ZELMORA_E2E_HTTP_PORT ${_e2e_http} CACHE STRING
    "First of the end-to-end test's ports by hand (shop HTTP, MQTT, relay, customer service); ctest shards follow")
  math(EXPR _e2e_mqtt "${ZELMORA_E2E_HTTP_PORT} + 1")
  math(EXPR _e2e_crm "${ZELMORA_E2E_HTTP_PORT} + 3")

  add_library(app_env_end_to_end OBJECT "${CMAKE_SOURCE_DIR}/app/env/env.cpp")
  target_link_libraries(app_env_end_to_end PRIVATE app_core)
  # A base given to the process is read by the environment record and the test alike.
  set(_e2e_port_variable ZELMORA_E2E_PORT_BASE)
  target_compile_definitions(app_env_end_to_end PRIVATE
    "ZELMORA_LOCAL_ENV=\"http://127.0.0.1:${ZELMORA_E2E_HTTP_PORT}\""
    "ZELMORA_LOCAL_MQTT=\"ws://127.0.0.1:${_e2e_mqtt}/mqtt\""
    "ZELMORA_LOCAL_CRM=\"http://127.0.0.1:${_e2e_crm}\""
    "ZELMORA_LOCAL_PORT_VARIABLE=\"${_e2e_port_variable}\"")
  set_target_properties(app_env_end_to_end PROPERTIES AUTOMOC OFF)
  zelmora_strict(app_env_end_to_end)

  zelmora_sources(_e2e_srcs "${CMAKE_CURRENT_LIST_DIR}")
  list(FILTER _e2e_srcs INCLUDE REGEX "\\.(cpp|h)$")
  # app_ui and printer_bridge bring their objects (linked directly); app_core's come in by
  # hand, without its environment record.
  add_executable(end_to_end_tests ${_e2e_srcs}
    "$<FILTER:$<TARGET_OBJECTS:app_core>,EXCLUDE,/env/env\\.cpp\\.o$>"
    "$<TARGET_OBJECTS:app_env_end_to_end>")
  target_link_libraries(end_to_end_tests PRIVATE zelmora_test_support app_ui printer_bridge
    zelmora_host_window printer_bridge_plugin zelmora_platform)
  # A printed label's QR is read back with zbar.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
  target_link_libraries(end_to_end_tests PRIVATE PkgConfig::ZBAR)
  # The folder's port base comes from a generated unit: as a definition it would differ between
  # checkouts and make every walk miss in a shared compiler cache.
  configure_file("${CMAKE_CURRENT_LIST_DIR}/e2e_port_base.cpp.in"
    "${CMAKE_CURRENT_BINARY_DIR}/e2e_port_base.cpp" @ONLY)
  target_sources(end_to_end_tests PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/e2e_port_base.cpp")
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/e2e_port_base.cpp" PROPERTIES
    SKIP_PRECOMPILE_HEADERS ON)
  target_compile_definitions(end_to_end_tests PRIVATE
    "ZELMORA_E2E_PORT_VARIABLE=\"${_e2e_port_variable}\"")
  set_target_properties(end_to_end_tests PROPERTIES AUTOMOC OFF)
  zelmora_strict(end_to_end_tests TEST_CODE)
  # The walks read the whole rig: its headers are compiled once, and the walks are compiled a
  # few files a unit like the other test areas, so that what they instantiate alike (the rig's
  # templates, the program's steps) is built once a unit.
  zelmora_pch(end_to_end_tests FAMILY walk)
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/e2e_port_base.cpp" PROPERTIES
    SKIP_UNITY_BUILD_INCLUSION ON)
  zelmora_unity_groups(end_to_end_tests "${CMAKE_SOURCE_DIR}/tests")
  zelmora_test_needs_program(end_to_end_tests sample_backend)
  # A walk takes seconds, most of them waiting on the program and the shop (a shard keeps about
  # half a core busy), hence smaller shards than the other executables'; a high cost starts them
  # first, beside the rest.
  zelmora_test_shards(end_to_end_tests ${_e2e_srcs} PER_SHARD 13 PROPERTIES COST 1000)
  # Each shard its own ports, away from those of a run by hand, so that the shards run at once.
  math(EXPR _e2e_last "${end_to_end_tests_SHARDS} - 1")
  math(EXPR _e2e_top "${ZELMORA_E2E_HTTP_PORT} + 4 * (${end_to_end_tests_SHARDS} + 1) - 1")
  if(_e2e_top GREATER 65535)
    message(FATAL_ERROR "ZELMORA_E2E_HTTP_PORT: the shards' ports go up to ${_e2e_top}")
  endif()
  # The program's receipts and previews run Chromium (Qt WebEngine), which frees some of its own
  # objects by the size of a base type: AddressSanitizer's new/delete type check is off here, as
  # for the web-view tests (none of it our code).
  foreach(_i RANGE ${_e2e_last})
    math(EXPR _e2e_base "${ZELMORA_E2E_HTTP_PORT} + 4 * (${_i} + 1)")
    set_property(TEST "end_to_end_tests.shard_${_i}_of_${end_to_end_tests_SHARDS}" APPEND
      PROPERTY ENVIRONMENT "${_e2e_port_variable}=${_e2e_base}"
      "ASAN_OPTIONS=new_delete_type_mismatch=0")
  endforeach()
endif()
