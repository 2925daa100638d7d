#pragma once

#include "UI/ImageEditor/HistoryAnnotationOutput.h"
#include "UI/ImageEditor/ImageAnnotationWindow.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace corvalo {

class AppModel;
class ImageAnnotationWindow;
class LibraryItemActions;
class LibraryPanelController;

// Opens the "Edit Image" window over the library panel for the image the library asks
// to edit, one at a time: a new request replaces the open editor without notice. The
// editor closes with the library panel; when it closes, the library's search field has
// the focus again.
class ImageAnnotationPresenter : public QObject {
    Q_OBJECT

public:
    // All must outlive the presenter.
    ImageAnnotationPresenter(QWidget& libraryPanel, LibraryPanelController& controller,
                             LibraryItemActions& actions, AppModel& model, QObject* parent = nullptr);

    void open(const QString& imagePath, double imageScale);
    ImageAnnotationWindow* window() const { return m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_libraryPanel;
    LibraryPanelController& m_controller;
    ScreenshotHistoryAnnotatedCopies m_store;
    ClipboardAnnotatedImageCopier m_copier;
    QPointer<ImageAnnotationWindow> m_window;
};

} // namespace corvalo
