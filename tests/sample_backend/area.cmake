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
