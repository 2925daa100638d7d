// Starts as the program does, with the language settings of its environment (LANGUAGE,
// LANG and the stored display language), and prints the direction its windows take
// the About menu item's text, and German as the recognition and translation pickers
// name it.
#include "UI/AppLocalizedRoot.h"
#include "UI/L10n.h"
#include "UI/Sheets/OCRLanguageRetry.h"
#include "UI/Transform/TransformPanelView.h"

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
                        << '\n'
                        << corvalo::OCRLanguageRetry::displayName(QStringLiteral("de-DE")) << '|'
                        << corvalo::TransformPanelView::languageName(QStringLiteral("de"), QString()) << '\n';
    return 0;
}
