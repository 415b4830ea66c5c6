/*
 * Exercises the settings window through its own controls and compares three places: the controls,
 * what the main window draws, and the texts in the settings file. An option changed in a control
 * reaches the plot at once, goes to the file when a visible settings window closes, and comes back
 * when the window is created again, by a restart or by a later tick. Every test builds its own
 * MainWindowFixture, which supplies the platform figures, the colour answer and the settings path.
 * Stored texts and platform figures have to be set before the start or tick that reads them. Small
 * helpers turn a box, swatch or series index into the matching control.
 */
#include "support/MainWindowFixture.h"
#include "support/TestSupport.h"

#include "probes/Readouts.h"
#include "settings/ColorSwatch.h"
#include "settings/ValueForms.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

#include <limits>

using namespace corvalo;
using corvalo::test::MainWindowFixture;
using corvalo::test::parts;

namespace {

// The grid takes the index after the three Series, both among the width boxes and among the
// swatches. Tests compare against it before they index `traces`, `preview` or `DisplayData`, which
// have no entry for the grid.
constexpr int kGridBox = 3;

// The width boxes and their spinners are numbered 0..3: the three Series, then the grid.
QLineEdit* widthBox(const frmSettings& s, int box) {
    // An array built on the spot gives the separately named members an index. The index is not
    // checked, so callers must keep to 0..3.
    return std::array{s.Text1, s.Text2, s.Text3, s.Text4}[static_cast<std::size_t>(box)];
}

QScrollBar* spinner(const frmSettings& s, int box) {
    return std::array{s.VScroll1, s.VScroll2, s.VScroll3,
                      s.VScroll4}[static_cast<std::size_t>(box)];
}

// Swatches 0..4: the three Series, the grid, the background.
ColorSwatch* swatch(const frmSettings& s, int index) {
    return std::array{s.Swatch1, s.Swatch2, s.Swatch3, s.Swatch4,
                      s.Swatch5}[static_cast<std::size_t>(index)];
}

PreviewLine* preview(const frmSettings& s, int series) {
    return std::array{s.Line1, s.Line2, s.Line3}[static_cast<std::size_t>(series)];
}

// The width the main window draws for a width box.
int drawnWidth(const frmMain& main, int box) {
    // The grid keeps its width in a field of its own, outside `traces`, so the index has to be
    // tested before it is used: `traces[3]` would lie past the last Series.
    return box == kGridBox ? main.plot().gridWidth : main.plot().traces[box].width;
}

// The colour of whatever the swatch colours on the main window.
ColorValue shownColour(const frmMain& main, int swatchIndex) {
    // Indices 0..2 are traces, 3 is the grid, and what remains, in practice 4, is the background.
    // The order of the two tests keeps `traces` from being indexed with 3 or 4.
    if (swatchIndex < kSeriesCount)
        return main.plot().traces[swatchIndex].colour;
    return swatchIndex == kGridBox ? main.plot().gridColour : main.plot().background;
}

// The user replaces the whole text of a box by typing, one key at a time.
void typeInto(QLineEdit* box, const QString& text) {
    // Selecting the old text first makes the first key replace it. The box then passes through
    // every prefix of `text`, and the window reacts to each one: typing "70000" shows it 7, 70,
    // 700, 7000 and 70000 in turn. Typing an empty text would send no key at all, so Backspace
    // deletes the selection instead.
    box->setFocus();
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text);
}

// The upper arrow lowers the scroll bar's value, and since the value is 6 minus the width, the
// width grows: value 4 (width 2) becomes 3 (width 3). triggerAction takes the same step as a click
// on the arrow without needing its position on the screen.
void upperArrow(QScrollBar* bar) {
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
}

// The opposite step: value 4 (width 2) becomes 5 (width 1).
void lowerArrow(QScrollBar* bar) {
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

// Puts the width box at `width` the way the spinner does it, so box and spinner agree.
void setWidthBySpinner(frmSettings& s, int box, int width) {
    // Box and spinner are tied by value = 6 - width, so width 4 puts the spinner at 2. Typing into
    // the box would leave the spinner where it was, which is why tests that need both in step
    // start here. By default a failed QCOMPARE leaves just this helper: the test is marked as
    // failed but its body runs on.
    spinner(s, box)->setValue(6 - width);
    QCOMPARE(widthBox(s, box)->text(), QString::number(width));
}

void clickSwatch(MainWindowFixture& f, frmSettings& s, int index,
                 std::optional<ColorValue> answer) {
    // The answer has to be in place before the click, because the click asks for the colour and
    // goes on with whatever the fixture returns. An empty optional stands for a cancelled dialog.
    f.colourAnswer = answer;
    QTest::mouseClick(swatch(s, index), Qt::LeftButton);
}

// These lists are filled during static initialisation, before QTEST_MAIN has created the
// application object, so the functions that build them must not depend on one.
const QStringList kOptionKeys = test::optionKeyNames();
const QStringList kFormPlacementKeys = test::formPlacementKeyNames();
const QStringList kSettingsPlacementKeys = test::settingsPlacementKeyNames();

// The three picked colours differ from one another and from the design colours, so a colour that
// lands in the wrong swatch or under the wrong key shows up in the comparison. In the file they
// appear in decimal: 33023, 1056816 and 4194304.
constexpr ColorValue kPickedCpu = 0x000080FF;
constexpr ColorValue kPickedGrid = 0x00102030;
constexpr ColorValue kPickedBackground = 0x00400000;

// One change to each of the 15 options, each through its own control.
void changeEveryOption(MainWindowFixture& f, frmSettings& s) {
    // Ten controls are changed here. The CPU's show box and width, the physical memory's show box
    // and colour, and the virtual memory's colour keep their design values, and the tests that
    // follow a save rely on both groups. The two spinner steps count from the default width 2, so
    // this has to run on a window with default widths.
    s.DisplayData[VmemSeries]->setChecked(false);
    clickSwatch(f, s, CpuSeries, kPickedCpu);
    typeInto(s.Text2, QStringLiteral("4"));
    lowerArrow(s.VScroll3); // 2 -> 1
    s.Check2->setChecked(false);
    clickSwatch(f, s, kGridBox, kPickedGrid);
    upperArrow(s.VScroll4); // 2 -> 3
    clickSwatch(f, s, 4, kPickedBackground);
    s.Check1->setChecked(false);
    s.Slider1->setValue(250);
}

// Computes where the style draws the slider's handle, so that a test can press on the handle
// itself. QSlider fills such an option in initStyleOption, which is protected, so the fields are
// copied here by hand. The position comes from `sliderPosition`, so the rectangle holds for the
// current value and must be computed again after the slider moves.
QRect sliderHandle(const QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_All;
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.upsideDown = slider->invertedAppearance();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                           slider);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in `_data`
// is not a test: it fills the table for the slot of the same name, which then runs once for each
// row. A new test with rows therefore needs both declarations, with names that match exactly.
class tst_settingswindow : public QObject {
    Q_OBJECT
private slots:
    void firstRunFillsEveryWidthRow_data();
    void firstRunFillsEveryWidthRow();
    void newWindowShowsDesignTexts();

    void closeWritesEveryOption();
    void nextStartShowsSavedOptionsOnMainWindow();
    void nextStartLoadsSavedOptionsIntoControls();
    void reopenedWindowLoadsSavedOptions();

    void spinnerArrowsCycleWidths_data();
    void spinnerArrowsCycleWidths();
    void spinnerBeyondWidestStaysInRange_data();
    void spinnerBeyondWidestStaysInRange();
    void typedWidthAppliesWithoutMovingSpinner();
    void badTypedWidthKeepsSoundLines_data();
    void badTypedWidthKeepsSoundLines();
    void badStoredWidthKeepsSoundLines_data();
    void badStoredWidthKeepsSoundLines();

    void colourDialogAnswer_data();
    void colourDialogAnswer();
    void hiddenSeriesKeepsItsReadouts();
    void cpuReadoutShowsTheLastOfHiddenReadings_data();
    void cpuReadoutShowsTheLastOfHiddenReadings();
    void memoryReadoutsFollowAvailableAlone_data();
    void memoryReadoutsFollowAvailableAlone();
    void clearedGridSurvivesReopening();

    void closeWritesPlacementsByMainWindowState_data();
    void closeWritesPlacementsByMainWindowState();
    void minimisedOrMaximisedPlacementIsWrittenByItsOwnCloseOnly_data();
    void minimisedOrMaximisedPlacementIsWrittenByItsOwnCloseOnly();
    void closeOfHiddenWindowWritesNothing();
    void escapeClosesAndSaves();
    void badStoredOptionsReadAsDefaults();
    void loneSurrogateWidthIsSavedAsRead();
    void badStoredOptionsLeaveFileAlone();

    void alwaysOnTopAffectsMainWindowOnly_data();
    void alwaysOnTopAffectsMainWindowOnly();
    void alwaysOnTopLeavesMainWindowWhereItIs();
    void sliderPressAppliesShownValue();
    void sliderTellsItsPeriodWhileFocused();
    void processorTypeTellsTheModelName_data();
    void processorTypeTellsTheModelName();
    void labelsShowPlainText();
    void windowSharesTheMainWindowsIcon();
    void windowHasItsSizeBeforeItShows();
    void sliderChangeSetsSamplingPeriod_data();
    void sliderChangeSetsSamplingPeriod();
    void outerSizeStaysFixed_data();
    void outerSizeStaysFixed();
    void widthHoldsForEveryFigure_data();
    void widthHoldsForEveryFigure();
    void madeUpFigureWidensTheWindow_data();
    void madeUpFigureWidensTheWindow();
    void figuresAreDrawnInBlue();
    void readoutsStayReadableInTheirFrames_data();
    void readoutsStayReadableInTheirFrames();
    void processorReadoutsFollowTheSystem();
    void readoutsFollowTheAvailableFigure_data();
    void readoutsFollowTheAvailableFigure();
    void previewShowsTheTracesWidth_data();
    void previewShowsTheTracesWidth();
};

// ---- first run and design texts -------------------------------------------------------

void tst_settingswindow::firstRunFillsEveryWidthRow_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<ColorValue>("colour");
    QTest::newRow("CPU") << 0 << ColorValue{0x0000FFFF};
    QTest::newRow("physical memory") << 1 << ColorValue{0x00FFFF00};
    QTest::newRow("virtual memory") << 2 << ColorValue{0x0000FF00};
    // 3289650 is 0x00323232 in decimal, the same value 50 in three of its bytes. The stored texts
    // are decimal as well, so this is the form in which the grid colour would appear in the
    // settings file.
    QTest::newRow("grid") << kGridBox << ColorValue{3289650};
}

