corvane_add_benchmark(home_bench
    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/home_bench.cpp"
    LIBS corvane_home Qt6::Core)
