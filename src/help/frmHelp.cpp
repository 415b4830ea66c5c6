#include "help/frmHelp.h"

#include "resources/Resources.h"
#include "ui/Controls.h"
#include "ui/Fonts.h"
#include "ui/TaskbarHint.h"
#include "ui/Twips.h"
#include "ui/WindowFrame.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace corvalo {

namespace {

// Page geometry in twips.
constexpr double kViewportLeft = 120;
constexpr double kViewportTop = 120;
constexpr double kViewportWidth = 5655;
constexpr double kViewportHeight = 4335;
constexpr double kPageHeight = 11175;

struct LabelEntry {
    QLabel* frmHelp::*member;
    const char* name;
    double left, top, width, height;
    double pointSize;
    bool leftAligned;
    const char* text;
};

// From the top of the page down. The trailing blanks of three texts are part of the page.
constexpr LabelEntry kLabels[] = {
    {&frmHelp::Label1, "Label1", 0, 120, 5355, 360, 15.75, false, "Corvalo"},
    {&frmHelp::Label4, "Label4", 0, 480, 5415, 255, 12, false,
     QT_TRANSLATE_NOOP("corvalo::frmHelp", "Help Document")},
    {&frmHelp::Label9, "Label9", 120, 840, 5295, 855, 8.25, true,
     QT_TRANSLATE_NOOP(
         "corvalo::frmHelp",
         "Below is a screen shot of the Corvalo main form, this is what you first see when you "
         "start Corvalo. It is a dynamic historgram of the CPU, physical and virtual memory "
         "performance. The graph moves right to left at a user specified rate.")},
    {&frmHelp::Label3, "Label3", 2205, 1920, 2415, 495, 6.75, false,
     QT_TRANSLATE_NOOP("corvalo::frmHelp",
                       "Dynamically graphs CPU, Physical Memory, and Virtual Memory usage.")},
    {&frmHelp::Label2, "Label2", 345, 2265, 1695, 255, 6.75, false,
     QT_TRANSLATE_NOOP("corvalo::frmHelp", "Displays percent used.")},
    {&frmHelp::Label5, "Label5", 405, 4845, 1785, 420, 6.75, false,
     QT_TRANSLATE_NOOP("corvalo::frmHelp", "Shows elapsed time of graph monitoring period.")},
    {&frmHelp::Label8, "Label8", 4005, 4905, 1455, 375, 6.75, false,
     QT_TRANSLATE_NOOP("corvalo::frmHelp", "Close Corvalo. ")},
    {&frmHelp::Label6, "Label6", 45, 5445, 2295, 375, 6.75, false,
     QT_TRANSLATE_NOOP("corvalo::frmHelp",
                       "Opens settings screen where you can specify graph attributes.")},
    {&frmHelp::Label7, "Label7", 2595, 5445, 2055, 375, 6.75, false,
     QT_TRANSLATE_NOOP("corvalo::frmHelp",
                       "To access this help document you are currently reading.")},
    {&frmHelp::Label10, "Label10", 120, 6120, 5295, 495, 8.25, true,
     QT_TRANSLATE_NOOP(
         "corvalo::frmHelp",
         "Below is the settings screen where you can specify graph attributes such as color, line "
         "thickness, display on top option, and sampling rate.")},
    {&frmHelp::Label11, "Label11", 40, 6690, 1575, 375, 6.75, false,
     QT_TRANSLATE_NOOP("corvalo::frmHelp", "Displays raw data for each system resource.")},
    {&frmHelp::Label13, "Label13", 1630, 6690, 1455, 375, 6.75, false,
     QT_TRANSLATE_NOOP("corvalo::frmHelp", "Toggle on/off each system resource.")},
    {&frmHelp::Label12, "Label12", 3120, 6690, 2055, 375, 6.75, false,
     QT_TRANSLATE_NOOP("corvalo::frmHelp",
                       "Select color and lineweight for each system resource on graph.")},
    {&frmHelp::Label16, "Label16", 2420, 9640, 975, 495, 6.75, false,
     QT_TRANSLATE_NOOP("corvalo::frmHelp", "Select background color")},
    {&frmHelp::Label14, "Label14", 180, 9670, 1575, 375, 6.75, false,
     QT_TRANSLATE_NOOP("corvalo::frmHelp", "Toggle grid on/off, select lineweight and color.")},
    {&frmHelp::Label17, "Label17", 3600, 9720, 1935, 375, 6.75, false,
     QT_TRANSLATE_NOOP("corvalo::frmHelp", "Select data sampling and plotting time interval. ")},
    {&frmHelp::Label15, "Label15", 1500, 10360, 3135, 375, 6.75, false,
     QT_TRANSLATE_NOOP(
         "corvalo::frmHelp",
         "Select to force Corvalo to always be displayed in front of other applications. ")},
};

// The keys that scroll the page while the viewport or the page has the focus, as the scroll bar
// itself takes them.
std::optional<QAbstractSlider::SliderAction> pageAction(const QKeyEvent& key) {
    if (key.modifiers() & ~Qt::KeypadModifier) {
        return std::nullopt;
    }
    switch (key.key()) {
    case Qt::Key_Up:
        return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Down:
        return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp:
        return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown:
        return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_Home:
        return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End:
        return QAbstractSlider::SliderToMaximum;
    default:
        return std::nullopt;
    }
}

int wholeTwips(double value) {
    if (!(value > 0)) {
        return 0; // also catches NaN
    }
    return static_cast<int>(std::min(std::round(value), static_cast<double>(INT_MAX)));
}

// What a screen reader calls the parts that have no text of their own.
void nameParts(frmHelp& help) {
    setAccessibleRole(&help, QAccessible::Dialog);
    keepLeftToRight(&help);
    help.Picture1->setAccessibleName(frmHelp::tr("Help page"));
    help.Picture1->setAccessibleDescription(
        frmHelp::tr("Up, Down, Page Up, Page Down, Home and End scroll the page"));
    help.Picture2->setAccessibleName(frmHelp::tr("Help page contents"));
    help.VScroll1->setAccessibleName(frmHelp::tr("Help page position"));
    help.Image3->setAccessibleName(frmHelp::tr("Picture of the main window"));
    help.Image1->setAccessibleName(frmHelp::tr("Picture of the settings window"));
}

} // namespace

