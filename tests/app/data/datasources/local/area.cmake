# The box store tests check checksums against zlib itself.
if(TARGET app_data_tests)
  target_link_libraries(app_data_tests PRIVATE ZLIB::ZLIB)
endif()
