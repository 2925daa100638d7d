#pragma once

#include "Intelligence/Cancellation.h"
#include "Intelligence/IntelligenceError.h"
#include "Models/Expected.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace corvalo {

class ModelServer;

// One entity exactly as the model produced it; the analyzer checks everything.
struct ClipboardSemanticModelEntity {
    QString categoryID;
    QString value;
    QString sourceExcerpt;
    double confidence = 0;
    friend bool operator==(const ClipboardSemanticModelEntity&,
                           const ClipboardSemanticModelEntity&) = default;
};

struct ClipboardSemanticModelOutput {
    QList<ClipboardSemanticModelEntity> entities;
};

// What the semantic analyzer needs of a model.
class ClipboardSemanticAnalysisClient {
public:
    virtual ~ClipboardSemanticAnalysisClient() = default;
    virtual bool isAvailable() const = 0;
    // Blocks the calling work thread.
    virtual Expected<ClipboardSemanticModelOutput, IntelligenceError>
    generateTags(const QString& text, const CancellationToken& token) = 0;
};

// Semantic tags from the local model server: fixed instructions naming the catalogue's
// categories, the text as a JSON string field, and an answer guided by a JSON schema of
// at most 32 entities.
class ModelServerClipboardSemanticClient : public ClipboardSemanticAnalysisClient {
public:
    explicit ModelServerClipboardSemanticClient(ModelServer& server) : m_server(server) {}

    bool isAvailable() const override;
    Expected<ClipboardSemanticModelOutput, IntelligenceError>
    generateTags(const QString& text, const CancellationToken& token) override;

    static QString instructions();
    static QString prompt(const QString& text);
    static QJsonObject schema();
    // The entities of a guided answer; fails when a property is missing or of the wrong type.
    static Expected<ClipboardSemanticModelOutput, IntelligenceError> output(const QJsonObject& answer);

private:
    ModelServer& m_server;
};

} // namespace corvalo
