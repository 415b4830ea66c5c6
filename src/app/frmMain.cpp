#include "app/frmMain.h"

#include "app/PlotHover.h"
#include "app/SamplingLoop.h"
#include "app/WindowPlacement.h"

#include "platform/MemoryRelease.h"
#include "probes/TraceTips.h"
#include "resources/Resources.h"
#include "settings/SettingsStore.h"
#include "ui/Controls.h"
#include "ui/Fonts.h"
#include "ui/ProgramLocale.h"
#include "ui/TurnedTitle.h"
#include "ui/Twips.h"
#include "ui/WindowFrame.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

namespace corvalo {

namespace {

constexpr int kInitialSamplingMs = 100;
constexpr int kMemoryReleaseDelayMs = 2000;
// The type of the axis title picture's larger copies, at the window's own scale.
constexpr int kAxisTitlePixels = 9;

void place(QWidget* widget, const TwipRect& rect) {
    placeRect(widget, rect.left, rect.top, rect.width, rect.height);
}

// All screens together, in twips.
QSizeF desktopTwips() {
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop = desktop.united(screen->geometry());
    return twips::fromPixels(desktop).toRectF().size();
}

} // namespace

frmMain::frmMain(Platform& platform, SettingsStore& store, Dialogs dialogs, QWidget* parent)
    : QWidget(parent), platform_(platform), store_(store), dialogs_(std::move(dialogs)),
      // Closing has saved everything by the time it ends the process: exec() returns as soon as
      // the closing handler is done, no further event is handled, and the windows and the
      // store are destroyed as the program returns from main.
      endProcess_([] { QCoreApplication::exit(0); }) {
    setWindowTitle(QStringLiteral("Corvalo"));
    setAccessibleRole(this, QAccessible::Window);
    keepLeftToRight(this);
    setWindowIcon(programIcon());
    setFont(windowFont());
    resize(twips::sizeToPixels(kClientWidth, kClientHeight));
    buildControls();
    connect(new FrameWatcher(*this), &FrameWatcher::frameChanged, this,
            [this] { placement_.frameChanged(); });
    // Gone for good, the window ends the program as closing it does.
    whenDestroyedElsewhere(*this, [this] {
        if (!unloading_)
            Form_Unload();
    });

    // Sampling runs from creation on, also while the window is still hidden.
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(kInitialSamplingMs);
    connect(&Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    Timer1.start();
    // A failed reading is told once this window shows, from the event loop.
    loop_ = std::make_unique<SamplingLoop>(
        SamplingLoop::Parts{Timer1, tmrRefresh, SampleCount, LastCpuUsage, CpuMeter}, platform_,
        *PlotArea,
        SamplingLoop::Window{[this]() -> frmSettings& { return settingsWindow(); },
                             [this]() -> const PlotScale& { return scale(); },
                             [this] {
                                 cpuFailureToTell_ = true;
                                 tellCpuFailure();
                             }});

    // Precise, so that a reading restarted on a sampling tick stays in step with the ticks.
    tmrRefresh.setTimerType(Qt::PreciseTimer);
    tmrRefresh.setInterval(kCpuReadingMs);
    connect(&tmrRefresh, &QTimer::timeout, this, [this] { loop_->readingDue(); });

    memoryRelease_.setSingleShot(true);
    memoryRelease_.setInterval(kMemoryReleaseDelayMs);
    connect(&memoryRelease_, &QTimer::timeout, this, &releaseFreedMemory);

    // The first showing and every return from the settings or help window restore the
    // stored placement.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &frmMain::onFocusWindowChanged);
}

frmMain::~frmMain() = default;

void frmMain::buildControls() {
    Command3 = new QPushButton(tr("Settings"), this);
    Command2 = new QPushButton(tr("Help"), this);
    Command1 = new QPushButton(tr("Close"), this);
    place(Command3, {3360, 2250, 855, 255});
    place(Command2, {4320, 2250, 855, 255});
    place(Command1, {5280, 2250, 855, 255});
    connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmMain::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmMain::Command3_Click);
    for (QPushButton* button : {Command3, Command2, Command1})
        pressOnEnter(button);
    // F1 asks for help wherever the focus is in the window, as the Help button does.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            &frmMain::Command2_Click);

    buildLabelStrip();

    PlotArea = new corvalo::PlotView(this);
    PlotArea->setAccessibleName(tr("Usage graph"));
    place(PlotArea, {480, 60, 5055, 2055});
    // What follows the plot's picture moves with each frame, not with each tick, which at
    // short periods comes more often than the frames do.
    hover_ = new PlotHover(*PlotArea, *Picture1, SampleCount,
                           [this]() -> const PlotScale& { return scale(); });
    connect(PlotArea, &PlotView::presented, this, [this] {
        FollowTraceLabels();
        hover_->follow(); // the graph scrolled under the pointer
    });

    buildPlotLabels();

    auto* title = new TurnedTitle(this);
    Image1 = title;
    // The axis title is a picture of upright English text; a screen reader reads its words.
    // Another language writes its own words in its place, in the picture's type and size.
    const char* const englishTitle = QT_TR_NOOP("Percent (%) Used");
    const QString words = tr(englishTitle);
    Image1->setAccessibleName(words);
    if (words == QLatin1String(englishTitle)) {
        showPicture(Image1, QStringLiteral("percent-axis"));
    } else {
        QFont font = arialFont(8);
        font.setPixelSize(kAxisTitlePixels);
        title->setTitle(words, font);
    }
    place(Image1, {65, 480, 165, 1200});
}

void frmMain::buildLabelStrip() {
    Picture1 = new corvalo::TraceLabelStrip(this);
    // The strip is 600 twips wide: the names in the window font would be cut at its edge.
    Picture1->setFont(arialFont(7.5));
    Picture1->setBackground(toQColor(0x00000000));
    place(Picture1, {5550, 25, 600, 2150});
    const std::array<const char*, kSeriesCount> names{QT_TR_NOOP("<-CPU"), QT_TR_NOOP("<-Pmem"),
                                                      QT_TR_NOOP("<-Vmem")};
    const std::array<double, kSeriesCount> tops{1680, 480, 1920};
    for (int s = 0; s < kSeriesCount; ++s) {
        Picture1->setText(s, tr(names[s]));
        Picture1->setColour(s, toQColor(kDesignTraceColours[s]));
        Picture1->setTop(s, twips::toPixels(tops[s]));
    }
    Picture1->setTipText([this](int series) { return traceTip(series); });
}

void frmMain::buildPlotLabels() {
    const std::array<double, 5> numberLefts{5450, 4320, 3000, 1680, 480};
    for (int i = 0; i < 5; ++i) {
        PlotXLabel[i] = makeLabel(this, programLocale().toString(0), smallFont());
        placeAt(PlotXLabel[i], numberLefts[i], 2100);
    }
    PlotXLabel[5] = makeLabel(this, tr("Elapsed Time (seconds)"), smallFont());
    PlotXLabel[5]->setAlignment(Qt::AlignCenter);
    placeAt(PlotXLabel[5], 840, 2280);

    for (int i = 0; i < PlotLayout::kPercentLabels; ++i) {
        PlotYLabel[i] = makeLabel(this, programLocale().toString(10 * i), smallFont());
        const double left = i == 0 ? 345 : (i == 10 ? 195 : 270);
        placeAt(PlotYLabel[i], left, 2040 - 204.0 * i);
    }
}

// ---- layout ---------------------------------------------------------------------------

void frmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->spontaneous() && !isMaximized() && !isMinimized())
        placement_.configured(event->size(), windowHandle() && windowHandle()->isExposed());
    LayOutPlot();
    placement_.changed();
}

