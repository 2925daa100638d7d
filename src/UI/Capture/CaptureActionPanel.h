#pragma once

#include <QPainterPath>
#include <QWidget>

class QLabel;
class QPushButton;

namespace corvalo {

class CaptureActionViewModel;

// The capture-action panel: a frameless 600 × 284 card that can take the keyboard,
// showing the captured image, what text extraction found, and the copy, extract, pin and
// save buttons with their keys. A new one for every capture; the coordinator deletes it.
class CaptureActionPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize contentSize{600, 284};

    // The view model must outlive the panel.
    explicit CaptureActionPanel(CaptureActionViewModel& viewModel);

    CaptureActionViewModel& viewModel() const { return m_viewModel; }
    // The state text as shown (title, then detail).
    QString statusTitle() const;
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* extractButton() const { return m_extract; }
    // The outline of the card a panel of the size draws; around it its window is
    // transparent.
    static QPainterPath cardOutline(const QSize& size);

Q_SIGNALS:
    // Escape, the close button and every action that ends with the panel closed.
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showState();
    void perform(int action);

    CaptureActionViewModel& m_viewModel;
    QLabel* m_statusTitle;
    QLabel* m_statusDetail;
    QLabel* m_statusText;
    QLabel* m_tableBadge;
    QPushButton* m_copy;
    QPushButton* m_extract;
};

} // namespace corvalo
