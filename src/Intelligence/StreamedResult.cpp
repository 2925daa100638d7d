#include "Intelligence/StreamedResult.h"

#include "Models/TextRules.h"

#include <algorithm>

namespace corvalo {

void StreamedResult::receive(const QString& answer) {
    const qsizetype common = text::commonPrefixLength(m_answer, answer);
    if (common >= m_answerTailAt) {
        // Only the untouched tail differs: from where the answers part on, it follows the answer.
        m_text.truncate(m_textTailAt + (common - m_answerTailAt));
        m_text.append(QStringView(answer).mid(common));
    } else {
        // The answer changed where an edit holds it: the edit stays, the untouched tail after
        // it goes, and the answer goes on after the edit from what it had not written yet.
        m_text.truncate(m_textTailAt);
        m_answerTailAt = std::min(m_answerTailAt, answer.size());
        m_text.append(QStringView(answer).mid(m_answerTailAt));
    }
    m_answer = answer;
}

void StreamedResult::edit(qsizetype at, qsizetype removed, QStringView added) {
    const qsizetype size = m_text.size() - removed + added.size();
    if (size > m_text.capacity()) {
        // With room for the keys that follow: one that found none would copy the whole text,
        // which may run to megabytes, in its turn.
        QString grown;
        grown.reserve(size + size / 8);
        grown.append(QStringView(m_text).first(at)).append(added).append(QStringView(m_text).sliced(at + removed));
        m_text = std::move(grown);
    } else {
        m_text.replace(at, removed, added.data(), added.size());
    }
    const qsizetype end = at + removed;
    if (end <= m_textTailAt) {
        m_textTailAt += added.size() - removed;
        return;
    }
    // The edit reaches into the untouched tail: the tail starts after it.
    m_answerTailAt += end - m_textTailAt;
    m_textTailAt = at + added.size();
}

void StreamedResult::reset(const QString& text) {
    m_text = text;
    m_answer = QString();
    m_textTailAt = m_text.size();
    m_answerTailAt = 0;
}

} // namespace corvalo
