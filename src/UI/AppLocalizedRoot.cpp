#include "UI/AppLocalizedRoot.h"

#include "UI/L10n.h"

#include <QGuiApplication>
#include <QList>

namespace corvalo {

namespace {

QList<QPointer<AppLocalizedRoot>>& liveRoots() {
    static QList<QPointer<AppLocalizedRoot>> roots;
    return roots;
}

// Only the plain code "ar" turns the layout; "ar-SA" keeps left to right. Qt on Linux
// does not turn a program whose system language reads right to left, so for "system"
// the direction follows the localisation the system's preferences picked.
Qt::LayoutDirection textDirection() {
    return L10n::textLanguage() == QStringLiteral("ar") ? Qt::RightToLeft : Qt::LeftToRight;
}

// Painters take the application's direction, not their widget's: text drawn by hand,
// style-drawn labels (tabs, menu items) and windows no root wraps (tooltips, message
// boxes) only read right to left when the application does too.
void applyToApplication() {
    const Qt::LayoutDirection direction = textDirection();
    if (QGuiApplication::layoutDirection() != direction) {
        QGuiApplication::setLayoutDirection(direction);
    }
}

} // namespace

AppLocalizedRoot::AppLocalizedRoot(QWidget* root) : QObject(root), m_root(root) {}

AppLocalizedRoot* AppLocalizedRoot::wrap(QWidget* root) {
    auto* wrapper = new AppLocalizedRoot(root);
    liveRoots().removeAll(nullptr);
    liveRoots().append(wrapper);
    applyToApplication();
    wrapper->apply();
    return wrapper;
}

void AppLocalizedRoot::displayLanguageDidChange() {
    applyToApplication();
    liveRoots().removeAll(nullptr);
    for (const auto& root : liveRoots()) {
        root->apply();
    }
}

void AppLocalizedRoot::apply() {
    if (m_root == nullptr) {
        return;
    }
    m_root->setLocale(L10n::displayLocale());
    m_root->setLayoutDirection(textDirection());
}

} // namespace corvalo
