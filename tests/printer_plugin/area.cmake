# The CUPS test points the client library at its own private scheduler.
if(TARGET printer_plugin_tests AND NOT WIN32)
  find_package(Cups REQUIRED)
  target_link_libraries(printer_plugin_tests PRIVATE Cups::Cups)
endif()
