# The sample shop's handlers, over its object library; the realtime tests start mosquitto and
# one of them listens through the client's shop subscriptions (presentation code). The wallet's
# code image is read back with zbar.
zelmora_test_area(sample_backend_tests "${CMAKE_CURRENT_LIST_DIR}"
  sample_backend_core app_core app_ui printer_bridge)
if(NOT TARGET PkgConfig::ZBAR)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
endif()
target_link_libraries(sample_backend_tests PRIVATE PkgConfig::ZBAR)
# Its units read the records and the codec kit as the application's test areas do: the same
# precompiled header.
set_target_properties(sample_backend_tests PROPERTIES
  PRECOMPILE_HEADERS_REUSE_FROM zelmora_app_test_pch)
add_dependencies(sample_backend_tests zelmora_app_test_pch)
