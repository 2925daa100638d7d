#include "Persistence/LenientArrayScan.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace corvalo {

LenientArrayScan::LenientArrayScan(FileBytes& bytes, const JSONArrayReader::Take& take, bool documentIsWhole,
                                   ReadAgainAllowance& allowance, qsizetype end,
                                   ElementHandOff::RecordTest recordTest)
    : m_bytes(bytes), m_end(end < 0 ? bytes.size() : end), m_hasRecordTest(bool(recordTest)),
      m_handOff(bytes, take), m_scan(bytes.data(), m_end), m_probe(bytes.data(), m_end),
      m_place(bytes.data(), m_end), m_whole(documentIsWhole), m_documentIsWhole(documentIsWhole),
      m_allowance(allowance) {
    m_handOff.setRecordTest(std::move(recordTest));
}

JSONArrayReader::Outcome LenientArrayScan::read(qsizetype position) {
    const qsizetype damage = readWhole(position);
    if (damage >= 0 && !m_handOff.stopped()) {
        readRecords(damage);
    }
    if (m_handOff.stopped()) {
        return JSONArrayReader::Outcome::stopped;
    }
    return m_whole ? JSONArrayReader::Outcome::read : JSONArrayReader::Outcome::notJSON;
}

qsizetype LenientArrayScan::readWhole(qsizetype position) {
    const char* const data = m_bytes.data();
    const qsizetype size = m_end;
    const auto next = [&](qsizetype from) { return afterWhitespace(data, from, size); };
    // Past the array's closing bracket: nothing, or what follows it is damage.
    const auto afterTheEnd = [&](qsizetype bracket) {
        return next(bracket + 1) < size ? next(bracket + 1) : -1;
    };
    qsizetype at = next(position);
    if (at >= size || data[at] != '[') {
        return at;
    }
    at = next(at + 1);
    if (at < size && data[at] == ']') {
        return afterTheEnd(at);
    }
    while (at < size && !m_handOff.stopped()) {
        const char c = data[at];
        // What the element holds is asked for only of an array or of zeroed bytes.
        JSONValueScan::Result scanned = m_scan.scan(at, size, false);
        if (scanned.whole && (c == '[' || m_scan.firstZero() >= 0)) {
            scanned = m_scan.scan(at, size);
        }
        if (!scanned.whole || (m_scan.firstZero() >= 0 && !m_documentIsWhole && zeroedOverRecords())) {
            return at;
        }
        const bool holdsObjects = c == '[' && !m_scan.innerObjects().empty();
        const qsizetype lastByte = m_place.lastByte();
        if (holdsObjects && !(lastByte >= scanned.end && data[lastByte] == ']')) {
            // Objects where the records stand, in an array that the document's own closing
            // bracket ends: its opening bracket was a stray byte, and they are the records.
            return at + 1;
        }
        const qsizetype separator = next(scanned.end);
        const bool separated = separator < size && (data[separator] == ',' || data[separator] == ']');
        if (c != '{' && !holdsObjects && !separated) {
            // A number, string or literal is an element only where a separator follows it:
            // else it is what is left of a broken one.
            return at;
        }
        std::optional<QJsonValue> value = m_handOff.parse(at, scanned.end);
        if (!value || (m_hasRecordTest && !m_handOff.isARecord(at, scanned.end, *value))) {
            return at;
        }
        m_shape.learn(*value);
        m_handOff.handOn(at, scanned.end, *std::move(value));
        if (!separated) {
            return separator;
        }
        if (data[separator] == ']') {
            return afterTheEnd(separator);
        }
        at = next(separator + 1);
    }
    return m_handOff.stopped() ? -1 : size; // else cut short
}

void LenientArrayScan::readRecords(qsizetype position) {
    m_whole = false;
    const char* const data = m_bytes.data();
    const qsizetype size = m_end;
    qsizetype at = position;
    while (!m_handOff.stopped() && at < size) {
        const auto* brace = static_cast<const char*>(std::memchr(data + at, '{', size_t(size - at)));
        if (!brace) {
            break;
        }
        const qsizetype start = brace - data;
        const JSONValueScan::Result scanned = m_scan.scan(start, size);
        const bool zeroed = scanned.whole && zeroedOverRecords();
        if (scanned.whole && !zeroed) {
            // Whole by the grammar, it swallowed nothing: what it holds is its own, even when
            // its text is refused (a broken escape).
            takeFound(start, scanned.end);
            at = scanned.end;
        } else {
            at = salvage(start, zeroed ? m_scan.firstZero() : scanned.end);
        }
    }
    settlePending(true);
}

