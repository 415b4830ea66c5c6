#include "platform/PlatformLog.h"

namespace corvalo {

// Its messages are info and debug only, which this threshold keeps off by default.
Q_LOGGING_CATEGORY(lcPlatform, "corvalo.platform", QtWarningMsg)

} // namespace corvalo
