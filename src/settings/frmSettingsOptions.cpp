// The settings window's options: the handlers that apply them, and their way to and from
// the store.

#include "settings/frmSettings.h"

#include "settings/ClosingSaves.h"
#include "settings/ColorSwatch.h"
#include "settings/OptionsTarget.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "settings/ValueForms.h"
#include "ui/WindowFrame.h"

#include <QAccessible>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <limits>

namespace corvalo {

namespace {

// Spinner position p stands for the width 6 - p; 0 and 6 wrap around so that the arrows
// cycle through the widths 1 to 5.
constexpr int kSpinnerWidthBase = kSpinnerMaxWidth + 1;
constexpr int kWidestPosition = 1;
constexpr int kThinnestPosition = 5;

const SettingKey& widthKey(int box) {
    return box < kSeriesCount ? keys::width(box) : keys::widthGrid();
}

} // namespace

void frmSettings::connectHandlers() {
    for (int s = 0; s < kSeriesCount; ++s)
        connect(DisplayData[s], &QCheckBox::toggled, this, [this, s] { DisplayData_Click(s); });
    const auto swatches = widthSwatches();
    for (int s = 0; s < kSeriesCount; ++s)
        connect(swatches[s], &ColorSwatch::clicked, this, [this, s, swatches] {
            Swatch_Click(*swatches[s], [this, s](ColorValue c) { main_.SetTraceColor(s, c); });
        });
    connect(Swatch4, &ColorSwatch::clicked, this,
            [this] { Swatch_Click(*Swatch4, [this](ColorValue c) { main_.SetGridColor(c); }); });
    connect(Swatch5, &ColorSwatch::clicked, this, [this] {
        Swatch_Click(*Swatch5, [this](ColorValue c) { main_.SetPlotBackground(c); });
    });

    const auto boxes = widthBoxes();
    const auto spins = spinners();
    for (int b = 0; b < kWidthBoxes; ++b) {
        connect(boxes[b], &QLineEdit::textChanged, this, [this, b] { Text_Change(b); });
        connect(spins[b], &QScrollBar::valueChanged, this, [this, b] { VScroll_Change(b); });
    }

    connect(Check2, &QCheckBox::toggled, this, [this](bool on) { main_.SetGridVisible(on); });
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) { main_.SetAlwaysOnTop(on); });
    connect(Slider1, &QSlider::valueChanged, this, [this](int value) {
        main_.SetSamplingPeriod(value);
        showPeriodTip();
    });
}

bool frmSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Slider1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A press on the slider, moved or not, applies the value it shows at that moment.
            main_.SetSamplingPeriod(Slider1->value());
            break;
        case QEvent::FocusIn:
            showPeriodTip();
            break;
        case QEvent::FocusOut:
            QToolTip::hideText();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The slider's scale reads in seconds; while it moves or has the focus it tells the exact
// period it stands at, above its handle.
void frmSettings::showPeriodTip() {
    const QString tip = periodTipText(Slider1->value(), locale_);
    Slider1->setToolTip(tip);
    Slider1->setAccessibleDescription(tip);
    if (!Slider1->isSliderDown() && !Slider1->hasFocus())
        return;
    QStyleOptionSlider option;
    option.initFrom(Slider1);
    option.orientation = Slider1->orientation();
    option.minimum = Slider1->minimum();
    option.maximum = Slider1->maximum();
    option.sliderPosition = Slider1->sliderPosition();
    option.sliderValue = Slider1->value();
    const QRect handle = Slider1->style()->subControlRect(QStyle::CC_Slider, &option,
                                                          QStyle::SC_SliderHandle, Slider1);
    QToolTip::showText(Slider1->mapToGlobal(handle.topLeft()), tip, Slider1);
}

// ---- handlers -------------------------------------------------------------------------

void frmSettings::DisplayData_Click(int series) {
    const bool visible = DisplayData[series]->isChecked();
    main_.SetTraceVisible(series, visible);
    widthSwatches()[series]->setVisible(visible);
    widthBoxes()[series]->setVisible(visible);
    spinners()[series]->setVisible(visible);
}

std::optional<ColorValue> frmSettings::askColour(ColorValue initial) {
    if (!dialogs_.pickColour)
        return std::nullopt;
    return dialogs_.pickColour(initial, this);
}

// The dialog is modal; a cancel leaves the swatch, the main window and the store as they were.
void frmSettings::Swatch_Click(ColorSwatch& swatch, const std::function<void(ColorValue)>& apply) {
    const auto chosen = askColour(swatch.colour());
    if (!chosen)
        return;
    swatch.setColour(*chosen);
    apply(*chosen);
}

int frmSettings::widthOf(int box) const {
    if (const auto width = lineWidthFromText(widthBoxes()[box]->text()))
        return *width;
    if (goodWidths_[box])
        return *goodWidths_[box];
    return lineWidthFromText(QString::fromLatin1(widthKey(box).defaultText)).value_or(1);
}

void frmSettings::Text_Change(int box) {
    // Text that is no width (the box empty while the user retypes, letters, 0) leaves the
    // lines at their last good width; the box keeps what the user typed.
    const int width = widthOf(box);
    goodWidths_[box] = width;
    if (box < kSeriesCount)
        main_.SetTraceWidth(box, width);
    else
        main_.SetGridWidth(width);
    // The spinner stands for the width, also where it does not move with it.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(spinners()[box], width);
        QAccessible::updateAccessibility(&event);
    }
}

void frmSettings::VScroll_Change(int box) {
    QScrollBar* spinner = spinners()[box];
    // Positions past the widest, reachable by jumping to the end of the range, wrap like 6.
    if (spinner->value() >= kSpinnerWidthBase)
        spinner->setValue(kWidestPosition);
    if (spinner->value() == 0)
        spinner->setValue(kThinnestPosition);
    widthBoxes()[box]->setText(QString::number(kSpinnerWidthBase - spinner->value()));
}

