#include "Persistence/SnippetStore.h"

#include "Models/JSONCoding.h"
#include "Models/RecordLookup.h"
#include "support/StoreFiles.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using corvalo::testing::inode;
using corvalo::testing::permissions;
using corvalo::testing::readFile;
using corvalo::testing::readJSONArray;
using corvalo::testing::writeFile;

const QDateTime created = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

QJsonObject snippetObject(const QString& name = QStringLiteral("Greeting")) {
    return QJsonObject{{QStringLiteral("id"), json::encodeUUID(QUuid::createUuid())},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("text"), QStringLiteral("Hello there")},
                       {QStringLiteral("createdAt"), json::encodeDate(created)},
                       {QStringLiteral("updatedAt"), json::encodeDate(created)}};
}

QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value) {
    object.insert(key, value);
    return object;
}

TEST(SnippetEntry, RoundTripsThroughJSON) {
    SnippetEntry snippet;
    snippet.id = QUuid::createUuid();
    snippet.name = QStringLiteral("Address");
    snippet.text = QStringLiteral("1 Main Street");
    snippet.tags = QStringList{QStringLiteral("home")};
    snippet.note = QStringLiteral("for forms");
    snippet.createdAt = created;
    snippet.updatedAt = created.addSecs(60);
    snippet.lastUsedAt = created.addSecs(120);

    const auto decoded = SnippetEntry::fromJson(snippet.toJson());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, snippet);
    EXPECT_EQ(qHash(*decoded), qHash(snippet));
    EXPECT_EQ(snippet.searchFields(), (QStringList{QStringLiteral("Address"), QStringLiteral("1 Main Street"),
                                                   QStringLiteral("home"), QStringLiteral("for forms")}));
}

TEST(SnippetEntry, ReadsTagsNotesAndOldKeywordsLeniently) {
    const auto tags = [](const QJsonObject& object) { return SnippetEntry::fromJson(object)->tags; };
    const QJsonObject plain = snippetObject();

    EXPECT_EQ(tags(with(plain, QStringLiteral("keyword"), QStringLiteral("work, urgent\nlater"))),
              (QStringList{QStringLiteral("work"), QStringLiteral("urgent"), QStringLiteral("later")}));
    EXPECT_EQ(
        tags(with(with(plain, QStringLiteral("tags"), 7), QStringLiteral("keyword"), QStringLiteral("kw"))),
        QStringList{QStringLiteral("kw")});
    EXPECT_EQ(tags(with(with(plain, QStringLiteral("tags"), QJsonArray{QStringLiteral("t")}),
                        QStringLiteral("keyword"), QStringLiteral("kw"))),
              QStringList{QStringLiteral("t")});
    EXPECT_EQ(tags(with(plain, QStringLiteral("tags"), QStringLiteral("not an array"))), std::nullopt);
    EXPECT_EQ(tags(with(plain, QStringLiteral("keyword"), 3)), std::nullopt);
    EXPECT_EQ(SnippetEntry::fromJson(with(plain, QStringLiteral("note"), 5))->note, std::nullopt);
    EXPECT_EQ(SnippetEntry::fromJson(with(plain, QStringLiteral("note"), QStringLiteral("  kept  ")))->note,
              QStringLiteral("kept"));

    // Saving writes tags and never the keyword.
    const QJsonObject written =
        SnippetEntry::fromJson(with(plain, QStringLiteral("keyword"), QStringLiteral("kw")))->toJson();
    EXPECT_EQ(written[QStringLiteral("tags")], QJsonArray{QStringLiteral("kw")});
    EXPECT_FALSE(written.contains(QStringLiteral("keyword")));
}

TEST(SnippetEntry, RefusesMissingCoreFieldsAndBadUseDates) {
    QJsonObject missingDate = snippetObject();
    missingDate.remove(QStringLiteral("createdAt"));
    QJsonObject missingText = snippetObject();
    missingText.remove(QStringLiteral("text"));
    for (const QJsonValue& bad :
         {QJsonValue(missingDate), QJsonValue(missingText),
          QJsonValue(with(snippetObject(), QStringLiteral("lastUsedAt"), 12)),
          QJsonValue(with(snippetObject(), QStringLiteral("name"), 1)), QJsonValue()}) {
        EXPECT_FALSE(SnippetEntry::fromJson(bad)) << QJsonDocument(QJsonArray{bad}).toJson().toStdString();
    }
}

class SnippetStoreTest : public ::testing::Test {
protected:
    corvalo::testing::TemporaryHome home;

    QString snippetsPath() const { return QDir(home.dataFolder()).filePath(QStringLiteral("snippets.json")); }
};