void frmMain::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placement_.changed();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // The window manager's answers, not the program's own moves and resizes.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        event->spontaneous() && watched->isWidgetType())
        keepPlacedCorner(*static_cast<QWidget*>(watched));
    return QWidget::eventFilter(watched, event);
}

// A trace's name tells its Series' current figure when the pointer rests on it, made only
// then, so that it costs nothing the rest of the time.
QString frmMain::traceTip(int series) const {
    return series == CpuSeries    ? cpuTip(LastCpuUsage)
           : series == PmemSeries ? memoryTip(tr("Pmem"), loop_->memory().physical)
                                  : memoryTip(tr("Vmem"), loop_->memory().virtualSpace);
}

void frmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placement_.keepThroughFrame();
    placement_.lookDue();
    tellCpuFailure();
}

void frmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        LayOutPlot();
        placement_.lookDue();
    }
}

void frmMain::LayOutPlot() {
    const QSizeF outer = layoutSizeWithin(placement().toRectF().size(), desktopTwips());
    const auto layout = computePlotLayout(outer.width(), outer.height(), isMinimized());
    if (layout)
        applyLayout(*layout);
}

const PlotScale& frmMain::scale() const {
    static const PlotScale beforeAnyLayout;
    return lastLayout_ ? lastLayout_->scale : beforeAnyLayout;
}

