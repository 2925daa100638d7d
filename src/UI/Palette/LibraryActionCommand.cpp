#include "UI/Palette/LibraryActionCommand.h"

namespace corvalo {

LibraryActionCommand LibraryActionCommand::builtIn(const QString& rawValue) {
    return LibraryActionCommand(Kind::builtIn, rawValue);
}

LibraryActionCommand LibraryActionCommand::custom(const QUuid& actionID) {
    return LibraryActionCommand(Kind::custom, actionID);
}

QString LibraryActionCommand::builtInRawValue() const {
    const QString* raw = std::get_if<QString>(&m_payload);
    return raw ? *raw : QString();
}

QUuid LibraryActionCommand::customActionID() const {
    const QUuid* id = std::get_if<QUuid>(&m_payload);
    return id ? *id : QUuid();
}

size_t qHash(const LibraryActionCommand& command, size_t seed) {
    seed = ::qHash(static_cast<int>(command.kind()), seed);
    if (const QString* raw = std::get_if<QString>(&command.payload())) {
        return ::qHash(*raw, seed);
    }
    if (const QUuid* id = std::get_if<QUuid>(&command.payload())) {
        return ::qHash(*id, seed);
    }
    return seed;
}

} // namespace corvalo
