// The settings window's composition: frames, option controls and readout labels.

#include "settings/frmSettings.h"

#include "graph/PlotModel.h"
#include "probes/Readouts.h"
#include "settings/ColorSwatch.h"
#include "settings/OptionsTarget.h"
#include "settings/ValueForms.h"
#include "ui/Controls.h"
#include "ui/Fonts.h"
#include "ui/ProgramLocale.h"
#include "ui/TaskbarHint.h"
#include "ui/Twips.h"
#include "ui/WindowFrame.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <limits>

namespace corvalo {

namespace {

constexpr ColorValue kReadoutBlue = 0x00FF0000;
constexpr int kSpinnerPositions = 10;

QLineEdit* makeWidthBox(QWidget* parent, double left, double top) {
    auto* box = new QLineEdit(QStringLiteral("1"), parent);
    box->setAlignment(Qt::AlignCenter);
    box->setTextMargins(0, 0, 0, 0);
    // The box holds whatever text the store or the user gives it, as it is: a line edit cuts
    // anything past 32767 characters otherwise.
    box->setMaxLength(std::numeric_limits<int>::max());
    placeRect(box, left, top, 200, 285);
    return box;
}

QScrollBar* makeSpinner(QWidget* parent, double left, double top) {
    auto* spinner = new WidthSpinner(parent);
    spinner->setRange(0, kSpinnerPositions);
    spinner->setSingleStep(1);
    spinner->setPageStep(1);
    spinner->setValue(0);
    placeRect(spinner, left, top, 200, 360);
    return spinner;
}

// The captions of each frame's readouts; the figures between them come from the readouts.
const std::array<const char*, 3> kCpuCaptions{
    QT_TRANSLATE_NOOP("corvalo::frmSettings", "Processor Type:"),
    QT_TRANSLATE_NOOP("corvalo::frmSettings", "Number of Processors:"),
    QT_TRANSLATE_NOOP("corvalo::frmSettings", "Percent Usage:")};
const std::array<const char*, 3> kPmemCaptions{
    QT_TRANSLATE_NOOP("corvalo::frmSettings", "Total Memory:"),
    QT_TRANSLATE_NOOP("corvalo::frmSettings", "Memory in Use:"),
    QT_TRANSLATE_NOOP("corvalo::frmSettings", "Available  Memory:")};
const std::array<const char*, 3> kVmemCaptions{
    QT_TRANSLATE_NOOP("corvalo::frmSettings", "Total Memory:"),
    QT_TRANSLATE_NOOP("corvalo::frmSettings", "Memory in Use:"),
    QT_TRANSLATE_NOOP("corvalo::frmSettings", "Available Memory:")};

// ---- what keyboard users and screen readers meet ------------------------------------------

// Each figure reads together with its caption, as one line: "Total Memory: 0 K (0 MB)". The
// name is made when a screen reader asks, so a figure that changes on every tick costs nothing
// more; a label that changes its text tells a screen reader so by itself.
const char* const kCaptionProperty = "corvalo.caption";

QString readoutAccessibleName(const QString& caption, const QString& figure) {
    return caption.simplified() + QLatin1Char(' ') + figure.simplified();
}

// The line each width row sets, as a name leads ("CPU line") and as it goes on ("... the CPU
// line"); a translation of the second carries its article, where the language needs one.
struct SentenceText {
    const char* source;
    const char* comment; // tells the translator the text goes inside a sentence
};
struct LineNames {
    const char* leading;
    SentenceText inText;
};
constexpr std::array<LineNames, frmSettings::kWidthBoxes> kLineNames{{
    {QT_TRANSLATE_NOOP("corvalo::frmSettings", "CPU line"),
     QT_TRANSLATE_NOOP3("corvalo::frmSettings", "CPU line", "in a sentence")},
    {QT_TRANSLATE_NOOP("corvalo::frmSettings", "Physical memory line"),
     QT_TRANSLATE_NOOP3("corvalo::frmSettings", "physical memory line", "in a sentence")},
    {QT_TRANSLATE_NOOP("corvalo::frmSettings", "Virtual memory line"),
     QT_TRANSLATE_NOOP3("corvalo::frmSettings", "virtual memory line", "in a sentence")},
    {QT_TRANSLATE_NOOP("corvalo::frmSettings", "Grid line"),
     QT_TRANSLATE_NOOP3("corvalo::frmSettings", "grid", "in a sentence")},
}};

class ReadoutAccessible : public QAccessibleWidget {
public:
    ReadoutAccessible(QLabel* figure, const QLabel* caption)
        : QAccessibleWidget(figure, QAccessible::StaticText), caption_(caption) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || caption_ == nullptr)
            return QAccessibleWidget::text(t);
        return readoutAccessibleName(caption_->text(), static_cast<QLabel*>(widget())->text());
    }

private:
    QPointer<const QLabel> caption_;
};

