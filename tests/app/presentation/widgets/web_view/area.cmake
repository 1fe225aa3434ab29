# The web-page host is presentation code on Qt WebEngine.
if(TARGET app_web_view_tests)
  target_link_libraries(app_web_view_tests PRIVATE app_ui)
endif()
# Chromium inside Qt WebEngine frees some of its own objects by the size of a base type, which
# AddressSanitizer reports as a new/delete type mismatch (none of it our code): that one check is
# off for this executable alone.
get_directory_property(_web_view_tests TESTS)
list(FILTER _web_view_tests INCLUDE REGEX "^app_web_view_tests\\.")
foreach(_test ${_web_view_tests})
  set_property(TEST "${_test}" APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=new_delete_type_mismatch=0")
endforeach()
