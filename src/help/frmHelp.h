#pragma once

#include <QWidget>

class QAbstractScrollArea;
class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollBar;

namespace corvalo {

// Scroll range of a page seen through a viewport, both heights in twips: the page's height
// minus the viewport's, rounded to the nearest whole twip with halves going to the even
// neighbour. A page no taller than its viewport has nothing to scroll and gives 0.
int helpScrollRange(double pageHeight, double viewportHeight);

// How far the page's scroll bar moves, in twips. An arrow (or Up/Down, and each of the lines a
// wheel notch scrolls) moves one line of the page's text, `lineHeight`, at least 1 and at most
// the viewport; the track (or Page Up/Page Down) moves the viewport's height less that line, so
// that the last line seen stays in view.
struct HelpScrollSteps {
    int single = 1;
    int page = 1;
    bool operator==(const HelpScrollSteps&) const = default;
};
HelpScrollSteps helpScrollSteps(double lineHeight, double viewportHeight);

// The help window: one fixed page of texts over two annotated pictures, scrolled through a
// viewport. It is created hidden; whoever shows it sizes and places it.
//
// Lifetime: the Close button, and Escape wherever the focus is in the window, only hide the
// window, so it keeps its scroll position; the title-bar close box destroys it
// (Qt::WA_DeleteOnClose). Hold it in a QPointer<frmHelp>: the pointer turns null once the
// window is gone, and the next use creates a new one at the top of the page. destroyed() is
// emitted as usual for anyone who wants to be told.
//
// The page scrolls from the scroll bar, and with the wheel over the viewport and the keys Up,
// Down, Page Up, Page Down, Home and End while the viewport or the page has the focus, by the
// scroll bar's steps.
class frmHelp : public QWidget {
    Q_OBJECT
public:
    // The design's client area, and the outer size that whoever shows the window gives it.
    static constexpr double kClientWidth = 6120;
    static constexpr double kClientHeight = 4665;
    static constexpr double kOuterWidth = 6210;
    static constexpr double kOuterHeight = 5025;

    explicit frmHelp(QWidget* parent = nullptr);

    // The controls, by their names on the page's layout.
    QAbstractScrollArea* Picture1 = nullptr; // viewport; the page lives in its viewport()
    QWidget* Picture2 = nullptr;             // the page
    QScrollBar* VScroll1 = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* Image3 = nullptr; // picture of the main window
    QLabel* Image1 = nullptr; // picture of the settings window
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;

    void Command1_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createFrame();
    void createPage();
    QLabel* createPicture(const char* name, const QString& pictureName, double left, double top,
                          double width, double height);
    void createLabels();
    void setKeyboardOrder();
    void setScrollSteps();
    bool scrollPageByKey(const QKeyEvent& key);
    void VScroll1_Change(int value);
};

} // namespace corvalo
