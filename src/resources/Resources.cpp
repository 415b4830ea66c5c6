#include "resources/Resources.h"

#include <QEvent>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QString>
#include <QtCore/qglobal.h>

#include <optional>
#include <utility>

// Q_INIT_RESOURCE declares a function of the global namespace, so it cannot be used inside one.
static void registerResources() {
    Q_INIT_RESOURCE(resources);
}

namespace corvalo {

namespace {

QString picturePath(const QString& name, const char* suffix) {
    return QStringLiteral(":/pictures/%1%2.png").arg(name, QLatin1String(suffix));
}

// Keeps a label's picture at the ratio the label is painted at. Checking on paint rather than
// on a screen change covers every way the ratio can change (another screen, the same screen
// rescaled, a window created on a screen other than the one its widgets were made on) with
// one comparison per paint.
class PictureFollower : public QObject {
public:
    PictureFollower(QLabel* label, QString name) : QObject(label), name_(std::move(name)) {
        label->installEventFilter(this);
        follow(*label);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            follow(*static_cast<QLabel*>(watched));
        return false;
    }

private:
    void follow(QLabel& label) {
        const qreal ratio = label.devicePixelRatioF();
        if (shownRatio_ && qFuzzyCompare(*shownRatio_, ratio))
            return;
        shownRatio_ = ratio;
        // A missing picture leaves the label empty rather than showing a null pixmap's frame.
        const QPixmap picture = pictureFor(name_, ratio);
        if (!picture.isNull())
            label.setPixmap(picture);
    }

    QString name_;
    std::optional<qreal> shownRatio_;
};

} // namespace

void initResources() {
    registerResources();
}

QIcon programIcon() {
    QIcon icon;
    for (const int size : kIconSizes)
        icon.addFile(QStringLiteral(":/pictures/icon-%1.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap pictureFor(const QString& name, qreal devicePixelRatio) {
    const QString singlePath = picturePath(name, "");
    if (devicePixelRatio > 1) {
        QImage twice(picturePath(name, "@2x"));
        const QSize single = QImageReader(singlePath).size();
        if (!twice.isNull() && single.isValid()) {
            if (!qFuzzyCompare(devicePixelRatio, 2.0)) {
                // Qt 6.4 crashes scaling a picture of few colours smoothly; in full colour it
                // does not.
                const QImage::Format full = twice.hasAlphaChannel()
                                                ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB32;
                twice = twice.convertToFormat(full).scaled(
                    single * devicePixelRatio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
            twice.setDevicePixelRatio(devicePixelRatio);
            return QPixmap::fromImage(twice);
        }
    }
    return QPixmap::fromImage(QImage(singlePath));
}

void showPicture(QLabel* label, const QString& name) {
    new PictureFollower(label, name);
}

} // namespace corvalo
