# State holders, screens and the kit are presentation code.
if(TARGET app_presentation_tests)
  target_link_libraries(app_presentation_tests PRIVATE app_ui)
  set_target_properties(app_presentation_tests PROPERTIES
    PRECOMPILE_HEADERS_REUSE_FROM zelmora_ui_test_pch)
  add_dependencies(app_presentation_tests zelmora_ui_test_pch)
endif()

# The end-to-end sign-in runs the sample shop program.
if(TARGET app_presentation_tests AND TARGET sample_backend)
  zelmora_test_needs_program(app_presentation_tests sample_backend)
endif()
