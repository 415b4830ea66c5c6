#pragma once

#include "settings/IniDocument.h"

namespace corvalo::test {

// What an INI document does with its bytes, for tests of how often it reads them.
class IniDocumentParts {
public:
    // How often the bytes were parsed, since the document was first read.
    static int parses(const IniDocument& document) { return document.parses_; }
};

} // namespace corvalo::test
