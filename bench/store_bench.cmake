corvane_add_benchmark(store_bench
    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/store_bench.cpp"
    LIBS corvane_store_test_entities corvane_home corvane_platform_store Qt6::Core)
