#include "UI/Onboarding/OnboardingView.h"

#include "Application/AppModel.h"
#include "Models/OnboardingSession.h"
#include "UI/CorvaloGlassBackdrop.h"
#include "UI/Details/DetailFonts.h"
#include "UI/Library/ActionButton.h"
#include "UI/Library/LibraryGlassPane.h"
#include "UI/Library/TintedSymbol.h"
#include "UI/Onboarding/OnboardingPage.h"
#include "UI/SemanticColors.h"
#include "UI/SymbolIcons.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontDatabase>
#include <QLabel>
#include <QShortcut>

namespace corvalo {

namespace {

constexpr int headSpacing = 12;
constexpr int pageSpacing = 16;
constexpr int cardPadding = 14;
constexpr qreal cardRadius = 14;
constexpr int appIconSize = 24;
constexpr int pageSymbolSize = 34;

QFont scaledFont(const QFont& base, qreal factor, QFont::Weight weight) {
    QFont font = base;
    if (base.pointSizeF() > 0) {
        font.setPointSizeF(base.pointSizeF() * factor);
    } else {
        font.setPixelSize(qMax(8, qRound(base.pixelSize() * factor)));
    }
    font.setWeight(weight);
    return font;
}

QFont monospacedBody(const QFont& base, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (base.pointSizeF() > 0) {
        font.setPointSizeF(base.pointSizeF());
    } else {
        font.setPixelSize(base.pixelSize());
    }
    font.setWeight(weight);
    return font;
}

QLabel* wrappingLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

} // namespace

OnboardingView::OnboardingView(AppModel& model, OnboardingSession& session, std::function<void()> onClose,
                               std::function<void()> onOpenLibrary, QWidget* parent)
    : LocalizedWidget(parent), m_model(model), m_session(&session), m_onClose(std::move(onClose)),
      m_onOpenLibrary(std::move(onOpenLibrary)), m_backdrop(new CorvaloGlassBackdrop(this)) {
    setMinimumSize(560, 430);
    m_backdrop->lower();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(margin, margin, margin, margin);
    outer->setSpacing(rowSpacing);
    outer->addWidget(makeHeader());
    m_page = new QWidget(this);
    m_pageBox = new QVBoxLayout(m_page);
    m_pageBox->setContentsMargins(0, 0, 0, 0);
    m_pageBox->setSpacing(pageSpacing);
    outer->addWidget(m_page, 1);
    m_controls = new QWidget(this);
    m_controlsBox = new QHBoxLayout(m_controls);
    m_controlsBox->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_controls);

    connect(&session, &OnboardingSession::stepChanged, this, &OnboardingView::rebuild);
    connect(&m_model.settingsStore(), &SettingsStore::settingsChanged, this, &OnboardingView::rebuild);

    // ⌘Return presses the prominent button; Super+Return is often the desktop's own, so
    // Ctrl+Return does too. Escape, ⌘. and the desktop's close key skip and close.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::META | Qt::Key_Return)}) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &OnboardingView::pressPrimary);
    }
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_Period),
          QKeySequence(Qt::META | Qt::Key_Period), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [this] { perform(OnboardingAction::skipAndClose); });
    }
    rebuild();
}

QWidget* OnboardingView::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_appIcon = new QLabel(header);
    m_appIcon->setFixedSize(appIconSize, appIconSize);
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) {
        icon = SymbolIcons::icon(QStringLiteral("square.on.square.intersection.dashed"));
    }
    m_appIcon->setPixmap(icon.pixmap(QSize(appIconSize, appIconSize), devicePixelRatioF()));
    m_appIcon->setScaledContents(true);
    // The product name is never translated.
    m_productName = new QLabel(QStringLiteral("Corvalo"), header);
    m_productName->setFont(DetailFonts::headline(font()));
    m_progress = new QLabel(header);
    m_progress->setFont(scaledFont(font(), 10.0 / 13.0, QFont::Medium));
    row->addWidget(m_appIcon, 0, Qt::AlignVCenter);
    row->addWidget(m_productName, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_progress, 0, Qt::AlignVCenter);
    return header;
}

void OnboardingView::rebuild() {
    if (!m_session) {
        return;
    }
    setAccessibleName(OnboardingPage::accessibleTitle());
    m_progress->setText(OnboardingPage::progressLabel(m_session->step()));
    buildPage();
    buildControls();
    applyColors();
}

