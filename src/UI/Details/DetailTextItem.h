#pragma once

#include <QAbstractButton>
#include <QTimer>

namespace corvalo {

// A short text of a detail pane held to a number of lines, the last one ending in "…":
// the name heading, the note, the source line and the automatic-tagging line. It may lead
// with a symbol or a spinner, and when it is clickable a click anywhere on it counts.
class DetailTextItem : public QAbstractButton {
    Q_OBJECT

public:
    enum class Tone { primary, secondary, tertiary };

    explicit DetailTextItem(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& fullText() const { return m_text; }
    // The text as drawn at the current width, lines separated by '\n'.
    QString shownText() const;

    void setSymbol(const QString& symbol);
    void setTone(Tone tone);
    void setMaximumLines(int lines);
    // Not clickable: it passes the pointer through and shows no hand.
    void setClickable(bool clickable);
    // A turning spinner in front of the text (work in progress).
    void setBusy(bool busy);
    bool isBusy() const { return m_spinner.isActive(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int leadingWidth() const;
    QString lines(int width) const;

    QString m_text;
    QString m_symbol;
    Tone m_tone = Tone::primary;
    int m_maximumLines = 1;
    QTimer m_spinner;
    int m_spinnerAngle = 0;
};

} // namespace corvalo
