#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace corvalo {

// Gives a window's root widget the display language's locale and, for Arabic, a
// right-to-left layout; follows later changes of the display language. With the
// display language "system", the widget takes the system's locale and the direction of
// the localisation the system's language preferences picked (right to left for Arabic).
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
