#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <variant>

namespace corvalo {

// One command of the library's command palette, and the identity of its row. A value
// used only in memory: never stored or sent anywhere.
class LibraryActionCommand {
public:
    // In this order; the position takes part in the hash.
    enum class Kind {
        activate,   // copy the item, or paste it in paste mode
        plainPaste, // paste the item's text as plain text
        edit,       // edit the text before pasting, or edit the image
        saveSnippet,
        note, // title, note and tags
        ocr,  // copy the recognised text of an image
        parts,
        retryOCR,
        pin,      // a screenshot on screen
        saveFile, // a screenshot as a file
        builtIn,  // a built-in transform, by its raw value
        custom,   // a custom action, by its id
        customInstruction,
        newSnippet,
        capture,
        settings,
        tutorial,
        deleteItem,
    };

    // Any kind but `builtIn` and `custom`, which name what they run.
    explicit LibraryActionCommand(Kind kind) : m_kind(kind) {}
    static LibraryActionCommand builtIn(const QString& rawValue);
    static LibraryActionCommand custom(const QUuid& actionID);

    Kind kind() const { return m_kind; }
    // The payload of `builtIn` or `custom`, or nothing.
    const std::variant<std::monostate, QString, QUuid>& payload() const { return m_payload; }
    // The built-in transform's raw value; empty for other kinds.
    QString builtInRawValue() const;
    // The custom action's id; null for other kinds.
    QUuid customActionID() const;

    friend bool operator==(const LibraryActionCommand&, const LibraryActionCommand&) = default;

private:
    LibraryActionCommand(Kind kind, std::variant<std::monostate, QString, QUuid> payload)
        : m_kind(kind), m_payload(std::move(payload)) {}

    Kind m_kind;
    std::variant<std::monostate, QString, QUuid> m_payload;
};

// The kind's position, then the payload.
size_t qHash(const LibraryActionCommand& command, size_t seed = 0);

} // namespace corvalo
