# The state holders these tests drive belong to the presentation layer.
if(TARGET app_presentation_tests)
  target_link_libraries(app_presentation_tests PRIVATE app_ui)
endif()
