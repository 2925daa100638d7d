// A web page for the accessibility tests: a window whose accessibility tree, served on
// the AT-SPI bus the way a browser serves it, holds a web document with an address
// and a focused paragraph with selected text.
//   corvalo_accessible_peer [--title TITLE] [--url ADDRESS] [--text TEXT] [--hang yes]
// With --hang the tree is listed but never answers a question.
// Prints "ready <window>" once its window is active and the registry lists its tree.
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>
#include <QWidget>

#include <atspi/atspi-constants.h>

#include <cstdio>

namespace {

struct Reference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Reference& reference) {
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Reference& reference) {
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(Reference)

namespace {

const QString base = QStringLiteral("/org/a11y/atspi/accessible");
const QString rootPath = QStringLiteral(ATSPI_DBUS_PATH_ROOT);
const QString framePath = base + QStringLiteral("/frame");
const QString documentPath = base + QStringLiteral("/document");
const QString paragraphPath = base + QStringLiteral("/paragraph");

QList<uint> stateWords(std::initializer_list<AtspiStateType> states) {
    quint64 bits = 0;
    for (const AtspiStateType state : states) {
        bits |= quint64(1) << state;
    }
    return {uint(bits & 0xffffffffu), uint(bits >> 32)};
}

class PageTree final : public QDBusVirtualObject {
public:
    PageTree(QString service, QString url, QString text, bool hangs)
        : m_service(std::move(service)), m_url(std::move(url)), m_text(std::move(text)), m_hangs(hangs) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (m_hangs) {
            return true; // taken, and never answered
        }
        const QString path = message.path();
        const QString member = message.member();
        const QString interface = message.interface();
        QVariantList answer;
        if (interface == u"" ATSPI_DBUS_INTERFACE_ACCESSIBLE && member == u"GetChildren") {
            QList<Reference> children;
            if (path == rootPath) {
                children.append(reference(framePath));
            } else if (path == framePath) {
                children.append(reference(documentPath));
            } else if (path == documentPath) {
                children.append(reference(paragraphPath));
            }
            answer << QVariant::fromValue(children);
        } else if (interface == u"" ATSPI_DBUS_INTERFACE_ACCESSIBLE && member == u"GetState") {
            QList<uint> words;
            if (path == framePath) {
                words = stateWords({ATSPI_STATE_ACTIVE, ATSPI_STATE_SHOWING, ATSPI_STATE_VISIBLE});
            } else if (path == paragraphPath) {
                words = stateWords({ATSPI_STATE_FOCUSED, ATSPI_STATE_SHOWING, ATSPI_STATE_VISIBLE});
            } else {
                words = stateWords({ATSPI_STATE_SHOWING, ATSPI_STATE_VISIBLE});
            }
            answer << QVariant::fromValue(words);
        } else if (interface == u"" ATSPI_DBUS_INTERFACE_ACCESSIBLE && member == u"GetInterfaces") {
            QStringList interfaces{QStringLiteral(ATSPI_DBUS_INTERFACE_ACCESSIBLE)};
            if (path == documentPath) {
                interfaces.append(QStringLiteral(ATSPI_DBUS_INTERFACE_DOCUMENT));
            } else if (path == paragraphPath) {
                interfaces.append(QStringLiteral(ATSPI_DBUS_INTERFACE_TEXT));
            }
            answer << interfaces;
        } else if (interface == u"org.freedesktop.DBus.Properties" && member == u"Get") {
            const QString parentPath = path == paragraphPath  ? documentPath
                                       : path == documentPath ? framePath
                                                              : rootPath;
            answer << QVariant::fromValue(QDBusVariant(QVariant::fromValue(reference(parentPath))));
        } else if (interface == u"" ATSPI_DBUS_INTERFACE_DOCUMENT && member == u"GetAttributeValue") {
            answer << (message.arguments().value(0).toString() == u"DocURL" ? m_url : QString());
        } else if (interface == u"" ATSPI_DBUS_INTERFACE_TEXT && member == u"GetNSelections") {
            answer << 1;
        } else if (interface == u"" ATSPI_DBUS_INTERFACE_TEXT && member == u"GetSelection") {
            answer << 0 << int(m_text.size());
        } else if (interface == u"" ATSPI_DBUS_INTERFACE_TEXT && member == u"GetText") {
            const int start = message.arguments().value(0).toInt();
            const int end = message.arguments().value(1).toInt();
            answer << m_text.mid(start, end - start);
        } else {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
            return true;
        }
        connection.send(message.createReply(answer));
        return true;
    }

private:
    Reference reference(const QString& path) const { return {m_service, QDBusObjectPath(path)}; }

    const QString m_service;
    const QString m_url;
    const QString m_text;
    const bool m_hangs;
};

void say(const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    qDBusRegisterMetaType<Reference>();
    qDBusRegisterMetaType<QList<Reference>>();
    qDBusRegisterMetaType<QList<uint>>();

    QString title = QStringLiteral("Article");
    QString url = QStringLiteral("https://example.org/article");
    QString text = QStringLiteral("Selected words");
    bool hangs = false;
    const QStringList arguments = application.arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments.at(i) == u"--title") {
            title = arguments.at(i + 1);
        } else if (arguments.at(i) == u"--url") {
            url = arguments.at(i + 1);
        } else if (arguments.at(i) == u"--text") {
            text = arguments.at(i + 1);
        } else if (arguments.at(i) == u"--hang") {
            hangs = arguments.at(i + 1) == u"yes";
        }
    }

    const QDBusMessage addressReply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    QDBusConnection bus =
        QDBusConnection::connectToBus(addressReply.arguments().value(0).toString(), QStringLiteral("page"));
    if (!bus.isConnected()) {
        return 2;
    }
    PageTree tree(bus.baseService(), url, text, hangs);
    bus.registerVirtualObject(base, &tree, QDBusConnection::SubPath);
    QDBusMessage embed =
        QDBusMessage::createMethodCall(QStringLiteral(ATSPI_DBUS_NAME_REGISTRY), rootPath,
                                       QStringLiteral(ATSPI_DBUS_INTERFACE_SOCKET), QStringLiteral("Embed"));
    embed << QVariant::fromValue(Reference{bus.baseService(), QDBusObjectPath(rootPath)});
    if (bus.call(embed).type() != QDBusMessage::ReplyMessage) {
        return 2;
    }

    QWidget window;
    window.setWindowTitle(title);
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    QTimer waitForActivation;
    QObject::connect(&waitForActivation, &QTimer::timeout, [&] {
        if (window.isActiveWindow()) {
            waitForActivation.stop();
            say(QStringLiteral("ready %1").arg(window.winId()));
        }
    });
    waitForActivation.start(20);
    return application.exec();
}
