#include "UI/Sheets/OCRLanguageRetry.h"

#include "UI/L10n.h"

#include <QPointer>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace corvalo {

OCRLanguageRetry::OCRLanguageRetry(QStringList languages, Recognize recognize, QObject* parent)
    : QObject(parent), m_languages(std::move(languages)), m_recognize(std::move(recognize)) {}

OCRLanguageRetry::~OCRLanguageRetry() {
    if (m_task) {
        m_task->cancel();
    }
}

void OCRLanguageRetry::select(int index) {
    if (isRunning() || index < 0 || index >= m_languages.size() || index == m_selected) {
        return;
    }
    m_selected = index;
    Q_EMIT changed();
}

bool OCRLanguageRetry::handleKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    if (key == Qt::Key_Escape) {
        cancel();
        return true;
    }
    if (isRunning() || m_languages.isEmpty()) {
        return false;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        run();
        return true;
    }
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const QString letter = text.toLower();
    // With Control held the text is a control character; the key names the letter.
    const bool controlN = control && (letter == QStringLiteral("n") || key == Qt::Key_N);
    const bool controlP = control && (letter == QStringLiteral("p") || key == Qt::Key_P);
    if (key == Qt::Key_Down || controlN) {
        select(std::min(m_selected + 1, int(m_languages.size()) - 1));
        return true;
    }
    if (key == Qt::Key_Up || controlP) {
        select(std::max(m_selected - 1, 0));
        return true;
    }
    return false;
}

void OCRLanguageRetry::run() {
    if (isRunning() || m_selected < 0 || m_selected >= m_languages.size()) {
        return;
    }
    const TaskCancellation task;
    m_task = task;
    m_errorMessage.reset();
    Q_EMIT changed();
    m_recognize(m_languages.at(m_selected), task,
                [self = QPointer<OCRLanguageRetry>(this), task](std::optional<OCRError> error) {
                    if (!self || task.isCancelled()) {
                        return;
                    }
                    self->m_task.reset();
                    if (!error) {
                        Q_EMIT self->dismissRequested();
                        return;
                    }
                    if (!error->isCancellation()) {
                        self->m_errorMessage = error->description();
                    }
                    Q_EMIT self->changed();
                });
}

void OCRLanguageRetry::cancel() {
    if (m_task) {
        m_task->cancel();
        m_task.reset();
    }
    Q_EMIT dismissRequested();
}

QString OCRLanguageRetry::displayName(const QString& identifier) {
    icu::Locale language(identifier.toLatin1().constData());
    // The minimal identifier ("ja-JP" is "ja": Japanese), but a script says which Chinese.
    if (QString::fromLatin1(language.getScript()).isEmpty()) {
        UErrorCode status = U_ZERO_ERROR;
        language.minimizeSubtags(status);
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale display = icu::Locale::forLanguageTag(L10n::textLanguage().toStdString(), status);
    icu::UnicodeString name;
    language.getDisplayName(display, name);
    std::string utf8;
    name.toUTF8String(utf8);
    const QString shown = QString::fromStdString(utf8);
    return shown.isEmpty() || shown == identifier ? identifier : shown;
}

} // namespace corvalo
