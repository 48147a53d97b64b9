corvane_add_benchmark(markdown_bench
    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/markdown_bench.cpp"
    LIBS corvane_ask_ai Qt6::Core)