void OnboardingView::buildPage() {
    // The page before goes whole; its parts are made anew.
    while (QLayoutItem* item = m_pageBox->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_practiceNote = m_shortcut = m_closingNote = nullptr;
    m_pagePrimary = nullptr;

    const OnboardingPage::Content content = OnboardingPage::content(m_session->step());
    m_symbolName = content.symbol;

    auto* head = new QWidget(m_page);
    auto* headBox = new QVBoxLayout(head);
    headBox->setContentsMargins(0, 0, 0, 0);
    headBox->setSpacing(headSpacing);
    m_symbol = new QLabel(head);
    m_symbol->setFixedSize(pageSymbolSize + 6, pageSymbolSize + 6);
    m_title = wrappingLabel(content.title, head);
    m_title->setFont(scaledFont(font(), 17.0 / 13.0, QFont::DemiBold));
    m_message = wrappingLabel(content.message, head);
    headBox->addWidget(m_symbol, 0, Qt::AlignLeading);
    headBox->addWidget(m_title);
    headBox->addWidget(m_message);
    m_pageBox->addWidget(head);

    for (const OnboardingPage::Element element : content.elements) {
        switch (element) {
        case OnboardingPage::Element::practiceNote:
            m_pageBox->addWidget(makePracticeNoteCard(m_page));
            break;
        case OnboardingPage::Element::copyButton:
        case OnboardingPage::Element::openLibraryButton: {
            const bool copies = element == OnboardingPage::Element::copyButton;
            m_pagePrimary =
                new ActionButton(copies ? OnboardingPage::copyButton() : OnboardingPage::openLibraryButton(),
                                 DetailButtonStyle::prominent, m_page);
            const OnboardingAction action =
                copies ? OnboardingAction::copyPracticeNote : OnboardingAction::openLibrary;
            connect(m_pagePrimary, &QAbstractButton::clicked, this, [this, action] { perform(action); });
            m_pageBox->addWidget(m_pagePrimary, 0, Qt::AlignLeading);
            break;
        }
        case OnboardingPage::Element::shortcutCard:
            m_pageBox->addWidget(makeShortcutCard(m_page));
            break;
        case OnboardingPage::Element::closingNote:
            m_closingNote = wrappingLabel(OnboardingPage::closingNote(), m_page);
            m_closingNote->setFont(DetailFonts::callout(font()));
            m_pageBox->addWidget(m_closingNote);
            break;
        }
    }
    // The page keeps to the top; what is left of the height stays empty.
    m_pageBox->addStretch(1);
}

QWidget* OnboardingView::makePracticeNoteCard(QWidget* parent) {
    auto* card = new LibraryGlassPane(parent, cardRadius);
    auto* box = new QHBoxLayout(card);
    box->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    // Exactly what the copy puts on the clipboard; never translated.
    m_practiceNote = new QLabel(AppModel::onboardingPracticeText, card);
    m_practiceNote->setFont(monospacedBody(font(), QFont::Normal));
    m_practiceNote->setWordWrap(true);
    m_practiceNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_practiceNote->setAccessibleName(OnboardingPage::practiceNoteAccessibleName());
    box->addWidget(m_practiceNote, 1);
    return card;
}

QWidget* OnboardingView::makeShortcutCard(QWidget* parent) {
    auto* card = new LibraryGlassPane(parent, cardRadius);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    const QString caption = OnboardingPage::libraryShortcutCaption();
    auto* captionLabel = new QLabel(caption, card);
    m_shortcut = new QLabel(OnboardingPage::libraryShortcutText(m_model.settingsStore().settings()), card);
    m_shortcut->setFont(monospacedBody(font(), QFont::DemiBold));
    // Key glyphs read left to right in every display language.
    m_shortcut->setLayoutDirection(Qt::LeftToRight);
    m_shortcut->setAccessibleName(caption);
    m_shortcut->setAccessibleDescription(m_shortcut->text());
    row->addWidget(captionLabel, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_shortcut, 0, Qt::AlignVCenter);
    return card;
}

void OnboardingView::buildControls() {
    while (QLayoutItem* item = m_controlsBox->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_back = m_rowPrimary = nullptr;

    const OnboardingPage::Controls controls =
        OnboardingPage::controls(m_session->step(), m_session->canGoBack());
    m_cancel = new ActionButton(controls.cancel, DetailButtonStyle::bordered, m_controls);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { perform(OnboardingAction::skipAndClose); });
    m_controlsBox->addWidget(m_cancel);
    if (controls.back) {
        m_back = new ActionButton(*controls.back, DetailButtonStyle::bordered, m_controls);
        connect(m_back, &QAbstractButton::clicked, this, [this] { perform(OnboardingAction::goBack); });
        m_controlsBox->addWidget(m_back);
    }
    m_controlsBox->addStretch(1);
    if (controls.primary) {
        m_rowPrimary = new ActionButton(*controls.primary, DetailButtonStyle::prominent, m_controls);
        const OnboardingAction action = controls.primaryAction;
        connect(m_rowPrimary, &QAbstractButton::clicked, this, [this, action] { perform(action); });
        m_controlsBox->addWidget(m_rowPrimary);
    }
}

void OnboardingView::pressPrimary() {
    if (m_session) {
        // The prominent button does what Return does on the step.
        perform(onboardingAction(OnboardingKeyboardCommand::advanceStep, m_session->step()));
    }
}

void OnboardingView::perform(OnboardingAction action) {
    if (!m_session) {
        return;
    }
    OnboardingActions{m_model, *m_session, m_onClose, m_onOpenLibrary}.perform(action);
}

void OnboardingView::retranslate() {
    rebuild();
}

void OnboardingView::applyColors() {
    if (m_progress == nullptr) {
        return; // not built yet
    }
    const QColor secondary = SemanticColors::secondaryText(palette());
    SemanticColors::setTextColor(m_progress, secondary);
    if (m_message != nullptr) {
        SemanticColors::setTextColor(m_message, secondary);
    }
    if (m_closingNote != nullptr) {
        SemanticColors::setTextColor(m_closingNote, secondary);
    }
    if (m_symbol != nullptr) {
        m_symbol->setPixmap(tintedSymbol(m_symbolName, pageSymbolSize, palette().color(QPalette::Highlight),
                                         devicePixelRatioF()));
    }
}

void OnboardingView::resizeEvent(QResizeEvent* event) {
    LocalizedWidget::resizeEvent(event);
    m_backdrop->setGeometry(rect());
}

} // namespace corvalo
