#pragma once

#include <QtQml/qqmlextensionplugin.h>

// The app's QML modules are linked in, not loaded: a program that shows the
// app's windows (the app, and tests that assemble it) includes this once to
// register them all.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ServicesPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_SyncPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MainWindowPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AskAIPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_DictationUiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_RecordingUiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_TasksPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NotePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_StudyPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_OnboardingPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MeetingsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_HomeDashboardPlugin)