int helpScrollRange(double pageHeight, double viewportHeight) {
    const double span = pageHeight - viewportHeight;
    if (!(span > 0)) {
        return 0; // also catches NaN
    }
    double rounded = std::round(span);
    if (std::fabs(span - std::trunc(span)) == 0.5) {
        rounded = 2.0 * std::round(span / 2.0);
    }
    return static_cast<int>(std::min(rounded, static_cast<double>(INT_MAX)));
}

HelpScrollSteps helpScrollSteps(double lineHeight, double viewportHeight) {
    const int viewport = std::max(1, wholeTwips(viewportHeight));
    const int single = std::clamp(wholeTwips(lineHeight), 1, viewport);
    return {single, std::max(single, viewport - single)};
}

frmHelp::frmHelp(QWidget* parent) : QWidget(parent) {
    // A window of its own, not a dialog, as the settings window is: out of the main window's
    // layer, decorated as a tool window when shown.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Corvalo Help"));
    holdClientSize(*this, twips::sizeToPixels(kClientWidth, kClientHeight));

    createFrame();
    createPage();
    setKeyboardOrder();
    nameParts(*this);

    // Load step: the scroll bar spans exactly the part of the page below the viewport.
    VScroll1->setRange(0, helpScrollRange(kPageHeight, kViewportHeight));
    setScrollSteps();
    connect(VScroll1, &QScrollBar::valueChanged, this, &frmHelp::VScroll1_Change);

    // The wheel over the page reaches the viewport; both it and the keys are handed to the
    // scroll bar before the scroll area's own, unused, scroll bars would swallow them.
    for (QObject* part :
         {static_cast<QObject*>(Picture1), static_cast<QObject*>(Picture1->viewport()),
          static_cast<QObject*>(Picture2)}) {
        part->installEventFilter(this);
    }
}

