# A stand-in application library that opens a second window, for the host program tests.
if(TARGET host_tests)
  add_library(host_stand_in_app MODULE "${CMAKE_CURRENT_LIST_DIR}/stand_in_app/stand_in_app.cc")
  target_include_directories(host_stand_in_app PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(host_stand_in_app PRIVATE Qt6::Widgets)
  set_target_properties(host_stand_in_app PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/stand_in_app")
  zelmora_strict(host_stand_in_app)
  add_dependencies(host_tests host_stand_in_app)
  target_compile_definitions(host_tests PRIVATE
    HOST_STAND_IN_APP="$<TARGET_FILE:host_stand_in_app>")
endif()
