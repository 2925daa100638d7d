// Starts as the program does, with the language settings of its environment (LANGUAGE,
// LANG and the stored display language), and prints the direction its windows take
// and the About menu item's text.
#include "UI/AppLocalizedRoot.h"
#include "UI/L10n.h"

#include <QApplication>
#include <QTextStream>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    corvalo::AppLocalizedRoot::wrap(&window);
    const auto name = [](Qt::LayoutDirection direction) {
        return direction == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
    };
    QTextStream(stdout) << name(window.layoutDirection()) << ' ' << name(QGuiApplication::layoutDirection())
                        << '\n'
                        << corvalo::L10n::string(QStringLiteral("menu.about"),
                                                 QStringLiteral("About Corvalo"))
                        << '\n';
    return 0;
}
