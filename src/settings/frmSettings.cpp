// The settings window's composition: frames, option controls and readout labels.

#include "settings/frmSettings.h"

#include "graph/PlotModel.h"
#include "probes/Readouts.h"
#include "settings/ColorSwatch.h"
#include "settings/ValueForms.h"
#include "ui/Controls.h"
#include "ui/Fonts.h"
#include "ui/Twips.h"
#include "ui/WindowFrame.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>

namespace corvalo {

namespace {

constexpr ColorValue kReadoutBlue = 0x00FF0000;
constexpr ColorValue kDesignGreyColour = 0x00404040;
constexpr int kSpinnerPositions = 10;

// A figure wider than its frame is set smaller, down to the size of the fixed captions, rather
// than cut off at the frame's edge: the address space of a 64-bit process alone runs to twelve
// digits of kilobytes. Whatever still does not fit is clipped at the right, so the kilobytes
// stay readable, and the full figure is at hand as the tooltip.
void fitToFrame(QLabel* label) {
    constexpr double kStepPoints = 0.25;
    QFont font = windowFont();
    const double smallest = smallFont().pointSizeF();
    const int room = label->parentWidget()->contentsRect().right() - label->x();
    const auto advance = [&] { return QFontMetrics(font).horizontalAdvance(label->text()); };
    while (font.pointSizeF() - kStepPoints >= smallest && advance() > room)
        font.setPointSizeF(font.pointSizeF() - kStepPoints);
    label->setFont(font);
    label->setToolTip(advance() > room ? label->text() : QString());
    label->adjustSize();
}

QLineEdit* makeWidthBox(QWidget* parent, double left, double top) {
    auto* box = new QLineEdit(QStringLiteral("1"), parent);
    box->setAlignment(Qt::AlignCenter);
    box->setTextMargins(0, 0, 0, 0);
    placeRect(box, left, top, 200, 285);
    return box;
}

QScrollBar* makeSpinner(QWidget* parent, double left, double top) {
    auto* spinner = new QScrollBar(Qt::Vertical, parent);
    spinner->setRange(0, kSpinnerPositions);
    spinner->setSingleStep(1);
    spinner->setPageStep(1);
    spinner->setValue(0);
    placeRect(spinner, left, top, 200, 360);
    return spinner;
}

const std::array<const char*, 6> kCpuCaptions{"Processor Type:",       "Unknown",
                                              "Number of Processors:", "Unknown",
                                              "Percent Usage:",        kCpuDesignCaption.data()};
const std::array<const char*, 6> kPmemCaptions{"Total Memory:",      "0 K (0 MB)",
                                               "Memory in Use:",     "0 K (0 MB)",
                                               "Available  Memory:", "0 K (0 MB)"};
const std::array<const char*, 6> kVmemCaptions{"Total Memory:",     "0 K (0 MB)",
                                               "Memory in Use:",    "0 K (0 MB)",
                                               "Available Memory:", "0 K (0 MB)"};

} // namespace

frmSettings::frmSettings(OptionsTarget& main, QWidget* owner, SettingsStore& store,
                         const Dialogs& dialogs)
    : QWidget(owner,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      main_(main), store_(store), dialogs_(dialogs), locale_(QLocale::system()) {
    setWindowTitle(QStringLiteral("Settings"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/icon-32.png")));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(windowFont());
    for (int s = 0; s < kSeriesCount; ++s)
        buildSeriesFrame(s);
    buildGridFrame();
    buildWindowControls();
    connectHandlers();
    keepOuterSize();
}

frmSettings::~frmSettings() = default;

void frmSettings::buildSeriesFrame(int series) {
    const std::array<const char*, kSeriesCount> titles{"CPU Usage", "Physical Memory",
                                                       "Virtual Memory"};
    auto* frame = new QGroupBox(QString::fromLatin1(titles[series]), this);
    placeRect(frame, 120 + 2040.0 * series, 120, 1900, 2020);
    Frame[series] = frame;

    DisplayData[series] = new QCheckBox(QStringLiteral("Show"), frame);
    DisplayData[series]->setChecked(true);
    placeRect(DisplayData[series], 120, 240, 735, 255);

    auto* swatch = new ColorSwatch(kDesignTraceColours[series], frame);
    placeRect(swatch, 1200, 200, 200, 285);
    QLineEdit* box = makeWidthBox(frame, 1395, 200);
    QScrollBar* spinner = makeSpinner(frame, series == PmemSeries ? 1560 : 1590, 170);

    auto* preview = new PreviewLine(kDesignTraceColours[series], frame);
    placeRect(preview, 120, 560, 1680, 80);

    const auto& captions = series == CpuSeries    ? kCpuCaptions
                           : series == PmemSeries ? kPmemCaptions
                                                  : kVmemCaptions;
    const std::array<double, 6> tops{720, 900, 1140, 1320, 1560, 1740};
    std::array<QLabel*, 6> labels{};
    for (int i = 0; i < 6; ++i) {
        const bool figure = i % 2 == 1;
        labels[i] =
            makeLabel(frame, QString::fromLatin1(captions[i]), figure ? windowFont() : smallFont());
        if (figure)
            setTextColour(labels[i], kReadoutBlue);
        placeAt(labels[i], 120, tops[i]);
    }

    switch (series) {
    case CpuSeries:
        Swatch1 = swatch, Text1 = box, VScroll1 = spinner, Line1 = preview;
        lblCPU = labels;
        break;
    case PmemSeries:
        Swatch2 = swatch, Text2 = box, VScroll2 = spinner, Line2 = preview;
        lblPmem = labels;
        break;
    default:
        Swatch3 = swatch, Text3 = box, VScroll3 = spinner, Line3 = preview;
        std::copy(labels.begin(), labels.end(), lblvmem.begin());
        break;
    }
}

void frmSettings::buildGridFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Grid"), this);
    placeRect(frame, 120, 2160, 1935, 735);
    Frame[3] = frame;
    Check2 = new QCheckBox(QStringLiteral("Show"), frame);
    Check2->setChecked(true);
    placeRect(Check2, 120, 240, 855, 255);
    Swatch4 = new ColorSwatch(kDesignGreyColour, frame);
    placeRect(Swatch4, 1200, 240, 200, 285);
    Text4 = makeWidthBox(frame, 1395, 240);
    VScroll4 = makeSpinner(frame, 1560, 210);
}

void frmSettings::buildWindowControls() {
    Swatch5 = new ColorSwatch(kDesignGreyColour, this);
    placeRect(Swatch5, 2160, 2240, 200, 285);
    lblvmem[7] = makeLabel(this, QStringLiteral("Background Color"), windowFont());
    placeAt(lblvmem[7], 2400, 2250);

    Check1 = new QCheckBox(QStringLiteral("Always on Top"), this);
    placeRect(Check1, 2160, 2640, 1455, 255);

    Label1 = makeLabel(this, QStringLiteral("Refresh Rate (seconds)"), windowFont());
    placeAt(Label1, 4200, 2230);
    Slider1 = new QSlider(Qt::Horizontal, this);
    Slider1->setRange(kMinRefreshPeriod, kMaxRefreshPeriod);
    Slider1->setSingleStep(10);
    Slider1->setPageStep(100);
    Slider1->setTickPosition(QSlider::TicksBelow);
    Slider1->setTickInterval(1000);
    placeRect(Slider1, 3960, 2420, 2175, 300);
    Slider1->installEventFilter(this);

    const std::array<const char*, 4> scale{"0.01", "1.0", "2.0", "3.0"};
    const std::array<double, 4> lefts{3960, 4600, 5250, 5875};
    for (int i = 0; i < 4; ++i) {
        ScaleLabels[i] = makeLabel(this, QString::fromLatin1(scale[i]), smallFont());
        placeAt(ScaleLabels[i], lefts[i], 2730);
    }
}

void frmSettings::keepOuterSize() {
    setOuterSize(*this, kOuterWidth, kOuterHeight, true);
}

void frmSettings::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    keepOuterSize();
}

void frmSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    keepOuterSize();
    sizeReadouts();
}

// ---- readouts -------------------------------------------------------------------------

void frmSettings::showReadout(QLabel* label, const QString& text) {
    label->setText(text);
    // Sizing a label lays its text out; while nobody can see it that waits for the showing.
    if (isVisible())
        fitToFrame(label);
    else
        readoutsNeedSizing_ = true;
}

void frmSettings::sizeReadouts() {
    if (!readoutsNeedSizing_)
        return;
    readoutsNeedSizing_ = false;
    for (int series = 0; series < kSeriesCount; ++series) {
        const std::array<QLabel*, 6> labels = readoutLabels(series);
        for (int figure : {1, 3, 5})
            fitToFrame(labels[figure]);
    }
}

void frmSettings::setCpuPercentText(const QString& text) {
    showReadout(lblCPU[5], text);
}

void frmSettings::UpdateProcessorReadouts(const SystemInfo& info) {
    if (shownSystemInfo_ && shownSystemInfo_->processorType == info.processorType &&
        shownSystemInfo_->processorCount == info.processorCount)
        return;
    shownSystemInfo_ = info;
    showReadout(lblCPU[1], processorTypeText(info.processorType));
    showReadout(lblCPU[3], QString::number(info.processorCount));
}

void frmSettings::UpdateMemoryReadouts(int series, const MemoryCounts& counts) {
    auto& shown = shownMemory_[series];
    if (shown && shown->total == counts.total && shown->available == counts.available)
        return;
    shown = counts;
    const MemoryReadoutTexts texts = memoryReadoutTexts(counts, locale_);
    const std::array<QLabel*, 6> labels = readoutLabels(series);
    showReadout(labels[1], texts.total);
    showReadout(labels[3], texts.inUse);
    showReadout(labels[5], texts.available);
}

std::array<QLabel*, 6> frmSettings::readoutLabels(int series) const {
    if (series == PmemSeries)
        return lblPmem;
    if (series == CpuSeries)
        return lblCPU;
    std::array<QLabel*, 6> labels{};
    std::copy_n(lblvmem.begin(), 6, labels.begin());
    return labels;
}

// ---- control sets ---------------------------------------------------------------------

std::array<ColorSwatch*, frmSettings::kWidthBoxes> frmSettings::widthSwatches() const {
    return {Swatch1, Swatch2, Swatch3, Swatch4};
}

std::array<QLineEdit*, frmSettings::kWidthBoxes> frmSettings::widthBoxes() const {
    return {Text1, Text2, Text3, Text4};
}

std::array<QScrollBar*, frmSettings::kWidthBoxes> frmSettings::spinners() const {
    return {VScroll1, VScroll2, VScroll3, VScroll4};
}

std::array<PreviewLine*, kSeriesCount> frmSettings::previewLines() const {
    return {Line1, Line2, Line3};
}

void frmSettings::setPreviewColour(int series, ColorValue colour) {
    previewLines()[series]->setColour(colour);
}

void frmSettings::setPreviewWidth(int series, int width) {
    previewLines()[series]->setLineWidth(width);
}

} // namespace corvalo
