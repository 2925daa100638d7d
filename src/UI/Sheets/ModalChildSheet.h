#pragma once

#include <QPointer>
#include <QWidget>

namespace corvalo {

// A sheet inside a panel rather than in a window of its own: it covers the panel with a
// dimming layer and shows its card at the top, centred, never taller than the panel (a card
// that may not fit holds its body in a VerticalScrollBody, its buttons outside it). While it is open it holds the
// keyboard and the pointer: key presses that its controls leave alone stop at the sheet,
// the panel's window shortcuts do not fire, Tab cycles through the card's controls, and
// clicks and wheel turns never reach the panel behind it.
class ModalChildSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr int cardMargin = 12;
    static constexpr qreal cornerRadius = 12;
    static constexpr qreal dimming = 0.22;

    // Covers `panel` (and follows its size) from the moment it is shown.
    explicit ModalChildSheet(QWidget* panel);

    QWidget* card() const { return m_card; }

    // Shows the sheet over the panel.
    void open();
    // Hides the sheet and deletes it on the next turn of the event loop; `dismissed`
    // follows once, whatever closed it.
    void dismiss();

Q_SIGNALS:
    void dismissed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layOut();

    QPointer<QWidget> m_panel;
    QWidget* m_card;
    bool m_dismissed = false;
};

} // namespace corvalo
