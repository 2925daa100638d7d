#pragma once

#include "Application/ToastPresentation.h"

#include <QPainterPath>
#include <QString>
#include <QWidget>

class QLabel;

namespace corvalo {

// One toast: a symbol and one to three lines of text on a rounded glass card, in a
// frameless tool window that never takes the focus from the application the user is in.
// It is a transient panel ("corvalo.transient"), floating above other windows when
// created while the program is an accessory.
class ToastPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int horizontalPadding = 16;
    static constexpr int verticalPadding = 12;
    static constexpr int spacing = 10;
    static constexpr int symbolSize = 20;
    static constexpr qreal cornerRadius = 16;

    // `message` is already in the display language.
    ToastPanel(const QString& message, const QString& symbol, ToastPresentationStyle style);

    const QString& message() const { return m_message; }
    ToastPresentationStyle style() const { return m_style; }
    // The message as shown: cut to the style's line limit.
    QString shownText() const;
    // The outline of the card a toast of the size draws; the rest of its window is
    // transparent.
    static QPainterPath cardOutline(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layOutText();

    const QString m_message;
    const ToastPresentationStyle m_style;
    QLabel* m_text;
};

} // namespace corvalo
