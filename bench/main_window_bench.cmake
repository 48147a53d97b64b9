corvane_add_benchmark(main_window_bench
    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/main_window_bench.cpp"
    LIBS corvane_main_window corvane_home Qt6::Core Qt6::Gui)