void tst_settingswindow::firstRunFillsEveryWidthRow() {
    QFETCH(int, box);
    QFETCH(ColorValue, colour);
    MainWindowFixture f;
    frmMain& main = f.start();
    // After `start()` a settings window already exists although it has not been shown, so the
    // controls can be read through `existingSettingsWindow()`. That call gives a null pointer once
    // the window has been closed, so it may be dereferenced only while a window is there.
    const frmSettings& s = *main.existingSettingsWindow();

    QCOMPARE(swatch(s, box)->colour(), colour);
    QCOMPARE(widthBox(s, box)->text(), QStringLiteral("2"));
    // The default width 2 puts the spinner at 6 - 2 = 4.
    QCOMPARE(spinner(s, box)->value(), 4);
    if (box == kGridBox) {
        QVERIFY(s.Check2->isChecked());
    } else {
        QVERIFY(s.DisplayData[box]->isChecked());
        QVERIFY(parts(main).Picture1->isShown(box));
        QCOMPARE(preview(s, box)->colour(), colour);
        QCOMPARE(preview(s, box)->lineWidth(), 2);
    }
    // Colours read from the store go into the swatches without asking anybody.
    QCOMPARE(f.colourDialogs, 0);
}

void tst_settingswindow::newWindowShowsDesignTexts() {
    // `create()` is used in place of `start()` because a reading would replace the texts under
    // test, such as "Unknown", "00 %" and "0 K (0 MB)".
    MainWindowFixture f;
    // A window that no reading or tick has written into yet.
    const frmSettings& s = f.create().settingsWindow();
    const QStringList cpu{
        "Processor Type:", "Unknown", "Number of Processors:", "Unknown", "Percent Usage:", "00 %"};
    // The caption for available physical memory has two spaces and the one for virtual memory
    // below has one. The comparison is exact, so both spellings have to stay as they are.
    const QStringList pmem{"Total Memory:", "0 K (0 MB)",         "Memory in Use:",
                           "0 K (0 MB)",    "Available  Memory:", "0 K (0 MB)"};
    const QStringList vmem{"Total Memory:", "0 K (0 MB)",        "Memory in Use:",
                           "0 K (0 MB)",    "Available Memory:", "0 K (0 MB)"};
    // Both maps use the control's name as the key, so one comparison at the end covers every text,
    // and a difference can be traced to its control. A control entered in one map but not in the
    // other fails the test too.
    QMap<QString, QString> shown, expected;
    for (int i = 0; i < 6; ++i) {
        const auto at = static_cast<std::size_t>(i);
        shown[QStringLiteral("lblCPU(%1)").arg(i)] = s.lblCPU[at]->text();
        shown[QStringLiteral("lblPmem(%1)").arg(i)] = s.lblPmem[at]->text();
        shown[QStringLiteral("lblvmem(%1)").arg(i)] = s.lblvmem[at]->text();
        expected[QStringLiteral("lblCPU(%1)").arg(i)] = cpu[i];
        expected[QStringLiteral("lblPmem(%1)").arg(i)] = pmem[i];
        expected[QStringLiteral("lblvmem(%1)").arg(i)] = vmem[i];
    }
    // `lblvmem` holds more labels than the six readout texts the loop walks through, so the
    // background caption at index 7 is entered by hand.
    shown["lblvmem(7)"] = s.lblvmem[7]->text();
    expected["lblvmem(7)"] = "Background Color";
    shown["Label1"] = s.Label1->text();
    expected["Label1"] = "Refresh Rate (seconds)";
    const QStringList scale{"0.01", "1.0", "2.0", "3.0"};
    for (int i = 0; i < 4; ++i) {
        // Label1 is the caption of the slider, so the four scale figures are named from Label2 on:
        // index 0 becomes Label2 and index 3 becomes Label5.
        shown[QStringLiteral("Label%1").arg(i + 2)] = s.ScaleLabels[std::size_t(i)]->text();
        expected[QStringLiteral("Label%1").arg(i + 2)] = scale[i];
    }
    const QStringList frames{"CPU Usage", "Physical Memory", "Virtual Memory", "Grid"};
    for (int i = 0; i < 4; ++i) {
        shown[QStringLiteral("Frame%1").arg(i + 1)] = s.Frame[std::size_t(i)]->title();
        expected[QStringLiteral("Frame%1").arg(i + 1)] = frames[i];
    }
    shown["Check1"] = s.Check1->text();
    expected["Check1"] = "Always on Top";
    shown["Check2"] = s.Check2->text();
    expected["Check2"] = "Show";
    for (int i = 0; i < kSeriesCount; ++i) {
        shown[QStringLiteral("DisplayData(%1)").arg(i)] = s.DisplayData[std::size_t(i)]->text();
        expected[QStringLiteral("DisplayData(%1)").arg(i)] = "Show";
    }
    shown["caption"] = s.windowTitle();
    expected["caption"] = "Settings";
    QCOMPARE(shown, expected);
}

// ---- the round trip through the store -------------------------------------------------

void tst_settingswindow::closeWritesEveryOption() {
    MainWindowFixture f;
    f.start();
    frmSettings& s = f.showSettings();
    changeEveryOption(f, s);
    // The texts follow the order of `kOptionKeys` and are paired with it by position, so a key
    // added or moved there needs the same change here. The numbers are decimal: 16776960 is the
    // untouched 0x00FFFF00 of the physical memory, 65280 the untouched 0x0000FF00 of the virtual
    // memory, and 1056816 the picked grid colour 0x00102030.
    const QStringList texts{"1", "33023", "2",       "1", "16776960", "4", "0",  "65280",
                            "1", "0",     "1056816", "3", "4194304",  "0", "250"};
    QMap<QString, QString> expected;
    for (int i = 0; i < kOptionKeys.size(); ++i)
        expected.insert(kOptionKeys[i], texts[i]);
    // Reads the file afresh at each call, once before the close and once after it. Other keys,
    // such as the placements, are dropped, so that the two comparisons speak of the options alone.
    const auto optionsOnDisk = [&] {
        QMap<QString, QString> options = test::settingsOnDisk(f.settingsPath);
        options.removeIf([](auto item) { return !kOptionKeys.contains(item.key()); });
        return options;
    };
    // Options take effect at once but reach the store only when the window closes.
    QVERIFY(optionsOnDisk().isEmpty());
    QVERIFY(s.close());
    QCOMPARE(optionsOnDisk(), expected);
}

