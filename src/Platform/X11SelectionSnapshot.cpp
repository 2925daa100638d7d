#include "Platform/X11SelectionSnapshot.h"

#include "Platform/ClipboardImageDecoding.h"
#include "Platform/PasteboardTypeMapping.h"

#include <QImage>

#include <chrono>

namespace corvalo {

namespace {

using Clock = std::chrono::steady_clock;

// The reads of one copy, sharing its deadline; stops asking once the owner failed to answer.
class CopyReading {
public:
    // `copySerial`: the change serial of the copy (X11SelectionReader::changeSerial).
    CopyReading(X11SelectionReader& reader, X11Selection selection, const SelectionReadLimits& limits,
                quint64 copySerial)
        : m_reader(reader), m_selection(selection), m_limits(limits), m_copySerial(copySerial),
          m_deadline(Clock::now() + limits.transfer) {}

    bool isUnresponsive() const { return m_unresponsive; }
    // A new owner took the selection while a read waited for an answer.
    bool wasCutShortByANewOwner() const { return m_cutShort; }

    std::optional<QStringList> targets() {
        if (!startRequest()) {
            return std::nullopt;
        }
        auto targets = m_reader.targets(m_selection, remainingLimits(), m_copySerial);
        if (!targets) {
            noteFailure(targets.error());
            return std::nullopt;
        }
        return *targets;
    }

    std::optional<SelectionData> read(const QString& target, bool* tooLarge = nullptr,
                                      const KnownTextCandidates& candidates = {}) {
        if (!startRequest()) {
            return std::nullopt;
        }
        auto data = m_reader.read(m_selection, target, remainingLimits(), candidates, m_copySerial);
        if (!data) {
            noteFailure(data.error());
            if (tooLarge != nullptr) {
                *tooLarge = data.error() == SelectionReadError::tooLarge;
            }
            return std::nullopt;
        }
        return *std::move(data);
    }

private:
    bool startRequest() {
        if (!m_unresponsive && Clock::now() >= m_deadline) {
            m_unresponsive = true;
        }
        return !m_unresponsive;
    }

    SelectionReadLimits remainingLimits() const {
        SelectionReadLimits limits = m_limits;
        limits.transfer = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
        return limits;
    }

    void noteFailure(SelectionReadError error) {
        // After a new owner took the selection, any further answer is of another copy.
        if (error == SelectionReadError::timedOut || error == SelectionReadError::noConnection ||
            error == SelectionReadError::ownerChanged) {
            m_unresponsive = true;
        }
        m_cutShort = m_cutShort || error == SelectionReadError::ownerChanged;
    }