bool frmSettings::IsSeriesShown(int series) const {
    return DisplayData[series]->isChecked();
}

bool frmSettings::IsGridShown() const {
    return Check2->isChecked();
}

// ---- options to and from the store ----------------------------------------------------

void frmSettings::setSeriesControls(int series) {
    DisplayData[series]->setChecked(store_.readFlag(keys::enable(series)) != 0);
    widthSwatches()[series]->setColour(store_.readColour(keys::color(series)));
    setWidthBox(series, store_.readText(keys::width(series)));
}

void frmSettings::setWidthBox(int box, const QString& text) {
    widthBoxes()[box]->setText(text);
}

void frmSettings::setSpinnerFromBox(int box) {
    const QString text = widthBoxes()[box]->text();
    const auto typed = lineWidthFromText(text);
    const bool plainWidth = typed && text == QString::number(*typed);
    // The spinner's handler writes its width back as plain digits. A stored " 3 ", "2.5" or
    // "abc" must reach the store again as it was written, so for those the spinner only takes
    // the place of the width the lines are drawn with.
    const int width = plainWidth ? *typed : widthOf(box);
    if (width < 1 || width > kSpinnerWidthBase - 1)
        return;
    QScrollBar* spinner = spinners()[box];
    std::optional<QSignalBlocker> quiet;
    if (!plainWidth)
        quiet.emplace(spinner);
    spinner->setValue(kSpinnerWidthBase - width);
}

void frmSettings::setSeriesPreview(int series) {
    PreviewLine* preview = previewLines()[series];
    preview->setColour(widthSwatches()[series]->colour());
    preview->setLineWidth(widthOf(series));
}

void frmSettings::setGridControls() {
    Check2->setChecked(store_.readFlag(keys::enableGrid()) != 0);
    Swatch4->setColour(store_.readColour(keys::colorGrid()));
    setWidthBox(3, store_.readText(keys::widthGrid()));
}

// The option keys, in the key table's order, into the controls, whose handlers apply what
// changed. At creation the spinners and preview lines follow their boxes; start-up's second
// reading leaves them to what it pushes to the main window.
void frmSettings::readOptions(OptionsReading reading) {
    const bool atCreation = reading == OptionsReading::AtCreation;
    for (int s = 0; s < kSeriesCount; ++s) {
        setSeriesControls(s);
        if (atCreation) {
            setSpinnerFromBox(s);
            setSeriesPreview(s);
        }
    }
    setGridControls();
    if (atCreation)
        setSpinnerFromBox(3);
    Swatch5->setColour(store_.readColour(keys::backgroundColor()));
    Check1->setChecked(store_.readFlag(keys::onTop()) != 0);
    Slider1->setValue(store_.readPeriod(keys::refreshRate()));
}

void frmSettings::LoadOptions() {
    readOptions(OptionsReading::AtCreation);
}

// Setting a swatch runs nothing, and a control that already held its value runs nothing
// either: every colour, width, the background and the period are pushed once more.
void frmSettings::RestoreOptions() {
    readOptions(OptionsReading::AtStartUp);
    const auto swatches = widthSwatches();
    for (int s = 0; s < kSeriesCount; ++s) {
        main_.SetTraceColor(s, swatches[s]->colour());
        main_.SetTraceWidth(s, widthOf(s));
    }
    main_.SetGridColor(Swatch4->colour());
    main_.SetGridWidth(widthOf(3));
    main_.SetPlotBackground(Swatch5->colour());
    main_.SetSamplingPeriod(Slider1->value());
}

void frmSettings::SaveOptions() const {
    const auto swatches = widthSwatches();
    const auto boxes = widthBoxes();
    for (int s = 0; s < kSeriesCount; ++s) {
        store_.writeFlag(keys::enable(s), DisplayData[s]->isChecked());
        store_.writeColour(keys::color(s), swatches[s]->colour());
        store_.write(keys::width(s), boxes[s]->text());
    }
    store_.writeFlag(keys::enableGrid(), Check2->isChecked());
    store_.writeColour(keys::colorGrid(), Swatch4->colour());
    store_.write(keys::widthGrid(), Text4->text());
    store_.writeColour(keys::backgroundColor(), Swatch5->colour());
    store_.writeFlag(keys::onTop(), Check1->isChecked());
    store_.writePeriod(keys::refreshRate(), Slider1->value());
}

std::optional<ShownSettings> frmSettings::closingPart(SettingsPlacement placement) const {
    if (!isVisible())
        return std::nullopt;
    ShownSettings part{[this] { SaveOptions(); }, std::nullopt};
    const bool normal = !isMinimized() && !isMaximized();
    if (normal || placement == SettingsPlacement::Always) {
        part.placement = outerTwips(*this);
        // Where the window system tells no positions, the window's is none the compositor gave;
        // the store writes nothing for a value that is not a number.
        if (!main_.knowsPositions())
            part.placement->left = part.placement->top = std::numeric_limits<double>::quiet_NaN();
    }
    return part;
}

void saveClosingState(SettingsStore& store, const std::optional<TwipRect>& mainPlacement,
                      const frmSettings* settings, SettingsPlacement settingsPlacement) {
    saveClosingState(store, mainPlacement,
                     settings ? settings->closingPart(settingsPlacement) : std::nullopt);
}

void frmSettings::closeEvent(QCloseEvent* event) {
    if (isVisible() && !closing_)
        saveClosingState(store_, main_.normalPlacement(), this, SettingsPlacement::Always);
    if (!closing_) {
        closing_ = true;
        emit closing();
    }
    event->accept();
}

} // namespace corvalo