void tst_settingswindow::nextStartShowsSavedOptionsOnMainWindow() {
    MainWindowFixture f;
    f.start();
    changeEveryOption(f, f.showSettings());
    QVERIFY(f.main->existingSettingsWindow()->close());
    // `restart()` replaces the main window, so references taken before it must not be used
    // afterwards. The test takes `main` from its result for that reason.
    frmMain& main = f.restart();

    const PlotModel& plot = main.plot();
    QCOMPARE(plot.traces[CpuSeries].colour, kPickedCpu);
    // The colour is checked in the plot model and again in Picture1, because the model could hold
    // the right value while the widget still paints the old one.
    QCOMPARE(parts(main).Picture1->colour(CpuSeries), toQColor(kPickedCpu));
    QCOMPARE(plot.traces[CpuSeries].width, 2);
    QCOMPARE(plot.traces[PmemSeries].width, 4);
    QCOMPARE(plot.traces[VmemSeries].width, 1);
    QVERIFY(parts(main).Picture1->isShown(PmemSeries));
    QVERIFY(!parts(main).Picture1->isShown(VmemSeries));
    QVERIFY(!plot.gridVisible);
    QCOMPARE(plot.gridColour, kPickedGrid);
    QCOMPARE(plot.gridWidth, 3);
    QCOMPARE(plot.background, kPickedBackground);
    QCOMPARE(parts(main).Picture1->background(), toQColor(kPickedBackground));
    QVERIFY(!main.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(parts(main).Timer1.interval(), 250);
    // Three ticks give the traces samples before their first segments are examined. The hidden
    // virtual memory trace has to keep its segments invisible while new readings arrive.
    f.ticks(3);
    QCOMPARE(main.plot().traces[VmemSeries].segments[0].visible, false);
    QCOMPARE(main.plot().traces[PmemSeries].segments[0].visible, true);
}

void tst_settingswindow::nextStartLoadsSavedOptionsIntoControls() {
    MainWindowFixture f;
    f.start();
    changeEveryOption(f, f.showSettings());
    QVERIFY(f.main->existingSettingsWindow()->close());
    const frmSettings& s = *f.restart().existingSettingsWindow();

    QVERIFY(s.DisplayData[CpuSeries]->isChecked());
    QVERIFY(!s.DisplayData[VmemSeries]->isChecked());
    // `isHidden()` tells whether a control was hidden by itself. `isVisible()` would be false for
    // every control here, since the window has not been shown. Clearing a Series' show box hides
    // its swatch and width box, while its preview line stays.
    QVERIFY(s.Swatch3->isHidden());
    QVERIFY(s.Text3->isHidden());
    QVERIFY(!s.Line3->isHidden());
    QCOMPARE(s.Swatch1->colour(), kPickedCpu);
    QCOMPARE(s.Line1->colour(), kPickedCpu);
    QCOMPARE(s.Text2->text(), QStringLiteral("4"));
    // The typed width 4 had left the spinner alone in the earlier session. Loading it from the
    // store sets the spinner as well, to 6 - 4 = 2.
    QCOMPARE(s.VScroll2->value(), 2);
    QCOMPARE(s.Line2->lineWidth(), 4);
    QCOMPARE(s.Text3->text(), QStringLiteral("1"));
    QCOMPARE(s.VScroll3->value(), 5);
    QVERIFY(!s.Check2->isChecked());
    QCOMPARE(s.Swatch4->colour(), kPickedGrid);
    QCOMPARE(s.Text4->text(), QStringLiteral("3"));
    QCOMPARE(s.VScroll4->value(), 3);
    QCOMPARE(s.Swatch5->colour(), kPickedBackground);
    QVERIFY(!s.Check1->isChecked());
    QCOMPARE(s.Slider1->value(), 250);
}

void tst_settingswindow::reopenedWindowLoadsSavedOptions() {
    MainWindowFixture f;
    frmMain& main = f.start();
    changeEveryOption(f, f.showSettings());
    // A QPointer becomes null when its object is destroyed, which lets the test tell two moments
    // apart: the main window forgets the settings window as soon as it closes, but the object
    // itself goes only when the deferred deletes run.
    QPointer<frmSettings> closed = main.existingSettingsWindow();
    QVERIFY(closed->close());
    QVERIFY(!main.existingSettingsWindow());
    MainWindowFixture::runDeferredDeletes();
    QVERIFY(!closed);

    f.ticks(1); // the next use brings the window back, hidden, from the store
    const frmSettings* s = main.existingSettingsWindow();
    QVERIFY(s);
    QVERIFY(!s->isVisible());
    QVERIFY(!s->DisplayData[VmemSeries]->isChecked());
    QCOMPARE(s->Swatch1->colour(), kPickedCpu);
    QCOMPARE(s->Text2->text(), QStringLiteral("4"));
    QCOMPARE(s->Text3->text(), QStringLiteral("1"));
    QCOMPARE(s->VScroll3->value(), 5);
    QVERIFY(!s->Check2->isChecked());
    QCOMPARE(s->Text4->text(), QStringLiteral("3"));
    QCOMPARE(s->Swatch5->colour(), kPickedBackground);
    QVERIFY(!s->Check1->isChecked());
    QCOMPARE(s->Slider1->value(), 250);
    // The main window keeps what the options made of it.
    QCOMPARE(main.plot().traces[PmemSeries].width, 4);
    QCOMPARE(main.plot().traces[CpuSeries].colour, kPickedCpu);
    QCOMPARE(parts(main).Timer1.interval(), 250);
    QVERIFY(!main.plot().gridVisible);
}

// ---- width spinners and width boxes ---------------------------------------------------

void tst_settingswindow::spinnerArrowsCycleWidths_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<int>("expected");
    // The rows cover a plain step in both directions and the wrap at both ends. Width 5 stands at
    // value 1; the upper arrow moves it to 0, which has to come out as width 1 at value 5. Width 1
    // stands at value 5; the lower arrow moves it to 6, which has to come out as width 5 at value
    // 1.
    QTest::newRow("width 3, upper arrow") << 0 << 3 << true << 4;
    QTest::newRow("width 5, upper arrow") << 1 << 5 << true << 1;
    QTest::newRow("width 1, lower arrow") << 2 << 1 << false << 5;
    QTest::newRow("width 3, lower arrow") << 0 << 3 << false << 2;
    QTest::newRow("grid width 5, upper arrow") << kGridBox << 5 << true << 1;
    QTest::newRow("grid width 1, lower arrow") << kGridBox << 1 << false << 5;
}

void tst_settingswindow::spinnerArrowsCycleWidths() {
    QFETCH(int, box);
    QFETCH(int, width);
    QFETCH(bool, upper);
    QFETCH(int, expected);
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = *main.existingSettingsWindow();
    setWidthBySpinner(s, box, width);
    QCOMPARE(drawnWidth(main, box), width);

    // One click has to move box, spinner and plot together. The spinner is compared after any
    // wrap, so a value left at 0 or 6 would fail even if the width were right.
    upper ? upperArrow(spinner(s, box)) : lowerArrow(spinner(s, box));
    QCOMPARE(widthBox(s, box)->text(), QString::number(expected));
    QCOMPARE(spinner(s, box)->value(), 6 - expected);
    QCOMPARE(drawnWidth(main, box), expected);
    if (box != kGridBox)
        QCOMPARE(preview(s, box)->lineWidth(), expected);
}

void tst_settingswindow::spinnerBeyondWidestStaysInRange_data() {
    QTest::addColumn<int>("position");
    // Widths 1 to 5 take the values 5 to 1, so these are positions on both sides of that span,
    // further out than a single arrow click from a valid width would reach.
    for (int p : {0, 6, 7, 8, 9, 10})
        QTest::addRow("position %d", p) << p;
}

void tst_settingswindow::spinnerBeyondWidestStaysInRange() {
    QFETCH(int, position);
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = *main.existingSettingsWindow();
    // Starting at width 3, which is value 3, makes every position in the table a real change.
    // `setValue` with the value already held would emit nothing, and the handler would not run.
    setWidthBySpinner(s, PmemSeries, 3);
    s.VScroll2->setValue(position); // a jump to the end of the range
    const int width = main.plot().traces[PmemSeries].width;
    // The test leaves open which width a jump ends at. It asks that the width lies in 1..5 and
    // that box, plot and spinner agree on it.
    QVERIFY2(width >= 1 && width <= 5, qPrintable(QString::number(width)));
    QCOMPARE(s.Text2->text(), QString::number(width));
    QCOMPARE(s.VScroll2->value(), 6 - width);
}

void tst_settingswindow::typedWidthAppliesWithoutMovingSpinner() {
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = f.showSettings();
    QCOMPARE(s.VScroll2->value(), 4);
    typeInto(s.Text2, QStringLiteral("5"));
    QCOMPARE(main.plot().traces[PmemSeries].width, 5);
    QCOMPARE(s.Line2->lineWidth(), 5);
    // The spinner still stands at 4, the place for width 2, while the box says 5. An arrow
    // therefore counts from the spinner's own position and not from the typed text: 4 goes to 5,
    // and the width becomes 6 - 5 = 1.
    QCOMPARE(s.VScroll2->value(), 4);

    lowerArrow(s.VScroll2);
    QCOMPARE(s.VScroll2->value(), 5);
    QCOMPARE(s.Text2->text(), QStringLiteral("1"));
    QCOMPARE(main.plot().traces[PmemSeries].width, 1);
}

