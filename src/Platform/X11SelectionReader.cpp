#include "Platform/X11SelectionReader.h"

#include "Platform/KnownTextMatch.h"
#include "Platform/X11Connection.h"

#include <QHash>
#include <QMutexLocker>

#include <memory>

#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace corvalo {

namespace {

using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point deadline) {
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return remaining > 0 ? static_cast<int>(remaining) : 0;
}

} // namespace

struct X11SelectionReader::Connection {
    std::unique_ptr<X11Connection> display;
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = XCB_NONE;
    xcb_atom_t clipboard = XCB_NONE;
    xcb_atom_t targets = XCB_NONE;
    xcb_atom_t incr = XCB_NONE;
    xcb_atom_t property = XCB_NONE;
    QHash<QString, xcb_atom_t> atomsByName;
    QHash<xcb_atom_t, QString> namesByAtom;
    // The first event number of XFIXES, 0 without the extension.
    uint8_t xfixesEvents = 0;
    // Counts the changes of hands of CLIPBOARD [0] and PRIMARY [1], and their owners then
    // (the reader's, kept across connections).
    quint64* changeSerials = nullptr;
    quint32* knownOwners = nullptr;
    // Why the latest waitForEvent came back without an event.
    enum class WaitEnd { timedOut, ownerChanged, closed };
    WaitEnd waitEnd = WaitEnd::timedOut;

