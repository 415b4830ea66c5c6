#pragma once

#include <QWidget>

class QAbstractScrollArea;
class QLabel;
class QPushButton;
class QScrollBar;

namespace corvalo {

// Scroll range of a page seen through a viewport, both heights in twips: the page's height
// minus the viewport's, rounded to the nearest whole twip with halves going to the even
// neighbour. A page no taller than its viewport has nothing to scroll and gives 0.
int helpScrollRange(double pageHeight, double viewportHeight);

// The help window: one fixed page of texts over two annotated pictures, scrolled through a
// viewport. It is created hidden; whoever shows it sizes and places it.
//
// Lifetime: the Close button only hides the window, so it keeps its scroll position; the
// title-bar close box destroys it (Qt::WA_DeleteOnClose). Hold it in a QPointer<frmHelp>: the
// pointer turns null once the window is gone, and the next use creates a new one at the top of
// the page. destroyed() is emitted as usual for anyone who wants to be told.
class frmHelp : public QWidget {
    Q_OBJECT
public:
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

private:
    void createFrame();
    void createPage();
    QLabel* createPicture(const char* name, const QString& resource, double left, double top,
                          double width, double height);
    void createLabels();
    void setKeyboardOrder();
    void VScroll1_Change(int value);
};

} // namespace corvalo