// Each row starts from the width 4 that the spinner set.
void tst_settingswindow::badTypedWidthKeepsSoundLines_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // Text that is no width leaves the last drawn width in place, here 4. Since every key counts,
    // the outcome can depend on a prefix: "2.5" begins with a 2 that is already drawn, and the
    // leading blank of " 3 " changes nothing until the 3 arrives.
    QTest::newRow("empty") << 0 << "" << 4;
    QTest::newRow("letters") << 1 << "abc" << 4;
    QTest::newRow("zero") << 2 << "0" << 4;
    QTest::newRow("negative") << 0 << "-3" << 4;
    // On the way to 70000 the box held 70, drawn at the widest width there is.
    QTest::newRow("beyond 16 bits") << 1 << "70000" << kMaxLineWidth;
    QTest::newRow("absurd") << 2 << "30000" << kMaxLineWidth;
    QTest::newRow("fraction") << 0 << "2.5" << 2;
    QTest::newRow("blanks") << 1 << " 3 " << 3;
    QTest::newRow("grid letters") << kGridBox << "x" << 4;
    QTest::newRow("grid zero") << kGridBox << "0" << 4;
}

void tst_settingswindow::badTypedWidthKeepsSoundLines() {
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(int, expected);
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = f.showSettings();
    setWidthBySpinner(s, box, 4);

    typeInto(widthBox(s, box), text);
    // The box keeps what the user typed even when the plot does not follow it. Correcting the text
    // in the middle of typing would get in the way of the next key.
    QCOMPARE(widthBox(s, box)->text(), text);
    QCOMPARE(drawnWidth(main, box), expected);
    if (box != kGridBox)
        QCOMPARE(preview(s, box)->lineWidth(), expected);
    // The spinner remains at 6 - 4 = 2, where the set-up put it, whatever was typed.
    QCOMPARE(spinner(s, box)->value(), 2);

    // A good width typed afterwards has to work again, so a refused text must not leave the box
    // cut off from the plot.
    typeInto(widthBox(s, box), QStringLiteral("5"));
    QCOMPARE(drawnWidth(main, box), 5);
}

void tst_settingswindow::badStoredWidthKeepsSoundLines_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("position");
    // Every text stays in the box as stored; text that is no width draws the default width,
    // and the spinner stands at the width drawn.
    QTest::newRow("empty") << ""
                           << "" << 2 << 4;
    // A stored text is read whole, without the prefixes that typing produces. So "70000" draws the
    // default 2 here, while typing the same digits ends at the widest width. "30000" still counts
    // as a width and is brought down to `kMaxLineWidth`.
    QTest::newRow("letters") << "abc"
                             << "abc" << 2 << 4;
    QTest::newRow("zero") << "0"
                          << "0" << 2 << 4;
    QTest::newRow("negative") << "-3"
                              << "-3" << 2 << 4;
    QTest::newRow("beyond 16 bits") << "70000"
                                    << "70000" << 2 << 4;
    QTest::newRow("absurd") << "30000"
                            << "30000" << kMaxLineWidth << 0;
    QTest::newRow("fraction") << "2.5"
                              << "2.5" << 2 << 4;
    QTest::newRow("blanks") << " 3 "
                            << " 3 " << 3 << 3;
    QTest::newRow("five") << "5"
                          << "5" << 5 << 1;
    // Wider than the spinner's widths: drawn as stored, the spinner left where it stood.
    QTest::newRow("six") << "6"
                         << "6" << 6 << 0;
    // A QLineEdit accepts 32767 characters by default, so 40000 characters would be cut short
    // under that limit. The row expects the whole text in the box and, as it is no usable width,
    // the default 2 on the plot.
    const QString longer = QString(40000, u'7');
    QTest::newRow("longer than a line edit takes") << longer << longer << 2 << 4;
}

void tst_settingswindow::badStoredWidthKeepsSoundLines() {
    QFETCH(QString, stored);
    QFETCH(QString, boxText);
    QFETCH(int, expected);
    QFETCH(int, position);
    MainWindowFixture f;
    // The texts must be in the store before `start()`, which reads them. Seeding one Series and
    // the grid lets each row check both kinds of width box in the same run.
    f.seed("Graph", "Width3", stored);
    f.seed("Graph", "WidthGrid", stored);
    frmMain& main = f.start();
    // Start-up, then a window created again later from the same store.
    for (int creation = 0; creation < 2; ++creation) {
        if (creation == 1) {
            main.existingSettingsWindow()->close(); // hidden: nothing is written
            f.ticks(1);
        }
        const frmSettings& s = *main.existingSettingsWindow();
        for (int box : {2, kGridBox}) {
            QCOMPARE(widthBox(s, box)->text(), boxText);
            QCOMPARE(drawnWidth(main, box), expected);
            QCOMPARE(spinner(s, box)->value(), position);
        }
        QCOMPARE(s.Line3->lineWidth(), expected);
    }

    // The box must still take typing after it was filled with a bad or very long text, and the new
    // width must reach the plot.
    typeInto(main.existingSettingsWindow()->Text3, QStringLiteral("4"));
    QCOMPARE(main.plot().traces[VmemSeries].width, 4);
}

// ---- colour swatches ------------------------------------------------------------------

void tst_settingswindow::colourDialogAnswer_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("chosen");
    const QStringList keys{"Color1", "Color2", "Color3", "ColorGrid", "BackgroundColor"};
    const QStringList names{"CPU", "physical memory", "virtual memory", "grid", "background"};
    // Every swatch gets two rows, so that a cancelled dialog is checked for each of them as well
    // as an accepted one. `keys` runs in swatch order, Series first, then grid, then background.
    for (int i = 0; i < 5; ++i) {
        QTest::addRow("%s, cancel", qPrintable(names[i])) << i << keys[i] << false;
        QTest::addRow("%s, OK", qPrintable(names[i])) << i << keys[i] << true;
    }
}

void tst_settingswindow::colourDialogAnswer() {
    QFETCH(int, index);
    QFETCH(QString, key);
    QFETCH(bool, chosen);
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = f.showSettings();
    const ColorValue before = swatch(s, index)->colour();
    const ColorValue picked = 0x00123456;
    const ColorValue expected = chosen ? picked : before;

    clickSwatch(f, s, index, chosen ? std::optional(picked) : std::nullopt);
    QCOMPARE(f.colourDialogs, 1);
    // The dialog has to open on the colour the swatch shows now. That colour is noted before the
    // click, since an accepted answer replaces it.
    QCOMPARE(f.colourDialogInitial, std::optional(before));
    QCOMPARE(swatch(s, index)->colour(), expected);
    QCOMPARE(shownColour(main, index), expected);
    if (index < kSeriesCount) {
        QCOMPARE(parts(main).Picture1->colour(index), toQColor(expected));
        QCOMPARE(preview(s, index)->colour(), expected);
    }
    if (index == 4)
        QCOMPARE(parts(main).Picture1->background(), toQColor(expected));
    // Either way nothing reaches the store before the window closes.
    QVERIFY(!test::settingsOnDisk(f.settingsPath).contains("Graph/" + key));
}

// ---- show boxes and the grid box -------------------------------------------------------

void tst_settingswindow::hiddenSeriesKeepsItsReadouts() {
    MainWindowFixture f;
    f.start();
    frmSettings& s = f.showSettings();
    f.platform.memory.physical = {4LL << 30, 1LL << 30};
    f.ticks(1);
    // The text is kept so that it can be compared after the Series is hidden. Checking it against
    // the formatted 4 GiB first makes sure that the tick really wrote it, and that the later
    // comparison is not between two design texts.
    const QString total = s.lblPmem[1]->text();
    QCOMPARE(total, FormatMemoryFigure(4LL << 30, QLocale::system()));

    s.DisplayData[PmemSeries]->setChecked(false);
    f.platform.memory.physical = {2LL << 30, 1LL << 30};
    f.ticks(2);
    // Clearing the show box freezes the readout at 4 GiB although the platform now reports 2 GiB.
    // The labels stay on the window; it is the new figures that stop coming.
    QCOMPARE(s.lblPmem[1]->text(), total);
    for (QLabel* label : s.lblPmem)
        QVERIFY(!label->isHidden());

    // Ticking the box again lets the figures through, and one tick is enough to bring the readout
    // to 2 GiB.
    s.DisplayData[PmemSeries]->setChecked(true);
    f.ticks(1);
    QCOMPARE(s.lblPmem[1]->text(), FormatMemoryFigure(2LL << 30, QLocale::system()));
}

