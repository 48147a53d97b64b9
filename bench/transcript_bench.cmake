corvane_add_benchmark(transcript_bench
    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/transcript_bench.cpp"
    LIBS corvane_note Qt6::Core)