    // Asks the X server to report every change of owner of both selections.
    void watchOwners() {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xfixes_id);
        if (extension == nullptr || !extension->present) {
            return;
        }
        const XcbReply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
            connection,
            xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr));
        if (!version) {
            return;
        }
        // Only a new owner makes a new copy: the window or client of an owner that quit
        // after it was read takes nothing from what was read.
        const uint32_t mask = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER;
        xcb_xfixes_select_selection_input(connection, window, clipboard, mask);
        xcb_xfixes_select_selection_input(connection, window, XCB_ATOM_PRIMARY, mask);
        xcb_flush(connection);
        xfixesEvents = extension->first_event;
    }

    // Counts an owner change the event reports: the index of its selection (0 CLIPBOARD,
    // 1 PRIMARY), -1 when the event is no owner change.
    int noteOwnerChange(const xcb_generic_event_t* event) {
        if (xfixesEvents == 0 ||
            (event->response_type & ~0x80) != xfixesEvents + XCB_XFIXES_SELECTION_NOTIFY) {
            return -1;
        }
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        const int index = notify->selection == clipboard ? 0 : notify->selection == XCB_ATOM_PRIMARY ? 1 : -1;
        if (index >= 0) {
            ++changeSerials[index];
            knownOwners[index] = notify->owner;
        }
        return index;
    }

    // A fresh connection missed what happened while there was none: an owner other than
    // the one last seen is a change.
    void noteOwnersSinceLastConnection() {
        for (const int index : {0, 1}) {
            const XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
                connection,
                xcb_get_selection_owner(connection, index == 0 ? clipboard : xcb_atom_t(XCB_ATOM_PRIMARY)),
                nullptr));
            if (reply && reply->owner != knownOwners[index]) {
                ++changeSerials[index];
                knownOwners[index] = reply->owner;
            }
        }
    }

    bool open(const QByteArray& displayName) {
        display = X11Connection::open(displayName);
        if (!display) {
            return false;
        }
        connection = display->get();
        window = xcb_generate_id(connection);
        const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, display->root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
        clipboard = atom(QStringLiteral("CLIPBOARD"));
        targets = atom(QStringLiteral("TARGETS"));
        incr = atom(QStringLiteral("INCR"));
        property = atom(QStringLiteral("CORVALO_SELECTION"));
        if (clipboard != XCB_NONE) {
            watchOwners();
        }
        return clipboard != XCB_NONE && targets != XCB_NONE && incr != XCB_NONE && property != XCB_NONE;
    }

    xcb_atom_t selectionAtom(X11Selection selection) const {
        return selection == X11Selection::clipboard ? clipboard : xcb_atom_t(XCB_ATOM_PRIMARY);
    }

    xcb_atom_t atom(const QString& name) {
        if (const auto found = atomsByName.constFind(name); found != atomsByName.constEnd()) {
            return *found;
        }
        const xcb_atom_t interned = display->atom(name.toLatin1());
        if (interned == XCB_NONE) {
            return XCB_NONE;
        }
        atomsByName.insert(name, interned);
        namesByAtom.insert(interned, name);
        return interned;
    }

    QString atomName(xcb_atom_t atom) {
        if (atom == XCB_NONE) {
            return {};
        }
        if (const auto found = namesByAtom.constFind(atom); found != namesByAtom.constEnd()) {
            return *found;
        }
        const XcbReply<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
        if (!reply) {
            return {};
        }
        const QString name = QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                                                 xcb_get_atom_name_name_length(reply.get()));
        namesByAtom.insert(atom, name);
        atomsByName.insert(name, atom);
        return name;
    }

    // Waits for the first event that `matches`, dropping the others, until the deadline, the
    // selection `cancelledBy` (an index, -1 for none) changing hands, or `closed`; `waitEnd`
    // tells which when nothing came.
    template <typename Matches>
    XcbReply<xcb_generic_event_t> waitForEvent(Clock::time_point deadline, Matches matches, int cancelledBy,
                                               const std::atomic<bool>& closed) {
        // Looks at `closed` this often while nothing comes.
        constexpr int closedCheckMilliseconds = 100;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                XcbReply<xcb_generic_event_t> owned(event);
                if (const int changed = noteOwnerChange(owned.get()); changed >= 0) {
                    if (changed == cancelledBy) {
                        waitEnd = WaitEnd::ownerChanged;
                        return nullptr;
                    }
                    continue;
                }
                if (matches(owned.get())) {
                    return owned;
                }
            }
            waitEnd = closed ? WaitEnd::closed : WaitEnd::timedOut;
            if (closed || xcb_connection_has_error(connection)) {
                return nullptr;
            }
            const int timeout = millisecondsUntil(deadline);
            if (timeout == 0) {
                return nullptr;
            }
            pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&descriptor, 1, std::min(timeout, closedCheckMilliseconds));
        }
    }

    struct Property {
        QByteArray bytes;
        xcb_atom_t type = XCB_NONE;
        bool tooLarge = false; // longer than allowed: nothing of it was kept
    };

    // The property's value, unless it is longer than `maximumBytes` (then only its
    // length is read, so a huge value is never held here).
    std::optional<Property> readProperty(bool deleteAfterwards, qsizetype maximumBytes) {
        Property result;
        uint32_t offset = 0; // in 32-bit units, as the protocol counts
        for (;;) {
            const XcbReply<xcb_get_property_reply_t> reply(
                xcb_get_property_reply(connection,
                                       xcb_get_property(connection, false, window, property,
                                                        XCB_GET_PROPERTY_TYPE_ANY, offset, 1024 * 1024),
                                       nullptr));
            if (!reply) {
                return std::nullopt;
            }
            const int length = xcb_get_property_value_length(reply.get());
            result.type = reply->type;
            if (result.bytes.size() + length + qsizetype(reply->bytes_after) > maximumBytes &&
                reply->type != incr) {
                result.bytes = QByteArray();
                result.tooLarge = true;
                break;
            }
            if (offset == 0 && reply->bytes_after > 0) {
                result.bytes.reserve(length + qsizetype(reply->bytes_after));
            }
            result.bytes.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
            if (reply->bytes_after == 0) {
                break;
            }
            offset += static_cast<uint32_t>(length) / 4;
        }
        if (deleteAfterwards) {
            xcb_delete_property(connection, window, property);
            xcb_flush(connection);
        }
        return result;
    }
};

X11SelectionReader::X11SelectionReader(QByteArray displayName) : m_displayName(std::move(displayName)) {}

X11SelectionReader::~X11SelectionReader() = default;

X11SelectionReader::Connection* X11SelectionReader::connection() {
    const bool wasOpen = m_connection != nullptr;
    Connection* c = openedState(m_connection, m_displayName);
    if (c != nullptr) {
        c->changeSerials = m_changeSerials;
        c->knownOwners = m_knownOwners;
        if (!wasOpen && c->xfixesEvents != 0) {
            c->noteOwnersSinceLastConnection();
        }
    }
    return c;
}