void tst_settingswindow::cpuReadoutShowsTheLastOfHiddenReadings_data() {
    // A reading is a number (-1 for the failure caption), kept as such while hidden.
    QTest::addColumn<QList<int>>("readings");
    QTest::addColumn<QString>("shown");
    QTest::newRow("readings") << QList<int>{12, 37} << QStringLiteral("37%");
    QTest::newRow("a failure after a reading") << QList<int>{37, -1} << QStringLiteral(":(");
    QTest::newRow("a reading after the failure caption")
        << QList<int>{-1, 5} << QStringLiteral("5%");
}

void tst_settingswindow::cpuReadoutShowsTheLastOfHiddenReadings() {
    QFETCH(QList<int>, readings);
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = *main.existingSettingsWindow();
    QVERIFY(!s.isVisible());
    for (const int reading : readings) {
        // A failure reaches the window as a caption and a reading as a number, through two
        // different calls. The negative entry only tells this loop which one to use and is never
        // passed on. Whichever call came last has to win when the window is shown.
        if (reading < 0)
            s.setCpuPercentText(kCpuFailureCaption);
        else
            s.setCpuReading(reading);
    }
    f.showSettings();
    QTEST(s.lblCPU[5]->text(), "shown");
}

void tst_settingswindow::memoryReadoutsFollowAvailableAlone_data() {
    QTest::addColumn<bool>("hiddenMeanwhile");
    QTest::newRow("while shown") << false;
    QTest::newRow("hidden meanwhile, then shown") << true;
}

void tst_settingswindow::memoryReadoutsFollowAvailableAlone() {
    // Only the available figure moves: In Use and Available follow it, Total stays.
    QFETCH(bool, hiddenMeanwhile);
    MainWindowFixture f;
    f.start();
    frmSettings& s = f.showSettings();
    f.platform.memory.physical = {4LL << 30, 1LL << 30};
    f.ticks(1);
    const QString total = s.lblPmem[1]->text();
    if (hiddenMeanwhile)
        s.hide();
    f.platform.memory.physical = {4LL << 30, 3LL << 30};
    // With 4 GiB in total and 3 GiB available, 1 GiB is in use. In the second row the ticks reach
    // a hidden window, and the labels have to be right as soon as it is shown again.
    f.ticks(2);
    if (hiddenMeanwhile)
        f.showSettings();
    const QLocale locale = QLocale::system();
    QCOMPARE(s.lblPmem[1]->text(), total);
    QCOMPARE(s.lblPmem[3]->text(), FormatMemoryFigure(1LL << 30, locale));
    QCOMPARE(s.lblPmem[5]->text(), FormatMemoryFigure(3LL << 30, locale));
}

void tst_settingswindow::clearedGridSurvivesReopening() {
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = f.showSettings();
    s.Check2->setChecked(false);
    QVERIFY(!main.plot().gridVisible);
    QVERIFY(s.close());
    MainWindowFixture::runDeferredDeletes();

    f.ticks(1);
    const frmSettings* again = main.existingSettingsWindow();
    QVERIFY(again);
    QVERIFY(!again->Check2->isChecked());
    QVERIFY(!main.plot().gridVisible);
    // A resize asks the new window whether to lay out the grid; it must stay hidden.
    main.setPlacement({100, 50, 8000, 4000});
    QCoreApplication::processEvents();
    QVERIFY(!main.plot().gridVisible);
}

// ---- closing --------------------------------------------------------------------------

void tst_settingswindow::closeWritesPlacementsByMainWindowState_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("formKeys");
    QTest::newRow("normal") << int(Qt::WindowNoState) << true;
    QTest::newRow("minimised") << int(Qt::WindowMinimized) << false;
    QTest::newRow("maximised") << int(Qt::WindowMaximized) << false;
}

void tst_settingswindow::closeWritesPlacementsByMainWindowState() {
    QFETCH(int, state);
    QFETCH(bool, formKeys);
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = f.showSettings();
    main.setWindowState(Qt::WindowStates(state));
    QCoreApplication::processEvents();
    // A hidden settings window writes nothing when it closes, so the test first makes sure that
    // minimising or maximising the main window has left this one visible. Without that, missing
    // keys could be blamed on the wrong cause.
    QVERIFY(s.isVisible());
    QVERIFY(s.close());

    const QMap<QString, QString> disk = test::settingsOnDisk(f.settingsPath);
    for (const QString& key : kOptionKeys + kSettingsPlacementKeys)
        QVERIFY2(disk.contains(key), qPrintable(key));
    // One expression covers both outcomes: the main window's placement must be there in the normal
    // state and absent in the other two.
    for (const QString& key : kFormPlacementKeys)
        QVERIFY2(disk.contains(key) == formKeys, qPrintable(key));
    if (formKeys)
        QCOMPARE(disk.value("Form/Width").toFloat(), main.placement().width);
    // `s` may still be used after the close because its deletion is deferred; running the deferred
    // deletes before this line would leave it dangling. The stored width is in twips and covers
    // the outer frame, so it is compared with `frameGeometry()` and not with `width()`.
    QCOMPARE(disk.value("Settings/Width").toDouble(), twips::fromPixels(s.frameGeometry().width()));
}

void tst_settingswindow::minimisedOrMaximisedPlacementIsWrittenByItsOwnCloseOnly_data() {
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<bool>("mainCloses");
    QTest::newRow("minimised, the settings window closes") << false << false;
    QTest::newRow("minimised, the main window closes") << false << true;
    QTest::newRow("maximised, the settings window closes") << true << false;
    QTest::newRow("maximised, the main window closes") << true << true;
}

// Both closes save the options of a showing settings window; only the main window's close
// leaves out the placement of one that is minimised or maximised, as it leaves out its own.
void tst_settingswindow::minimisedOrMaximisedPlacementIsWrittenByItsOwnCloseOnly() {
    QFETCH(bool, maximised);
    QFETCH(bool, mainCloses);
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = f.showSettings();
    s.setWindowState(maximised ? Qt::WindowMaximized : Qt::WindowMinimized);
    QCoreApplication::processEvents();
    // Confirms that the window reached the state the row asks for before anything is closed.
    // Otherwise a window left in its normal state would be tested under the wrong name.
    QVERIFY(s.isVisible() && (maximised ? s.isMaximized() : s.isMinimized()));
    QVERIFY(mainCloses ? main.close() : s.close());

    const QMap<QString, QString> disk = test::settingsOnDisk(f.settingsPath);
    for (const QString& key : kOptionKeys)
        QVERIFY2(disk.contains(key), qPrintable(key));
    // The placement keys must be present when the settings window closes itself and absent when
    // the main window closes it, so presence has to be the opposite of `mainCloses`.
    for (const QString& key : kSettingsPlacementKeys)
        QVERIFY2(disk.contains(key) != mainCloses, qPrintable(key));
}

void tst_settingswindow::escapeClosesAndSaves() {
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = f.showSettings();
    // Focus and key handling depend on the window being active, so the test waits for that before
    // it sets the focus.
    QVERIFY(QTest::qWaitForWindowActive(&s));
    s.DisplayData[CpuSeries]->setChecked(false);
    s.Text2->setFocus();
    // The key goes to a width box on purpose: Escape has to get past the line edit that holds the
    // focus and still close the window, and that close has to save like any other.
    QTest::keyClick(s.Text2, Qt::Key_Escape);
    QVERIFY(!main.existingSettingsWindow());
    QCOMPARE(test::settingsOnDisk(f.settingsPath).value("Graph/Enable1"), QStringLiteral("0"));
}

void tst_settingswindow::closeOfHiddenWindowWritesNothing() {
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings* s = main.existingSettingsWindow();
    QVERIFY(!s->isVisible());
    s->close();
    QVERIFY(!main.existingSettingsWindow());
    QCoreApplication::processEvents(); // a write would be flushed here
    QVERIFY(test::settingsOnDisk(f.settingsPath).isEmpty());
}

