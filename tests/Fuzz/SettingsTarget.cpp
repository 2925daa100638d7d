// settings.json as the settings store reads it at start: parsed, read key by key, brought
// to the current schema. A key that does not decode costs only that key; the limits the
// histories apply stay in their bounds whatever the file says; and what the program then
// writes reads back as the same settings.
#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "Models/AppSettings.h"
#include "Persistence/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace corvalo::fuzz {

namespace {

// The object of the file, or none where the store reads nothing of it. An input that
// begins with a control byte (no JSON text does) is one key, which that byte chooses,
// with the value the rest gives: every key gets its share of the inputs.
std::optional<QJsonObject> settingsObject(QByteArrayView bytes) {
    const bool oneKey = !bytes.isEmpty() && uchar(bytes.front()) < 0x20 && bytes.front() != '\t' &&
                        bytes.front() != '\n' && bytes.front() != '\r';
    if (!oneKey) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray());
        return document.isObject() ? std::optional(document.object()) : std::nullopt;
    }
    const QStringList& keys = AppSettings::keys();
    const QString key = keys.at(uchar(bytes.front()) % keys.size());
    const QJsonDocument value = QJsonDocument::fromJson("[" + bytes.sliced(1).toByteArray() + "]");
    if (!value.isArray() || value.array().isEmpty()) {
        return std::nullopt;
    }
    return QJsonObject{{key, value.array().first()}};
}

} // namespace

void settingsFile(QByteArrayView bytes) {
    const std::optional<QJsonObject> object = settingsObject(bytes);
    if (!object) {
        return;
    }
    const AppSettings read = AppSettings::readingEachKey(*object);
    for (const QString& key : read.unreadableKeys) {
        require(AppSettings::keys().contains(key), "only keys of the settings are named unreadable");
        require(!object->value(key).isUndefined(), "only a key the file holds is unreadable");
    }
    if (auto whole = AppSettings::fromJSON(*object)) {
        // Without actions in the file each reading makes the shipped one afresh, with an
        // identifier of its own.
        if (object->value(QStringLiteral("customActions")).isUndefined() ||
            object->value(QStringLiteral("customActions")).isNull()) {
            whole->customActions = read.customActions;
        }
        require(read.unreadableKeys.isEmpty() && read == *whole,
                "a file that decodes whole reads the same key by key");
    }

    const AppSettings loaded = SettingsStore::migrated(read);
    require(loaded.clipboardRetentionDays >= 1 && loaded.clipboardRetentionDays <= 365,
            "clipboard retention in its bounds");
    require(loaded.screenshotRetentionDays >= 1 && loaded.screenshotRetentionDays <= 90,
            "screenshot retention in its bounds");
    // A limit the user lowered keeps that many items; none empties a history.
    require(loaded.appliedClipboardLimit() >= 1, "no clipboard limit empties the history");
    require(loaded.appliedScreenshotLimit() >= 1, "no screenshot limit empties the history");
    require(loaded.appliedStorageBudgetBytes() >= 1, "no storage budget empties the history");
    require(loaded.largestReadableItemBytes() > 0, "a copied item may take some bytes");
    require(loaded.schemaVersion >= AppSettings::currentSchemaVersion ||
                loaded.schemaVersion == read.schemaVersion,
            "the schema is brought forward, never back");

    // What the store writes once the user changes a setting.
    AppSettings saved = loaded;
    saved.unreadableKeys.clear();
    const QByteArray written = QJsonDocument(saved.toJSON()).toJson(QJsonDocument::Indented);
    const AppSettings reread = AppSettings::readingEachKey(QJsonDocument::fromJson(written).object());
    require(reread.unreadableKeys.isEmpty(), "the settings the program writes are read whole");
    require(reread == saved, "the settings the program writes read back as the same settings");
}

} // namespace corvalo::fuzz
