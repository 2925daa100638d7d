#include "UI/Details/RecognizedValueButtons.h"

#include "UI/L10n.h"

#include <algorithm>

namespace corvalo {

QList<QKeySequence> SemanticCandidateKeyboardShortcut::shortcuts(int index, bool isEnabled) {
    if (!isEnabled || index < 0 || index >= maximumCount) {
        return {};
    }
    const Qt::Key digit = Qt::Key(Qt::Key_1 + index);
    return {QKeySequence(QKeyCombination(Qt::MetaModifier, digit)),
            QKeySequence(QKeyCombination(Qt::ControlModifier, digit))};
}

std::optional<QString> SemanticCandidateKeyboardShortcut::keyHint(int index) {
    if (index < 0 || index >= maximumCount) {
        return std::nullopt;
    }
    return QStringLiteral("⌃") + QString::number(index + 1);
}

RecognizedValueList RecognizedValueList::make(const QStringList& values, bool shortcutsEnabled) {
    RecognizedValueList list;
    const QString copy = L10n::string(QStringLiteral("action.copy"), QStringLiteral("Copy"));
    for (int index = 0; index < values.size(); ++index) {
        const QString& value = values.at(index);
        list.buttons.append(RecognizedValueButton{
            value, SemanticCandidateKeyboardShortcut::keyHint(index),
            SemanticCandidateKeyboardShortcut::shortcuts(index, shortcutsEnabled), copy + u' ' + value});
    }
    list.height = std::min(rowHeight * qreal(values.size()), maximumHeight);
    return list;
}

} // namespace corvalo