void tst_settingswindow::badStoredOptionsReadAsDefaults() {
    MainWindowFixture f;
    // The file is put in place before `start()`, because the options are read there. Each unusable
    // text has to fall back to its own default without upsetting the options beside it.
    f.useSettingsFile(test::fixturePath("settingswindow/bad-options.conf"));
    frmMain& main = f.start();
    const frmSettings& s = *main.existingSettingsWindow();

    for (int i = 0; i < kSeriesCount; ++i) {
        QVERIFY(s.DisplayData[i]->isChecked());
        QCOMPARE(swatch(s, i)->colour(), kDesignTraceColours[i]);
        QCOMPARE(main.plot().traces[i].width, 2);
        QCOMPARE(main.plot().traces[i].colour, kDesignTraceColours[i]);
    }
    QVERIFY(s.Check2->isChecked());
    QCOMPARE(s.Swatch4->colour(), ColorValue{3289650});
    // Width texts go into their boxes as stored, however little they say.
    QCOMPARE(s.Text1->text(), QStringLiteral("abc"));
    QCOMPARE(s.Text3->text(), QStringLiteral("-3"));
    QCOMPARE(s.Text4->text(), QStringLiteral("70000"));
    // The box shows "70000", yet the grid is drawn at the default 2: the stored text and the drawn
    // width are allowed to differ.
    QCOMPARE(main.plot().gridWidth, 2);
    QCOMPARE(s.Swatch5->colour(), ColorValue{0});
    QVERIFY(s.Check1->isChecked());
    QCOMPARE(s.Slider1->value(), 1000);
    QCOMPARE(parts(main).Timer1.interval(), 1000);
    QVERIFY(main.isVisible());
    // Sampling has to run as usual on the defaults. `SampleCount` is a 16-bit integer, and the
    // expected value is given the same type because QCOMPARE wants both sides alike.
    f.ticks(2);
    QCOMPARE(parts(main).SampleCount, std::int16_t{2});
}

void tst_settingswindow::badStoredOptionsLeaveFileAlone() {
    MainWindowFixture f;
    const QString fixture = test::fixturePath("settingswindow/bad-options.conf");
    f.useSettingsFile(fixture);
    f.start();
    QCoreApplication::processEvents();
    // Bytes are compared, not parsed keys, so writing the same values back in another order or
    // spelling would also count as a change. Reading bad options must not touch the file.
    QCOMPARE(test::fileBytes(f.settingsPath), test::fileBytes(fixture));

    // Saving replaces the bad texts with what the controls hold and keeps the rest.
    QVERIFY(f.showSettings().close());
    const QMap<QString, QString> disk = test::settingsOnDisk(f.settingsPath);
    QCOMPARE(disk.value("Graph/Enable1"), QStringLiteral("1"));
    QCOMPARE(disk.value("Graph/RefreshRate"), QStringLiteral("1000"));
    // A key that belongs to no option survives the save, so the options are written one by one
    // into the file and do not replace it as a whole.
    QCOMPARE(disk.value("Graph/Note"), QStringLiteral("kept"));
}

// Qt reads "\xd800" as half of a surrogate pair: the width box holds it as read, and saving
// the options leaves that text in the file.
void tst_settingswindow::loneSurrogateWidthIsSavedAsRead() {
    const QString lone(QChar(0xD800));
    MainWindowFixture f;
    f.seed("Graph", "Width1", lone);
    // Checks the starting point first: the seeded text must be in the file as the escape. A lone
    // surrogate has no valid UTF-8 form, and a detour through UTF-8 would turn it into a
    // replacement character. The bytes after the save show whether that happened.
    QVERIFY(test::fileBytes(f.settingsPath).contains("Width1=\\xd800\n"));
    frmMain& main = f.start();
    QCOMPARE(main.existingSettingsWindow()->Text1->text(), lone);
    QVERIFY(f.showSettings().close());
    QVERIFY(test::fileBytes(f.settingsPath).contains("Width1=\\xd800\n"));
    QCOMPARE(QSettings(f.settingsPath, QSettings::IniFormat).value("Graph/Width1").toString(),
             lone);
}

// ---- always on top, slider, outer size ------------------------------------------------

void tst_settingswindow::alwaysOnTopAffectsMainWindowOnly_data() {
    QTest::addColumn<bool>("ticked");
    QTest::newRow("cleared") << false;
    QTest::newRow("ticked again") << true;
}

void tst_settingswindow::alwaysOnTopAffectsMainWindowOnly() {
    QFETCH(bool, ticked);
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = f.showSettings();
    // The box starts ticked, and `setChecked` with the state it already has emits nothing.
    // Clearing it first makes the second row's tick a real change.
    s.Check1->setChecked(false);
    s.Check1->setChecked(ticked);
    QCOMPARE(main.windowFlags().testFlag(Qt::WindowStaysOnTopHint), ticked);
    QVERIFY(!s.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing a widget's flags with `setWindowFlags` hides it in Qt, so a window that changes its
    // flags this way has to be shown again. Both windows must still be visible afterwards.
    QVERIFY(main.isVisible());
    QVERIFY(s.isVisible());
}

void tst_settingswindow::alwaysOnTopLeavesMainWindowWhereItIs() {
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = f.showSettings();
    s.activateWindow();
    QCoreApplication::processEvents();
    // Moved since the last tick saved its placement.
    main.move(main.pos() + QPoint(60, 40));
    const QPoint moved = main.pos();
    s.Check1->setChecked(!s.Check1->isChecked());
    QCoreApplication::processEvents();
    // The move was made after the last saved placement, so a window put back from that placement
    // would be 60 and 40 pixels off. The settings window must also still be the active one,
    // although the main window's flags have just changed.
    QCOMPARE(main.pos(), moved);
    QCOMPARE(QApplication::activeWindow(), &s);
}

void tst_settingswindow::sliderPressAppliesShownValue() {
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = f.showSettings();
    s.Slider1->setValue(1500);
    parts(main).Timer1.setInterval(40); // the period drifted from what the slider shows
    // Pressing the middle of the handle leaves the value at 1500, so no change of value is
    // reported and the press alone has to set the timer. A press beside the handle could move the
    // slider and would prove nothing.
    QTest::mousePress(s.Slider1, Qt::LeftButton, {}, sliderHandle(s.Slider1).center());
    QCOMPARE(s.Slider1->value(), 1500);
    QCOMPARE(parts(main).Timer1.interval(), 1500);
    // The release ends the drag, so that the slider is not left pressed when the fixture is taken
    // down.
    QTest::mouseRelease(s.Slider1, Qt::LeftButton, {}, sliderHandle(s.Slider1).center());
}

void tst_settingswindow::sliderTellsItsPeriodWhileFocused() {
    MainWindowFixture f;
    f.start();
    frmSettings& s = f.showSettings();
    QVERIFY(QTest::qWaitForWindowActive(&s));
    s.Slider1->setValue(500); // without the focus: nothing pops up
    QVERIFY(!QToolTip::isVisible());
    s.Slider1->setFocus();
    // The slider steps by 10, so one key press takes it from 500 to 490. The tooltip may appear a
    // little later, hence the waiting check that follows.
    QTest::keyClick(s.Slider1, Qt::Key_Left); // one step of 10 ms
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("490 ms"));
    QCOMPARE(s.Slider1->toolTip(), QStringLiteral("490 ms"));
}

void tst_settingswindow::processorTypeTellsTheModelName_data() {
    QTest::addColumn<QString>("name");
    // The rows are names that a rich text display would alter: tags that vanish, a picture that
    // would be loaded, an entity that would turn into its character, and a table. In each case the
    // reader has to see the very characters of the name.
    QTest::newRow("plain") << "Imaginary Core 9000 @ 4.20GHz";
    QTest::newRow("bold markup") << "<b>x</b>";
    QTest::newRow("a picture") << "Core <img src=\"/etc/passwd\" width=500> 9000";
    QTest::newRow("an entity") << "Core &lt;b&gt; 9000";
    QTest::newRow("a table") << "<table><tr><td>9000</td></tr></table>";
}

// The model name comes from /proc/cpuinfo: it is told as it is written, never as markup.
void tst_settingswindow::processorTypeTellsTheModelName() {
    QFETCH(QString, name);
    MainWindowFixture f;
    f.platform.modelName = name.toStdString();
    frmMain& main = f.start();
    const QString tip = main.existingSettingsWindow()->lblCPU[1]->toolTip();
    // As a tooltip shows it: as rich text where it looks like rich text.
    QTextDocument shown;
    if (Qt::mightBeRichText(tip))
        shown.setHtml(tip);
    else
        shown.setPlainText(tip);
    QCOMPARE(shown.toPlainText(), name);
    QVERIFY(!tip.contains(QLatin1String("<img")));
}

// Every label of the main and the settings window shows its text as plain text, figures and
// names from outside the program among them (the trace names draw theirs plainly: tst_labelstrip).
void tst_settingswindow::labelsShowPlainText() {
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = f.showSettings();
    QList<QLabel*> labels = s.findChildren<QLabel*>();
    // Only direct children are taken from the main window, whereas the settings window is searched
    // at every depth because its labels sit inside frames.
    labels << main.findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    // Guards against a search that finds too little: with an empty list the loop below would pass
    // without checking anything.
    QVERIFY(labels.size() > 30);
    for (const QLabel* label : labels)
        QVERIFY2(!label->pixmap().isNull() || label->textFormat() == Qt::PlainText,
                 qPrintable(label->text()));
}

