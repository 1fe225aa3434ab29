# The QR encoder's and the payment QR images' tests read their codes back with zbar.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
foreach(_qr_area app_common_tests app_data_tests)
  if(TARGET ${_qr_area})
    target_link_libraries(${_qr_area} PRIVATE PkgConfig::ZBAR)
  endif()
endforeach()
