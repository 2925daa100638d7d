#include "UI/Settings/ShortcutRecorderButton.h"

#include "Application/AppModel.h"
#include "Models/KeyText.h"
#include "UI/SemanticColors.h"
#include "UI/Settings/SettingsForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvalo {

namespace {

constexpr int minimumButtonWidth = 110;

} // namespace

ShortcutRecorderButton::ShortcutRecorderButton(AppModel& model, ShortcutAction action, QWidget* parent)
    : QWidget(parent), m_recorder(model, action), m_button(new QPushButton(this)),
      m_status(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(m_button, 0, Qt::AlignTrailing);
    layout->addWidget(m_status, 0, Qt::AlignTrailing);
    m_button->setMinimumWidth(minimumButtonWidth);
    m_status->setTextFormat(Qt::PlainText);
    QFont caption = m_status->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.8);
    m_status->setFont(caption);
    SemanticColors::setTextColor(m_status, settingsWarningColor());

    connect(m_button, &QPushButton::clicked, this, [this] { m_recorder.startRecording(); });
    connect(&m_recorder, &ShortcutRecorder::changed, this, &ShortcutRecorderButton::recordingChanged);
    connect(&model, &AppModel::hotKeyStatusesChanged, this, &ShortcutRecorderButton::refresh);
    connect(&model.settingsStore(), &SettingsStore::settingsChanged, this, &ShortcutRecorderButton::refresh);
    refresh();
}

ShortcutRecorderButton::~ShortcutRecorderButton() {
    if (m_filtering) {
        qApp->removeEventFilter(this);
        if (QWidget::keyboardGrabber() == m_button) {
            m_button->releaseKeyboard();
        }
    }
}

void ShortcutRecorderButton::refresh() {
    const QString text = m_recorder.buttonText();
    m_button->setText(m_recorder.isRecording() ? text : KeyText::isolated(text));
    const std::optional<QString> status = m_recorder.statusLine();
    m_status->setText(status.value_or(QString()));
    m_status->setVisible(status.has_value());
}

void ShortcutRecorderButton::recordingChanged() {
    if (m_recorder.isRecording() && !m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
        // The keyboard comes to this window alone while it records: a combination that
        // another application holds would otherwise go to that application, unseen.
        m_button->grabKeyboard();
    } else if (!m_recorder.isRecording() && m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
        if (QWidget::keyboardGrabber() == m_button) {
            m_button->releaseKeyboard();
        }
    }
    refresh();
}

bool ShortcutRecorderButton::eventFilter(QObject* watched, QEvent* event) {
    if (!m_recorder.isRecording()) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed, so that no shortcut of the window fires: the press comes as a key press.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A press reaches the filter once per widget it is sent to; only the first counts.
        if (!key->isAutoRepeat()) {
            m_recorder.handleKeyPress(key->key(), key->modifiers());
        }
        return true;
    }
    case QEvent::KeyRelease:
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ShortcutRecorderButton::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_recorder.stopRecording(false);
}

} // namespace corvalo
