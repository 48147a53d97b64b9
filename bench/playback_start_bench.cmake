find_package(PkgConfig REQUIRED)
pkg_check_modules(CORVANE_BENCH_PULSE REQUIRED IMPORTED_TARGET libpulse)
corvane_add_benchmark(playback_start_bench SOURCES playback_start_bench.cpp
    LIBS corvane_media_linked corvane_note PkgConfig::CORVANE_BENCH_PULSE)
