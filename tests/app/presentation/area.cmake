# State holders, screens and the kit are presentation code.
if(TARGET app_presentation_tests)
  target_link_libraries(app_presentation_tests PRIVATE app_ui)
endif()
