/*
 * Checks a label-drawing strip against real QLabels and against the exact region it repaints. A
 * helper window puts the strip on screen in a known state and collects the paint regions of a
 * widget inside it. A test changes the strip, compares the collected region with the expected one,
 * then compares a grab of the strip with a reference picture built from the strip's own current
 * state. The functions for move areas and composition are tested directly on rectangles and
 * images, without a window. Tool tips and accessibility are driven through Qt's own event and
 * interface calls.
 */
#include "graph/TraceLabelStrip.h"
#include "ui/Controls.h"
#include "ui/Fonts.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QToolTip>
#include <QtTest>

#include <array>

// The trace name strip draws its labels itself. What it shows must be what a black strip with
// three plain text labels showed, after every move, hide, colour or text, and a change redraws
// the rows it touched and nothing else.

using namespace corvalo;

namespace {

using Rows = QList<QPair<int, int>>;

// Rows run from 0 to 142 and columns from 0 to 39. The test rows below use these limits as plain
// numbers, so a change here must be carried into them.
constexpr QSize kStrip(40, 143);
const std::array<QString, kSeriesCount> kNames{QStringLiteral("<-CPU"), QStringLiteral("<-Pmem"),
                                               QStringLiteral("<-Vmem")};
const std::array<QColor, kSeriesCount> kColours{QColor(0xff, 0, 0), QColor(0, 0xff, 0),
                                                QColor(0x40, 0x80, 0xff)};

// What the strip draws its labels as: a strip of its background with plain text labels.
QImage drawnByLabels(const TraceLabelStrip& strip) {
    QWidget window;
    window.setFont(windowFont());
    QWidget reference(&window);
    // A child widget does not fill its own background by default, so the strip's colour would be
    // missing behind the labels.
    reference.setAutoFillBackground(true);
    setBackground(&reference, fromQColor(strip.background()));
    reference.setGeometry(QRect(QPoint(0, 0), strip.size()));
    for (int s = 0; s < kSeriesCount; ++s) {
        QLabel* label = makeLabel(&reference, strip.text(s), arialFont(7.5));
        setTextColour(label, fromQColor(strip.colour(s)));
        label->move(0, strip.top(s));
        label->setVisible(strip.isShown(s));
    }
    // grab() renders the widget although the window is never shown. Both pictures are converted to
    // RGB32 because images of different formats do not compare equal.
    return reference.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage drawnByStrip(TraceLabelStrip& strip) {
    return strip.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A strip as the main window has it, in a window of its own.
class ShownStrip : public QObject {
public:
    // The strip is a child of the window and is deleted with it, so the raw pointer is never
    // deleted here.
    ShownStrip() : strip_(new TraceLabelStrip(&window_)) {
        window_.setFont(windowFont());
        strip_->setFont(arialFont(7.5));
        strip_->setBackground(Qt::black);
        strip_->setGeometry(QRect(QPoint(0, 0), kStrip));
        // The tests rely on these tops: expected rows start at 10, 50 and 100, and the tip test
        // needs row 80 to lie between two labels.
        const std::array<int, kSeriesCount> tops{10, 50, 100};
        for (int s = 0; s < kSeriesCount; ++s) {
            strip_->setText(s, kNames[s]);
            strip_->setColour(s, kColours[s]);
            strip_->setTop(s, tops[s]);
        }
        window_.resize(kStrip);
        window_.show();
        // The outcome is kept, not reported, because a failed check in a constructor would not
        // stop the test. Each test therefore verifies exposed() before it goes on.
        exposed_ = QTest::qWaitForWindowExposed(&window_);
        // Paint events are watched on the strip's first child widget, so the strip must have one
        // by now. The regions are in that child's coordinates and match strip rows only while its
        // origin is the strip's.
        strip_->findChild<QWidget*>()->installEventFilter(this);
        settle();
    }

    TraceLabelStrip& strip() { return *strip_; }
    bool exposed() const { return exposed_; }
    // What Qt repainted since the last call.
    QRegion painted() {
        settle();
        // Taking the region also empties it, so two calls in a row separate what was painted
        // before a change from what the change caused.
        return std::exchange(painted_, QRegion());
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted_ += static_cast<QPaintEvent*>(event)->region();
        // Returning false lets the event go on to the widget, which still has to paint.
        return false;
    }

private:
    void settle() {
        // Updates are posted, and handling one event can post another, so a single pass might
        // leave a repaint pending.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QWidget window_;
    TraceLabelStrip* strip_;
    QRegion painted_;
    bool exposed_ = false;
};

QImage filled(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; the fill gives each of them a defined value.
    image.fill(colour);
    return image;
}

} // namespace

class tst_labelstrip : public QObject {
    Q_OBJECT
private slots:
    void labelsLookAsPlainTextLabels_data();
    void labelsLookAsPlainTextLabels();
    void changeRedrawsWhatItTouched_data();
    void changeRedrawsWhatItTouched();
    void moveAreaCoversOldAndNewRows_data();
    void moveAreaCoversOldAndNewRows();
    void compositionLaysLabelsOverTheBackground();
    void tipIsTheLabelsUnderThePointer();
    void screenReaderSeesTheShownLabels();
};

void tst_labelstrip::labelsLookAsPlainTextLabels_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("background");
    QTest::newRow("CPU on black") << kNames[CpuSeries] << QColor(Qt::black);
    QTest::newRow("Vmem on a light background") << kNames[VmemSeries] << QColor(0xe0, 0xe0, 0xd0);
    // Names come from translations: markup in one is shown as it is written.
    QTest::newRow("markup shown plainly") << QStringLiteral("<b>x</b>") << QColor(Qt::black);
    QTest::newRow("ampersand") << QStringLiteral("<-&Mem") << QColor(Qt::black);
}

void tst_labelstrip::labelsLookAsPlainTextLabels() {
    QFETCH(QString, text);
    QFETCH(QColor, background);
    ShownStrip shown;
    QVERIFY(shown.exposed());
    TraceLabelStrip& strip = shown.strip();
    strip.setText(PmemSeries, text);
    strip.setBackground(background);
    QLabel sized;
    sized.setTextFormat(Qt::PlainText);
    sized.setFont(arialFont(7.5));
    sized.setText(text);
    // The size is compared with a QLabel forced to plain text; with automatic detection "<b>x</b>"
    // would be measured as a bold x without its tags.
    QCOMPARE(strip.labelSize(PmemSeries), sized.sizeHint());
    QCOMPARE(drawnByStrip(strip), drawnByLabels(strip));
}

void tst_labelstrip::changeRedrawsWhatItTouched_data() {
    // The change, the Series it changes and a figure for it; what it redraws is given as
    // rows of the strip (the labels lie at its left edge, as wide as their text).
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("series");
    QTest::addColumn<int>("value");
    // Top and bottom row; a bottom of -1 is the label's own bottom at that top.
    QTest::addColumn<Rows>("rows");
    QTest::newRow("moved down a little") << "top" << 0 << 14 << Rows{{10, -1}, {14, -1}};
    QTest::newRow("moved up a little") << "top" << 1 << 45 << Rows{{45, -1}, {50, -1}};
    QTest::newRow("moved far") << "top" << 0 << 70 << Rows{{10, -1}, {70, -1}};
    QTest::newRow("moved to where it is") << "top" << 2 << 100 << Rows{};
    QTest::newRow("moved partly out of the strip")
        << "top" << 2 << 135 << Rows{{100, -1}, {135, 142}};
    QTest::newRow("hidden") << "shown" << 1 << 0 << Rows{{50, -1}};
    QTest::newRow("recoloured") << "colour" << 2 << 0x00ffff << Rows{{100, -1}};
    // The alpha byte is masked off so that the colour fits a positive int. QColor::fromRgb ignores
    // alpha, so the strip is given an equal colour and must repaint nothing.
    QTest::newRow("recoloured alike")
        << "colour" << 2 << int(kColours[2].rgb() & 0xffffff) << Rows{};
    QTest::newRow("background") << "background" << 0 << 0x102030 << Rows{{0, 142}};
}

void tst_labelstrip::changeRedrawsWhatItTouched() {
    QFETCH(QString, change);
    QFETCH(int, series);
    QFETCH(int, value);
    QFETCH(Rows, rows);
    ShownStrip shown;
    QVERIFY(shown.exposed());
    TraceLabelStrip& strip = shown.strip();
    const QSize label = strip.labelSize(series);
    QVERIFY(!label.isEmpty());
    // Drops what was painted while the window came up; otherwise it would be counted as part of
    // the change.
    shown.painted();

    if (change == QLatin1String("top"))
        strip.setTop(series, value);
    else if (change == QLatin1String("shown"))
        strip.setShown(series, value != 0);
    else if (change == QLatin1String("colour"))
        strip.setColour(series, QColor::fromRgb(QRgb(value)));
    else
        strip.setBackground(QColor::fromRgb(QRgb(value)));

    QRegion expected;
    // Rows may overlap, and the region merges them. With a label 13 high, a move from 10 to 14
    // gives rows 10 to 22 and 14 to 26, together 10 to 26. An empty list leaves the region empty,
    // which means no repaint at all.
    for (const auto& [from, to] : rows) {
        const int width = change == QLatin1String("background") ? kStrip.width() : label.width();
        const int bottom = to >= 0 ? to : from + label.height() - 1;
        // A QRect made from two points includes both corners, hence the last column is width - 1.
        expected += QRect(QPoint(0, from), QPoint(width - 1, bottom));
    }
    // This must come before the picture check, since grabbing the strip sends paint events that
    // the filter would record too.
    QCOMPARE(shown.painted(), expected);
    QCOMPARE(drawnByStrip(strip), drawnByLabels(strip));
}

void tst_labelstrip::moveAreaCoversOldAndNewRows_data() {
    QTest::addColumn<QRect>("before");
    QTest::addColumn<QRect>("after");
    QTest::addColumn<QList<QRect>>("area");
    using Rects = QList<QRect>;
    QTest::newRow("overlapping") << QRect(0, 10, 30, 13) << QRect(0, 15, 30, 13)
                                 << Rects{QRect(0, 10, 30, 18)};
    // The old label ends at row 22 and the new one starts at row 23. Adjacent rectangles are
    // joined into one of 26 rows, while the "apart" case keeps two, so the rows between them stay
    // untouched.
    QTest::newRow("just touching")
        << QRect(0, 10, 30, 13) << QRect(0, 23, 30, 13) << Rects{QRect(0, 10, 30, 26)};
    QTest::newRow("apart") << QRect(0, 10, 30, 13) << QRect(0, 40, 30, 13)
                           << Rects{QRect(0, 10, 30, 13), QRect(0, 40, 30, 13)};
    QTest::newRow("unmoved") << QRect(0, 10, 30, 13) << QRect(0, 10, 30, 13) << Rects{};
    // A null rectangle stands for a label that was not visible, so only the other position is in
    // the area.
    QTest::newRow("shown") << QRect() << QRect(0, 10, 30, 13) << Rects{QRect(0, 10, 30, 13)};
    // The joined rows run from -8 to 14; cut at the strip's top edge, 0 to 14 remain, which is 15
    // rows.
    QTest::newRow("from above the strip")
        << QRect(0, -8, 30, 13) << QRect(0, 2, 30, 13) << Rects{QRect(0, 0, 30, 15)};
    QTest::newRow("wider than the strip")
        << QRect(0, 10, 50, 13) << QRect(0, 12, 50, 13) << Rects{QRect(0, 10, 40, 15)};
    QTest::newRow("all outside") << QRect(0, 150, 30, 13) << QRect(0, 160, 30, 13) << Rects{};
    // What it leaves is drawn again, or its picture stays behind.
    QTest::newRow("out of the strip")
        << QRect(0, 10, 30, 13) << QRect(0, 150, 30, 13) << Rects{QRect(0, 10, 30, 13)};
    QTest::newRow("into the strip")
        << QRect(0, -20, 30, 13) << QRect(0, 10, 30, 13) << Rects{QRect(0, 10, 30, 13)};
}

void tst_labelstrip::moveAreaCoversOldAndNewRows() {
    QFETCH(QRect, before);
    QFETCH(QRect, after);
    QFETCH(QList<QRect>, area);
    const std::vector<QRect> found = labelMoveArea(before, after, kStrip);
    // The comparison depends on order: where there are two areas, the old position comes first.
    QCOMPARE(QList<QRect>(found.begin(), found.end()), area);
}

void tst_labelstrip::compositionLaysLabelsOverTheBackground() {
    // The direct path's pixels of a part of the strip: background, and the labels' pictures
    // where they lie, a later one over an earlier one, cut at the part's edges.
    const QImage red = filled(QSize(6, 4), 0xffff0000);
    const QImage blue = filled(QSize(6, 4), 0xff0000ff);
    // The labels hold pointers to the images, so both images must live until composition is done.
    // Red covers columns 0 to 5 and rows 2 to 5, blue columns 2 to 7 and rows 4 to 7.
    const std::array<PlacedLabel, 2> labels{PlacedLabel{&red, QPoint(0, 2)},
                                            PlacedLabel{&blue, QPoint(2, 4)}};
    // The part starts at (1, 1), so its pixel (x, y) is the strip's (x + 1, y + 1), and red's
    // column 0 falls outside it.
    const QImage part = composeStrip(QRect(1, 1, 8, 8), 0xff000000, labels);
    QCOMPARE(part.size(), QSize(8, 8));
    QCOMPARE(part.format(), QImage::Format_RGB32);
    QCOMPARE(part.pixel(0, 0), 0xff000000u); // (1, 1): above both
    QCOMPARE(part.pixel(0, 1), 0xffff0000u); // (1, 2): red
    QCOMPARE(part.pixel(1, 3), 0xff0000ffu); // (2, 4): both, blue on top
    QCOMPARE(part.pixel(0, 4), 0xffff0000u); // (1, 5): red, left of blue
    QCOMPARE(part.pixel(2, 4), 0xff0000ffu); // (3, 5): both, blue on top
    QCOMPARE(part.pixel(6, 6), 0xff0000ffu); // (7, 7): blue alone
    QCOMPARE(part.pixel(7, 7), 0xff000000u); // (8, 8): below both
}

void tst_labelstrip::tipIsTheLabelsUnderThePointer() {
    ShownStrip shown;
    QVERIFY(shown.exposed());
    TraceLabelStrip& strip = shown.strip();
    // Records each series the strip asks a tip for, so the test also sees when no text was
    // requested.
    QList<int> asked;
    strip.setTipText([&asked](int series) {
        asked << series;
        return QStringLiteral("tip %1").arg(series);
    });
    const auto restAt = [&](QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, strip.mapToGlobal(at));
        // sendEvent delivers at once, so the results can be checked straight after the call
        // without running the event loop.
        QCoreApplication::sendEvent(&strip, &help);
    };
    restAt(strip.labelRect(PmemSeries).center());
    QCOMPARE(asked, QList<int>{PmemSeries});
    QCOMPARE(QToolTip::text(), QStringLiteral("tip 1"));
    restAt(QPoint(2, 80)); // between the labels: no tip, none made
    QCOMPARE(asked, QList<int>{PmemSeries});
    strip.setShown(VmemSeries, false);
    restAt(strip.labelRect(VmemSeries).center());
    QCOMPARE(asked, QList<int>{PmemSeries});
    QToolTip::hideText();
}

void tst_labelstrip::screenReaderSeesTheShownLabels() {
    ShownStrip shown;
    QVERIFY(shown.exposed());
    TraceLabelStrip& strip = shown.strip();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&strip);
    QVERIFY(accessible);
    // Walks the children by index and checks that role, parent and index agree in both directions.
    // A mismatch returns a marker naming the index, which makes the comparison fail with a
    // readable message; QVERIFY cannot be used in a lambda that returns a value.
    const auto names = [&] {
        QStringList found;
        for (int i = 0; i < accessible->childCount(); ++i) {
            QAccessibleInterface* child = accessible->child(i);
            if (!child || child->role() != QAccessible::StaticText ||
                child->parent() != accessible || accessible->indexOfChild(child) != i)
                return QStringList{QStringLiteral("<bad child %1>").arg(i)};
            found << child->text(QAccessible::Name);
        }
        return found;
    };
    QCOMPARE(names(), QStringList(kNames.begin(), kNames.end()));
    strip.setShown(CpuSeries, false);
    // A hidden label takes up no index: Pmem moves from child 1 to child 0.
    QCOMPARE(names(), (QStringList{kNames[PmemSeries], kNames[VmemSeries]}));
    const QRect vmem = strip.labelRect(VmemSeries);
    // Accessibility positions are in screen coordinates, for the lookup as well as for the
    // rectangle checked below.
    QAccessibleInterface* atVmem = accessible->childAt(strip.mapToGlobal(vmem.center()).x(),
                                                       strip.mapToGlobal(vmem.center()).y());
    QVERIFY(atVmem);
    QCOMPARE(atVmem->text(QAccessible::Name), kNames[VmemSeries]);
    QCOMPARE(atVmem->rect(), QRect(strip.mapToGlobal(vmem.topLeft()), vmem.size()));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here for the test to link.
QTEST_MAIN(tst_labelstrip)
#include "tst_labelstrip.moc"
