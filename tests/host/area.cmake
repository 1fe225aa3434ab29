if(TARGET host_tests)
  # The host's event delivery, tested in the test process as well.
  target_sources(host_tests PRIVATE "${CMAKE_SOURCE_DIR}/host/host_application.cpp")

  # A stand-in application library that opens a second window, and on request throws from its
  # event handlers, for the host program tests.
  add_library(host_stand_in_app MODULE "${CMAKE_CURRENT_LIST_DIR}/stand_in_app/stand_in_app.cc")
  target_include_directories(host_stand_in_app PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(host_stand_in_app PRIVATE zelmora_platform Qt6::Widgets)
  set_target_properties(host_stand_in_app PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/stand_in_app")
  zelmora_strict(host_stand_in_app)
  add_dependencies(host_tests host_stand_in_app)
  # Build products are named relative to the bin folder (zelmora_test::binPath): a path of this
  # checkout on the command line would make every unit of the area miss in a shared cache.
  target_compile_definitions(host_tests PRIVATE
    HOST_STAND_IN_APP="$<PATH:RELATIVE_PATH,$<TARGET_FILE:host_stand_in_app>,${ZELMORA_BIN_DIR}>")

  # The stand-in application library of the argument test: a module of its own, left out of
  # host_tests; the test copies it next to a copy of the program as data/app.so.
  set(_echo_app "${CMAKE_CURRENT_LIST_DIR}/fixtures/echo_arguments_app.cpp")
  get_target_property(_host_sources host_tests SOURCES)
  list(REMOVE_ITEM _host_sources "${_echo_app}")
  set_property(TARGET host_tests PROPERTY SOURCES ${_host_sources})
  add_library(host_echo_app MODULE "${_echo_app}")
  set_target_properties(host_echo_app PROPERTIES PREFIX "" OUTPUT_NAME "echo_arguments_app"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/host_fixtures")
  zelmora_strict(host_echo_app)
  add_dependencies(host_tests host_echo_app)
  target_compile_definitions(host_tests PRIVATE ECHO_APP_LIBRARY="$<PATH:RELATIVE_PATH,$<TARGET_FILE:host_echo_app>,${ZELMORA_BIN_DIR}>")
  # The programs the tests start run under the network guard.
  add_dependencies(host_tests zelmora_network_guard)
  target_compile_definitions(host_tests PRIVATE
    ZELMORA_NETWORK_GUARD="$<PATH:RELATIVE_PATH,$<TARGET_FILE:zelmora_network_guard>,${ZELMORA_BIN_DIR}>")
  # Which environment record the program carries (its configuration address differs).
  if(ZELMORA_ENV STREQUAL "local")
    target_compile_definitions(host_tests PRIVATE ZELMORA_LOCAL_FLAVOUR=1)
  endif()
endif()
