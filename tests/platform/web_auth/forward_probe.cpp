// A second launch as the app makes it: claims the instance named by the first
// argument with the remaining arguments. Exit 0 when they were forwarded, 2
// when this process became the running instance, 3 when neither worked.
//
// With "--before-start" after the name, only the hand-over main() tries before
// the application object exists, and no such object is ever made: exit 0 when
// forwarded, 4 when not.
#include "platform/web_auth/SingleInstance.h"

#include <QCoreApplication>

int main(int argc, char *argv[]) {
    if (argc >= 3 && qstrcmp(argv[2], "--before-start") == 0) {
        QStringList arguments;
        for (int i = 3; i < argc; ++i) {
            arguments.append(QString::fromLocal8Bit(argv[i]));
        }
        const bool forwarded = SingleInstance::forwardBeforeStart(QString::fromLocal8Bit(argv[1]), arguments);
        return QCoreApplication::instance() == nullptr && forwarded ? 0 : 4;
    }
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        return 64;
    }
    SingleInstance instance(arguments.takeFirst());
    switch (instance.claim(arguments)) {
    case SingleInstance::Role::forwarded:
        return 0;
    case SingleInstance::Role::primary:
        return 2;
    case SingleInstance::Role::alone:
        break;
    }
    return 3;
}
