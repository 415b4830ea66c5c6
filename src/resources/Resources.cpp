#include "resources/Resources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE declares a function of the global namespace, so it cannot be used inside one.
static void registerResources() {
    Q_INIT_RESOURCE(resources);
}

namespace corvalo {

void initResources() {
    registerResources();
}

} // namespace corvalo
