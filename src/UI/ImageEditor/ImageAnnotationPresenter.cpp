#include "UI/ImageEditor/ImageAnnotationPresenter.h"

#include "Application/AppModel.h"
#include "UI/ImageEditor/ImageAnnotationWindow.h"
#include "UI/Library/LibraryItemActions.h"
#include "UI/Library/LibraryPanelController.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace corvalo {

ImageAnnotationPresenter::ImageAnnotationPresenter(QWidget& libraryPanel, LibraryPanelController& controller,
                                                   LibraryItemActions& actions, AppModel& model,
                                                   QObject* parent)
    : QObject(parent), m_libraryPanel(libraryPanel), m_controller(controller),
      m_store(model.screenshotStore()), m_copier(model.clipboardController()) {
    connect(&actions, &LibraryItemActions::imageEditorRequested, this, &ImageAnnotationPresenter::open);
    connect(&m_controller, &LibraryPanelController::overlayCloseRequested, this,
            [this](LibraryPanelOverlay overlay) {
                if (overlay == LibraryPanelOverlay::imageEditor && m_window) {
                    m_window->closeEditor(false, true);
                    m_controller.setOverlayOpen(LibraryPanelOverlay::imageEditor, false);
                }
            });
    m_libraryPanel.installEventFilter(this);
}

void ImageAnnotationPresenter::open(const QString& imagePath, double imageScale) {
    if (m_window) {
        m_window->closeEditor(false, true); // another request: the old editor goes silently
    }
    m_window = new ImageAnnotationWindow(imagePath, m_store, m_copier, &m_libraryPanel, imageScale);
    m_controller.setOverlayOpen(LibraryPanelOverlay::imageEditor, true);
    connect(m_window, &ImageAnnotationWindow::dismissed, this, [this] {
        m_controller.setOverlayOpen(LibraryPanelOverlay::imageEditor, false);
        m_controller.perform(LibraryPanelCommand{LibraryPanelAction::closePaletteAndFocusSearch});
    });
    connect(m_window, &QObject::destroyed, this, [this] {
        if (!m_window) {
            m_controller.setOverlayOpen(LibraryPanelOverlay::imageEditor, false);
        }
    });
    m_window->present();
}

bool ImageAnnotationPresenter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_libraryPanel && m_window &&
        (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        // A change of the panel's window level hides and shows it at once: only a panel
        // still hidden once that is done has gone away.
        QTimer::singleShot(0, this, [this] {
            if (m_window && !m_libraryPanel.isVisible()) {
                m_window->closeEditor(true, false); // no focus to give back
            }
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace corvalo
