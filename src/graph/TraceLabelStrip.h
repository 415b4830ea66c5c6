#pragma once

#include "graph/Series.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <span>
#include <vector>

namespace corvalo {

class DirectSurface;

// A label's picture, in device pixels, and where in the strip it lies.
struct PlacedLabel {
    const QImage* image = nullptr; // 32-bit RGB
    QPoint at;
};

// The strip's pixels in `area` (device pixels) as a 32-bit RGB picture: the background, then
// each label's picture over it in order, a later one over an earlier one where they meet.
QImage composeStrip(const QRect& area, QRgb background, std::span<const PlacedLabel> labels);

// What a label's move redraws, in the strip's pixels: the rows it left and the rows it now
// covers, one rectangle where they touch or overlap, two where they do not; a hidden label
// (an empty rectangle) covers nothing. Clipped to the strip.
std::vector<QRect> labelMoveArea(const QRect& before, const QRect& after, const QSize& strip);

// The strip beside the plot with the traces' names, each at the height of its trace's newest
// point, drawn by the strip itself. The names move with every frame: on X they go straight to
// a native window of the strip's own (X11Presenter), only the rows a move touched, past Qt's
// repaint and its round trip to the server; Qt's paint path draws exposes, resizes and the
// first frame there, and everything on other platforms. Each label is drawn once into a small
// picture over the background, again only when its text, colour, font, background or the
// screen's pixel ratio change; both paths show those pictures, so they show the same pixels.
class TraceLabelStrip : public QWidget {
    Q_OBJECT
public:
    explicit TraceLabelStrip(QWidget* parent = nullptr);
    ~TraceLabelStrip() override;

    void setText(int series, const QString& text);
    QString text(int series) const { return labels_[series].text; }
    void setColour(int series, const QColor& colour);
    QColor colour(int series) const { return labels_[series].colour; }
    void setShown(int series, bool shown);
    bool isShown(int series) const { return labels_[series].shown; }
    // Where the label's top lies, in the strip's pixels; the labels lie at its left edge.
    void setTop(int series, int top);
    void setTops(const std::array<int, kSeriesCount>& tops);
    int top(int series) const { return labels_[series].top; }
    void setBackground(const QColor& colour);
    QColor background() const { return background_; }

    // The label's size: its text in the strip's font, as a plain text label sizes itself.
    QSize labelSize(int series) const;
    // Where the label lies in the strip, shown or not.
    QRect labelRect(int series) const;
    // The shown label at `point` of the strip; -1 where there is none.
    int labelAt(const QPoint& point) const;

    // Gives the tip of a label as the pointer rests on it, made only then.
    void setTipText(std::function<QString(int series)> tipText) { tipText_ = std::move(tipText); }

    // Whether moves go straight to the X server.
    bool presentsDirectly() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class DirectSurface;
    struct Label {
        QString text;
        QColor colour;
        bool shown = true;
        int top = 0;
        QSize size;     // in the strip's pixels, as the text gives it
        QImage picture; // over the background, in device pixels; null until drawn
    };

    void paintSurface(QPaintEvent* event);
    void forgetPictures();
    void relayText(int series);
    void redraw(const std::vector<QRect>& area);
    bool redrawDirectly(const std::vector<QRect>& area);
    void sendUnsent();
    double ratio() const;
    QImage composed(const QRect& deviceArea);
    const QImage& picture(int series);

    std::array<Label, kSeriesCount> labels_;
    QColor background_ = Qt::black;
    std::function<QString(int)> tipText_;
    DirectSurface* surface_ = nullptr;
    double pictureRatio_ = 0; // the pixel ratio the pictures were drawn at

    // What a full connection did not take, in device pixels: it goes with the next redraw,
    // or after a short wait when none comes.
    QRegion unsent_;
    QTimer unsentTimer_;
    static constexpr int kUnsentRetryMs = 15;
};

} // namespace corvalo
