#include "UI/CorvaloGlassSearchField.h"

#include "UI/KeyHint.h"
#include "UI/L10n.h"
#include "UI/SemanticColors.h"
#include "UI/SymbolIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace corvalo {

namespace {

constexpr int horizontalPadding = 12;
constexpr int spacing = 8;
constexpr int iconSize = 16;

} // namespace

CorvaloGlassSearchField::CorvaloGlassSearchField(const QString& prompt, const QString& keyHint,
                                                 QWidget* parent)
    : QWidget(parent), m_magnifier(new QLabel(this)), m_field(new QLineEdit(this)),
      m_clear(new QToolButton(this)), m_keyHint(new KeyHint(keyHint, this)) {
    setFixedHeight(fixedHeight);
    setAttribute(Qt::WA_Hover);

    m_magnifier->setPixmap(SymbolIcons::icon(QStringLiteral("magnifyingglass")).pixmap(iconSize, iconSize));
    m_magnifier->setFixedSize(iconSize, iconSize);

    m_field->setFrame(false);
    m_field->setPlaceholderText(prompt);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette fieldColors = m_field->palette();
    fieldColors.setColor(QPalette::Base, Qt::transparent);
    fieldColors.setColor(QPalette::PlaceholderText, SemanticColors::secondaryText(palette()));
    m_field->setPalette(fieldColors);
    m_field->installEventFilter(this);

    m_clear->setObjectName(QStringLiteral("clearButton"));
    m_clear->setAutoRaise(true);
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setIcon(SymbolIcons::icon(QStringLiteral("xmark.circle.fill")));
    m_clear->setIconSize(QSize(iconSize, iconSize));
    m_clear->setVisible(false);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    row->setSpacing(spacing);
    row->addWidget(m_magnifier, 0, Qt::AlignVCenter);
    row->addWidget(m_field, 1, Qt::AlignVCenter);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    row->addWidget(m_keyHint, 0, Qt::AlignVCenter);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_clear->isVisibleTo(this) != !text.isEmpty()) {
            m_clear->setVisible(!text.isEmpty());
            // The clear button takes its room from the key hint first.
            placeKeyHint();
            updateGeometry();
        }
        Q_EMIT textChanged(text);
    });
    connect(m_field, &QLineEdit::returnPressed, this, &CorvaloGlassSearchField::submitted);
    connect(m_clear, &QToolButton::clicked, m_field, &QLineEdit::clear);
    retranslate();
}

QString CorvaloGlassSearchField::text() const {
    return m_field->text();
}

void CorvaloGlassSearchField::setText(const QString& text) {
    m_field->setText(text);
}

void CorvaloGlassSearchField::setPrompt(const QString& prompt) {
    m_field->setPlaceholderText(prompt);
}

void CorvaloGlassSearchField::setKeyHint(const QString& keyHint) {
    m_keyHint->setValue(keyHint);
    placeKeyHint();
}

QSize CorvaloGlassSearchField::minimumSizeHint() const {
    int width = 2 * horizontalPadding + iconSize + spacing +
                m_field->fontMetrics().averageCharWidth() * fewWordsCharacters;
    if (m_clear->isVisibleTo(this)) {
        width += spacing + m_clear->sizeHint().width();
    }
    return {width, fixedHeight};
}

void CorvaloGlassSearchField::setKeyHintAllowed(bool allowed) {
    if (allowed != m_keyHintAllowed) {
        m_keyHintAllowed = allowed;
        placeKeyHint();
    }
}

void CorvaloGlassSearchField::placeKeyHint() {
    const bool room =
        m_keyHintAllowed && width() >= minimumSizeHint().width() + spacing + m_keyHint->sizeHint().width();
    if (m_keyHint->isVisibleTo(this) != room) {
        m_keyHint->setVisible(room);
    }
}

void CorvaloGlassSearchField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeKeyHint();
}

void CorvaloGlassSearchField::setKeyPressHandler(KeyPressHandler handler) {
    m_onKeyPress = std::move(handler);
}

void CorvaloGlassSearchField::focusField() {
    m_field->setFocus(Qt::OtherFocusReason);
}

bool CorvaloGlassSearchField::isFieldFocused() const {
    return m_field->hasFocus();
}

bool CorvaloGlassSearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (m_onKeyPress && m_onKeyPress(static_cast<QKeyEvent*>(event))) {
                return true;
            }
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            update();
            Q_EMIT fieldFocusChanged(event->type() == QEvent::FocusIn);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CorvaloGlassSearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = capsule.height() / 2;
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    // Interactive glass: a little brighter under the pointer and while typing.
    const bool lifted = underMouse() || m_field->hasFocus();
    const QColor base = palette().color(QPalette::Base);
    painter.fillPath(path, SemanticColors::withAlpha(base, lifted ? 0.72 : 0.55));
    painter.setPen(
        QPen(SemanticColors::withAlpha(palette().color(QPalette::WindowText), lifted ? 0.18 : 0.10), 1));
    painter.drawPath(path);
}

void CorvaloGlassSearchField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        retranslate();
    } else if (event->type() == QEvent::FontChange) {
        placeKeyHint();
    }
    QWidget::changeEvent(event);
}

void CorvaloGlassSearchField::retranslate() {
    const QString clear = L10n::string(QStringLiteral("action.clear"), QStringLiteral("Clear"));
    m_clear->setAccessibleName(clear);
    m_clear->setToolTip(clear);
}

} // namespace corvalo
