#pragma once

#include "graph/Series.h"
#include "platform/Platform.h"
#include "settings/ClosingSaves.h"
#include "settings/SeriesReadouts.h"
#include "ui/ColorValue.h"
#include "ui/Dialogs.h"

#include <QLocale>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class QSlider;

namespace corvalo {

class OptionsTarget;
class SettingsStore;
class ColorSwatch;
class PreviewLine;

// The settings window. Its controls are the only holder of the display options while the
// program runs: setting a control, by the user or by code, applies it to the main window at
// once, so reading the store into the controls also applies the options.
class frmSettings : public QWidget {
    Q_OBJECT
public:
    // The design's outer size, and the client area inside it.
    static constexpr double kOuterWidth = 6350;
    static constexpr double kOuterHeight = 3350;
    static constexpr double kClientWidth = 6225;
    static constexpr double kClientHeight = 3015;
    // Each width box has a spinner: position p stands for the width 6 - p.
    static constexpr int kWidthBoxes = 4;

    // `owner` is the main window, which the settings window stays with; `dialogs` must outlive
    // the window.
    frmSettings(OptionsTarget& main, QWidget* owner, SettingsStore& store, const Dialogs& dialogs);
    ~frmSettings() override;

    // Creation step: reads the options from the store into the controls.
    void LoadOptions();
    // Start-up pushes every stored option to the main window once more.
    void RestoreOptions();
    void SaveOptions() const;
    // What this window leaves to a close: nothing while it is hidden.
    std::optional<ShownSettings> closingPart(SettingsPlacement placement) const;
    // Holds the outer size at kOuterWidth x kOuterHeight, whatever caused a resize; wider by
    // as much as the frames had to grow to show the longest figures whole.
    void keepOuterSize();
    // Brings the readouts up to date and sizes the window for them before it is shown: a window
    // that changes its size while the window system maps it may not land where it was put.
    void prepareToShow();

    bool IsSeriesShown(int series) const;
    bool IsGridShown() const;

    void setCpuPercentText(const QString& text);
    // The reading as a percentage; a hidden window keeps the number, not its text.
    void setCpuReading(std::int32_t reading);
    void UpdateProcessorReadouts(const SystemInfo& info);
    void UpdateMemoryReadouts(int series, const MemoryCounts& counts);

    // The processor's name, told when the pointer rests on the processor type.
    void setProcessorModel(const QString& name);

    void setPreviewColour(int series, ColorValue colour);
    void setPreviewWidth(int series, int width);

    // The line width a width box stands for: its text when that is a width, else the last
    // good width it held, else the key's default.
    int widthOf(int box) const;

    // Controls, by their design names.
    std::array<QGroupBox*, 4> Frame{}; // Frame1..Frame4
    std::array<QCheckBox*, kSeriesCount> DisplayData{};
    ColorSwatch* Swatch1 = nullptr;
    ColorSwatch* Swatch2 = nullptr;
    ColorSwatch* Swatch3 = nullptr;
    ColorSwatch* Swatch4 = nullptr; // grid
    ColorSwatch* Swatch5 = nullptr; // background
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr; // grid
    QScrollBar* VScroll1 = nullptr;
    QScrollBar* VScroll2 = nullptr;
    QScrollBar* VScroll3 = nullptr;
    QScrollBar* VScroll4 = nullptr;
    PreviewLine* Line1 = nullptr; // preview lines, index 100 of each trace
    PreviewLine* Line2 = nullptr;
    PreviewLine* Line3 = nullptr;
    std::array<QLabel*, 6> lblCPU{};
    std::array<QLabel*, 6> lblPmem{};
    std::array<QLabel*, 8> lblvmem{}; // 7 is the background caption; there is no 6
    QCheckBox* Check1 = nullptr;      // always on top
    QCheckBox* Check2 = nullptr;      // grid shown
    QLabel* Label1 = nullptr;
    QSlider* Slider1 = nullptr;
    std::array<QLabel*, 4> ScaleLabels{}; // Label2..Label5

signals:
    // The user closed the window: it is gone for every other part from now on, and the next
    // use creates it anew.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSeriesFrame(int series);
    void buildGridFrame();
    void buildWindowControls();
    void connectHandlers();
    void describeControls();
    bool readoutsShown() const;
    void showPeriodTip();

    enum class OptionsReading { AtCreation, AtStartUp };
    void readOptions(OptionsReading reading);
    void setSeriesControls(int series);
    void setSeriesPreview(int series);
    void setWidthBox(int box, const QString& text);
    void setSpinnerFromBox(int box);
    void setGridControls();

    // Handlers.
    void DisplayData_Click(int series);
    void Swatch_Click(ColorSwatch& swatch, const std::function<void(ColorValue)>& apply);
    void Text_Change(int box);
    void VScroll_Change(int box);
    std::optional<ColorValue> askColour(ColorValue initial);

    std::array<ColorSwatch*, kWidthBoxes> widthSwatches() const;
    std::array<QLineEdit*, kWidthBoxes> widthBoxes() const;
    std::array<QScrollBar*, kWidthBoxes> spinners() const;
    std::array<PreviewLine*, kSeriesCount> previewLines() const;

    OptionsTarget& main_;
    SettingsStore& store_;
    const Dialogs& dialogs_;
    QLocale locale_;
    std::array<std::optional<int>, kWidthBoxes> goodWidths_{};
    bool closing_ = false;
    bool preparingToShow_ = false;
    SeriesReadouts readouts_{{Frame, lblCPU, lblPmem, lblvmem},
                             locale_,
                             [this] { return readoutsShown(); },
                             [this] { keepOuterSize(); }};
};

// What a close writes, with the settings window's part taken from `settings` where it exists.
void saveClosingState(SettingsStore& store, const std::optional<TwipRect>& mainPlacement,
                      const frmSettings* settings, SettingsPlacement settingsPlacement);

} // namespace corvalo
