#include "support/TestSupport.h"

namespace corvalo::test {

QString fixturePath(const QString& relative) {
    return QStringLiteral(CORVALO_FIXTURES "/") + relative;
}

} // namespace corvalo::test