    X11SelectionReader& m_reader;
    const X11Selection m_selection;
    const SelectionReadLimits m_limits;
    const quint64 m_copySerial;
    const Clock::time_point m_deadline;
    bool m_unresponsive = false;
    bool m_cutShort = false;
};

void readInto(SelectionSnapshot& snapshot, CopyReading& reading, const std::optional<QString>& target) {
    if (target) {
        if (auto data = reading.read(*target)) {
            snapshot.data.insert(*target, *std::move(data));
        }
    }
}

bool hasLocalFiles(const SelectionSnapshot& snapshot) {
    for (auto read = snapshot.data.constBegin(); read != snapshot.data.constEnd(); ++read) {
        QList<QUrl> urls;
        switch (PasteboardTypeMapping::kindOf(read.key())) {
        case SelectionTargetKind::uriList:
            urls = PasteboardTypeMapping::parseURIList(read->bytes);
            break;
        case SelectionTargetKind::gnomeCopiedFiles:
            urls = PasteboardTypeMapping::parseGnomeCopiedFiles(read->bytes);
            break;
        default:
            break;
        }
        if (std::any_of(urls.cbegin(), urls.cend(), [](const QUrl& url) { return url.isLocalFile(); })) {
            return true;
        }
    }
    return false;
}

// The text of the bytes: a known text with exactly their UTF-8 form, else decoded.
std::optional<QString> textOf(const SelectionData& data, const QString& target,
                              const KnownTextLookup& knownText) {
    if (data.knownText) {
        if (PasteboardTypeMapping::isUTF8Text(target, data.type)) {
            return data.knownText;
        }
        // Bytes that were a known text's UTF-8 form, sent in another encoding.
        return PasteboardTypeMapping::decodeText(data.knownText->toUtf8(), target, data.type);
    }
    if (knownText) {
        if (const auto utf8 = PasteboardTypeMapping::utf8Form(data.bytes, target, data.type)) {
            if (auto known = knownText(*utf8)) {
                return known;
            }
        }
    }
    return PasteboardTypeMapping::decodeText(data.bytes, target, data.type);
}

void readContent(SelectionSnapshot& snapshot, CopyReading& reading, const KnownTextLookup& knownText,
                 const KnownTextCandidates& candidates) {
    const QStringList& targets = snapshot.targets;
    if (std::any_of(targets.cbegin(), targets.cend(), isConcealingTarget)) {
        return;
    }
    if (const auto hint =
            PasteboardTypeMapping::firstTarget(targets, SelectionTargetKind::passwordManagerHint)) {
        auto data = reading.read(*hint);
        // A marker that could not be read may well have said "secret".
        const QByteArray value = data ? data->bytes : QByteArrayLiteral("secret");
        snapshot.data.insert(*hint, SelectionData{value, data ? data->type : QString()});
        if (PasteboardTypeMapping::isSecretHint(value)) {
            return;
        }
    }
    using Kind = SelectionTargetKind;
    readInto(snapshot, reading, PasteboardTypeMapping::firstTarget(targets, Kind::uriList));
    readInto(snapshot, reading, PasteboardTypeMapping::firstTarget(targets, Kind::gnomeCopiedFiles));
    readInto(snapshot, reading, PasteboardTypeMapping::firstTarget(targets, Kind::mozillaURL));
    if (hasLocalFiles(snapshot)) {
        return;
    }
    if (const auto image = PasteboardTypeMapping::preferredImageTarget(targets)) {
        if (const auto data = reading.read(*image, &snapshot.imageIsOversized)) {
            snapshot.png = ClipboardImageDecoding::historyPNG(data->bytes);
            if (snapshot.png) {
                return;
            }
        }
    }
    if (const auto text = PasteboardTypeMapping::preferredTextTarget(targets)) {
        // Only a UTF-8 text can be a known text's UTF-8 form.
        const bool mayBeKnown = PasteboardTypeMapping::isUTF8Text(*text, QStringLiteral("UTF8_STRING"));
        if (auto data = reading.read(*text, &snapshot.textIsOversized,
                                     mayBeKnown ? candidates : KnownTextCandidates())) {
            snapshot.text = textOf(*data, *text, knownText);
        }
    }
    readInto(snapshot, reading, PasteboardTypeMapping::firstTarget(targets, Kind::html));
    readInto(snapshot, reading, PasteboardTypeMapping::firstTarget(targets, Kind::rtf));
}

} // namespace

bool isConcealingTarget(const QString& target) {
    return target == u"org.nspasteboard.ConcealedType" || target == u"org.nspasteboard.TransientType" ||
           target == u"application/x-nspasteboard-concealed-type";
}

SelectionSnapshotRead readSelectionSnapshot(X11SelectionReader& reader, X11Selection selection,
                                            const SelectionReadLimits& limits,
                                            const KnownTextLookup& knownText,
                                            const KnownTextCandidates& candidates) {
    SelectionSnapshotRead result;
    const quint64 before = reader.changeSerial(selection);
    result.changeSerial = before;
    CopyReading reading(reader, selection, limits, before);
    if (auto targets = reading.targets()) {
        result.snapshot.targets = *std::move(targets);
        readContent(result.snapshot, reading, knownText, candidates);
    }
    // Where the X server reports new owners, a read of the copy ends as soon as one comes,
    // and none begins after: reads that all ended with answers were answered by the copy's
    // owner, even if another came right after the last answer. Elsewhere only the owner
    // before and after tells.
    result.changed = reading.wasCutShortByANewOwner() ||
                     (!reader.reportsOwnerChanges() && reader.changeSerial(selection) != before);
    return result;
}

} // namespace corvalo
