#include "UI/AppLocalizedRoot.h"

#include "Localization/L10n.h"

#include <QGuiApplication>
#include <QList>

namespace corvalo {

namespace {

QList<QPointer<AppLocalizedRoot>>& liveRoots() {
    static QList<QPointer<AppLocalizedRoot>> roots;
    return roots;
}

} // namespace

AppLocalizedRoot::AppLocalizedRoot(QWidget* root) : QObject(root), m_root(root) {}

AppLocalizedRoot* AppLocalizedRoot::wrap(QWidget* root) {
    auto* wrapper = new AppLocalizedRoot(root);
    liveRoots().removeAll(nullptr);
    liveRoots().append(wrapper);
    wrapper->apply();
    return wrapper;
}

void AppLocalizedRoot::displayLanguageDidChange() {
    liveRoots().removeAll(nullptr);
    for (const auto& root : liveRoots()) {
        root->apply();
    }
}

void AppLocalizedRoot::apply() {
    if (m_root == nullptr) {
        return;
    }
    const QString language = L10n::displayLanguage();
    if (language == QStringLiteral("system")) {
        m_root->setLocale(QLocale::system());
        m_root->setLayoutDirection(QGuiApplication::layoutDirection());
        return;
    }
    m_root->setLocale(QLocale(language));
    // Only the plain code "ar" turns the layout; "ar-SA" keeps left to right.
    m_root->setLayoutDirection(language == QStringLiteral("ar") ? Qt::RightToLeft : Qt::LeftToRight);
}

} // namespace corvalo