bool LenientArrayScan::zeroedOverRecords() {
    // Zeros that took a string's closing quote can make the records after them the inner
    // objects of a value that still ends: one of the records' shape after them tells.
    const qsizetype zero = m_scan.firstZero();
    if (zero < 0 || !m_shape.isKnown()) {
        return false;
    }
    for (const JSONValueScan::Object& inner : m_scan.innerObjects()) {
        if (inner.start > zero && m_allowance.spend(inner.end - inner.start)) {
            if (const auto value = m_handOff.parse(inner.start, inner.end); value && m_shape.fits(*value)) {
                return true;
            }
        }
    }
    return false;
}

std::vector<bool> LenientArrayScan::membersKeptBack(NamesKeptBack& names) {
    // The first in a member's list and the last tell by their place; those between, by
    // their names, from either end.
    std::vector<bool> members(m_pending.size(), false);
    const auto sameNames = [&](std::size_t a, std::size_t b) {
        return !namesOf(names, a).isEmpty() && namesOf(names, a) == namesOf(names, b);
    };
    std::unordered_map<qsizetype, std::size_t> memberBefore;
    for (std::size_t index = 0; index < m_pending.size(); ++index) {
        const Pending& pending = m_pending[index];
        const auto previous = memberBefore.find(pending.start);
        members[index] = m_place.isAMembersOwn(pending.start, pending.end, pending.inText) ||
                         (previous != memberBefore.end() && sameNames(previous->second, index));
        if (members[index]) {
            memberBefore[m_place.nextAfterComma(pending.end)] = index;
        }
    }
    std::unordered_map<qsizetype, std::size_t> memberAt;
    for (std::size_t index = m_pending.size(); index-- > 0;) {
        const Pending& pending = m_pending[index];
        if (!members[index]) {
            const auto next = memberAt.find(m_place.nextAfterComma(pending.end));
            members[index] = next != memberAt.end() && sameNames(index, next->second);
        }
        if (members[index]) {
            memberAt[pending.start] = index;
        }
    }
    return members;
}

std::unordered_set<qsizetype> LenientArrayScan::standingAmongRecords(const std::vector<bool>& members) const {
    // From the end: an object joins the records after it, unless it stands in a member's
    // list (what is left of a record whose list the records now stand in).
    std::unordered_set<qsizetype> standing;
    for (std::size_t index = m_pending.size(); index-- > 0;) {
        const Pending& pending = m_pending[index];
        if (!pending.inside || (!members[index] && standing.count(m_place.nextAfterComma(pending.end)) > 0)) {
            standing.insert(pending.start);
        }
    }
    return standing;
}

LenientArrayScan::Offered LenientArrayScan::takeFound(qsizetype start, qsizetype end) {
    std::optional<QJsonValue> value = m_handOff.parse(start, end);
    if (!value) {
        return Offered::unreadable;
    }
    if (!m_handOff.isARecord(start, end, *value)) {
        return Offered::notARecord;
    }
    // One inside an object kept back is its part, unless that object proves no record. One
    // where a member's list stands, or right after what is left of a broken value (or a comma
    // joins it to one that does), is a record's own unless its shape or its place at the end
    // says otherwise.
    const bool inKeptBack = start < m_pendingReach;
    const bool member = m_place.isAMembersOwn(start, end) ||
                        (m_memberEnd >= 0 && m_place.nextAfterComma(m_memberEnd) == start);
    const bool afterRemains = m_place.followsAValuesRemains(start);
    if (member || afterRemains) {
        m_memberEnd = end;
    }
    if (m_pending.empty() && !member && !afterRemains) {
        m_shape.learn(*value);
        m_handOff.handOn(start, end, *std::move(value));
        return Offered::handedOn;
    }
    keepBack({start, end, inKeptBack || member || afterRemains, member && !inKeptBack});
    if (!inKeptBack && !member && !afterRemains) {
        m_shape.learn(*value);
    }
    // What is left of the broken value may come first (a barcode, a file entry): the records
    // after it soon outnumber it.
    if (m_shape.isSure()) {
        settlePending(false);
    }
    return Offered::notARecord;
}