// One icon for every creation of the window: a new one each time would leave its picture in
// Qt's pixmap cache at every showing, and the memory would grow with every open and close.
void tst_settingswindow::windowSharesTheMainWindowsIcon() {
    MainWindowFixture f;
    frmMain& main = f.start();
    for (int creation = 0; creation < 2; ++creation) {
        frmSettings& s = f.showSettings();
        // Equal cache keys mean that both icons share the same data. The loop closes the window
        // and shows it again, so the second pass looks at a newly created one.
        QCOMPARE(s.windowIcon().cacheKey(), main.windowIcon().cacheKey());
        QVERIFY(s.close());
    }
}

// A window that changes its size while the window system maps it may not land where it was
// put: the figures that came while it was hidden size it before it shows.
void tst_settingswindow::windowHasItsSizeBeforeItShows() {
    // An event filter that notes the widget's size at the moment the Show event arrives. It
    // returns false so that the event goes on to the window as usual.
    struct SizeAtShow : QObject {
        QSize size;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show)
                size = static_cast<QWidget*>(watched)->size();
            return false;
        }
    } spy;
    MainWindowFixture f;
    frmMain& main = f.start();
    // A made-up reading, longer than any the frames were made for.
    f.platform.memory.virtualSpace = {std::numeric_limits<qint64>::max(), qint64{1} << 46};
    f.ticks(1);
    // The window is fetched before it is shown, because the filter has to be in place for the
    // first Show event. For the same reason the window is opened with `Command3_Click()` after
    // that, and not through the fixture's helper beforehand.
    frmSettings& s = main.settingsWindow();
    const int designWidth = s.width();
    s.installEventFilter(&spy);
    main.Command3_Click();
    QVERIFY(s.isVisible());
    QVERIFY(s.width() > designWidth);
    // Both checks are needed: the window did grow for the long figure, and it already had its
    // final size when the Show event came.
    QCOMPARE(spy.size, s.size());
}

void tst_settingswindow::sliderChangeSetsSamplingPeriod_data() {
    QTest::addColumn<int>("value");
    // The values are periods in milliseconds, from 10 to 3000, matching the scale's 0.01 to 3.0
    // seconds. The change is made while the window is hidden, so the slider does not have to be on
    // the screen to set the timer.
    QTest::newRow("shortest") << 10;
    QTest::newRow("middle") << 1730;
    QTest::newRow("longest") << 3000;
}

void tst_settingswindow::sliderChangeSetsSamplingPeriod() {
    QFETCH(int, value);
    MainWindowFixture f;
    frmMain& main = f.start();
    main.existingSettingsWindow()->Slider1->setValue(value);
    QCOMPARE(parts(main).Timer1.interval(), value);
}

void tst_settingswindow::outerSizeStaysFixed_data() {
    QTest::addColumn<QSize>("attempt");
    QTest::newRow("larger") << QSize(900, 700);
    QTest::newRow("smaller") << QSize(100, 60);
    // A height of 0 means "leave the height alone" in this table. The test puts in the window's
    // current height for it.
    QTest::newRow("only wider") << QSize(600, 0);
}

void tst_settingswindow::outerSizeStaysFixed() {
    QFETCH(QSize, attempt);
    MainWindowFixture f;
    f.start();
    frmSettings& s = f.showSettings();
    const QSize fixed = s.frameGeometry().size();
    QCOMPARE(fixed.height(), twips::toPixels(3350));
    // `resize` asks for a size of the inner area, whereas the fixed size is that of the outer
    // frame, so the comparison is made on `frameGeometry()` before and after. The events are
    // processed in between to let a change take effect.
    s.resize(attempt.width(), attempt.height() > 0 ? attempt.height() : s.height());
    QCoreApplication::processEvents();
    QCOMPARE(s.frameGeometry().size(), fixed);
}

void tst_settingswindow::widthHoldsForEveryFigure_data() {
    QTest::addColumn<qint64>("physicalTotal");
    QTest::addColumn<qint64>("virtualTotal");
    QTest::addColumn<bool>("physicalShown");
    QTest::newRow("small machine") << (qint64{2} << 30) << (qint64{3} << 30) << true;
    QTest::newRow("64-bit address space") << (qint64{64} << 30) << (qint64{1} << 47) << true;
    QTest::newRow("64-bit address space, physical memory hidden")
        << (qint64{64} << 30) << (qint64{1} << 47) << false;
    QTest::newRow("largest figures")
        << qint64{kLargestPhysicalMemory} << qint64{kLargestAddressSpace} << true;
}

// The window is as wide for the figures of a small machine as for the largest any machine
// gives, whichever Series are shown, and each of them fits its frame.
void tst_settingswindow::widthHoldsForEveryFigure() {
    QFETCH(qint64, physicalTotal);
    QFETCH(qint64, virtualTotal);
    QFETCH(bool, physicalShown);
    MainWindowFixture f;
    f.start();
    frmSettings& s = f.showSettings();
    // The width is taken before the row's figures arrive, so it has to be wide enough for them in
    // advance. It may be larger than `kOuterWidth`, but not smaller.
    const int width = s.frameGeometry().width();
    QVERIFY(width >= twips::toPixels(frmSettings::kOuterWidth));
    s.DisplayData[PmemSeries]->setChecked(physicalShown);
    f.platform.memory.physical = {physicalTotal, physicalTotal / 3};
    f.platform.memory.virtualSpace = {virtualTotal, virtualTotal / 5};
    f.ticks(1);
    QCoreApplication::processEvents();
    QCOMPARE(s.frameGeometry().width(), width);
    // These are the total and in-use figures. With a third or a fifth of the total available, the
    // figure in use stays close to the total in length, so these labels are the ones most likely
    // to run over the frame's edge.
    for (QLabel* figure : {s.lblPmem[1], s.lblPmem[3], s.lblvmem[1], s.lblvmem[3]})
        QVERIFY2(figure->geometry().right() <= figure->parentWidget()->contentsRect().right(),
                 qPrintable(figure->text()));
}

void tst_settingswindow::madeUpFigureWidensTheWindow_data() {
    QTest::addColumn<int>("series");
    QTest::newRow("physical memory") << int(PmemSeries);
    QTest::newRow("virtual memory") << int(VmemSeries);
}

// A figure longer than any machine gives (a made-up /proc tree) widens its frame, which pushes
// the frames right of it along, and the window grows with them: every frame stays whole
// inside it.
void tst_settingswindow::madeUpFigureWidensTheWindow() {
    QFETCH(int, series);
    MainWindowFixture f;
    f.start();
    frmSettings& s = f.showSettings();
    const int width = s.width();
    // A reference, not a copy: writing through it changes what the fixture's platform reports on
    // the next tick.
    MemoryCounts& counts =
        series == PmemSeries ? f.platform.memory.physical : f.platform.memory.virtualSpace;
    // With nothing available, the amount in use equals the total, so two labels of the frame carry
    // the longest possible figure.
    counts = {std::numeric_limits<qint64>::max(), 0};
    f.ticks(1);
    QCoreApplication::processEvents();
    QVERIFY(s.width() > width);
    // `right()` is the last column that belongs to the frame, so being less than the window's
    // width means that the whole frame lies inside.
    for (const QGroupBox* frame : s.Frame)
        QVERIFY2(frame->geometry().right() < s.width(), qPrintable(frame->title()));
    for (int i = 1; i < kSeriesCount; ++i)
        QVERIFY(s.Frame[i]->x() > s.Frame[i - 1]->geometry().right());
}

// The figures read in blue, the captions in the window's text colour.
void tst_settingswindow::figuresAreDrawnInBlue() {
    MainWindowFixture f;
    f.start();
    frmSettings& s = f.showSettings();
    f.ticks(1);
    // Draws the label into an image and looks for two kinds of pixel: strong blue, and strong red
    // or green with little blue. A light background has much of all three and counts as neither,
    // and neither do dark letters, so the pair tells about coloured text alone.
    const auto inks = [](QLabel* label) {
        const QImage image = label->grab().toImage();
        bool blue = false, other = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                blue = blue || (c.blue() > 160 && c.red() < 60 && c.green() < 60);
                other =
                    other || (c.red() > 160 && c.blue() < 60) || (c.green() > 160 && c.blue() < 60);
            }
        return std::pair{blue, other};
    };
    for (QLabel* figure : {s.lblCPU[1], s.lblCPU[5], s.lblPmem[1], s.lblvmem[5]})
        QCOMPARE(inks(figure), std::pair(true, false));
    QCOMPARE(inks(s.lblPmem[0]).first, false);
}

