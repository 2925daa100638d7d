#include "Application/LibraryPanelPresenter.h"

#include "Application/AppModel.h"
#include "Application/PanelPresentation.h"
#include "Persistence/UserDefaults.h"
#include "UI/ImageEditor/ImageAnnotationPresenter.h"
#include "UI/Library/HistoryPanel.h"
#include "UI/Library/HistoryPanelView.h"
#include "UI/Library/LibraryDetailActions.h"
#include "UI/Library/LibraryDetailFrame.h"
#include "UI/Library/LibraryEditorView.h"
#include "UI/Library/LibraryItemActions.h"
#include "UI/Library/LibraryPalettePresenter.h"
#include "UI/Library/LibrarySheetPresenter.h"
#include "UI/WindowScreenFit.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>

namespace corvalo {

namespace {

// Moves and resizes are saved once they have settled.
constexpr int frameSaveDelayMilliseconds = 300;

} // namespace

const QString LibraryPanelPresenter::frameName = QStringLiteral("Corvalo.HistoryPanel.v3");

LibraryPanelPresenter::LibraryPanelPresenter(AppModel& model, HistorySelectionCompleting& completion,
                                             PanelPresentation& presentation, Requests requests,
                                             QObject* parent)
    : QObject(parent), m_model(model), m_completion(completion), m_presentation(presentation),
      m_requests(std::move(requests)) {
    m_frameSave.setSingleShot(true);
    m_frameSave.setInterval(frameSaveDelayMilliseconds);
    connect(&m_frameSave, &QTimer::timeout, this, &LibraryPanelPresenter::saveFrame);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &LibraryPanelPresenter::applicationStateChanged);
}

LibraryPanelPresenter::~LibraryPanelPresenter() {
    if (m_panel) {
        m_panel->removeEventFilter(this);
        delete m_panel;
    }
}

void LibraryPanelPresenter::present() {
    if (!m_panel) {
        create();
    }
    if (m_presentation.present(m_panel) == PanelPresentation::Placement::centred) {
        // A remembered frame it had lay on no screen any more.
        UserDefaults::remove(frameName);
    }
    // The title, note and tags sheet stays open across presentations and keeps the keys.
    if (!m_panel->view()->controller().isOverlayOpen(LibraryPanelOverlay::noteSheet)) {
        m_panel->view()->focusSearch();
    }
}

void LibraryPanelPresenter::prepareWhenIdle() {
    // Start-up work (the tray, the hot keys, the stores' first publications) goes first.
    QTimer::singleShot(preparationDelay, this, [this] {
        if (m_panel) {
            return;
        }
        create();
        m_panel->view()->prepareForFirstPresentation();
    });
}

