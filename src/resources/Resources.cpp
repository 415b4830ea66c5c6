#include "resources/Resources.h"

#include <QString>
#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE declares a function of the global namespace, so it cannot be used inside one.
static void registerResources() {
    Q_INIT_RESOURCE(resources);
}

namespace corvalo {

void initResources() {
    registerResources();
}

QIcon programIcon() {
    QIcon icon;
    for (const int size : kIconSizes)
        icon.addFile(QStringLiteral(":/pictures/icon-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace corvalo