TEST_F(SnippetStoreTest, AMissingFileIsCreatedPrivateByTheFirstChange) {
    SnippetStore store;
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(snippetsPath()));

    const SnippetEntry added = store.add(QStringLiteral("Sign-off"), QStringLiteral("Best,\nAna"),
                                         QStringList{QStringLiteral("mail, work")});

    EXPECT_EQ(added.name, QStringLiteral("Sign-off"));
    EXPECT_EQ(added.tags, (QStringList{QStringLiteral("mail"), QStringLiteral("work")}));
    EXPECT_FALSE(added.note);
    EXPECT_FALSE(added.lastUsedAt);
    EXPECT_EQ(added.createdAt, added.updatedAt);
    EXPECT_EQ(permissions(snippetsPath()), 0600);
    const SnippetStore reopened;
    ASSERT_EQ(reopened.entries().size(), 1);
    EXPECT_EQ(reopened.entries().first().id, added.id);
}

// What the file holds and cannot be used is kept beside it (the whole file, or the
// records that do not decode), and the snippets of the run are saved.
TEST_F(SnippetStoreTest, WhatAFileHoldsAndCannotBeUsedIsKeptAndSnippetsGoOnBeingSaved) {
    const QJsonObject good = snippetObject();
    QJsonObject missingDate = snippetObject(QStringLiteral("No date"));
    missingDate.remove(QStringLiteral("createdAt"));
    const QByteArray withUndecodable = QJsonDocument(QJsonArray{good, missingDate}).toJson();
    const QByteArray withTab =
        QJsonDocument(QJsonArray{with(good, QStringLiteral("text"), QStringLiteral("tab"))})
            .toJson()
            .replace("\"tab\"", "\"a\tb\"");
    struct Case {
        QByteArray contents;
        int kept;                      // snippets read from it
        std::optional<QString> keptAt; // the file name what could not be used is kept under
    };
    const QList<Case> cases{
        {withUndecodable, 1, QStringLiteral("snippets.undecodable.json")},
        {withUndecodable.left(withUndecodable.indexOf("No date")), 1, QStringLiteral("snippets.unreadable-")},
        {R"({"not": "an array"})", 0, QStringLiteral("snippets.unreadable-")},
        {"garbage", 0, QStringLiteral("snippets.unreadable-")},
        {withTab, 1, std::nullopt}, // read before by QJsonDocument, which takes a raw tab
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents.toStdString());
        for (const QString& name : QDir(home.dataFolder()).entryList({QStringLiteral("snippets*")})) {
            QFile::remove(QDir(home.dataFolder()).filePath(name));
        }
        ASSERT_TRUE(writeFile(snippetsPath(), c.contents));
        QUuid added;
        {
            SnippetStore store;
            EXPECT_TRUE(store.hasFile());
            EXPECT_EQ(store.entries().size(), c.kept);
            ASSERT_EQ(store.keptUnreadableAt().has_value(), c.keptAt.has_value());
            if (c.keptAt) {
                EXPECT_TRUE(QFileInfo(*store.keptUnreadableAt()).fileName().startsWith(*c.keptAt));
                if (c.keptAt->contains(QStringLiteral("unreadable"))) {
                    EXPECT_EQ(readFile(*store.keptUnreadableAt()), c.contents);
                } else {
                    EXPECT_TRUE(readFile(*store.keptUnreadableAt()).contains("No date"));
                }
            }
            added = store.add(std::nullopt, QStringLiteral("saved"), std::nullopt).id;
        }
        const SnippetStore reopened;
        EXPECT_FALSE(reopened.keptUnreadableAt());
        ASSERT_EQ(reopened.entries().size(), c.kept + 1);
        EXPECT_EQ(indexOfID(reopened.entries(), added), 0);
    }
}

TEST_F(SnippetStoreTest, WithoutAUsableNameTheFirstLineNamesTheSnippet) {
    const QString sixty = QString(60, u'x');
    const QString accented = QString(60, u'e').replace(QStringLiteral("e"), QStringLiteral("e\u0301"));
    const struct {
        std::optional<QString> name;
        QString text;
        QString expected;
    } cases[] = {
        {QStringLiteral("  Mine \n"), QStringLiteral("ignored"), QStringLiteral("Mine")},
        {QStringLiteral("   "), QStringLiteral("Body"), QStringLiteral("Body")},
        {std::nullopt, QStringLiteral("\n\n") + sixty + QStringLiteral("\nmore"), sixty.left(48)},
        {std::nullopt, QStringLiteral("  \nsecond"), QStringLiteral("Snippet")},
        {std::nullopt, QString(), QStringLiteral("Snippet")},
        {std::nullopt, QStringLiteral("\n\n"), QStringLiteral("Snippet")},
        // 48 user-perceived characters, each a letter with a combining accent.
        {std::nullopt, accented, accented.left(96)},
        {std::nullopt, QStringLiteral("  padded line  \nnext"), QStringLiteral("padded line")},
    };
    SnippetStore store;
    for (const auto& test : cases) {
        EXPECT_EQ(store.add(test.name, test.text, std::nullopt).name, test.expected)
            << test.text.toStdString();
    }
    // A CR LF pair is not a place to split: both lines stay in the name.
    EXPECT_TRUE(store.add(std::nullopt, QStringLiteral("one\r\ntwo"), std::nullopt).name.contains(u"two"));
}