void tst_settingswindow::readoutsStayReadableInTheirFrames_data() {
    QTest::addColumn<qint64>("physicalTotal");
    QTest::addColumn<qint64>("virtualTotal");
    QTest::newRow("small figures") << (qint64{1} << 30) << (qint64{1} << 31);
    QTest::newRow("terabyte machine, 64-bit address space")
        << (qint64{1} << 40) << (qint64{1} << 47);
}

void tst_settingswindow::readoutsStayReadableInTheirFrames() {
    QFETCH(qint64, physicalTotal);
    QFETCH(qint64, virtualTotal);
    MainWindowFixture f;
    f.start();
    frmSettings& s = f.showSettings();
    f.platform.memory.physical = {physicalTotal, physicalTotal / 3};
    f.platform.memory.virtualSpace = {virtualTotal, virtualTotal / 5};
    f.ticks(1);

    const std::array<std::array<QLabel*, 6>, kSeriesCount> sets{
        s.lblCPU,
        s.lblPmem,
        {s.lblvmem[0], s.lblvmem[1], s.lblvmem[2], s.lblvmem[3], s.lblvmem[4], s.lblvmem[5]}};
    // All rectangles are in the coordinates of the Series' own frame, so they can be compared
    // directly. `taken` begins with the preview line and the show box and grows with each label,
    // so every label is tested against whatever was placed before it.
    for (int series = 0; series < kSeriesCount; ++series) {
        const QGroupBox* frame = s.Frame[static_cast<std::size_t>(series)];
        QList<QRect> taken{preview(s, series)->lineRect(), s.DisplayData[series]->geometry()};
        for (QLabel* label : sets[static_cast<std::size_t>(series)]) {
            const QRect place = label->geometry();
            // Whole, in the window's own type, inside its frame and clear of the others.
            QVERIFY2(place.bottom() < frame->height(), qPrintable(label->text()));
            QVERIFY2(place.right() <= frame->contentsRect().right(), qPrintable(label->text()));
            // The size hint is the room the text needs in its font. A label narrower than that
            // would cut the figure off even though its rectangle fits the frame.
            QVERIFY2(label->sizeHint().width() <= place.width(), qPrintable(label->text()));
            for (const QRect& other : taken)
                QVERIFY2(!place.intersects(other), qPrintable(label->text()));
            taken << place;
        }
        if (series > 0) // a frame that widened pushed the ones right of it along
            QVERIFY(!s.Frame[std::size_t(series)]->geometry().intersects(
                s.Frame[std::size_t(series - 1)]->geometry()));
        QVERIFY(s.rect().contains(frame->geometry()));
    }
    // The figures must get their room by widening and not by a smaller font, so the size stays at
    // 8 points even with the longest figure of the table.
    QCOMPARE(s.lblvmem[1]->font().pointSizeF(), 8.0);
    QCOMPARE(s.lblvmem[1]->text(), FormatMemoryFigure(virtualTotal, QLocale::system()));
}

void tst_settingswindow::previewShowsTheTracesWidth_data() {
    QTest::addColumn<int>("series");
    QTest::addColumn<int>("width");
    // Widths beyond 5 are out of the spinner's reach, so the test types them. "12" passes through
    // 1 on the way, and the last key decides.
    QTest::newRow("CPU, 1") << int(CpuSeries) << 1;
    QTest::newRow("CPU, 5") << int(CpuSeries) << 5;
    QTest::newRow("physical memory, 12") << int(PmemSeries) << 12;
    QTest::newRow("virtual memory, 19") << int(VmemSeries) << 19;
    QTest::newRow("CPU, 20") << int(CpuSeries) << 20;
}

// The preview line is as wide as the trace, seen on the frame as it shows, with the controls
// around it.
void tst_settingswindow::previewShowsTheTracesWidth() {
    QFETCH(int, series);
    QFETCH(int, width);
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = f.showSettings();
    typeInto(std::array{s.Text1, s.Text2, s.Text3}[std::size_t(series)], QString::number(width));
    QCOMPARE(main.plot().traces[series].width, width);
    // Grabbing the frame draws its child controls too, so a line that another control covers would
    // show up as missing pixels. That would not be seen if the preview line were grabbed alone.
    const QImage shown = s.Frame[std::size_t(series)]->grab().toImage();
    const QColor colour = toQColor(kDesignTraceColours[series]);
    // Between the first caption and the swatch, on the design's row of the line: a line this
    // wide passes behind the controls above and below it elsewhere.
    const QWidget* swatch = std::array<QWidget*, 3>{s.Swatch1, s.Swatch2, s.Swatch3}[series];
    const QWidget* caption = std::array{s.lblCPU[0], s.lblPmem[0], s.lblvmem[0]}[series];
    // Two pixels left of the swatch lies a column that neither the caption nor the swatch covers.
    // The check below makes sure that the caption does end before it.
    const int column = swatch->geometry().left() - 2;
    QVERIFY(column > caption->geometry().right());
    const int row = twips::toPixels(600);
    QCOMPARE(shown.pixelColor(column, row), colour);
    // From a pixel known to belong to the line, the search goes up and then down while the colour
    // is exactly the same. If `top` ends at 34 and `bottom` at 45, the line is 45 - 34 + 1 = 12
    // pixels thick. A softened edge would have another colour and would not be counted.
    int top = row;
    while (top > 0 && shown.pixelColor(column, top - 1) == colour)
        --top;
    int bottom = row;
    while (bottom + 1 < shown.height() && shown.pixelColor(column, bottom + 1) == colour)
        ++bottom;
    QCOMPARE(bottom - top + 1, width);
}

// A processor taken offline or brought back, or a type that changes with it, shows on the next
// tick.
void tst_settingswindow::processorReadoutsFollowTheSystem() {
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = f.showSettings();
    // The tick handler is called directly, so each change of the platform's answers is followed by
    // exactly one tick and the test does not wait for the timer.
    main.Timer1_Timer();
    QCOMPARE(s.lblCPU[3]->text(), QStringLiteral("4"));
    f.platform.info.processorCount = 3;
    main.Timer1_Timer();
    QCOMPARE(s.lblCPU[3]->text(), QStringLiteral("3"));
    f.platform.info.processorType = 586;
    main.Timer1_Timer();
    QCOMPARE(s.lblCPU[1]->text(), QStringLiteral("Intel Pentium II"));
}

void tst_settingswindow::readoutsFollowTheAvailableFigure_data() {
    // Borrows the two rows for physical and virtual memory. A column changed or renamed there also
    // changes this test.
    madeUpFigureWidensTheWindow_data();
}

// Memory taken or freed changes only the available figure: the figures in use and available
// both follow it on the next tick.
void tst_settingswindow::readoutsFollowTheAvailableFigure() {
    QFETCH(int, series);
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = f.showSettings();
    MemoryCounts& counts =
        series == PmemSeries ? f.platform.memory.physical : f.platform.memory.virtualSpace;
    counts = {4LL << 30, 1LL << 30};
    main.Timer1_Timer();
    // Both memory sets are brought to the same six-label form, so the checks below can use one
    // index for either Series: 1 is the total, 3 the amount in use and 5 the amount available.
    const std::array<QLabel*, 6> labels =
        series == PmemSeries ? s.lblPmem
                             : std::array<QLabel*, 6>{s.lblvmem[0], s.lblvmem[1], s.lblvmem[2],
                                                      s.lblvmem[3], s.lblvmem[4], s.lblvmem[5]};
    // 4 GiB less 1 GiB available leaves 3 GiB in use: 3 * 1024 * 1024 = 3,145,728 K, or 3072 MB.
    // The texts are written out here instead of being built with `FormatMemoryFigure`, so they
    // hold where thousands are grouped with commas.
    QCOMPARE(labels[3]->text(), QStringLiteral("3,145,728 K (3072 MB)"));
    QCOMPARE(labels[5]->text(), QStringLiteral("1,048,576 K (1024 MB)"));
    // `counts` refers to the platform's own figures, so changing this one field is all the next
    // tick sees. The total keeps its text while the other two swap theirs.
    counts.available = 3LL << 30;
    main.Timer1_Timer();
    QCOMPARE(labels[1]->text(), QStringLiteral("4,194,304 K (4096 MB)"));
    QCOMPARE(labels[3]->text(), QStringLiteral("1,048,576 K (1024 MB)"));
    QCOMPARE(labels[5]->text(), QStringLiteral("3,145,728 K (3072 MB)"));
}

// Provides `main()` and the application object the widgets need, then runs the slots. The
// generated file included after it is needed because the class with Q_OBJECT is declared in a
// source file, not in a header.
QTEST_MAIN(tst_settingswindow)
#include "tst_settingswindow.moc"
