// An application window for the tests: a text editor with a title and some selected
// text, that reports the keys it receives.
//   corvalo_window_peer [-name INSTANCE] [--class CLASS] [--title TITLE] [--text TEXT]
//                       [--primary TEXT [--secret yes]]
// With --primary it holds the PRIMARY selection with that text, marked as a password
// manager marks it with --secret.
// Prints "ready <window>" once its window is active, "key <keys>" for each key press
// ("key Ctrl+C"), and "copied" after it put its selection on the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPoint>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <optional>

namespace {

void say(const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

class KeyReporter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Control:
            case Qt::Key_Shift:
            case Qt::Key_Alt:
            case Qt::Key_Meta:
                break;
            default:
                say(QStringLiteral("key ") +
                    QKeySequence(key->keyCombination()).toString(QKeySequence::PortableText));
            }
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QString title = QStringLiteral("Peer window");
    QString text = QStringLiteral("Selected words");
    std::optional<QString> primary;
    bool secret = false;
    std::optional<QPoint> position;
    const QStringList arguments = application.arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments.at(i) == u"--class") {
            // Qt names the WM_CLASS class after the application.
            QCoreApplication::setApplicationName(arguments.at(i + 1));
        } else if (arguments.at(i) == u"--title") {
            title = arguments.at(i + 1);
        } else if (arguments.at(i) == u"--text") {
            text = arguments.at(i + 1);
        } else if (arguments.at(i) == u"--primary") {
            primary = arguments.at(i + 1);
        } else if (arguments.at(i) == u"--secret") {
            secret = arguments.at(i + 1) == u"yes";
        } else if (arguments.at(i) == u"--position") { // "x,y" on the screen
            position = QPoint(arguments.at(i + 1).section(u',', 0, 0).toInt(),
                              arguments.at(i + 1).section(u',', 1, 1).toInt());
        }
    }

    // A search field beside the editor, so the focus has to be looked for.
    QWidget window;
    window.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&window);
    auto* search = new QLineEdit(QStringLiteral("search field"));
    auto* editor = new QPlainTextEdit;
    layout->addWidget(search);
    layout->addWidget(editor);
    editor->setPlainText(text);
    editor->selectAll();
    editor->setFocus();
    window.resize(400, 240);
    if (position) {
        window.move(*position); // asked for before the window is shown, so the window manager keeps it
    }
    KeyReporter reporter;
    application.installEventFilter(&reporter);
    QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, [&] {
        if (QApplication::clipboard()->ownsClipboard()) {
            say(QStringLiteral("copied"));
        }
    });

    if (primary) {
        auto* selection = new QMimeData;
        selection->setText(*primary);
        if (secret) {
            selection->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
        }
        QApplication::clipboard()->setMimeData(selection, QClipboard::Selection);
    }

    window.show();
    window.activateWindow();
    auto* waitForActivation = new QTimer(&application);
    QObject::connect(waitForActivation, &QTimer::timeout, [&] {
        if (window.isActiveWindow()) {
            waitForActivation->stop();
            say(QStringLiteral("ready %1").arg(window.winId()));
        }
    });
    waitForActivation->start(20);
    return application.exec();
}
