# Shared build helpers.

set(CORVANE_SRC_DIR "${PROJECT_SOURCE_DIR}/src")

option(CORVANE_UNITY_BUILD "Build each area library as combined units" ON)

# Warnings for our own sources (linked privately, so Qt's generated code is spared).
add_library(corvane_warnings INTERFACE)
target_compile_options(corvane_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow)

# Settings every target shares: include root, definitions, sanitizers in Debug.
add_library(corvane_flags INTERFACE)
target_compile_options(corvane_flags INTERFACE $<$<CONFIG:Debug>:-fsanitize=address,undefined>)
target_link_options(corvane_flags INTERFACE $<$<CONFIG:Debug>:-fsanitize=address,undefined>)
target_compile_definitions(corvane_flags INTERFACE
    QT_NO_KEYWORDS_FOR_COROUTINES
    CORVANE_VERSION="${PROJECT_VERSION}"
    CORVANE_BUILD_NUMBER="${CORVANE_BUILD_NUMBER}"
    CORVANE_DEFAULT_API_BASE_URL="${CORVANE_API_BASE_URL}")
target_include_directories(corvane_flags INTERFACE "${CORVANE_SRC_DIR}")

# add_subdirectory() for every child folder of DIR that has a CMakeLists.txt,
# in name order (target_link_libraries resolves names later, so order is free).
function(corvane_add_subdirectories dir)
    file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}/${dir}"
        "${PROJECT_SOURCE_DIR}/${dir}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        set(path "${PROJECT_SOURCE_DIR}/${dir}/${child}")
        if(IS_DIRECTORY "${path}" AND EXISTS "${path}/CMakeLists.txt"
                AND NOT "${dir}/${child}" MATCHES "^(src/platform|tests/platform|tests/support)$")
            add_subdirectory("${path}")
        endif()
    endforeach()
endfunction()

# corvane_add_library(<target> SOURCES ... [LIBS ...])
# A static library of one area or platform facility.
function(corvane_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    # Built as a few combined units: the Qt and coroutine headers are parsed once per
    # batch instead of once per file, which cuts the compiler's time several-fold.
    # File-local names must therefore be unique within an area.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${CORVANE_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
    target_link_libraries(${name} PUBLIC corvane_flags ${ARG_LIBS})
    target_link_libraries(${name} PRIVATE corvane_warnings)
endfunction()

# How many times slower than a normal build the tests run: under the
# sanitizers (a Debug build, or the flags scripts/test --sanitize sets) several
# times, the cases that render and capture screens most of all. Each test case's
# time limit, and the end-to-end test's waits, scale with it.
set(CORVANE_TEST_SLOWNESS 1)
string(TOUPPER "${CMAKE_BUILD_TYPE}" corvane_build_type)
if(corvane_build_type STREQUAL "DEBUG"
        OR "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${corvane_build_type}}" MATCHES "-fsanitize=")
    set(CORVANE_TEST_SLOWNESS 5)
endif()
math(EXPR CORVANE_TEST_TIMEOUT "120 * ${CORVANE_TEST_SLOWNESS}")

# corvane_add_test(<target> SOURCES ... [LIBS ...] [WRAPPER cmd args...] [TEST_PREFIX text])
# One GoogleTest executable; each case becomes a CTest test (named with
# TEST_PREFIX first). WRAPPER runs the executable (listing and each case) under
# a command, e.g. a script that starts a private D-Bus or PulseAudio daemon first.
function(corvane_add_test name)
    cmake_parse_arguments(ARG "" "TEST_PREFIX" "SOURCES;LIBS;WRAPPER" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE corvane_test_support corvane_warnings ${ARG_LIBS})
    if(ARG_WRAPPER)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_WRAPPER}")
    endif()
    gtest_discover_tests(${name}
        TEST_PREFIX "${ARG_TEST_PREFIX}"
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${CORVANE_TEST_TIMEOUT})
endfunction()

# corvane_add_benchmark(<target> SOURCES ... [LIBS ...]): built, not run by CTest.
function(corvane_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE corvane_flags corvane_warnings benchmark::benchmark ${ARG_LIBS})
endfunction()

# corvane_add_qml_module(<target> <qt_add_qml_module arguments...>)
# qt_add_qml_module, with Qt's generated QML cache code spared our warnings.
# Files land under qrc:/<URI with dots as slashes>/ (Qt 6.4), e.g. qrc:/Corvane/Home/qml/HomeView.qml.
function(corvane_add_qml_module target)
    qt_add_qml_module(${target} ${ARGN})
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        if(source MATCHES "/\\.rcc/qmlcache/")
            set_source_files_properties("${source}" PROPERTIES COMPILE_OPTIONS "-Wno-shadow")
        endif()
    endforeach()
endfunction()
