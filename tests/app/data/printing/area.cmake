# The payment QR images are read back with zbar.
if(TARGET app_data_tests)
  if(NOT TARGET PkgConfig::ZBAR)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
  endif()
  target_link_libraries(app_data_tests PRIVATE PkgConfig::ZBAR)
endif()
