#include "app/DisplayLoss.h"

#include <QtGlobal>

#include <cstdlib>
#include <utility>

namespace corvalo {

namespace {

// The save of the living guard; empty while there is none. All on the GUI thread, which is the
// one that calls exit() on a lost display.
std::function<void()>& pendingSave() {
    static std::function<void()> save;
    return save;
}

extern "C" void saveBeforeExit() {
    // Taken out first: a save that ends in exit() itself must not run again.
    const std::function<void()> save = std::exchange(pendingSave(), nullptr);
    if (save)
        save();
}

} // namespace

DisplayLossGuard::DisplayLossGuard(std::function<void()> save) {
    // Made before the registration below, the slot is destroyed only after exit() ran it.
    std::function<void()>& slot = pendingSave();
    Q_ASSERT(!slot);
    static const bool registered = std::atexit(saveBeforeExit) == 0;
    if (registered)
        slot = std::move(save);
}

DisplayLossGuard::~DisplayLossGuard() {
    pendingSave() = nullptr;
}

} // namespace corvalo
