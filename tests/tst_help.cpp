#include "help/frmHelp.h"
#include "ui/Twips.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using corvalo::frmHelp;

class tst_help : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void scrollRange_data();
    void scrollRange();
    void rangeIsSetAtCreation();

    void valueMovesPageByTwips_data();
    void valueMovesPageByTwips();
    void keysAndDragMovePage();

    void closeButtonHidesAndKeepsPosition();
    void titleBarCloseDestroys();

    void window();
    void frameControls();
    void keyboardOrder();

    void labels_data();
    void labels();
    void labelsLieInFrontOfPictures();
    void pictures();
};

void tst_help::initTestCase() {
    // The pixel figures below are those of the offscreen platform's 96 logical DPI.
    QCOMPARE(corvalo::twips::perPixel(), 15.0);
}

void tst_help::scrollRange_data() {
    QTest::addColumn<double>("page");
    QTest::addColumn<double>("viewport");
    QTest::addColumn<int>("range");
    QTest::newRow("help page") << 11175.0 << 4335.0 << 6840;
    QTest::newRow("half rounds down to even") << 10.5 << 0.0 << 10;
    QTest::newRow("half rounds up to even") << 11.5 << 0.0 << 12;
    QTest::newRow("below half") << 100.4 << 0.0 << 100;
    QTest::newRow("above half") << 100.6 << 0.0 << 101;
    QTest::newRow("page as tall as viewport") << 4335.0 << 4335.0 << 0;
    QTest::newRow("page shorter than viewport") << 1000.0 << 4335.0 << 0;
}

void tst_help::scrollRange() {
    QFETCH(double, page);
    QFETCH(double, viewport);
    QFETCH(int, range);
    QCOMPARE(corvalo::helpScrollRange(page, viewport), range);
}

void tst_help::rangeIsSetAtCreation() {
    frmHelp help;
    QCOMPARE(help.VScroll1->minimum(), 0);
    QCOMPARE(help.VScroll1->maximum(), 6840);
    QCOMPARE(help.VScroll1->singleStep(), 1);
    QCOMPARE(help.VScroll1->pageStep(), 1);
    QCOMPARE(help.VScroll1->value(), 0);
    QCOMPARE(help.Picture2->pos(), QPoint(0, 0));
}

void tst_help::valueMovesPageByTwips_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("top");
    QTest::newRow("one pixel") << 15 << -1;
    QTest::newRow("under half a pixel") << 7 << 0;
    QTest::newRow("over half a pixel") << 8 << -1;
    QTest::newRow("middle") << 3000 << -200;
    QTest::newRow("bottom") << 6840 << -456;
}

void tst_help::valueMovesPageByTwips() {
    QFETCH(int, value);
    QFETCH(int, top);
    frmHelp help;
    help.VScroll1->setValue(value);
    QCOMPARE(help.Picture2->pos(), QPoint(0, top));
}

void tst_help::keysAndDragMovePage() {
    frmHelp help;
    help.VScroll1->setValue(1500);
    QTest::keyClick(help.VScroll1, Qt::Key_Down);
    QCOMPARE(help.VScroll1->value(), 1501);
    QTest::keyClick(help.VScroll1, Qt::Key_PageDown);
    QCOMPARE(help.VScroll1->value(), 1502);

    // Dragging the thumb: the page follows while the slider is still held down.
    help.VScroll1->setSliderDown(true);
    help.VScroll1->setSliderPosition(4500);
    QCOMPARE(help.Picture2->y(), -300);
    help.VScroll1->setSliderDown(false);
}

void tst_help::closeButtonHidesAndKeepsPosition() {
    QPointer<frmHelp> help = new frmHelp;
    help->show();
    help->VScroll1->setValue(1234);
    help->Command1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!help.isNull());
    QVERIFY(help->isHidden());

    help->show();
    QCOMPARE(help->VScroll1->value(), 1234);
    QCOMPARE(help->Picture2->y(), -82);
    delete help;
}

