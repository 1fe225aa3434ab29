# The error-handler mixin these tests drive belongs to the presentation layer.
if(TARGET app_network_tests)
  target_link_libraries(app_network_tests PRIVATE app_ui)
endif()
