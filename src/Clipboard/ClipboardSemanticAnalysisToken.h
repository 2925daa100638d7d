#pragma once

#include <QString>
#include <QUuid>

namespace corvalo {

// What a semantic analysis carries from its start to its result, so that the clipboard
// store can tell whether the result still belongs: the record, its content, and the
// store's semantic-analysis generation when the analysis started.
struct ClipboardSemanticAnalysisToken {
    QUuid entryID;
    QString contentHash;
    QUuid generation;

    friend bool operator==(const ClipboardSemanticAnalysisToken&,
                           const ClipboardSemanticAnalysisToken&) = default;
};

} // namespace corvalo