void tst_help::titleBarCloseDestroys() {
    QPointer<frmHelp> help = new frmHelp;
    help->show();
    help->VScroll1->setValue(500);
    QVERIFY(help->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(help.isNull());
}

void tst_help::window() {
    frmHelp help;
    QCOMPARE(help.windowTitle(), QStringLiteral("Corvalo Help"));
    QVERIFY(help.isHidden());
    const Qt::WindowFlags flags = help.windowFlags();
    QCOMPARE(help.windowType(), Qt::Tool);
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(help.minimumSize(), QSize(408, 311));
    QCOMPARE(help.maximumSize(), QSize(408, 311));
}

void tst_help::frameControls() {
    frmHelp help;
    QCOMPARE(help.Picture1->geometry(), QRect(8, 8, 377, 289));
    QCOMPARE(help.Picture1->frameWidth(), 2);
    QCOMPARE(help.VScroll1->geometry(), QRect(384, 8, 17, 289));
    QCOMPARE(help.Command1->text(), QStringLiteral("Close"));
    QCOMPARE(help.Command1->geometry(), QRect(320, 328, 81, 17));

    QCOMPARE(help.Picture2->parentWidget(), help.Picture1->viewport());
    QCOMPARE(help.Picture2->size(), QSize(377, 745));
    QVERIFY(help.Picture2->autoFillBackground());
    QCOMPARE(help.Picture2->palette().color(QPalette::Window), QColor(Qt::white));
}

void tst_help::keyboardOrder() {
    frmHelp help;
    QStringList order;
    QWidget* widget = help.VScroll1;
    do {
        if (widget->focusPolicy() & Qt::TabFocus) {
            order << widget->objectName();
        }
        widget = widget->nextInFocusChain();
    } while (widget != help.VScroll1);
    QCOMPARE(order, (QStringList{"VScroll1", "Picture1", "Command1", "Picture2"}));
}

void tst_help::labels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("leftAligned");
    QTest::addColumn<QString>("text");
    // Places in twips from the page layout, divided by 15.
    QTest::newRow("title") << "Label1" << QRect(0, 8, 357, 24) << 15.75 << false << "Corvalo";
    QTest::newRow("subtitle") << "Label4" << QRect(0, 32, 361, 17) << 12.0 << false
                              << "Help Document";
    QTest::newRow("main text") << "Label9" << QRect(8, 56, 353, 57) << 8.25 << true
                               << "Below is a screen shot of the Corvalo main form, this is what "
                                  "you first see when you start Corvalo. It is a dynamic "
                                  "historgram of the CPU, physical and virtual memory "
                                  "performance. The graph moves right to left at a user "
                                  "specified rate.";
    QTest::newRow("close callout")
        << "Label8" << QRect(267, 327, 97, 25) << 6.75 << false << "Close Corvalo. ";
    QTest::newRow("settings text") << "Label10" << QRect(8, 408, 353, 33) << 8.25 << true
                                   << "Below is the settings screen where you can specify "
                                      "graph attributes such as color, line thickness, "
                                      "display on top option, and sampling rate.";
    QTest::newRow("background callout")
        << "Label16" << QRect(161, 643, 65, 33) << 6.75 << false << "Select background color";
    QTest::newRow("slider callout") << "Label17" << QRect(240, 648, 129, 25) << 6.75 << false
                                    << "Select data sampling and plotting time interval. ";
    QTest::newRow("on top callout")
        << "Label15" << QRect(100, 691, 209, 25) << 6.75 << false
        << "Select to force Corvalo to always be displayed in front of other applications. ";
}

void tst_help::labels() {
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    QFETCH(double, points);
    QFETCH(bool, leftAligned);
    QFETCH(QString, text);

    frmHelp help;
    auto* label = help.Picture2->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->geometry(), pixels);
    QCOMPARE(label->font().family(), QStringLiteral("Arial"));
    QCOMPARE(label->font().pointSizeF(), points);
    const Qt::Alignment horizontal = label->alignment() & Qt::AlignHorizontal_Mask;
    QCOMPARE(horizontal, Qt::Alignment(leftAligned ? Qt::AlignLeft : Qt::AlignHCenter));
    QVERIFY(label->wordWrap());
    QVERIFY(!label->autoFillBackground());
}

void tst_help::labelsLieInFrontOfPictures() {
    frmHelp help;
    const QList<QLabel*> labels = help.Picture2->findChildren<QLabel*>();
    int overPictures = 0;
    for (QLabel* label : labels) {
        if (label == help.Image1 || label == help.Image3) {
            continue;
        }
        const QPoint centre = label->geometry().center();
        if (help.Image3->geometry().contains(centre) || help.Image1->geometry().contains(centre)) {
            ++overPictures;
            QCOMPARE(help.Picture2->childAt(centre), label);
        }
    }
    QCOMPARE(overPictures, 13);
}

void tst_help::pictures() {
    frmHelp help;
    QCOMPARE(help.Image3->parentWidget(), help.Picture2);
    QCOMPARE(help.Image3->geometry(), QRect(0, 120, 362, 274));
    QCOMPARE(help.Image1->parentWidget(), help.Picture2);
    QCOMPARE(help.Image1->geometry(), QRect(0, 440, 364, 284));
}

QTEST_MAIN(tst_help)
#include "tst_help.moc"
