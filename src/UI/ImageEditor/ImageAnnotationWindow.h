#pragma once

#include "UI/ImageEditor/ImageAnnotationEditorModel.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace corvalo {

class KeyboardFocusTaking;

class AnnotationCanvasView;
class ImageAnnotationInspector;
class ImageAnnotationToolbar;

// The "Edit Image" window: a child of the library panel with the toolbar, the canvas, the
// inspector, the error line and Cancel / Save and Copy. Plain Return (or keypad Enter)
// anywhere in it saves, unless Shift, Ctrl or Alt is held or an input method is composing.
class ImageAnnotationWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize contentSize{860, 610};

    // `imageScale`: the pixels per point of the screen the image was taken on, which the
    // edited copy keeps.
    ImageAnnotationWindow(const QString& imagePath, AnnotatedCopyStoring& store,
                          AnnotatedImageCopying& copier, QWidget* libraryPanel, double imageScale = 1.0);
    ~ImageAnnotationWindow() override;

    ImageAnnotationEditorModel& editor() { return m_editor; }
    AnnotationCanvasView* canvas() const { return m_canvas; }
    ImageAnnotationToolbar* toolbar() const { return m_toolbar; }
    ImageAnnotationInspector* inspector() const { return m_inspector; }
    QPushButton* primaryButton() const { return m_primary; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* errorLine() const { return m_error; }

    // Centred on the library panel and kept inside the available area of its screen.
    static QPoint placement(const QRect& parentFrame, const QSize& frameSize, const QRect& available);
    // Hands the keyboard to each editor as it opens, also where the window manager leaves it
    // on the library; none unless set.
    static void setKeyboardFocusTaker(KeyboardFocusTaking* taker);
    // Shows the window centred on its parent and gives it the keyboard focus.
    void present();
    // Closes the window; with `notify` it reports `dismissed`, and the library panel
    // takes the focus back when `restoreFocus` is set.
    void closeEditor(bool notify, bool restoreFocus);

Q_SIGNALS:
    void dismissed(bool restoreFocus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh();
    bool undoInField(bool redo);

    ImageAnnotationEditorModel m_editor;
    QWidget* m_libraryPanel;
    ImageAnnotationToolbar* m_toolbar;
    AnnotationCanvasView* m_canvas;
    QStackedWidget* m_canvasArea;
    QProgressBar* m_loading;
    ImageAnnotationInspector* m_inspector;
    QLabel* m_error;
    QPushButton* m_cancel;
    QProgressBar* m_busy;
    QPushButton* m_primary;
    bool m_composing = false;
    bool m_closing = false;
};

} // namespace corvalo
