#pragma once

#include <QString>

namespace corvalo::test {

// Absolute path of a file below tests/fixtures.
QString fixturePath(const QString& relative);

} // namespace corvalo::test
