# The sample shop's handlers, over its object library; the realtime test starts mosquitto.
zelmora_test_area(sample_backend_tests "${CMAKE_CURRENT_LIST_DIR}"
  sample_backend_core app_core printer_bridge)
target_compile_definitions(sample_backend_tests PRIVATE
  SAMPLE_BACKEND_DATA_DIR="${CMAKE_SOURCE_DIR}/sample_backend/data")
