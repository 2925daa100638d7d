#include "UI/ImageEditor/ImageAnnotationWindow.h"

#include "Platform/KeyboardFocusTaking.h"
#include "UI/AppLocalizedRoot.h"
#include "UI/CorvaloGlassBackdrop.h"
#include "UI/ImageEditor/AnnotationCanvasView.h"
#include "UI/ImageEditor/ImageAnnotationInspector.h"
#include "UI/ImageEditor/ImageAnnotationToolbar.h"
#include "UI/L10n.h"
#include "UI/ScrollingContent.h"
#include "UI/WindowScreenFit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvalo {

namespace {

KeyboardFocusTaking* keyboardFocusTaker = nullptr;

QWidget* surface(QWidget* content, int radius, int inset = 0) {
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("glassSurface"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(QStringLiteral("#glassSurface { background: rgba(255, 255, 255, 110);"
                                        " border: 1px solid rgba(255, 255, 255, 150); border-radius: %1px; }")
                             .arg(radius));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->addWidget(content);
    return frame;
}

} // namespace

ImageAnnotationWindow::ImageAnnotationWindow(const QString& imagePath, AnnotatedCopyStoring& store,
                                             AnnotatedImageCopying& copier, QWidget* libraryPanel,
                                             double imageScale)
    : QWidget(libraryPanel, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_editor(store, copier), m_libraryPanel(libraryPanel) {
    setWindowTitle(L10n::string(QStringLiteral("image_editor.title"), QStringLiteral("Edit Image")));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Of fixed size, smaller only on a screen too small for it.
    WindowScreenFit::setUsualSizeLimits(this, contentSize, contentSize);
    AppLocalizedRoot::wrap(this);

    // The backdrop lets the mouse through, so the content lies over it, not inside it.
    auto* backdrop = new CorvaloGlassBackdrop(this);
    backdrop->setGeometry(QRect(QPoint(0, 0), contentSize));
    backdrop->lower();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    m_toolbar = new ImageAnnotationToolbar(m_editor, [this](bool redo) { return undoInField(redo); });
    // On a screen too narrow for the editor the toolbar and the inspector scroll sideways.
    column->addWidget(surface(new HorizontalScrollStrip(m_toolbar), 18));

    m_canvas = new AnnotationCanvasView;
    m_canvas->setToolTip(
        L10n::string(QStringLiteral("image_editor.shift_constraints"),
                     QStringLiteral("Hold Shift while dragging an endpoint for 45° angles, or a "
                                    "resize handle to keep proportions.")));
    m_loading = new QProgressBar;
    m_loading->setRange(0, 0);
    m_loading->setMaximumWidth(160);
    auto* loadingPage = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->addWidget(m_loading, 0, Qt::AlignCenter);
    m_canvasArea = new QStackedWidget;
    m_canvasArea->addWidget(loadingPage);
    m_canvasArea->addWidget(new QWidget); // load failed: nothing
    m_canvasArea->addWidget(m_canvas);
    auto* canvasBackground = new QWidget;
    canvasBackground->setObjectName(QStringLiteral("canvasBackground"));
    canvasBackground->setAttribute(Qt::WA_StyledBackground);
    canvasBackground->setStyleSheet(
        QStringLiteral("#canvasBackground { background: palette(base); border-radius: 12px; }"));
    auto* canvasLayout = new QVBoxLayout(canvasBackground);
    canvasLayout->setContentsMargins(0, 0, 0, 0);
    canvasLayout->addWidget(m_canvasArea);
    column->addWidget(surface(canvasBackground, 20, 8), 1);

    m_inspector = new ImageAnnotationInspector(m_editor);
    column->addWidget(new HorizontalScrollStrip(m_inspector));

    m_error = new QLabel;
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #d70015;"));
    m_error->setVisible(false);
    column->addWidget(m_error);

    auto* bottom = new QHBoxLayout;
    m_cancel = new QPushButton(L10n::string(QStringLiteral("action.cancel"), QStringLiteral("Cancel")));
    m_cancel->setAutoDefault(false);
    bottom->addWidget(m_cancel);
    bottom->addStretch(1);
    m_busy = new QProgressBar;
    m_busy->setRange(0, 0);
    m_busy->setFixedSize(48, 12);
    m_busy->setTextVisible(false);
    bottom->addWidget(m_busy);
    m_primary = new QPushButton;
    m_primary->setAutoDefault(false);
    m_primary->setToolTip(QStringLiteral("⌘↩"));
    bottom->addWidget(m_primary);
    column->addLayout(bottom);

    // The desktop's close key cancels as Escape does: what is not saved is dropped.
    auto* cancel = new QAction(this);
    cancel->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    cancel->setShortcutContext(Qt::WindowShortcut);
    connect(cancel, &QAction::triggered, m_cancel, &QPushButton::click);
    addAction(cancel);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_editor.cancelSave();
        closeEditor(true, true);
    });
    connect(m_primary, &QPushButton::clicked, &m_editor, &ImageAnnotationEditorModel::save);

    connect(m_canvas, &AnnotationCanvasView::selectRequested, &m_editor,
            &ImageAnnotationEditorModel::setSelectedID);
    connect(m_canvas, &AnnotationCanvasView::strokeDrawn, &m_editor, &ImageAnnotationEditorModel::addStroke);
    connect(m_canvas, &AnnotationCanvasView::transformRequested, this,
            [this](const QUuid& id, const QRectF& rect) {
                m_editor.update(id, [&](ImageAnnotation& annotation) { annotation.rect = rect; });
            });
    connect(m_canvas, &AnnotationCanvasView::reshapeRequested, &m_editor,
            &ImageAnnotationEditorModel::reshapeAnnotation);
    connect(m_canvas, &AnnotationCanvasView::deleteRequested, &m_editor,
            &ImageAnnotationEditorModel::deleteSelection);
    connect(m_canvas, &AnnotationCanvasView::editTextRequested, &m_editor,
            &ImageAnnotationEditorModel::editText);

