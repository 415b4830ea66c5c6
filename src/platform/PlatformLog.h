#pragma once

#include <QLoggingCategory>

namespace corvalo {

// Why a /proc file could not be opened, read or made sense of, and when it can be again.
// Silent unless turned on, for instance with QT_LOGGING_RULES="corvalo.platform=true".
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

} // namespace corvalo
