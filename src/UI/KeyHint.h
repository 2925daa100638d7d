#pragma once

#include <QString>
#include <QWidget>

namespace corvalo {

// The small badge that shows a key glyph ("⌃⇧C", "↩"): a small medium-weight monospaced
// text in the secondary colour on a quiet rounded fill, always laid out left to right.
// It only shows what the labelled control already says, so it gives assistive
// technologies nothing to read.
class KeyHint : public QWidget {
    Q_OBJECT

public:
    explicit KeyHint(const QString& value = {}, QWidget* parent = nullptr);

    const QString& value() const { return m_value; }
    void setValue(const QString& value);

    // On a prominent control (filled with the accent colour) the badge takes the colour
    // of the control's own title, on a faint fill of it, so that it reads as well.
    bool isProminent() const { return m_prominent; }
    void setProminent(bool prominent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The badge's font: the fixed-pitch system font, medium weight, at ten thirteenths of
    // the widget font's size.
    QFont hintFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_value;
    bool m_prominent = false;
};

} // namespace corvalo