void X11SelectionReader::noteOwnerChanges(Connection* c) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c->connection)) {
        c->noteOwnerChange(event);
        std::free(event);
    }
}

SelectionOwnerChange X11SelectionReader::latestChange(int index) const {
    return SelectionOwnerChange{m_changeSerials[index], m_knownOwners[index]};
}

std::optional<SelectionOwnerChange>
X11SelectionReader::waitForOwnerChange(X11Selection selection, quint64 seenSerial,
                                       std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    const int index = selection == X11Selection::clipboard ? 0 : 1;
    if (changeSerial(selection) != seenSerial) {
        return latestChange(index);
    }
    QMutexLocker lock(&m_mutex);
    Connection* c = connection();
    if (c == nullptr || c->xfixesEvents == 0) {
        // Without the extension (or the display) only a look now and then tells.
        lock.unlock();
        if (!m_closed) {
            ::poll(nullptr, 0, millisecondsUntil(deadline));
        }
        return changeSerial(selection) != seenSerial ? std::optional(latestChange(index)) : std::nullopt;
    }
    c->waitForEvent(
        deadline, [](xcb_generic_event_t*) { return false; }, index, m_closed);
    noteOwnerChanges(c);
    return m_changeSerials[index] != seenSerial ? std::optional(latestChange(index)) : std::nullopt;
}

quint64 X11SelectionReader::changeSerial(X11Selection selection) {
    QMutexLocker lock(&m_mutex);
    const int index = selection == X11Selection::clipboard ? 0 : 1;
    Connection* c = connection();
    if (c == nullptr) {
        return m_changeSerials[index];
    }
    // The reply comes after every event the server sent before it.
    const XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        c->connection, xcb_get_selection_owner(c->connection, c->selectionAtom(selection)), nullptr));
    noteOwnerChanges(c);
    if (reply && reply->owner != m_knownOwners[index]) {
        if (c->xfixesEvents == 0) {
            ++m_changeSerials[index];
        }
        m_knownOwners[index] = reply->owner;
    }
    return m_changeSerials[index];
}

bool X11SelectionReader::reportsOwnerChanges() {
    QMutexLocker lock(&m_mutex);
    Connection* c = connection();
    return c != nullptr && c->xfixesEvents != 0;
}

std::optional<quint32> X11SelectionReader::owner(X11Selection selection) {
    QMutexLocker lock(&m_mutex);
    Connection* c = connection();
    if (c == nullptr) {
        return std::nullopt;
    }
    const XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        c->connection, xcb_get_selection_owner(c->connection, c->selectionAtom(selection)), nullptr));
    if (!reply) {
        return std::nullopt;
    }
    return reply->owner;
}

Expected<QStringList, SelectionReadError> X11SelectionReader::targets(X11Selection selection,
                                                                      const SelectionReadLimits& limits,
                                                                      std::optional<quint64> copySerial) {
    auto data = read(selection, QStringLiteral("TARGETS"), limits, {}, copySerial);
    if (!data) {
        return data.error();
    }
    QMutexLocker lock(&m_mutex);
    Connection* c = connection();
    if (c == nullptr) {
        return SelectionReadError::noConnection;
    }
    QStringList names;
    const qsizetype count = data->bytes.size() / qsizetype(sizeof(xcb_atom_t));
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(data->bytes.constData());
    for (qsizetype i = 0; i < count; ++i) {
        const QString name = c->atomName(atoms[i]);
        if (!name.isEmpty() && !names.contains(name)) {
            names.append(name);
        }
    }
    return names;
}

