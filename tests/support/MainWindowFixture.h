#pragma once

#include "app/frmMain.h"
#include "settings/SettingsStore.h"
#include "support/FakePlatform.h"
#include "support/MainWindowParts.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace corvalo::test {

// A real main window over the fake platform and a settings file of its own, with both
// dialogs answered by the test.
struct MainWindowFixture {
    QTemporaryDir dir;
    QString settingsPath = dir.filePath(QStringLiteral("Corvalo.conf"));
    FakePlatform platform;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<frmMain> main;

    QStringList messages;
    // For each message: whether it belonged to a window that was showing at the time.
    QList<bool> messagesOverShownWindow;
    // Runs while a message box is open, as the box's own event loop would run timers.
    std::function<void()> whileMessageShows;
    std::optional<ColorValue> colourAnswer; // nothing: the user cancels
    int colourDialogs = 0;
    std::optional<ColorValue> colourDialogInitial; // the colour the last dialog opened with
    int processEnds = 0;
    // What the window system lets the windows do; X11's unless a test says otherwise.
    WindowSystemTraits windowSystem;

    MainWindowFixture() { store = std::make_unique<SettingsStore>(settingsPath); }

    // Writes raw key=value lines under a section before the window reads the store.
    void seed(const QString& section, const QString& key, const QString& text) {
        store->WriteSetting(section, key, text);
        store->sync();
    }

    frmMain& create() {
        Dialogs dialogs;
        dialogs.showMessage = [this](QWidget* parent, const QString& text) {
            messages << text;
            messagesOverShownWindow << (parent && parent->isVisible());
            if (whileMessageShows)
                whileMessageShows();
        };
        dialogs.pickColour = [this](ColorValue initial, QWidget*) {
            ++colourDialogs;
            colourDialogInitial = initial;
            return colourAnswer;
        };
        main = std::make_unique<frmMain>(platform, *store, dialogs);
        main->setWindowSystem(windowSystem);
        main->setProcessEnder([this] { ++processEnds; });
        return *main;
    }

    // Start-up without the splash's wait: the main window ends up shown, as after the
    // hand-over.
    frmMain& start() {
        create();
        main->Form_Load();
        parts(*main).Timer1.stop();
        parts(*main).tmrRefresh.stop();
        if (frmSplash* splash = main->existingSplashWindow()) {
            splash->Timer1_Timer();
            splash->Timer1_Timer();
        }
        return *main;
    }

    // Start-up and hand-over with the events that showing the window brings (its activation)
    // delivered, and the windows closed meanwhile gone.
    frmMain& startShown() {
        start();
        QCoreApplication::processEvents();
        runDeferredDeletes();
        return *main;
    }

    static void runDeferredDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            main->Timer1_Timer();
    }

    // Starts from a copy of a settings file, as one left by an earlier run or edited by hand.
    void useSettingsFile(const QString& path) {
        store.reset();
        QFile::remove(settingsPath);
        QFile::copy(path, settingsPath);
        QFile::setPermissions(settingsPath, QFile::ReadOwner | QFile::WriteOwner);
        store = std::make_unique<SettingsStore>(settingsPath);
    }

    // The next run on the same settings file: a new store under a new main window.
    frmMain& restart() {
        main.reset();
        store.reset();
        store = std::make_unique<SettingsStore>(settingsPath);
        return start();
    }

    // The Settings button: the settings window showing beside the main window.
    frmSettings& showSettings() {
        main->Command3_Click();
        return *main->existingSettingsWindow();
    }

    // Reads the settings file afresh, as the next run would.
    QString stored(const QString& section, const QString& key) {
        SettingsStore reader(settingsPath);
        return reader.ReadSetting(section, key, QStringLiteral("<none>"));
    }
};

} // namespace corvalo::test
