corvane_add_benchmark(sync_bench
    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/sync_bench.cpp"
    LIBS corvane_sync corvane_library Qt6::Gui)
