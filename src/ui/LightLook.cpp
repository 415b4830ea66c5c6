#include "ui/LightLook.h"

#include <QApplication>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <memory>

namespace corvalo {

QPalette lightPalette() {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = fusion ? fusion->standardPalette() : QPalette();
    // A Qt whose Fusion follows a dark desktop would defeat the point; its grey is kept then.
    if (!readsAsLight(palette))
        palette = QPalette(QColor(0xef, 0xef, 0xef));
    // Every role counts as set, so that none is taken from the desktop's palette beneath.
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            if (r != QPalette::NoRole)
                palette.setBrush(g, r, palette.brush(g, r));
        }
    }
    return palette;
}

bool readsAsLight(const QPalette& palette) {
    constexpr int kMiddle = 128;
    return palette.color(QPalette::Window).lightness() >= kMiddle &&
           palette.color(QPalette::WindowText).lightness() < kMiddle &&
           palette.color(QPalette::Base).lightness() >= kMiddle &&
           palette.color(QPalette::Text).lightness() < kMiddle;
}

namespace {

// A platform theme gives these classes palettes of their own, which outrank the application's;
// the tool tips keep theirs apart from every widget's.
constexpr std::array kThemedClasses{"QToolButton",      "QAbstractButton", "QCheckBox",
                                    "QRadioButton",     "QHeaderView",     "QAbstractItemView",
                                    "QMessageBoxLabel", "QTabBar",         "QLabel",
                                    "QGroupBox",        "QMenu",           "QMenuBar",
                                    "QTextEdit",        "QTextControl",    "QLineEdit",
                                    "QComboBox",        "QTipLabel"};

bool desktopReadsAsLight() {
    if (!readsAsLight(QApplication::palette()) || !readsAsLight(QToolTip::palette()))
        return false;
    return std::all_of(kThemedClasses.begin(), kThemedClasses.end(), [](const char* className) {
        return readsAsLight(QApplication::palette(className));
    });
}

} // namespace

void useLightLook(bool userNamedStyle) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    if (!userNamedStyle) {
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
    }
    // A palette set on the application gives every widget a palette of its own, and the style
    // keeps its pictures of controls by palette: each settings window made anew would add its
    // own to Qt's pixmap cache. So the palette is set only where the desktop's is dark, and the
    // cache is kept small there.
    if (desktopReadsAsLight())
        return;
    constexpr int kPixmapCacheKilobytes = 1024;
    QPixmapCache::setCacheLimit(kPixmapCacheKilobytes);
    const QPalette light = lightPalette();
    QApplication::setPalette(light);
    for (const char* className : kThemedClasses)
        QApplication::setPalette(light, className);
    QToolTip::setPalette(light);
}

} // namespace corvalo
