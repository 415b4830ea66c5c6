// The two pictures of the help page: the program's own main and settings windows, photographed
// over a made-up machine, framed as a desktop frames them and annotated with the yellow
// callout boxes that the help page lays its texts on, each joined by red pointers to the part
// of the window it explains.
//
// The boxes lie where the help page puts its labels, above and below the window; the window
// is scaled into the band between them, so that no box hides a part it explains.

#include "Pictures.h"

#include "Callouts.h"
#include "HelpScene.h"
#include "Quantize.h"
#include "WindowShots.h"

#include "app/frmMain.h"
#include "help/frmHelp.h"
#include "settings/ColorSwatch.h"
#include "settings/frmSettings.h"
#include "support/MainWindowParts.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace corvalo::pictures {
namespace {

constexpr QSize kMainPicture(362, 274);
constexpr QSize kSettingsPicture(364, 284);

// The band each window takes, centred across its picture.
constexpr int kMainWindowTop = 48;
constexpr int kMainWindowWidth = 320;
constexpr int kSettingsWindowTop = 31;
constexpr int kSettingsWindowWidth = 326;

constexpr FrameStyle kMainFrame{4, 18, false};
constexpr FrameStyle kSettingsFrame{4, 14, true};

// Where, across the plot callout's box, its pointers to the CPU, Pmem and Vmem traces leave:
// above places where the machine's made-up load keeps that trace clear of the other two.
constexpr std::array<double, kSeriesCount> kTracePointerAlong{0.55, 0.2, 0.85};
constexpr double kTraceMark = 6; // side of the ring round a trace point, before stretching

// Maps places in a window shot to places in the picture the shot is scaled into.
struct Placing {
    QRect window; // the shot's place in the picture
    double scale = 1;

