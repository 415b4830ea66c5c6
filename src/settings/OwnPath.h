#pragma once

#include <QString>

// Whether the settings file is the user's own to read and write. Its folder may lie in a folder
// that others can write into (an XDG_CONFIG_HOME in a shared place); another user could then
// put a folder of theirs, or a link to one of the user's other files, where the settings file
// is looked for, and the program would write its sections into whatever that names.
namespace corvalo::ini {

struct OwnPath {
    // Where `path` leads now, every link on the way followed; empty when it is refused.
    QString resolved;
    // Why the file is not the user's own to use; empty when it is.
    QString refusal;
};

// Checks the file at `path`, its folder and the folder that holds that one (for the user's
// file: the configuration folder, its "Corvalo" folder and the file). Each one that exists
// must be the user's or root's, and so must every link met on the way to any of them, wherever
// it lies; what does not exist yet is made by the user later, and is no reason to refuse.
OwnPath checkOwnPath(const QString& path);

} // namespace corvalo::ini
