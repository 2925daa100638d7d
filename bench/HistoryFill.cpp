// corvalo_history_fill COUNT [TEXT_BYTES | MIN-MAX | mixed | huge:MB]: gives the user of this
// environment (XDG_DATA_HOME, XDG_CONFIG_HOME) a clipboard history of COUNT text copies, as
// if they had been recorded over the past days, and settings that keep them all; with
// TEXT_BYTES, each text is lengthened to about that many bytes; with MIN-MAX, to a length
// spread evenly between the two (a day's sentences and paragraphs); with "mixed", every tenth
// text is 10-100 KB long, as in scripts/soak-mixed-use.sh, so that the soak starts at the
// history it keeps; with "huge:MB", the newest copy is a text of about MB megabytes (ASCII
// lines with quotes and tabs to escape; it must fit the storage budget), as
// scripts/bench-huge-item-save.sh needs. Used by scripts/bench-history-latency.sh to open the real program's
// library over a long history, and by scripts/bench-clipboard-load.sh to give it a large clipboard.json.
#include "Clipboard/ClipboardContent.h"
#include "Models/ClipboardEntry.h"
#include "Persistence/AppPaths.h"
#include "Persistence/EncodedRecordList.h"
#include "Persistence/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace corvalo;

namespace {

const QStringList sources{QStringLiteral("Browser"), QStringLiteral("Mail"), QStringLiteral("Terminal"),
                          QStringLiteral("Editor")};

QString copiedText(int index) {
    switch (index % 4) {
    case 0:
        return QStringLiteral("https://docs.example.org/guide/section-%1#details").arg(index);
    case 1:
        return QStringLiteral("Meeting notes %1\n- agree on the budget\n- send the draft to ana@example.com")
            .arg(index);
    case 2:
        return QStringLiteral("git log --oneline -n %1 -- src/").arg(index);
    default:
        return QStringLiteral("Order %1 ships on Tuesday; call +1 415 555 %2 with questions.")
            .arg(index)
            .arg(1000 + index % 9000, 4, 10, QLatin1Char('0'));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    const QString lengths = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool mixed = lengths == QLatin1String("mixed");
    const qint64 hugeBytes =
        lengths.startsWith(QLatin1String("huge:")) ? lengths.mid(5).toLongLong() * 1'000'000 : 0;
    const QStringList range = lengths.split(QLatin1Char('-'));
    const bool spread = range.size() == 2 && !range.at(0).isEmpty();
    const int shortest = spread ? range.at(0).toInt() : 0;
    const int longest = spread ? range.at(1).toInt() : 0;
    const int textBytes = mixed || spread || hugeBytes > 0 ? 0 : lengths.toInt();
    if (count <= 0 || textBytes < 0 || shortest < 0 || longest < shortest) {
        std::fprintf(stderr, "usage: corvalo_history_fill COUNT [TEXT_BYTES | MIN-MAX | mixed | huge:MB]\n");
        return 2;
    }

    SettingsStore settingsStore;
    AppSettings settings = settingsStore.settings();
    settings.clipboardLimit = count;
    settings.clipboardRetentionDays = 365;
    settingsStore.setSettings(settings);

    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<ClipboardEntry> entries;
    entries.reserve(count);
    for (int index = 0; index < count; ++index) {
        ClipboardEntry entry;
        entry.id = QUuid::createUuid();
        entry.kind = ClipboardEntryKind::text;
        QString text = copiedText(index);
        const int length = mixed && index % 10 == 9 ? 10'000 + (index * 7919) % 90'000
                           : spread                 ? shortest + (index * 7919) % (longest - shortest + 1)
                                                    : textBytes;
        while (text.size() < length) {
            text.append(QStringLiteral(" and the next paragraph of the long copy %1").arg(index));
        }
        if (spread) {
            text.truncate(length);
        }
        entry.text = text;
        entry.contentHash = ClipboardContent::hash(text.toUtf8());
        entry.createdAt = now.addSecs(-60 * qint64(index)); // newest first, a minute apart
        entry.sourceApplicationName = sources.at(index % sources.size());
        entry.storageBytes = text.toUtf8().size();
        entries.append(entry);
    }
    if (hugeBytes > 0) {
        const QString line =
            QStringLiteral("huge copy line of plain ASCII text, with \"quotes\", a tab\there\n");
        QString text;
        text.reserve(hugeBytes + line.size());
        while (text.size() < hugeBytes) {
            text.append(line);
        }
        ClipboardEntry entry;
        entry.id = QUuid::createUuid();
        entry.kind = ClipboardEntryKind::text;
        entry.contentHash = ClipboardContent::hash(text.toUtf8());
        entry.createdAt = now;
        entry.storageBytes = text.toUtf8().size();
        entry.text = std::move(text);
        entries.prepend(entry);
    }
    const auto root = AppPaths::root();
    if (!root) {
        std::fprintf(stderr, "corvalo_history_fill: no data folder\n");
        return 1;
    }
    // Written as the program writes it (a huge text would take QJsonDocument minutes).
    if (!EncodedRecordList<ClipboardEntry>::save(QDir(*root).filePath(QStringLiteral("clipboard.json")),
                                                 EncodedRecordList<ClipboardEntry>(entries).elements())) {
        std::fprintf(stderr, "corvalo_history_fill: clipboard.json could not be written\n");
        return 1;
    }
    return 0;
}
