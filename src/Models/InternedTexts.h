#pragma once

#include <QByteArray>
#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>

#include <utility>

namespace corvalo {

// Short texts that many records repeat, such as the names of the applications copied
// from: a text seen before comes back as the node of the first one, so a history of
// thousands of records holds each such name once, and each record only a pointer to it.
// Safe on any thread.
class InternedTexts {
public:
    InternedTexts() = delete;

    // Longer texts, and texts beyond the first `capacity` different ones (a hand-edited
    // history may name a new application in every record), get a node of their own.
    static constexpr qsizetype maximumLength = 256;
    static constexpr qsizetype capacity = 4096;

    // A text as the pool hands it out. Never changed once made, so holders on any thread
    // read it without a lock; never null (an empty text is a non-null empty string).
    struct Node : QSharedData {
        explicit Node(QString text) : text(std::move(text)) {}
        const QString text;
    };
    using NodePointer = QExplicitlySharedDataPointer<const Node>;

    static NodePointer shared(const QString& text);
    // The ASCII form of a text the pool already holds, sharing its bytes across callers;
    // any other bytes come back as they are, so that nothing a user wrote outlives its
    // record here.
    static QByteArray sharedASCIIForm(const QByteArray& ascii);
};

} // namespace corvalo
