// A clipboard owner for the tests, in three manners:
//   offer  [--primary] [--text TEXT] [--data MIME=VALUE]... [--data-file MIME=PATH]... [--image PATH]
//          offers everything at once through QClipboard, as a Qt program does, until
//          another client takes the selection;
//   silent [--primary]  owns the selection and never answers a request;
//   targets-only        answers TARGETS (text) and never sends the text itself.
// Prints "ready" once it owns the selection.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

void announceReady() {
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// Takes the selection with raw xcb, since Qt would answer every request itself.
int runUnresponsiveOwner(bool primary, bool answerTargets) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t selection = primary ? xcb_atom_t(XCB_ATOM_PRIMARY) : internAtom(connection, "CLIPBOARD");
    const xcb_atom_t targets = internAtom(connection, "TARGETS");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    const xcb_atom_t textPlain = internAtom(connection, "text/plain");
    xcb_set_selection_owner(connection, window, selection, XCB_CURRENT_TIME);
    xcb_flush(connection);
    announceReady();
    if (!answerTargets) {
        for (;;) {
            pause();
        }
    }
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        if ((event->response_type & ~0x80) == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            if (request->target == targets) {
                const xcb_atom_t offered[] = {targets, utf8, textPlain};
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                                    XCB_ATOM_ATOM, 32, 3, offered);
                xcb_selection_notify_event_t notify{};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.time = request->time;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                notify.property = request->property;
                xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&notify));
                xcb_flush(connection);
            }
            // Any other request is left without an answer.
        }
        std::free(event);
    }
    return 0;
}

int runQtOwner(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(2);
    auto* mimeData = new QMimeData;
    QClipboard::Mode mode = QClipboard::Clipboard;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        const QString value = i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
        if (option == u"--primary") {
            mode = QClipboard::Selection;
            continue;
        }
        ++i;
        if (option == u"--text") {
            mimeData->setText(value);
        } else if (option == u"--data") {
            mimeData->setData(value.section(u'=', 0, 0), value.section(u'=', 1).toUtf8());
        } else if (option == u"--data-file") {
            QFile file(value.section(u'=', 1));
            if (!file.open(QIODevice::ReadOnly)) {
                return 2;
            }
            mimeData->setData(value.section(u'=', 0, 0), file.readAll());
        } else if (option == u"--image") {
            mimeData->setImageData(QImage(value));
        } else {
            return 2;
        }
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(mimeData, mode);
    QObject::connect(clipboard, &QClipboard::changed, &application, [&](QClipboard::Mode changed) {
        const bool owns =
            mode == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection();
        if (changed == mode && !owns) {
            application.quit();
        }
    });
    announceReady();
    return application.exec();
}

} // namespace

int main(int argc, char** argv) {
    const char* manner = argc > 1 ? argv[1] : "";
    bool primary = false;
    for (int i = 2; i < argc; ++i) {
        primary = primary || std::strcmp(argv[i], "--primary") == 0;
    }
    if (std::strcmp(manner, "silent") == 0) {
        return runUnresponsiveOwner(primary, false);
    }
    if (std::strcmp(manner, "targets-only") == 0) {
        return runUnresponsiveOwner(primary, true);
    }
    if (std::strcmp(manner, "offer") == 0) {
        return runQtOwner(argc, argv);
    }
    std::fputs("usage: corvalo_clipboard_peer offer|silent|targets-only [options]\n", stderr);
    return 2;
}
