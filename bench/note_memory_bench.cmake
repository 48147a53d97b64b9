# A Google Test program over the note screen tests' fixture; not run by CTest.
add_executable(note_memory_bench
    "${CMAKE_CURRENT_SOURCE_DIR}/note_memory_bench.cpp"
    "${PROJECT_SOURCE_DIR}/tests/backend/BackendFixture.cpp"
    "${PROJECT_SOURCE_DIR}/tests/main_window/FakeConnectivity.h")
target_include_directories(note_memory_bench PRIVATE
    "${PROJECT_SOURCE_DIR}/tests/note" "${PROJECT_SOURCE_DIR}/tests/backend" "${PROJECT_SOURCE_DIR}/tests/home"
    "${PROJECT_SOURCE_DIR}/tests/main_window")
target_link_libraries(note_memory_bench PRIVATE corvane_flags corvane_warnings corvane_test_support
    corvane_media_linked corvane_note corvane_noteplugin corvane_studyplugin corvane_main_window corvane_main_windowplugin
    corvane_ask_ai_ui corvane_ask_ai_uiplugin corvane_home corvane_platform_ui corvane_platform_uiplugin
    Qt6::Quick Qt6::Test Qt6::Sql Qt6::Pdf)
set_target_properties(note_memory_bench PROPERTIES AUTOMOC ON)