void LibraryPanelPresenter::create() {
    auto* panel = new HistoryPanel(m_model);
    panel->setWindowTitle(QStringLiteral("Corvalo"));
    WindowScreenFit::setUsualSizeLimits(panel, minimumSize, QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    m_panel = panel;
    restoreFrameIfAvailable();
    panel->installEventFilter(this);

    HistoryPanelView* view = panel->view();
    m_itemActions = new LibraryItemActions(view->controller(), m_completion, panel);
    m_itemActions->setPartsResolver(&view->detailFrame()->partsResolver());
    connect(view, &HistoryPanelView::itemChosen, m_itemActions, &LibraryItemActions::choose);
    connect(view, &HistoryPanelView::commandRequested, m_itemActions, &LibraryItemActions::perform);
    connect(view, &HistoryPanelView::dismissRequested, this, [this] { m_requests.dismiss(); });
    m_sheetPresenter = new LibrarySheetPresenter(*view, *m_itemActions, m_itemActions);
    new ImageAnnotationPresenter(*panel, view->controller(), *m_itemActions, m_model, m_itemActions);
    // The detail views' buttons, values and part chips act through the item actions.
    new LibraryDetailActions(*view->detailFrame(), *m_itemActions, m_itemActions);
    m_palettePresenter = new LibraryPalettePresenter(*view, *m_itemActions, m_itemActions);
    placeEditorInDetailPane();
}

void LibraryPanelPresenter::placeEditorInDetailPane() {
    // The inline editor takes the detail pane's place while it is open.
    LibraryDetailFrame* detail = m_panel->view()->detailFrame();
    auto* pane = detail->parentWidget();
    auto* box = pane != nullptr ? qobject_cast<QBoxLayout*>(pane->layout()) : nullptr;
    if (box == nullptr) {
        return;
    }
    m_editorView = new LibraryEditorView(m_itemActions->editor(), *m_itemActions, pane);
    m_editorView->hide();
    box->addWidget(m_editorView);
    const auto showEditor = [this, detail](bool open) {
        m_editorView->setVisible(open);
        detail->setVisible(!open);
    };
    connect(&m_itemActions->editor(), &LibraryInlineEditor::opened, m_editorView,
            [showEditor] { showEditor(true); });
    connect(&m_itemActions->editor(), &LibraryInlineEditor::closed, m_editorView,
            [showEditor] { showEditor(false); });
}

void LibraryPanelPresenter::restoreFrameIfAvailable() {
    QWidget* panel = m_panel;
    const QVariant stored = UserDefaults::value(frameName);
    const QRect frame = stored.toRect();
    if (stored.isValid() && frame.width() >= panel->minimumWidth() &&
        frame.height() >= panel->minimumHeight() && m_presentation.screenLayout().holds(frame)) {
        panel->setGeometry(frame);
        m_presentation.markPositioned(panel);
        return;
    }
    // Too small, off every screen, or never saved: forgotten, and centred when shown.
    UserDefaults::remove(frameName);
    panel->resize(defaultSize);
}

void LibraryPanelPresenter::hide() {
    if (m_panel && m_panel->isVisible()) {
        m_panel->hide();
    }
}

bool LibraryPanelPresenter::isKey() const {
    return m_panel && m_panel->isVisible() && m_panel->isActiveWindow();
}

void LibraryPanelPresenter::resetFrame() {
    UserDefaults::remove(frameName);
    if (m_panel) {
        m_panel->resize(defaultSize);
        m_presentation.positionCenteredOnActiveScreen(m_panel);
        m_presentation.markPositioned(m_panel);
        saveFrame();
    }
}

void LibraryPanelPresenter::saveFrame() {
    m_frameSave.stop();
    if (m_panel && m_presentation.isPositioned(m_panel)) {
        UserDefaults::setValue(frameName, m_panel->geometry());
    }
}

bool LibraryPanelPresenter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel) {
        switch (event->type()) {
        case QEvent::Show:
            // Shown again so soon after it was hidden that it still has the keyboard, no
            // new activation comes: it counts as having had it.
            m_hasBeenKey = m_panel->isActiveWindow();
            break;
        case QEvent::WindowActivate:
            m_hasBeenKey = true;
            break;
        case QEvent::Close:
            if (m_requests.belongsToTutorial() && event->spontaneous()) {
                // During the tutorial's library step the window manager's close is
                // Escape: the tutorial decides what comes next, and the panel does not
                // close by itself. (The program's own close, when quitting, goes on.)
                event->ignore();
                m_requests.dismiss();
                return true;
            }
            m_requests.dropSelectionCopyRequest();
            break;
        case QEvent::WindowDeactivate:
            // The library lost the keyboard, or was closed without a choice: a pending
            // copy of the selection is given up; nothing is pasted, no focus returned.
            m_requests.dropSelectionCopyRequest();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (m_panel->isVisible()) {
                m_frameSave.start();
            }
            break;
        case QEvent::Hide:
            if (m_frameSave.isActive()) {
                saveFrame();
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void LibraryPanelPresenter::applicationStateChanged(Qt::ApplicationState state) {
    // The library disappears when the user turns to another application. Qt says the
    // program is no longer active late, and also when the keyboard merely fell to no
    // window (a window manager setting it on the root after a window of the program
    // closed, while the library was shown again): then the X server's active window,
    // another program's or none, decides.
    if (state != Qt::ApplicationActive && m_hasBeenKey && m_panel &&
        m_presentation.anotherApplicationHoldsTheXFocus(m_panel)) {
        hide();
    }
}

} // namespace corvalo