QAccessibleInterface* readoutAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String("QLabel"))
        return nullptr;
    auto* caption = qobject_cast<QLabel*>(object->property(kCaptionProperty).value<QObject*>());
    return caption ? new ReadoutAccessible(static_cast<QLabel*>(object), caption) : nullptr;
}

// A figure made to read with its caption. It starts without text: a label given its text
// already has the interface it will keep.
QLabel* makeFigure(QWidget* parent, QLabel* caption, const QString& text) {
    static const bool factoryInstalled = (QAccessible::installFactory(readoutAccessible), true);
    Q_UNUSED(factoryInstalled);
    QLabel* figure = makeLabel(parent, QString(), windowFont());
    figure->setProperty(kCaptionProperty, QVariant::fromValue<QObject*>(caption));
    caption->setBuddy(figure);
    figure->setText(text);
    figure->adjustSize();
    setTextColour(figure, kReadoutBlue);
    return figure;
}

// A check box placed at the design's size, widened to the right for a caption longer than the
// design's (a translation's) as far as the caption needs, never past `limit` twips.
void placeCheckBox(QCheckBox* box, double left, double top, double width, double limit) {
    placeRect(box, left, top, width, 255);
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const int room =
        box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
    const int missing = box->fontMetrics().horizontalAdvance(box->text()) - room;
    if (missing > 0)
        box->resize(std::min(box->width() + missing, twips::toPixels(limit) - box->x()),
                    box->height());
}

void describe(QWidget* widget, const QString& name, const QString& description = {}) {
    widget->setAccessibleName(name);
    if (!description.isEmpty())
        widget->setAccessibleDescription(description);
}

} // namespace

