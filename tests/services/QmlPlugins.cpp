#include <QtQml/qqmlextensionplugin.h>

// The statically linked QML modules the tests import.
Q_IMPORT_QML_PLUGIN(Corvane_ServicesPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
