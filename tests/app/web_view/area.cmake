# The web-page host is presentation code on Qt WebEngine.
if(TARGET app_web_view_tests)
  target_link_libraries(app_web_view_tests PRIVATE app_ui)
endif()