    QRectF map(const QRect& inShot) const {
        return {window.left() + inShot.left() * scale, window.top() + inShot.top() * scale,
                inShot.width() * scale, inShot.height() * scale};
    }
};

// In the picture's design pixels, whatever the ratio the shot was taken at.
Placing placeShot(const WindowShot& shot, QSize picture, int top, int width) {
    const QSizeF shotSize = shot.image.deviceIndependentSize();
    Placing placing;
    placing.scale = static_cast<double>(width) / shotSize.width();
    const int height = static_cast<int>(std::lround(shotSize.height() * placing.scale));
    placing.window = QRect((picture.width() - width) / 2, top, width, height);
    return placing;
}

// The shot smoothly scaled onto a white ground, the page's colour, in the colours that the
// callouts leave free; at the shot's ratio, so that the callouts are drawn at it too.
QImage composeWindow(const WindowShot& shot, QSize picture, const Placing& placing) {
    const qreal ratio = shot.image.devicePixelRatio();
    QImage ground(picture * ratio, QImage::Format_RGB32);
    ground.setDevicePixelRatio(ratio);
    ground.fill(Qt::white);
    QImage window = shot.image.scaled(placing.window.size() * ratio, Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
    window.setDevicePixelRatio(ratio);
    QPainter painter(&ground);
    painter.drawImage(placing.window.topLeft(), window);
    painter.end();
    QImage composed =
        withFewColours(ground, 256 - kCalloutColours).convertToFormat(QImage::Format_RGB32);
    composed.setDevicePixelRatio(ratio);
    return composed;
}

// A help label's place relative to the picture it lies on, straight from the help page.
QRect labelOver(const QLabel* label, const QLabel* picture) {
    return label->geometry().translated(-picture->geometry().topLeft());
}

// Places of a window's controls in the picture.
class Locator {
public:
    Locator(const QWidget& window, const WindowShot& shot, const Placing& placing)
        : window_(window), shot_(shot), placing_(placing) {}

    QRectF at(const QWidget* control) const { return placing_.map(inShot(control)); }

    QRectF around(std::initializer_list<const QWidget*> controls) const {
        QRect all;
        for (const QWidget* control : controls)
            all |= inShot(control);
        return placing_.map(all);
    }

    // The tick square of a check box, which lies at its left end.
    QRectF tickOf(const QCheckBox* box) const {
        const QRectF whole = at(box);
        return {whole.topLeft(), QSizeF(whole.height(), whole.height())};
    }

    const Placing& placing() const { return placing_; }

private:
    QRect inShot(const QWidget* control) const { return shot_.place(window_, *control); }

    const QWidget& window_;
    const WindowShot& shot_;
    const Placing& placing_;
};

// Where a trace runs at picture column `x`, from its segments (in twips inside the plot's
// border); nothing when no visible segment spans the column.
std::optional<QPointF> tracePoint(frmMain& main, const Locator& locate, int series, double x) {
    const QRectF plot = locate.at(test::parts(main).PlotArea);
    const double scale = locate.placing().scale;
    const double border = PlotView::kBorderPixels;
    const double twipsX = ((x - plot.left()) / scale - border) * twips::perPixel();
    for (const LineSegment& segment : main.plot().traces[series].segments) {
        if (!isDrawn(segment) || twipsX > segment.x1 || twipsX < segment.x2 ||
            segment.x1 == segment.x2)
            continue;
        const double share = (twipsX - segment.x2) / (segment.x1 - segment.x2);
        const double twipsY = segment.y2 + share * (segment.y1 - segment.y2);
        return QPointF(x, plot.top() + (twipsY / twips::perPixel() + border) * scale);
    }
    return std::nullopt;
}

// The plot callout rings one point of each trace, straight below where its pointer leaves.
std::vector<Pointer> tracePointers(frmMain& main, const Locator& locate, const QRect& box) {
    std::vector<Pointer> pointers;
    for (int s = 0; s < kSeriesCount; ++s) {
        const Pointer probe = lineTo(QRectF(), kTracePointerAlong[s], Side::Bottom);
        const double x = leavingPoint(QRectF(box), probe).x();
        if (const auto point = tracePoint(main, locate, s, x)) {
            const QPointF half(kTraceMark / 2, kTraceMark / 2);
            pointers.push_back(ringRound(QRectF(*point - half, *point + half),
                                         kTracePointerAlong[s], Side::Bottom));
        }
    }
    return pointers;
}

std::vector<Callout> mainCallouts(const frmHelp& help, frmMain& main, const Locator& locate) {
    const QLabel* picture = help.Image3;
    const QRect plotBox = labelOver(help.Label3, picture);
    return {
        {plotBox, tracePointers(main, locate, plotBox)},
        // The axis lies at the window's left edge; leaving the box's left side, the pointer
        // passes outside the icon in the title bar.
        {labelOver(help.Label2, picture),
         {ringRound(locate.at(test::parts(main).Image1), 0.5, Side::Left)}},
        {labelOver(help.Label5, picture), {lineTo(locate.at(test::parts(main).PlotXLabel[5]))}},
        {labelOver(help.Label8, picture), {lineTo(locate.at(test::parts(main).Command1))}},
        {labelOver(help.Label6, picture), {lineTo(locate.at(test::parts(main).Command3))}},
        {labelOver(help.Label7, picture), {lineTo(locate.at(test::parts(main).Command2))}},
    };
}

std::vector<Callout> settingsCallouts(const frmHelp& help, const frmSettings& settings,
                                      const Locator& locate) {
    const QLabel* picture = help.Image1;
    const QRectF readouts =
        locate.around({settings.lblCPU[0], settings.lblCPU[2], settings.lblCPU[5]});
    // A ring round the readouts would cut through the texts beside them; the pointer ends at
    // their left edge instead, in the middle.
    const QPointF readoutsMiddle(readouts.left() - 2, readouts.center().y());

    // Neighbouring pointers must not cross, so each of the two top right boxes points into two
    // of the three frames; the frames are alike, and the reader sees that it holds for all.
    return {
        {labelOver(help.Label11, picture), {lineTo(QRectF(readoutsMiddle, QSizeF(0, 0)), 0)}},
        {labelOver(help.Label13, picture),
         {lineTo(locate.at(settings.DisplayData[0])),
          lineTo(locate.tickOf(settings.DisplayData[1]), 0)}},
        {labelOver(help.Label12, picture),
         {lineTo(locate.around({settings.Text2, settings.VScroll2})),
          lineTo(locate.around({settings.Text3, settings.VScroll3}))}},
        // The pointer keeps right of the Always on Top box, which lies between.
        {labelOver(help.Label16, picture),
         {ringRound(locate.around({settings.Swatch5, settings.lblvmem[7]}), 1)}},
        {labelOver(help.Label14, picture), {lineTo(locate.at(settings.Frame[3]))}},
        {labelOver(help.Label17, picture), {lineTo(locate.at(settings.Slider1))}},
        {labelOver(help.Label15, picture), {lineTo(locate.tickOf(settings.Check1))}},
    };
}

} // namespace

QImage drawHelpMainWindow(int scale) {
    HelpScene scene(scale);
    frmMain& main = scene.main();
    const WindowShot shot = frameWindow(main, QStringLiteral("Corvalo"), kMainFrame);
    const Placing placing = placeShot(shot, kMainPicture, kMainWindowTop, kMainWindowWidth);
    const frmHelp help;
    const std::vector<Callout> callouts = mainCallouts(help, main, Locator(main, shot, placing));
    return annotate(composeWindow(shot, kMainPicture, placing), callouts);
}

QImage drawHelpSettingsWindow(int scale) {
    HelpScene scene(scale);
    frmSettings& settings = scene.settings();
    const WindowShot shot = frameWindow(settings, QStringLiteral("Settings"), kSettingsFrame);
    const Placing placing =
        placeShot(shot, kSettingsPicture, kSettingsWindowTop, kSettingsWindowWidth);
    const frmHelp help;
    const std::vector<Callout> callouts =
        settingsCallouts(help, settings, Locator(settings, shot, placing));
    return annotate(composeWindow(shot, kSettingsPicture, placing), callouts);
}

} // namespace corvalo::pictures