void frmHelp::setScrollSteps() {
    // A line of the body text as its labels lay it out, in whole pixels so that every step
    // moves the page evenly, rounded up so that a step never falls short of the line.
    const auto linePixels =
        static_cast<int>(std::ceil(QFontMetricsF(Label9->font()).lineSpacing()));
    const HelpScrollSteps steps = helpScrollSteps(twips::fromPixels(linePixels), kViewportHeight);
    VScroll1->setSingleStep(steps.single);
    VScroll1->setPageStep(steps.page);
}

void frmHelp::createFrame() {
    // A scroll area's viewport clips the page inside the border; its own scroll bars stay off
    // because VScroll1 sits beside it as a control of its own.
    Picture1 = new QAbstractScrollArea(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    Picture1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Picture1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Picture1->setFocusPolicy(Qt::StrongFocus);
    Picture1->setGeometry(
        twips::rectToPixels(kViewportLeft, kViewportTop, kViewportWidth, kViewportHeight));

    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setFocusPolicy(Qt::StrongFocus);
    VScroll1->setGeometry(twips::rectToPixels(5760, 120, 255, 4335));

    Command1 = new QPushButton(tr("Close"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips::rectToPixels(4800, 4920, 1215, 255));
    connect(Command1, &QPushButton::clicked, this, &frmHelp::Command1_Click);
    pressOnEnter(Command1);
}

void frmHelp::createPage() {
    Picture2 = new QWidget(Picture1->viewport());
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setFocusPolicy(Qt::StrongFocus);
    QPalette page = Picture2->palette();
    page.setColor(QPalette::Window, Qt::white);
    Picture2->setPalette(page);
    Picture2->setAutoFillBackground(true);
    Picture2->setGeometry(twips::rectToPixels(0, 0, kViewportWidth, kPageHeight));

    // Pictures first: siblings created later are drawn above them, so the labels land on the
    // callout boxes.
    Image3 = createPicture("Image3", QStringLiteral("help-main"), 0, 1800, 5430, 4110);
    Image1 = createPicture("Image1", QStringLiteral("help-settings"), 0, 6600, 5460, 4260);
    createLabels();
}

QLabel* frmHelp::createPicture(const char* name, const QString& pictureName, double left,
                               double top, double width, double height) {
    auto* picture = new QLabel(Picture2);
    picture->setObjectName(QString::fromLatin1(name));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A missing picture leaves the label empty; the texts still read on the white page.
    showPicture(picture, pictureName);
    picture->setGeometry(twips::rectToPixels(left, top, width, height));
    return picture;
}

void frmHelp::createLabels() {
    for (const LabelEntry& entry : kLabels) {
        auto* label = new QLabel(tr(entry.text), Picture2);
        label->setObjectName(QString::fromLatin1(entry.name));
        label->setFont(arialFont(entry.pointSize));
        label->setAlignment((entry.leftAligned ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignTop);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(twips::rectToPixels(entry.left, entry.top, entry.width, entry.height));
        this->*entry.member = label;
    }
}

void frmHelp::setKeyboardOrder() {
    setTabOrder(VScroll1, Picture1);
    setTabOrder(Picture1, Command1);
    setTabOrder(Command1, Picture2);
}

void frmHelp::Command1_Click() {
    hide();
}

void frmHelp::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        requestToolWindowState(*this);
    QWidget::showEvent(event);
}

void frmHelp::keyPressEvent(QKeyEvent* event) {
    // Every control lets Escape pass up to here.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        Command1_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmHelp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        // Nothing scrolls sideways; such a wheel is left to whoever wants it.
        if (std::abs(delta.y()) >= std::abs(delta.x())) {
            QCoreApplication::sendEvent(VScroll1, event);
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        if (scrollPageByKey(*static_cast<QKeyEvent*>(event))) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool frmHelp::scrollPageByKey(const QKeyEvent& key) {
    const std::optional<QAbstractSlider::SliderAction> action = pageAction(key);
    if (!action) {
        return false;
    }
    VScroll1->triggerAction(*action);
    return true;
}

// The range is in twips; the page moves in whole pixels.
void frmHelp::VScroll1_Change(int value) {
    Picture2->move(0, -twips::toPixels(value));
}

} // namespace corvalo