void LenientArrayScan::settlePending(bool atEnd) {
    // At the end, what stands where the records end is one, whatever it holds; with too
    // few records found to tell their shape, what stands in a record's own list is not.
    const bool judgedByPlace = atEnd && !m_shape.isSure();
    NamesKeptBack names(m_pending.size());
    const std::vector<bool> members =
        atEnd ? membersKeptBack(names) : std::vector<bool>(m_pending.size(), false);
    const RecordShape shape = judgedByPlace ? shapeWithOutermostKeptBack(names, members) : m_shape;
    const std::unordered_set<qsizetype> standing =
        atEnd ? standingAmongRecords(members) : std::unordered_set<qsizetype>();
    // Objects inside a broken value with no shape to tell records by are its own.
    qsizetype settled = -1;
    for (std::size_t index = 0; index < m_pending.size() && !m_handOff.stopped(); ++index) {
        const Pending& pending = m_pending[index];
        const bool needsShape = pending.inside && standing.count(pending.start) == 0;
        if (pending.start < settled || (needsShape && !shape.isKnown() && !pending.inAList) ||
            (pending.inside && !m_allowance.spend(pending.end - pending.start))) {
            continue;
        }
        if (m_handOff.offer(pending.start, pending.end, needsShape ? shape : RecordShape()) ==
            Offered::handedOn) {
            settled = pending.end;
        }
    }
    m_pending.clear();
    m_pendingReach = -1;
}

const QStringList& LenientArrayScan::namesOf(NamesKeptBack& names, std::size_t index) {
    if (!names[index]) {
        const Pending& pending = m_pending[index];
        const auto value = m_allowance.spend(pending.end - pending.start)
                               ? m_handOff.parse(pending.start, pending.end)
                               : std::nullopt;
        names[index] = value ? value->toObject().keys() : QStringList();
    }
    return *names[index];
}

RecordShape LenientArrayScan::shapeWithOutermostKeptBack(NamesKeptBack& names,
                                                         const std::vector<bool>& members) {
    // Too few records were found to tell their shape: what a broken value swallowed stands
    // outermost among what it held. What stands in a record's own list (barcodes, entities,
    // files) says nothing of the records, wherever it was found.
    RecordShape shape = m_shapeBeforeKeptBack;
    qsizetype reach = -1;
    for (std::size_t index = 0; index < m_pending.size(); ++index) {
        const Pending& pending = m_pending[index];
        if (pending.start < reach) {
            continue;
        }
        reach = pending.end;
        if (shape.learnt() >= RecordShape::enough) {
            break; // more say nothing new
        }
        if (!members[index] && !namesOf(names, index).isEmpty()) {
            shape.learn(namesOf(names, index));
        }
    }
    return shape.isKnown() ? shape : RecordShape();
}

void LenientArrayScan::keepBack(const Pending& pending) {
    if (m_pending.empty()) {
        m_shapeBeforeKeptBack = m_shape;
    }
    m_pending.push_back(pending);
    m_pendingReach = std::max(m_pendingReach, pending.end);
}

qsizetype LenientArrayScan::salvage(qsizetype start, qsizetype failure) {
    const std::vector<JSONValueScan::Object>& objects = m_scan.innerObjects();
    const std::vector<qsizetype>& braces = m_scan.bracesInStrings();
    // Nothing inside a record handed on is looked at again.
    qsizetype settled = start + 1;
    std::size_t object = 0;
    std::size_t brace = 0;
    while (!m_handOff.stopped() && (object < objects.size() || brace < braces.size())) {
        if (brace >= braces.size() || (object < objects.size() && objects[object].start < braces[brace])) {
            // An object closed inside the broken value: its own part (a barcode, an entity),
            // or a record it swallowed.
            const JSONValueScan::Object inner = objects[object++];
            if (inner.start < settled) {
                continue;
            }
            if (!m_shape.isSure()) {
                keepBack({inner.start, inner.end, true});
            } else if (m_allowance.spend(inner.end - inner.start) &&
                       m_handOff.offer(inner.start, inner.end, m_shape) == Offered::handedOn) {
                settled = inner.end;
            }
            continue;
        }
        // A brace the broken value took for text: a lost quote may have turned a record
        // into a string of it.
        const qsizetype at = braces[brace++];
        if (at < settled || m_allowance.left() <= 0) {
            continue;
        }
        const JSONValueScan::Result probed = m_probe.scan(at, std::min(m_end, at + m_allowance.left()));
        m_allowance.spend(probed.end - at);
        if (probed.whole && !m_shape.isSure()) {
            keepBack({at, probed.end, true, false, true});
        } else if (probed.whole && m_handOff.offer(at, probed.end, m_shape) == Offered::handedOn) {
            settled = probed.end;
        }
    }
    return std::max(failure, settled);
}

} // namespace corvalo
