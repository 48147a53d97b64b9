// A second launch as the app makes it: claims the instance named by the first
// argument with the remaining arguments. Exit 0 when they were forwarded, 2
// when this process became the running instance, 3 when neither worked.
#include "platform/web_auth/SingleInstance.h"

#include <QCoreApplication>

int main(int argc, char *argv[]) {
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
