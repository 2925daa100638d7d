#pragma once

#include <QString>
#include <QStringView>

namespace corvalo {

// A transform's result while its answer streams in and the user edits it: the user's edits
// stay, and what the answer writes next is put at the end of the result. The stretch at the
// end that still reads as the answer wrote it (no edit touched it) follows the answer when
// the answer takes something back there (a boundary marker turning out complete).
class StreamedResult {
public:
    const QString& text() const { return m_text; }

    // A new snapshot of the whole answer so far.
    void receive(const QString& answer);
    // The user's edit: the `removed` units at `at` replaced by `added`.
    void edit(qsizetype at, qsizetype removed, QStringView added);
    // A result of its own (a new run, a translation); no answer streams into it yet.
    void reset(const QString& text = QString());

private:
    QString m_text;
    QString m_answer; // the snapshot received last
    // m_text from m_textTailAt on reads as m_answer from m_answerTailAt on.
    qsizetype m_textTailAt = 0;
    qsizetype m_answerTailAt = 0;
};

} // namespace corvalo
