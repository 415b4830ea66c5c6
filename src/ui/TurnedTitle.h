#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

namespace corvalo {

// An axis title that reads from bottom to top. It shows a picture, as a QLabel does, until it is
// given words: those it writes itself, turned, centred along its length, for a language whose
// title no picture holds.
class TurnedTitle : public QLabel {
    Q_OBJECT
public:
    explicit TurnedTitle(QWidget* parent = nullptr);

    void setTitle(const QString& title, const QFont& font);
    QString title() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QFont titleFont_;
};

} // namespace corvalo
