#pragma once

#include "support/FakePlatform.h"

#include <QTemporaryDir>

#include <memory>

class QWidget;

namespace corvalo {
class frmMain;
class frmSettings;
class SettingsStore;
} // namespace corvalo

namespace corvalo::pictures {

// The program's own windows, started on a first run over a made-up machine that has been
// busy for a while: every trace full, the readouts filled. The windows are shown (offscreen,
// on a screen whose device pixel ratio is `scale`) and their timers stopped, so nothing moves
// while they are photographed.
class HelpScene {
public:
    explicit HelpScene(int scale);
    ~HelpScene();
    HelpScene(const HelpScene&) = delete;
    HelpScene& operator=(const HelpScene&) = delete;

    frmMain& main() { return *main_; }
    frmSettings& settings();

private:
    void start();
    void feedSamples();
    void checkRatio(const QWidget& window) const;

    int scale_;
    QTemporaryDir dir_; // the settings of this run stay out of the user's own
    FakePlatform platform_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<frmMain> main_;
};

} // namespace corvalo::pictures
