// The program icon for the hicolor theme's scalable folder: the drawing of the larger icons at
// 256 pixels, caught as the rectangles and lines it is made of instead of as pixels, so that it
// is the same design at any size. Qt's SVG module is not needed for so few kinds of shape.

#include "Pictures.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace corvalo::pictures {
namespace {

constexpr int kPlanSize = 256;

QString number(double value) {
    return QString::number(value, 'g', 8);
}

QString colourOf(const QColor& colour) {
    return colour.name(QColor::HexRgb);
}

// Writes each filled rectangle and each stroked path as an SVG element. Only what the icon's
// drawing uses is understood: solid fills, solid pens, rectangles and paths without transforms.
class SvgEngine : public QPaintEngine {
public:
    SvgEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    QByteArray body() const { return body_.toUtf8(); }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // The painter's own state is read at each shape: it does not report every colour change of
    // fillRect() to an engine as a change of state.
    void updateState(const QPaintEngineState&) override {}

    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }

    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            const QRectF& r = rects[i];
            const QBrush& brush = painter()->brush();
            if (brush.style() != Qt::NoBrush)
                body_ += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                                        "fill=\"%5\"/>\n")
                             .arg(number(r.x()), number(r.y()), number(r.width()),
                                  number(r.height()), colourOf(brush.color()));
        }
    }

    void drawPath(const QPainterPath& path) override {
        QString points;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            points += QStringLiteral("%1%2 %3 ")
                          .arg(e.isMoveTo() ? QLatin1Char('M') : QLatin1Char('L'))
                          .arg(number(e.x), number(e.y));
        }
        const QPen& pen = painter()->pen();
        if (pen.style() == Qt::NoPen)
            return;
        body_ += QStringLiteral("<path d=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"%3\" "
                                "stroke-linecap=\"%4\" stroke-linejoin=\"%5\"/>\n")
                     .arg(points.trimmed(), colourOf(pen.color()), number(pen.widthF()),
                          pen.capStyle() == Qt::FlatCap ? QStringLiteral("butt")
                                                        : QStringLiteral("square"),
                          pen.joinStyle() == Qt::RoundJoin ? QStringLiteral("round")
                                                           : QStringLiteral("miter"));
    }

    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

private:
    QString body_;
};

class SvgDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine_; }
    QByteArray body() const { return engine_.body(); }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return kPlanSize;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    mutable SvgEngine engine_;
};

} // namespace

QByteArray drawScalableIcon() {
    SvgDevice device;
    QPainter painter(&device);
    paintLargeIcon(painter, kPlanSize);
    painter.end();
    const QByteArray size = QByteArray::number(kPlanSize);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           size + "\" height=\"" + size + "\" viewBox=\"0 0 " + size + " " + size + "\">\n" +
           device.body() + "</svg>\n";
}

} // namespace corvalo::pictures
