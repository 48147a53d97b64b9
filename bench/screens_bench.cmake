corvane_add_benchmark(screens_bench
    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/screens_bench.cpp"
    LIBS corvane_media_linked corvane_documents_linked corvane_main_window corvane_main_windowplugin
         corvane_recording_ui corvane_recording_uiplugin corvane_note corvane_noteplugin corvane_studyplugin
         corvane_ask_ai_ui corvane_ask_ai_uiplugin corvane_home corvane_platform_ui corvane_platform_uiplugin
         Qt6::Quick Qt6::Widgets Qt6::Sql)
