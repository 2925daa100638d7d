#include "UI/Settings/AboutSettingsTab.h"

#include "Application/SettingsController.h"
#include "UI/L10n.h"
#include "UI/Library/ActionButton.h"
#include "UI/SemanticColors.h"
#include "UI/Settings/SettingsKeyBindings.h"
#include "UI/SymbolIcons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvalo {

namespace {

constexpr int iconSize = 104;

QLabel* centredLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void scaleFont(QWidget* widget, qreal factor) {
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * factor);
    widget->setFont(font);
}

} // namespace

AboutSettingsTab::AboutSettingsTab(SettingsController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_icon(new QLabel(this)), m_name(centredLabel(this)),
      m_tagline(centredLabel(this)), m_version(centredLabel(this)), m_privacy(centredLabel(this)),
      m_showLocalData(new ActionButton(
          ActionButtonLabel{QString(), QStringLiteral("folder"), QStringLiteral("⌃O"), false},
          DetailButtonStyle::bordered, this)),
      m_notice(centredLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(0, 20, 0, 0);
    layout->setAlignment(Qt::AlignHCenter);

    m_icon->setPixmap(SymbolIcons::applicationIcon().pixmap(iconSize, iconSize));
    m_icon->setFixedSize(iconSize, iconSize);
    m_icon->setScaledContents(true);
    m_icon->setAccessibleName(QString());
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);

    QFont title = m_name->font();
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setBold(true);
    m_name->setFont(title);
    // The product name is not translated.
    m_name->setText(QStringLiteral("Corvalo"));
    layout->addWidget(m_name);

    layout->addWidget(m_tagline);

    scaleFont(m_version, 0.85);
    layout->addWidget(m_version);

    layout->addSpacing(4);
    m_privacy->setWordWrap(true);
    // Lines as long as the note's width allows, each centred.
    m_privacy->setFixedWidth(privacyNoteWidth);
    layout->addWidget(m_privacy, 0, Qt::AlignHCenter);

    m_showLocalData->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    layout->addWidget(m_showLocalData, 0, Qt::AlignHCenter);
    connect(m_showLocalData, &QAbstractButton::clicked, this, [this] { m_controller.showLocalData(); });

    layout->addStretch(1);
    scaleFont(m_notice, 0.75);
    layout->addWidget(m_notice);

    refresh();
}

void AboutSettingsTab::bindKeys(SettingsKeyBindings& bindings, QWidget* page) {
    bindings.bindButton(page, Qt::Key_O, m_showLocalData);
}

void AboutSettingsTab::refresh() {
    const QColor secondary = SemanticColors::secondaryText(palette());
    m_tagline->setText(
        L10n::string(QStringLiteral("about.tagline"), QStringLiteral("Collect. Pick. Transform. Paste.")));
    SemanticColors::setTextColor(m_tagline, secondary);
    m_version->setText(SettingsController::versionDescription());
    SemanticColors::setTextColor(m_version, secondary);
    m_privacy->setText(L10n::string(
        QStringLiteral("about.privacy"),
        QStringLiteral(
            "No account and no analytics. Clipboard and screenshot history stays on this computer.")));
    ActionButtonLabel label = m_showLocalData->label();
    label.title = L10n::string(QStringLiteral("about.open_data"), QStringLiteral("Show Local Data"));
    m_showLocalData->setLabel(label);
    m_showLocalData->setAccessibleName(label.title);
    // Linux programs carry no copyright notice of their own to show here.
    m_notice->clear();
    SemanticColors::setTextColor(m_notice, SemanticColors::tertiaryText(palette()));
}

} // namespace corvalo
