# The QR encoder's tests read their codes back with zbar.
if(TARGET app_common_tests)
  if(NOT TARGET PkgConfig::ZBAR)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
  endif()
  target_link_libraries(app_common_tests PRIVATE PkgConfig::ZBAR)
endif()