Expected<SelectionData, SelectionReadError>
X11SelectionReader::read(X11Selection selection, const QString& target, const SelectionReadLimits& limits,
                         const KnownTextCandidates& knownTexts, std::optional<quint64> copySerial) {
    QMutexLocker lock(&m_mutex);
    Connection* c = connection();
    if (c == nullptr) {
        return SelectionReadError::noConnection;
    }
    // Owner changes reported before the read began belong to no wait of it.
    noteOwnerChanges(c);
    if (copySerial && *copySerial != m_changeSerials[selection == X11Selection::clipboard ? 0 : 1]) {
        return SelectionReadError::ownerChanged;
    }
    const auto start = Clock::now();
    auto transferDeadline = start + limits.transfer;
    const auto replyDeadline = [&] { return std::min(Clock::now() + limits.reply, transferDeadline); };
    // After a request was abandoned its owner may still answer into our property;
    // a fresh connection (and window) keeps such a late answer away from the next read.
    const auto abandon = [&](SelectionReadError error) {
        m_connection.reset();
        return error;
    };
    // An event that did not come: the wait ran out, or a new owner cancelled it.
    const auto waitFailure = [&] {
        return abandon(c->waitEnd == Connection::WaitEnd::ownerChanged ? SelectionReadError::ownerChanged
                                                                       : SelectionReadError::timedOut);
    };
    const int selectionIndex = selection == X11Selection::clipboard ? 0 : 1;

    const xcb_atom_t targetAtom = c->atom(target);
    const xcb_atom_t selectionAtom = c->selectionAtom(selection);
    if (targetAtom == XCB_NONE) {
        return abandon(SelectionReadError::noConnection);
    }
    xcb_delete_property(c->connection, c->window, c->property);
    xcb_convert_selection(c->connection, c->window, selectionAtom, targetAtom, c->property, XCB_CURRENT_TIME);
    xcb_flush(c->connection);

    const auto notify = c->waitForEvent(
        replyDeadline(),
        [&](xcb_generic_event_t* event) {
            if ((event->response_type & ~0x80) != XCB_SELECTION_NOTIFY) {
                return false;
            }
            const auto* selectionNotify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            return selectionNotify->requestor == c->window && selectionNotify->selection == selectionAtom &&
                   selectionNotify->target == targetAtom;
        },
        selectionIndex, m_closed);
    if (!notify) {
        return waitFailure();
    }
    if (reinterpret_cast<xcb_selection_notify_event_t*>(notify.get())->property == XCB_NONE) {
        return SelectionReadError::refused;
    }

    auto first = c->readProperty(true, limits.maximumBytes);
    if (!first) {
        return abandon(SelectionReadError::noConnection);
    }
    if (first->type != c->incr) {
        if (first->tooLarge) {
            return SelectionReadError::tooLarge;
        }
        return SelectionData{first->bytes, c->atomName(first->type)};
    }

    // INCR: deleting the property (done above) asks for the first part; each part
    // arrives as a new value of the property, and an empty part ends the transfer.
    transferDeadline = std::max(transferDeadline, start + limits.incrementalTransfer);
    SelectionData data;
    // What arrives, compared with the known text it begins like as long as it matches it.
    std::unique_ptr<KnownTextMatch> match;
    // The owner's lower bound of the whole size, if it tells.
    const qsizetype hint =
        first->bytes.size() >= 4 ? *reinterpret_cast<const quint32*>(first->bytes.constData()) : 0;
    bool firstPart = true;
    const auto received = [&] { return match ? match->size() : data.bytes.size(); };
    for (;;) {
        const auto newValue = c->waitForEvent(
            replyDeadline(),
            [&](xcb_generic_event_t* event) {
                if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) {
                    return false;
                }
                const auto* propertyNotify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                return propertyNotify->window == c->window && propertyNotify->atom == c->property &&
                       propertyNotify->state == XCB_PROPERTY_NEW_VALUE;
            },
            selectionIndex, m_closed);
        if (!newValue) {
            return waitFailure();
        }
        auto part = c->readProperty(true, limits.maximumBytes - received());
        if (!part) {
            return abandon(SelectionReadError::noConnection);
        }
        if (part->tooLarge) {
            return abandon(SelectionReadError::tooLarge);
        }
        if (part->bytes.isEmpty()) {
            if (match) {
                data.knownText = match->matchedText();
                if (!data.knownText) {
                    data.bytes = match->takeBytes();
                }
            }
            return data;
        }
        data.type = c->atomName(part->type);
        if (firstPart) {
            firstPart = false;
            if (knownTexts) {
                match = KnownTextMatch::startedBy(knownTexts(), part->bytes);
                if (match) {
                    continue;
                }
            }
            data.bytes.reserve(qMin(hint, limits.maximumBytes));
        }
        if (match) {
            match->append(part->bytes);
        } else {
            data.bytes.append(part->bytes);
        }
    }
}

} // namespace corvalo
