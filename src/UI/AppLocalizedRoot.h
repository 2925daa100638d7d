#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace corvalo {

// Gives a window's root widget the display language's locale and, for Arabic, a
// right-to-left layout; follows later changes of the display language. With the
// display language "system", the widget keeps the application's locale and direction.
class AppLocalizedRoot : public QObject {
    Q_OBJECT
public:
    // Wraps the root; the wrapper lives as long as the root widget.
    static AppLocalizedRoot* wrap(QWidget* root);

    // Called after the display-language user default changed: every wrapped root
    // switches locale and direction at once.
    static void displayLanguageDidChange();

    void apply();

private:
    explicit AppLocalizedRoot(QWidget* root);

    QPointer<QWidget> m_root;
};

} // namespace corvalo