TEST_F(SnippetStoreTest, UpdatingKeepsAnUnchangedNameAsStored) {
    ASSERT_TRUE(corvalo::testing::writeJSONArray(snippetsPath(),
                                                 QJsonArray{snippetObject(QStringLiteral(" Odd  name "))}));
    SnippetStore store;
    const SnippetEntry stored = store.entries().first();

    store.update(stored, QStringLiteral(" Odd  name "), QStringLiteral("New text"),
                 QStringList{QStringLiteral("a")});
    EXPECT_EQ(store.entries().first().name, QStringLiteral(" Odd  name "));
    EXPECT_EQ(store.entries().first().text, QStringLiteral("New text"));
    EXPECT_EQ(store.entries().first().tags, QStringList{QStringLiteral("a")});
    EXPECT_GT(store.entries().first().updatedAt, stored.updatedAt);

    store.update(stored, QStringLiteral("  Renamed\nnow "), QStringLiteral("New text"), std::nullopt);
    EXPECT_EQ(store.entries().first().name, QStringLiteral("Renamed now"));
    EXPECT_FALSE(store.entries().first().tags);
    EXPECT_EQ(readJSONArray(snippetsPath()).first()[QStringLiteral("name")], QStringLiteral("Renamed now"));
}

TEST_F(SnippetStoreTest, MetadataIsSavedFirstAndRefusedWhenItCannotBe) {
    SnippetStore store;
    const SnippetEntry snippet =
        store.add(QStringLiteral("Name"), QStringLiteral("First line\nsecond"), std::nullopt);

    EXPECT_FALSE(store.setMetadata(QStringLiteral("Name"), QString(2001, u'n'), std::nullopt, snippet.id));
    EXPECT_FALSE(store.setMetadata(QStringLiteral("Name"), std::nullopt, std::nullopt, QUuid::createUuid()));

    // Nothing changed: nothing written, the date kept.
    const ino_t saved = inode(snippetsPath());
    EXPECT_TRUE(store.setMetadata(QStringLiteral("Name"), std::nullopt, std::nullopt, snippet.id));
    EXPECT_EQ(inode(snippetsPath()), saved);
    EXPECT_EQ(store.entries().first().updatedAt, snippet.updatedAt);

    // An absent name falls back to the first line.
    EXPECT_TRUE(store.setMetadata(std::nullopt, QStringLiteral(" note "), QStringList{QStringLiteral("t")},
                                  snippet.id));
    EXPECT_EQ(store.entries().first().name, QStringLiteral("First line"));
    EXPECT_EQ(store.entries().first().note, QStringLiteral("note"));
    EXPECT_TRUE(store.setNote(std::nullopt, std::nullopt, snippet.id));
    EXPECT_EQ(store.entries().first().name, QStringLiteral("First line"));
    EXPECT_FALSE(store.entries().first().tags);

    const QList<SnippetEntry> before = store.entries();
    ASSERT_TRUE(QFile::remove(snippetsPath()));
    ASSERT_TRUE(writeFile(QDir(snippetsPath()).filePath(QStringLiteral("occupied")), "x"));
    EXPECT_FALSE(store.setMetadata(QStringLiteral("Other"), std::nullopt, std::nullopt, snippet.id));
    EXPECT_EQ(store.entries(), before);
}

TEST_F(SnippetStoreTest, MarkingUsedChangesOnlyTheUseDate) {
    SnippetStore store;
    const SnippetEntry snippet = store.add(QStringLiteral("Name"), QStringLiteral("text"), std::nullopt);

    store.markUsed(snippet);

    SnippetEntry expected = snippet;
    expected.lastUsedAt = store.entries().first().lastUsedAt;
    EXPECT_TRUE(expected.lastUsedAt);
    EXPECT_EQ(store.entries().first(), expected);
    EXPECT_TRUE(readJSONArray(snippetsPath()).first().toObject().contains(QStringLiteral("lastUsedAt")));

    store.deleteEntry(snippet);
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_EQ(readJSONArray(snippetsPath()), QJsonArray());
}

} // namespace
} // namespace corvalo