    m_editor.setSaveGuards({[this] { return m_canvas->hasFocus() && m_canvas->gestureInProgress(); },
                            [this] { return m_composing; },
                            [this] {
                                if (QWidget* focused = QApplication::focusWidget();
                                    focused && focused->window() == this) {
                                    focused->clearFocus(); // a field being edited commits its entry
                                }
                            }});
    connect(&m_editor, &ImageAnnotationEditorModel::changed, this, &ImageAnnotationWindow::refresh);
    connect(&m_editor, &ImageAnnotationEditorModel::closeRequested, this,
            [this] { closeEditor(true, true); });
    qApp->installEventFilter(this);
    refresh();
    m_editor.load(imagePath, imageScale);
}

ImageAnnotationWindow::~ImageAnnotationWindow() {
    qApp->removeEventFilter(this);
    // The toolbar, the canvas and the inspector call into the editor model, a member that
    // is gone before QWidget's destructor closes the window and deletes them: the focus
    // leaving a field on the way out would reach it. They go first, while it is whole.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

QPoint ImageAnnotationWindow::placement(const QRect& parentFrame, const QSize& frameSize,
                                        const QRect& available) {
    const QPoint centred(parentFrame.center().x() + 1 - frameSize.width() / 2,
                         parentFrame.center().y() + 1 - frameSize.height() / 2);
    return WindowScreenFit::fittedFrame(QRect(centred, frameSize), {}, frameSize, frameSize, available)
        .topLeft();
}

void ImageAnnotationWindow::setKeyboardFocusTaker(KeyboardFocusTaking* taker) {
    keyboardFocusTaker = taker;
}

void ImageAnnotationWindow::present() {
    const QRect parentFrame = m_libraryPanel ? m_libraryPanel->frameGeometry() : QRect();
    QScreen* screen = m_libraryPanel ? m_libraryPanel->screen() : nullptr;
    if (screen) {
        WindowScreenFit::fitInto(this, WindowScreenFit::availableArea(screen));
        const QSize frame = size().grownBy(WindowScreenFit::decorationsOf(this));
        WindowScreenFit::moveFrameTo(this,
                                     placement(parentFrame, frame, WindowScreenFit::availableArea(screen)));
    }
    show();
    raise();
    activateWindow();
    if (keyboardFocusTaker != nullptr) {
        keyboardFocusTaker->takeFocusWhenMapped(winId());
    }
}

void ImageAnnotationWindow::closeEditor(bool notify, bool restoreFocus) {
    if (m_closing) {
        return;
    }
    m_closing = true;
    m_editor.cancelSave();
    m_editor.cancelLoad();
    m_editor.setSaveGuards({});
    hide();
    if (notify) {
        if (restoreFocus && m_libraryPanel && m_libraryPanel->isVisible()) {
            m_libraryPanel->raise();
            m_libraryPanel->activateWindow();
            // Closed by the user's key: the library takes the keys back as the user's action.
            if (keyboardFocusTaker != nullptr) {
                keyboardFocusTaker->takeFocusWhenMapped(m_libraryPanel->winId());
            }
        }
        Q_EMIT dismissed(restoreFocus);
    }
    deleteLater();
}

void ImageAnnotationWindow::closeEvent(QCloseEvent* event) {
    // The close button and the program's quitting close through the editor: what is not
    // saved is dropped, as with Escape. Refusing would stop the program from quitting.
    closeEditor(true, true);
    event->accept();
}

bool ImageAnnotationWindow::undoInField(bool redo) {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != this) {
        return false;
    }
    if (auto* line = qobject_cast<QLineEdit*>(focused)) {
        redo ? line->redo() : line->undo();
        return true;
    }
    if (auto* text = qobject_cast<QPlainTextEdit*>(focused)) {
        redo ? text->redo() : text->undo();
        return true;
    }
    return false;
}

bool ImageAnnotationWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || m_closing) {
        return false;
    }
    if (event->type() == QEvent::InputMethod) {
        m_composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!returnKey || (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ||
        m_composing) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // no shortcut takes plain Return from the editor
        return false;
    }
    if (!key->isAutoRepeat()) {
        m_editor.save(); // does nothing while a gesture is under way
    }
    return true;
}

void ImageAnnotationWindow::refresh() {
    const bool hasSource = !m_editor.source().isNull();
    m_canvasArea->setCurrentIndex(hasSource ? 2 : (m_editor.errorMessage() ? 1 : 0));
    const bool penMode = m_editor.tool() == ImageAnnotationKind::pen;
    m_canvas->update(m_editor.source(), m_editor.document().annotations, m_editor.document().selectedID,
                     m_editor.editable(), penMode ? std::optional(m_editor.penColor()) : std::nullopt,
                     m_editor.penLineWidth());
    m_canvas->applyFocusRequest(m_editor.canvasFocusRequest());
    m_toolbar->refresh();
    m_inspector->refresh();
    m_error->setVisible(m_editor.errorMessage().has_value());
    m_error->setText(m_editor.errorMessage().value_or(QString()));
    m_busy->setVisible(m_editor.isBusy());
    m_primary->setText(
        m_editor.savedOutput()
            ? L10n::string(QStringLiteral("action.copy"), QStringLiteral("Copy"))
            : L10n::string(QStringLiteral("image_editor.save_copy"), QStringLiteral("Save and Copy")));
    m_primary->setEnabled(hasSource && !m_editor.isBusy());
    if (!m_editor.focusedField() && m_canvas->isVisible() && QApplication::focusWidget() == nullptr) {
        m_canvas->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace corvalo
