#include "UI/ImageEditor/ImageAnnotationColorWell.h"

#include "UI/L10n.h"
#include "UI/ScrollingContent.h"
#include "UI/WindowScreenFit.h"

#include <QColorDialog>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace corvalo {

namespace {

QColor qColor(const ImageAnnotationColor& color) {
    return QColor::fromRgbF(float(color.redComponent()), float(color.greenComponent()),
                            float(color.blueComponent()));
}

QPointer<ImageAnnotationColorWell>& activeWell() {
    static QPointer<ImageAnnotationColorWell> well;
    return well;
}

} // namespace

QColorDialog& ImageAnnotationColorWell::sharedDialog() {
    static QColorDialog* dialog = [] {
        // The dialog lies in a window of its own whose content scrolls: its controls keep
        // their size, and together they are taller than a small screen at scale 2 leaves.
        auto* window = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
        auto* created = new QColorDialog;
        created->setWindowFlags(Qt::Widget);
        created->setOption(QColorDialog::ShowAlphaChannel, false);
        created->setOption(QColorDialog::NoButtons, true);
        window->setWindowTitle(created->windowTitle());
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new VerticalScrollBody(created));
        WindowScreenFit::setUsualSizeLimits(window, QSize(created->minimumSizeHint().width(), 0),
                                            QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        // Escape rejects the dialog, which hides it inside its window: the window goes
        // with it, and the dialog is there again when the window next shows.
        QObject::connect(created, &QDialog::finished, window, [window, created] {
            window->hide();
            created->setVisible(true);
        });
        return created;
    }();
    return *dialog;
}

ImageAnnotationColorWell::ImageAnnotationColorWell(int openRequest, QWidget* parent)
    : QToolButton(parent), m_lastOpenRequest(openRequest) {
    const QString title = L10n::string(QStringLiteral("image_editor.color"), QStringLiteral("Color"));
    setAccessibleName(title);
    setToolTip(title + QStringLiteral(" ⇧⌘C"));
    setFixedSize(64, 26);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QToolButton::clicked, this, [this] {
        if (isEnabled()) {
            activate();
        }
    });
}

ImageAnnotationColorWell::~ImageAnnotationColorWell() {
    deactivate();
}

void ImageAnnotationColorWell::setColor(const ImageAnnotationColor& color) {
    if (m_color == color) {
        return;
    }
    m_color = color;
    if (isActive()) {
        const QSignalBlocker quiet(&sharedDialog());
        sharedDialog().setCurrentColor(qColor(color));
    }
    update();
}

void ImageAnnotationColorWell::applyOpenRequest(int openRequest) {
    if (m_lastOpenRequest == openRequest) {
        return;
    }
    m_lastOpenRequest = openRequest;
    if (isEnabled()) {
        activate();
    }
}

void ImageAnnotationColorWell::setWellEnabled(bool enabled) {
    setEnabled(enabled);
    if (!enabled) {
        deactivate();
    }
}

bool ImageAnnotationColorWell::isActive() const {
    return activeWell() == this;
}

void ImageAnnotationColorWell::activate() {
    if (activeWell() && activeWell() != this) {
        activeWell()->deactivate();
    }
    activeWell() = this;
    QColorDialog& dialog = sharedDialog();
    {
        const QSignalBlocker quiet(&dialog);
        dialog.setCurrentColor(qColor(m_color));
    }
    m_dialogConnection =
        connect(&dialog, &QColorDialog::currentColorChanged, this, [this](const QColor& picked) {
            if (!isEnabled()) {
                return;
            }
            const QColor srgb = picked.toRgb();
            if (!srgb.isValid()) {
                return;
            }
            const ImageAnnotationColor color(srgb.redF(), srgb.greenF(), srgb.blueF());
            if (color == m_color) {
                return;
            }
            Q_EMIT colorPicked(color);
        });
    QWidget* window = dialog.window();
    window->show();
    window->raise();
    window->activateWindow();
}

void ImageAnnotationColorWell::deactivate() {
    disconnect(m_dialogConnection);
    if (activeWell() == this) {
        activeWell() = nullptr;
    }
}

void ImageAnnotationColorWell::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF swatch = QRectF(rect()).adjusted(6, 5, -6, -5);
    painter.setPen(
        QPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Mid), 1));
    QColor fill = qColor(m_color);
    if (!isEnabled()) {
        fill.setAlphaF(0.5f);
    }
    painter.setBrush(fill);
    painter.drawRoundedRect(swatch, 3, 3);
}

} // namespace corvalo
