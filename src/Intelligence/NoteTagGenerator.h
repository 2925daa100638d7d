#pragma once

#include "Intelligence/Cancellation.h"
#include "Intelligence/IntelligenceError.h"
#include "Models/Expected.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace corvalo {

class ModelServer;

// What the note-tag generator needs of a model. Calls block the calling work thread.
class NoteTagGenerationClient {
public:
    virtual ~NoteTagGenerationClient() = default;
    virtual bool isAvailable() const = 0;
    virtual Expected<QStringList, IntelligenceError> generateTags(const QString& note,
                                                                  const CancellationToken& token) = 0;
};

// What the note-tag coordinator needs of a tag source. Calls block the calling work thread.
class NoteTagGenerating {
public:
    virtual ~NoteTagGenerating() = default;
    virtual bool isAvailable() const = 0;
    virtual Expected<QStringList, IntelligenceError> tags(const QString& note,
                                                          const CancellationToken& token) = 0;
};

// Up to five tags for a note: the note is normalised before the model sees it, and the
// model's answer is split, trimmed and deduplicated like tags the user types.
class NoteTagGenerator : public NoteTagGenerating {
public:
    static constexpr int maximumTags = 5;

    explicit NoteTagGenerator(std::shared_ptr<NoteTagGenerationClient> client)
        : m_client(std::move(client)) {}

    bool isAvailable() const override { return m_client->isAvailable(); }
    Expected<QStringList, IntelligenceError> tags(const QString& note,
                                                  const CancellationToken& token) override;

private:
    std::shared_ptr<NoteTagGenerationClient> m_client;
};

// Note tags from the local model server: fixed instructions, the note as a JSON string
// field, and an answer guided by a schema of at most five tags.
class ModelServerNoteTagClient : public NoteTagGenerationClient {
public:
    explicit ModelServerNoteTagClient(ModelServer& server) : m_server(server) {}

    bool isAvailable() const override;
    Expected<QStringList, IntelligenceError> generateTags(const QString& note,
                                                          const CancellationToken& token) override;

    static QString instructions();
    static QString prompt(const QString& note);
    static QJsonObject schema();
    // The tags of a guided answer; fails when "tags" is missing or not a list of strings.
    static Expected<QStringList, IntelligenceError> output(const QJsonObject& answer);

private:
    ModelServer& m_server;
};

} // namespace corvalo
