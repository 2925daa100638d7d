// A clipboard owner for the tests, in three manners:
//   offer  [--primary] [--text TEXT] [--data MIME=VALUE]... [--data-file MIME=PATH]... [--image PATH]
//          offers everything at once through QClipboard, as a Qt program does, until
//          another client takes the selection;
//   silent [--primary]  owns the selection and never answers a request;
//   targets-only        answers TARGETS (text) and never sends the text itself;
//   alternating [PERIOD_MS]  takes the selection again every PERIOD_MS (10), its copies
//          alternating between "plain N" and "secret N" marked as a password
//          (x-kde-passwordManagerHint), answering each request from the copy it holds then;
//   slow DELAY_MS TEXT  offers TEXT and answers every request after DELAY_MS;
//   series  makes one copy for each line read on its standard input, as a user copying
//          one thing after another: "text TEXT", "image SEED" (a small PNG drawn from
//          SEED, the same for the same SEED) or "files URL...". Prints "copied N" once it
//          holds copy N (counted from 1) and "served N" whenever it answered a request
//          for the data (not the targets) of copy N.
//   raw [--delay MS] [--quit-after N] [--linger MS] TARGET[:TYPE[:32]]=VALUE...
//          owns CLIPBOARD with raw xcb and answers each TARGET with VALUE (C escapes \0 \e
//          \n \r \\ \xHH), sent as TYPE (default: the target) in 8-bit units, or 32-bit
//          ones with :32; every answer, TARGETS included, after MS. Prints "served TARGET"
//          for each data answer; after N of them it waits --linger MS (answering on) and
//          quits, as an owner that quits once it was pasted. Quits when it loses CLIPBOARD.
// Prints "ready" once it owns the selection (series: once it is connected).
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QStringList>

#include <xcb/xcb.h>

#include <QBuffer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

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

void answer(xcb_connection_t* connection, const xcb_selection_request_event_t* request, xcb_atom_t type,
            uint8_t format, const void* data, uint32_t count) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request->time;
    notify.requestor = request->requestor;
    notify.selection = request->selection;
    notify.target = request->target;
    notify.property = XCB_NONE;
    if (data != nullptr) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property, type,
                            format, count, data);
        notify.property = request->property;
    }
    xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection);
}

struct RawOwner {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = XCB_NONE;
    xcb_atom_t clipboard = XCB_NONE;
    xcb_atom_t targets = XCB_NONE;
    xcb_atom_t utf8 = XCB_NONE;
    xcb_atom_t hint = XCB_NONE;

    bool open() {
        int screenNumber = 0;
        connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection)) {
            return false;
        }
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        clipboard = internAtom(connection, "CLIPBOARD");
        targets = internAtom(connection, "TARGETS");
        utf8 = internAtom(connection, "UTF8_STRING");
        hint = internAtom(connection, "x-kde-passwordManagerHint");
        return true;
    }

    void take() {
        xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
        xcb_flush(connection);
    }

    // Answers a request for a text copy, marked as a password when `secret`.
    void answerText(const xcb_selection_request_event_t* request, const std::string& text, bool secret) {
        if (request->target == targets) {
            std::vector<xcb_atom_t> offered{targets, utf8};
            if (secret) {
                offered.push_back(hint);
            }
            answer(connection, request, XCB_ATOM_ATOM, 32, offered.data(), uint32_t(offered.size()));
        } else if (request->target == utf8) {
            answer(connection, request, utf8, 8, text.data(), uint32_t(text.size()));
        } else if (request->target == hint && secret) {
            answer(connection, request, utf8, 8, "secret", 6);
        } else {
            answer(connection, request, XCB_NONE, 8, nullptr, 0);
        }
    }
};

// Copies "plain N" and "secret N" in turn, as fast as a script that floods the clipboard.
int runAlternatingOwner(int periodMilliseconds) {
    RawOwner owner;
    if (!owner.open()) {
        return 2;
    }
    long copy = 0;
    owner.take();
    announceReady();
    auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMilliseconds);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= next) {
            ++copy;
            owner.take();
            next = now + std::chrono::milliseconds(periodMilliseconds);
        }
        const bool secret = copy % 2 == 1;
        const std::string text = (secret ? "secret " : "plain ") + std::to_string(copy);
        while (xcb_generic_event_t* event = xcb_poll_for_event(owner.connection)) {
            if ((event->response_type & ~0x80) == XCB_SELECTION_REQUEST) {
                owner.answerText(reinterpret_cast<xcb_selection_request_event_t*>(event), text, secret);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(owner.connection)) {
            return 1;
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
        pollfd descriptor{xcb_get_file_descriptor(owner.connection), POLLIN, 0};
        ::poll(&descriptor, 1, int(wait > 0 ? wait : 0));
    }
}