// Names, descriptions and the Tab order: per frame its Show box, swatch, width box and spinner,
// then the grid's frame likewise, the background swatch, "Always on Top" and the slider.
void frmSettings::describeControls() {
    const std::array<QCheckBox*, kWidthBoxes> shows{DisplayData[CpuSeries], DisplayData[PmemSeries],
                                                    DisplayData[VmemSeries], Check2};
    const auto swatches = widthSwatches();
    const auto boxes = widthBoxes();
    const auto spins = spinners();
    QList<QWidget*> order;
    for (int b = 0; b < kWidthBoxes; ++b) {
        const QString line = tr(kLineNames[b].leading);
        const QString inText = tr(kLineNames[b].inText.source, kLineNames[b].inText.comment);
        describe(shows[b], tr("Show %1").arg(inText), tr("Draws the %1 on the graph").arg(inText));
        describe(swatches[b], tr("%1 colour").arg(line), tr("Opens the colour dialog"));
        describe(boxes[b], tr("%1 width").arg(line),
                 tr("In pixels, 1 to %1").arg(locale_.toString(kMaxLineWidth)));
        describe(spins[b], tr("%1 width spinner").arg(line),
                 tr("Up for a wider line, down for a thinner one, %1 to %2")
                     .arg(locale_.toString(1), locale_.toString(kSpinnerMaxWidth)));
        static_cast<WidthSpinner*>(spins[b])->setWidthAccess(
            [this, b] { return widthOf(b); },
            [this, b](int width) { setWidthBox(b, QString::number(width)); });
        order << shows[b] << swatches[b] << boxes[b] << spins[b];
    }
    describe(Swatch5, tr("Background colour"), tr("Opens the colour dialog"));
    lblvmem[7]->setBuddy(Swatch5);
    describe(Check1, Check1->text(), tr("Keeps the main window in front of other windows"));
    Label1->setBuddy(Slider1);
    // showPeriodTip() keeps the description with the slider's value.
    describe(Slider1, tr("Refresh rate"), periodTipText(Slider1->value(), locale_));
    order << Swatch5 << Check1 << Slider1;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

frmSettings::frmSettings(OptionsTarget& main, QWidget* owner, SettingsStore& store,
                         const Dialogs& dialogs)
    // A window of its own, not a dialog: Qt makes a dialog transient for its owner, and a
    // window manager keeps a transient window in the owner's layer, above every other program
    // while the main window stays on top. It is decorated as a tool window when shown.
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      main_(main), store_(store), dialogs_(dialogs), locale_(programLocale()) {
    setWindowTitle(tr("Settings"));
    setAccessibleRole(this, QAccessible::Dialog);
    keepLeftToRight(this);
    // The icon is the main window's, which a child window takes over. An icon of its own,
    // made anew with every creation of the window, would leave a copy of its picture in Qt's
    // pixmap cache each time the window shows.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(windowFont());
    for (int s = 0; s < kSeriesCount; ++s)
        buildSeriesFrame(s);
    buildGridFrame();
    buildWindowControls();
    readouts_.fitLongestFigures();
    if (!main.canStayOnTop()) {
        // The box still holds and saves the user's choice for the next X11 session.
        Check1->setEnabled(false);
        Check1->setToolTip(tr(
            "Not available here: this window system decides by itself which window is in front"));
    }
    connectHandlers();
    describeControls();
    // Escape closes the window as its close box does, saving what that saves.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    keepOuterSize();
    // Sized before it is framed, the window keeps its outer size once the frame arrives.
    connect(new FrameWatcher(*this), &FrameWatcher::frameChanged, this,
            &frmSettings::keepOuterSize);
}

frmSettings::~frmSettings() = default;

void frmSettings::buildSeriesFrame(int series) {
    const std::array<const char*, kSeriesCount> titles{
        QT_TR_NOOP("CPU Usage"), QT_TR_NOOP("Physical Memory"), QT_TR_NOOP("Virtual Memory")};
    auto* frame = new QGroupBox(tr(titles[series]), this);
    // Absolute: the style draws the title with a painter that mirrors by the application's
    // direction, whatever the box's own.
    frame->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    placeRect(frame, SeriesFrames::kLeft + SeriesFrames::kStep * series, SeriesFrames::kTop,
              SeriesFrames::kWidth, SeriesFrames::kHeight);
    Frame[series] = frame;

    DisplayData[series] = new QCheckBox(tr("Show"), frame);
    DisplayData[series]->setChecked(true);
    placeCheckBox(DisplayData[series], 120, 240, 735, 1185);

    auto* swatch = new ColorSwatch(kDesignTraceColours[series], frame);
    placeRect(swatch, 1200, 200, 200, 285);
    QLineEdit* box = makeWidthBox(frame, 1395, 200);
    QScrollBar* spinner = makeSpinner(frame, series == PmemSeries ? 1560 : 1590, 170);

    // The line runs at 600 twips from 120 to 1800. Beneath the controls around it, a line
    // wider than the room between the spinner and the readouts passes behind them.
    auto* preview = new PreviewLine(kDesignTraceColours[series], frame);
    const QPoint start = twips::toPixels(120, 600);
    preview->placeAlong(start.x(), twips::toPixels(1800), start.y());
    preview->lower();

    const auto& captions = series == CpuSeries    ? kCpuCaptions
                           : series == PmemSeries ? kPmemCaptions
                                                  : kVmemCaptions;
    const std::array<double, 6> tops{720, 900, 1140, 1320, 1560, 1740};
    std::array<QLabel*, 6> labels{};
    // Until the first reading: the processor unknown, the memory figures at nought.
    const QString cpuFigures[] = {tr("Unknown"), tr("Unknown"),
                                  QString(2, locale_.zeroDigit().at(0)) + QStringLiteral(" %")};
    for (int i = 0; i < 6; ++i) {
        if (i % 2 == 0) {
            labels[i] = makeLabel(frame, tr(captions[i / 2]), smallFont());
        } else {
            const QString figure =
                series == CpuSeries ? cpuFigures[i / 2] : FormatMemoryFigure(0, locale_);
            labels[i] = makeFigure(frame, labels[i - 1], figure);
        }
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
    auto* frame = new QGroupBox(tr("Grid"), this);
    frame->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    placeRect(frame, 120, 2160, 1935, 735);
    Frame[3] = frame;
    Check2 = new QCheckBox(tr("Show"), frame);
    Check2->setChecked(true);
    placeCheckBox(Check2, 120, 240, 855, 1185);
    Swatch4 = new ColorSwatch(kDesignGridColour, frame);
    placeRect(Swatch4, 1200, 240, 200, 285);
    Text4 = makeWidthBox(frame, 1395, 240);
    VScroll4 = makeSpinner(frame, 1560, 210);
}

void frmSettings::buildWindowControls() {
    // Grey like the grid's until the options are loaded, as the form is drawn.
    Swatch5 = new ColorSwatch(kDesignGridColour, this);
    placeRect(Swatch5, 2160, 2240, 200, 285);
    lblvmem[7] = makeLabel(this, tr("Background Color"), windowFont());
    placeAt(lblvmem[7], 2400, 2250);

    Check1 = new QCheckBox(tr("Always on Top"), this);
    placeCheckBox(Check1, 2160, 2640, 1455, 3945);

    Label1 = makeLabel(this, tr("Refresh Rate (seconds)"), windowFont());
    placeAt(Label1, 4200, 2230);
    Slider1 = new QSlider(Qt::Horizontal, this);
    Slider1->setRange(kMinRefreshPeriod, kMaxRefreshPeriod);
    Slider1->setSingleStep(10);
    Slider1->setPageStep(100);
    Slider1->setTickPosition(QSlider::TicksBelow);
    Slider1->setTickInterval(1000);
    placeRect(Slider1, 3960, 2420, 2175, 300);
    Slider1->installEventFilter(this);

    // Seconds, in the locale's digits and decimal sign as every other figure.
    const std::array<double, 4> scale{0.01, 1.0, 2.0, 3.0};
    const std::array<int, 4> decimals{2, 1, 1, 1};
    const std::array<double, 4> lefts{3960, 4600, 5250, 5875};
    for (int i = 0; i < 4; ++i) {
        ScaleLabels[i] = makeLabel(this, locale_.toString(scale[i], 'f', decimals[i]), smallFont());
        placeAt(ScaleLabels[i], lefts[i], 2730);
    }
}

void frmSettings::keepOuterSize() {
    const int widening = readouts_.widening();
    constexpr FrameAllowance room{kOuterWidth - kClientWidth, kOuterHeight - kClientHeight};
    setOuterSize(*this, kOuterWidth + twips::fromPixels(widening), kOuterHeight, true, room);
}

void frmSettings::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    keepOuterSize();
}

void frmSettings::showEvent(QShowEvent* event) {
    readouts_.showPending();
    if (!event->spontaneous())
        requestToolWindowState(*this);
    QWidget::showEvent(event);
    keepOuterSize();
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