void frmMain::applyLayout(const PlotLayout& layout) {
    place(PlotArea, layout.plotArea);
    place(Picture1, layout.labelStrip);
    lastLayout_ = layout;

    if (IsGridShown()) {
        LayOutGrid(PlotArea->model(), layout.scale, layout.plotArea.width, layout.plotArea.height);
        PlotArea->scheduleRepaint();
    }

    for (int c = PlotLayout::kPercentLabels - 1; c >= 0; --c) {
        QLabel* label = PlotYLabel[c];
        label->move(label->x(), twips::toPixels(layout.percentLabelTops[c]));
        label->setVisible(layout.percentLabelShown[c]);
    }
    Image1->move(Image1->x(), twips::toPixels(layout.axisTitleTop));
    for (int i = 0; i < PlotLayout::kElapsedLabels; ++i)
        placeAt(PlotXLabel[i], layout.elapsedLabels[i].left, layout.elapsedLabels[i].top);

    const std::array<QPushButton*, 3> buttons{Command3, Command2, Command1};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        place(buttons[i], {layout.buttonLefts[i], layout.buttonTop, layout.buttonWidth, 255});
}

void frmMain::UpdateElapsedCaptions() {
    // The captions depend on the period alone; rewriting them on every tick would only
    // rebuild the same texts.
    const int period = Timer1.interval();
    if (period == captionPeriod_)
        return;
    captionPeriod_ = period;
    const std::array<int, 4> periods{25, 50, 75, 100};
    for (int i = 0; i < 4; ++i) {
        PlotXLabel[i + 1]->setText(elapsedCaption(period, periods[i]));
        PlotXLabel[i + 1]->adjustSize();
    }
}

// ---- graph operations ------------------------------------------------------------------

void frmMain::SetTraceVisible(int series, bool visible) {
    loop_->setShown(series, visible);
    SetTraceSegmentsVisible(PlotArea->model(), series, visible, SampleCount);
    Picture1->setShown(series, visible);
    PlotArea->scheduleRepaint();
}

void frmMain::SetTraceColor(int series, ColorValue colour) {
    Picture1->setColour(series, toQColor(colour));
    PlotArea->model().traces[series].colour = colour;
    PlotArea->scheduleRepaint();
    updatePreviewLineColour(series, colour);
}

void frmMain::SetTraceWidth(int series, int width) {
    PlotArea->model().traces[series].width = width;
    PlotArea->scheduleRepaint();
    updatePreviewLineWidth(series, width);
}

void frmMain::SetGridVisible(bool visible) {
    SetGridShown(PlotArea->model(), visible, lastLayout_);
    PlotArea->scheduleRepaint();
}

void frmMain::SetGridColor(ColorValue colour) {
    PlotArea->model().gridColour = colour;
    PlotArea->scheduleRepaint();
}

void frmMain::SetGridWidth(int width) {
    PlotArea->model().gridWidth = width;
    PlotArea->scheduleRepaint();
}

void frmMain::SetPlotBackground(ColorValue colour) {
    PlotArea->model().background = colour;
    PlotArea->scheduleRepaint();
    Picture1->setBackground(toQColor(colour));
}

void frmMain::SetAlwaysOnTop(bool onTop) {
    Qt::WindowFlags flags = windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    QWindow* native = windowHandle();
    if (!native) {
        setWindowFlags(flags);
        return;
    }
    // Through the widget, new flags hide the window and showing it again activates it, which
    // would take the focus from the settings window and restore the stored placement. The
    // native window takes the change while it shows.
    overrideWindowFlags(flags);
    native->setFlags(flags);
    restackToolWindows();
}

void frmMain::SetSamplingPeriod(int milliseconds) {
    loop_->setPeriod(milliseconds);
    PlotArea->presentPending();
}

} // namespace corvalo