// Offers a text and answers every request, TARGETS included, only after a delay.
int runSlowOwner(int delayMilliseconds, const std::string& text) {
    RawOwner owner;
    if (!owner.open()) {
        return 2;
    }
    owner.take();
    announceReady();
    while (xcb_generic_event_t* event = xcb_wait_for_event(owner.connection)) {
        if ((event->response_type & ~0x80) == XCB_SELECTION_REQUEST) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMilliseconds));
            owner.answerText(reinterpret_cast<xcb_selection_request_event_t*>(event), text, false);
        }
        std::free(event);
    }
    return 0;
}

// One copy of the series: its single data target and the bytes it answers with.
struct SeriesCopy {
    xcb_atom_t target = XCB_NONE;
    QByteArray bytes;
};

QByteArray seriesImage(uint32_t seed) {
    QImage image(40, 30, QImage::Format_RGB32);
    uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, state >> 8);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

std::optional<SeriesCopy> seriesCopy(xcb_connection_t* connection, const QByteArray& line) {
    const qsizetype space = line.indexOf(' ');
    const QByteArray kind = space < 0 ? line : line.left(space);
    const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
    if (kind == "text") {
        return SeriesCopy{internAtom(connection, "UTF8_STRING"), rest};
    }
    if (kind == "image") {
        return SeriesCopy{internAtom(connection, "image/png"), seriesImage(rest.toUInt())};
    }
    if (kind == "files") {
        return SeriesCopy{internAtom(connection, "text/uri-list"), rest.split(' ').join("\r\n") + "\r\n"};
    }
    return std::nullopt;
}

int runSeriesOwner() {
    RawOwner owner;
    if (!owner.open()) {
        return 2;
    }
    announceReady();
    long number = 0;
    SeriesCopy copy;
    QByteArray input;
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(owner.connection)) {
            if ((event->response_type & ~0x80) == XCB_SELECTION_REQUEST && number > 0) {
                const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
                if (request->target == owner.targets) {
                    const xcb_atom_t offered[] = {owner.targets, copy.target};
                    answer(owner.connection, request, XCB_ATOM_ATOM, 32, offered, 2);
                } else if (request->target == copy.target) {
                    answer(owner.connection, request, copy.target, 8, copy.bytes.constData(),
                           uint32_t(copy.bytes.size()));
                    std::printf("served %ld\n", number);
                    std::fflush(stdout);
                } else {
                    answer(owner.connection, request, XCB_NONE, 8, nullptr, 0);
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(owner.connection)) {
            return 1;
        }
        for (qsizetype end = input.indexOf('\n'); end >= 0; end = input.indexOf('\n')) {
            const QByteArray line = input.left(end);
            input.remove(0, end + 1);
            const auto next = seriesCopy(owner.connection, line);
            if (!next) {
                std::fprintf(stderr, "corvalo_clipboard_peer: not a copy: %s\n", line.constData());
                continue;
            }
            copy = *next;
            owner.take();
            std::printf("copied %ld\n", ++number);
            std::fflush(stdout);
        }
        pollfd descriptors[] = {{xcb_get_file_descriptor(owner.connection), POLLIN, 0}, {0, POLLIN, 0}};
        ::poll(descriptors, 2, -1);
        if (descriptors[1].revents != 0) {
            char buffer[4096];
            const ssize_t count = ::read(0, buffer, sizeof buffer);
            if (count <= 0) {
                return 0; // the test went away
            }
            input.append(buffer, count);
        }
    }
}

