#pragma once

#include "Clipboard/ClipboardContent.h"
#include "Clipboard/ClipboardStore.h"
#include "Persistence/SettingsStore.h"
#include "support/StoreFiles.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QJsonArray>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corvalo {

// A temporary data folder with its settings store; the clipboard store is opened by
// each test, after it has written whatever file it needs.
class ClipboardStoreTest : public ::testing::Test {
protected:
    corvalo::testing::TemporaryHome home;
    SettingsStore settings;
    // Whole seconds: what a record keeps after a round trip through the file.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);

    QString dataPath(const QString& name) const { return QDir(home.dataFolder()).filePath(name); }
    QString historyPath() const { return dataPath(QStringLiteral("clipboard.json")); }
    QString imageFolder() const { return dataPath(QStringLiteral("Clipboard")); }
    QString imagePath(const QString& name) const { return QDir(imageFolder()).filePath(name); }

    std::unique_ptr<ClipboardStore>
    openStore(ClipboardStore::PrepareContextSave prepare = ClipboardStore::defaultPrepareContextSave()) {
        auto store = std::make_unique<ClipboardStore>(settings, std::move(prepare));
        m_openStores.append(store.get());
        return store;
    }

    // The stores save in the background: what the files hold is looked at once every
    // save scheduled so far has ended.
    void waitForSaves() {
        for (const QPointer<ClipboardStore>& store : std::as_const(m_openStores)) {
            if (store) {
                store->waitForSaves();
            }
        }
    }
    QJsonArray readJSONArray(const QString& path) {
        waitForSaves();
        return corvalo::testing::readJSONArray(path);
    }
    QByteArray readFile(const QString& path) {
        waitForSaves();
        return corvalo::testing::readFile(path);
    }
    int permissions(const QString& path) {
        waitForSaves();
        return corvalo::testing::permissions(path);
    }
    ino_t inode(const QString& path) {
        waitForSaves();
        return corvalo::testing::inode(path);
    }
    QStringList imageFiles() {
        waitForSaves();
        return QDir(imageFolder()).entryList(QDir::Files | QDir::Hidden);
    }

    void changeSettings(const std::function<void(AppSettings&)>& change) {
        AppSettings changed = settings.settings();
        change(changed);
        settings.setSettings(changed);
    }

    void writeHistory(const QList<ClipboardEntry>& entries) const {
        QJsonArray array;
        for (const ClipboardEntry& entry : entries) {
            array.append(entry.toJson());
        }
        ASSERT_TRUE(corvalo::testing::writeJSONArray(historyPath(), array));
    }

    QList<QUuid> savedIDs() {
        QList<QUuid> ids;
        for (const QJsonValue& value : readJSONArray(historyPath())) {
            ids.append(QUuid::fromString(value.toObject().value(QStringLiteral("id")).toString()));
        }
        return ids;
    }

    static QList<QUuid> ids(const QList<ClipboardEntry>& entries) {
        QList<QUuid> result;
        for (const ClipboardEntry& entry : entries) {
            result.append(entry.id);
        }
        return result;
    }

    // A record as the store would have made it, dated `ageSeconds` before now.
    ClipboardEntry textRecord(const QString& text, qint64 ageSeconds = 60) const {
        ClipboardEntry entry;
        entry.id = QUuid::createUuid();
        entry.kind = ClipboardEntryKind::text;
        entry.contentHash = ClipboardContent::hash(text.toUtf8());
        entry.createdAt = now.addSecs(-ageSeconds);
        entry.text = text;
        entry.storageBytes = text.toUtf8().size();
        return entry;
    }

    ClipboardEntry imageRecord(const QString& fileName, qint64 ageSeconds = 60, qint64 bytes = 4) const {
        ClipboardEntry entry;
        entry.id = QUuid::createUuid();
        entry.kind = ClipboardEntryKind::image;
        entry.contentHash = ClipboardContent::hash(entry.id.toByteArray()); // distinct per record
        entry.createdAt = now.addSecs(-ageSeconds);
        entry.imageFilename = fileName;
        entry.storageBytes = bytes;
        return entry;
    }

    // Bytes the store treats as a PNG; it never decodes them.
    static QByteArray png(char fill, int size = 64) {
        return QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(size, fill);
    }

    static QString pngName(const QByteArray& bytes) {
        return ClipboardContent::hash(bytes) + QStringLiteral(".png");
    }

private:
    QList<QPointer<ClipboardStore>> m_openStores;
};

} // namespace corvalo
