#include "UI/Library/LibraryHeader.h"

#include "UI/CorvaloGlassSearchField.h"
#include "UI/Details/DetailFonts.h"
#include "UI/L10n.h"
#include "UI/Library/ActionButton.h"
#include "UI/Library/LibraryHintRow.h"
#include "UI/Library/LibrarySnippetsChip.h"
#include "UI/SemanticColors.h"
#include "UI/SymbolIcons.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvalo {

namespace {

// The program's icon on a tile of glass tinted with the accent colour.
class MarkTile : public QWidget {
public:
    static constexpr int tileSize = 32;
    static constexpr int iconSize = 24;
    static constexpr qreal cornerRadius = 10;

    explicit MarkTile(QWidget* parent) : QWidget(parent) {
        setFixedSize(tileSize, tileSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(tile, SemanticColors::withAlpha(palette().color(QPalette::Highlight), 0.34));
        QIcon icon = QApplication::windowIcon();
        if (icon.isNull()) {
            icon = SymbolIcons::icon(QStringLiteral("square.on.square.intersection.dashed"));
        }
        const int inset = (tileSize - iconSize) / 2;
        icon.paint(&painter, QRect(inset, inset, iconSize, iconSize));
    }
};

// A symbol and its key; the button says what it does in its tooltip.
ActionButton* glassButton(const QString& symbol, const QString& key, QWidget* parent,
                          DetailButtonStyle style = DetailButtonStyle::bordered) {
    return new ActionButton(ActionButtonLabel{QString(), symbol, key, false}, style, parent);
}

QString hotKeyText(const ShortcutMap& shortcuts, ShortcutAction action, const QString& fallback) {
    const auto found = shortcuts.find(action);
    return found != shortcuts.end() ? found->second.displayString() : fallback;
}

} // namespace

LibraryHeader::LibraryHeader(QWidget* parent)
    : QWidget(parent), m_searchField(new CorvaloGlassSearchField(QString(), QStringLiteral("⌃N/P"), this)),
      m_snippetsChip(new LibrarySnippetsChip(this)),
      m_newSnippet(glassButton(QStringLiteral("plus"), QStringLiteral("⌃⌥N"), this)),
      m_commands(glassButton(QStringLiteral("command"), QStringLiteral("⌃K"), this)),
      m_screenshot(glassButton(QStringLiteral("camera.viewfinder"), QStringLiteral("⌃⇧S"), this)),
      m_settings(glassButton(QStringLiteral("gearshape"), QStringLiteral("⌃,"), this)),
      m_hintRow(new LibraryHintRow(this)) {
    m_snippetsChip->hide();

    auto* name = new QLabel(QStringLiteral("Corvalo"), this);
    name->setFont(DetailFonts::title(font()));
    auto* mark = new QHBoxLayout();
    mark->setSpacing(8);
    mark->addWidget(new MarkTile(this));
    mark->addWidget(name);

    auto* controls = new QHBoxLayout();
    controls->setSpacing(controlSpacing);
    controls->addLayout(mark);
    controls->addWidget(m_searchField, 1);
    controls->addWidget(m_snippetsChip, 0, Qt::AlignVCenter);
    for (ActionButton* button : {m_newSnippet, m_commands, m_screenshot, m_settings}) {
        controls->addWidget(button, 0, Qt::AlignVCenter);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(lineSpacing);
    column->addLayout(controls);
    column->addWidget(m_hintRow);

    connect(m_snippetsChip, &LibrarySnippetsChip::clicked, this, &LibraryHeader::snippetsChipClicked);
    connect(m_newSnippet, &ActionButton::clicked, this, &LibraryHeader::newSnippetClicked);
    connect(m_commands, &ActionButton::clicked, this, &LibraryHeader::commandsClicked);
    connect(m_screenshot, &ActionButton::clicked, this, &LibraryHeader::screenshotClicked);
    connect(m_settings, &ActionButton::clicked, this, &LibraryHeader::settingsClicked);
    retranslate();
}

void LibraryHeader::setScope(HistoryPresentationScope scope) {
    m_snippetsChip->setVisible(scope == HistoryPresentationScope::snippets);
}

void LibraryHeader::setPaletteOpen(bool open) {
    m_commands->setStyle(open ? DetailButtonStyle::prominent : DetailButtonStyle::bordered);
}

void LibraryHeader::setHotKeys(const ShortcutMap& shortcuts) {
    m_snippetsChip->setKey(hotKeyText(shortcuts, ShortcutAction::showSnippets, QStringLiteral("⌃⇧B")));
    ActionButtonLabel capture = m_screenshot->label();
    capture.key = hotKeyText(shortcuts, ShortcutAction::captureScreenshot, QStringLiteral("⌃⇧S"));
    m_screenshot->setLabel(capture);
}

void LibraryHeader::retranslate() {
    m_searchField->setPrompt(L10n::string(QStringLiteral("library.search"),
                                          QStringLiteral("Search copies, images, OCR, and snippets")));
    ActionButtonLabel commands = m_commands->label();
    commands.title = L10n::string(QStringLiteral("library.actions"), QStringLiteral("Commands"));
    m_commands->setLabel(commands);

    m_newSnippet->setToolTip(L10n::string(QStringLiteral("snippet.new"), QStringLiteral("New Snippet")));
    m_newSnippet->setAccessibleName(m_newSnippet->toolTip());
    const QString screenshot = L10n::string(QStringLiteral("menu.screenshot"), QStringLiteral("Screenshot"));
    m_screenshot->setToolTip(screenshot);
    m_screenshot->setAccessibleName(screenshot);
    m_settings->setToolTip(L10n::string(QStringLiteral("menu.settings"), QStringLiteral("Settings…")));
    m_settings->setAccessibleName(m_settings->toolTip());
}

void LibraryHeader::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

} // namespace corvalo