// "a\0b" and the like, as the shell cannot pass a NUL.
QByteArray unescaped(const char* text) {
    QByteArray bytes;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c != '\\' || c[1] == '\0') {
            bytes += *c;
            continue;
        }
        switch (*++c) {
        case '0':
            bytes += '\0';
            break;
        case 'e':
            bytes += '\x1b';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 'r':
            bytes += '\r';
            break;
        case 'x':
            if (c[1] != '\0' && c[2] != '\0') {
                bytes += char(QByteArray(c + 1, 2).toInt(nullptr, 16));
                c += 2;
            }
            break;
        default:
            bytes += *c;
        }
    }
    return bytes;
}

struct RawTarget {
    std::string name;
    xcb_atom_t atom = XCB_NONE;
    xcb_atom_t type = XCB_NONE;
    uint8_t format = 8;
    QByteArray value;
};

int runRawOwner(int argc, char** argv) {
    RawOwner owner;
    if (!owner.open()) {
        return 2;
    }
    int delay = 0;
    int quitAfter = -1;
    int linger = 0;
    std::vector<RawTarget> offered;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (i + 1 < argc && (argument == "--delay" || argument == "--quit-after" || argument == "--linger")) {
            (argument == "--delay"    ? delay
             : argument == "--linger" ? linger
                                      : quitAfter) = std::atoi(argv[++i]);
            continue;
        }
        const size_t equals = argument.find('=');
        if (equals == std::string::npos) {
            return 2;
        }
        const QByteArray spec = QByteArray::fromStdString(argument.substr(0, equals));
        const QList<QByteArray> parts = spec.split(':');
        RawTarget target;
        target.name = parts.at(0).toStdString();
        target.atom = internAtom(owner.connection, parts.at(0).constData());
        target.type = internAtom(owner.connection, parts.value(1, parts.at(0)).constData());
        target.format = parts.value(2) == "32" ? 32 : 8;
        target.value = unescaped(argv[i] + equals + 1);
        offered.push_back(target);
    }
    owner.take();
    announceReady();
    int served = 0;
    std::optional<std::chrono::steady_clock::time_point> quitAt;
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(owner.connection)) {
            const int type = event->response_type & ~0x80;
            if (type == XCB_SELECTION_CLEAR) {
                return 0;
            }
            if (type == XCB_SELECTION_REQUEST) {
                const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                const auto target = std::find_if(offered.begin(), offered.end(), [&](const RawTarget& t) {
                    return t.atom == request->target;
                });
                if (request->target == owner.targets) {
                    std::vector<xcb_atom_t> atoms{owner.targets};
                    for (const RawTarget& t : offered) {
                        atoms.push_back(t.atom);
                    }
                    answer(owner.connection, request, XCB_ATOM_ATOM, 32, atoms.data(),
                           uint32_t(atoms.size()));
                } else if (target != offered.end()) {
                    answer(owner.connection, request, target->type, target->format, target->value.constData(),
                           uint32_t(target->value.size() / (target->format / 8)));
                    std::printf("served %s\n", target->name.c_str());
                    std::fflush(stdout);
                    if (++served == quitAfter) {
                        quitAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(linger);
                    }
                } else {
                    answer(owner.connection, request, XCB_NONE, 8, nullptr, 0);
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(owner.connection)) {
            return 1;
        }
        int wait = -1;
        if (quitAt) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *quitAt - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                // As Xlib's XCloseDisplay does: the server has taken every answer before the
                // connection closes.
                std::free(xcb_get_input_focus_reply(owner.connection, xcb_get_input_focus(owner.connection),
                                                    nullptr));
                return 0;
            }
            wait = int(left.count());
        }
        pollfd descriptor{xcb_get_file_descriptor(owner.connection), POLLIN, 0};
        ::poll(&descriptor, 1, wait);
    }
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
    if (std::strcmp(manner, "alternating") == 0) {
        return runAlternatingOwner(argc > 2 ? std::atoi(argv[2]) : 10);
    }
    if (std::strcmp(manner, "slow") == 0 && argc > 3) {
        return runSlowOwner(std::atoi(argv[2]), argv[3]);
    }
    if (std::strcmp(manner, "series") == 0) {
        return runSeriesOwner();
    }
    if (std::strcmp(manner, "raw") == 0) {
        return runRawOwner(argc, argv);
    }
    if (std::strcmp(manner, "offer") == 0) {
        return runQtOwner(argc, argv);
    }
    std::fputs(
        "usage: corvalo_clipboard_peer offer|silent|targets-only|alternating|slow|series|raw [options]\n",
        stderr);
    return 2;
}
