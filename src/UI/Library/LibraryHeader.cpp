#include "UI/Library/LibraryHeader.h"

#include "UI/CorvaloGlassSearchField.h"
#include "UI/Details/DetailFonts.h"
#include "UI/KeyHint.h"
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

#include <algorithm>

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
    : QWidget(parent), m_name(new QLabel(QStringLiteral("Corvalo"), this)), m_controls(new QHBoxLayout()),
      m_searchField(new CorvaloGlassSearchField(QString(), QStringLiteral("⌃N/P"), this)),
      m_snippetsChip(new LibrarySnippetsChip(this)),
      m_newSnippet(glassButton(QStringLiteral("plus"), QStringLiteral("⌃⌥N"), this)),
      m_commands(glassButton(QStringLiteral("command"), QStringLiteral("⌃K"), this)),
      m_screenshot(glassButton(QStringLiteral("camera.viewfinder"), QStringLiteral("⌃⇧S"), this)),
      m_settings(glassButton(QStringLiteral("gearshape"), QStringLiteral("⌃,"), this)),
      m_hintRow(new LibraryHintRow(this)) {
    m_snippetsChip->hide();

    m_name->setFont(DetailFonts::title(font()));
    auto* mark = new QHBoxLayout();
    mark->setSpacing(markSpacing);
    mark->addWidget(new MarkTile(this));
    mark->addWidget(m_name);

    m_controls->setSpacing(controlSpacing);
    m_controls->addLayout(mark);
    m_controls->addWidget(m_searchField, 1);
    m_controls->addWidget(m_snippetsChip, 0, Qt::AlignVCenter);
    for (ActionButton* button : {m_newSnippet, m_commands, m_screenshot, m_settings}) {
        m_controls->addWidget(button, 0, Qt::AlignVCenter);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(lineSpacing);
    column->addLayout(m_controls);
    column->addWidget(m_hintRow);

    connect(m_snippetsChip, &LibrarySnippetsChip::clicked, this, &LibraryHeader::snippetsChipClicked);
    connect(m_newSnippet, &ActionButton::clicked, this, &LibraryHeader::newSnippetClicked);
    connect(m_commands, &ActionButton::clicked, this, &LibraryHeader::commandsClicked);
    connect(m_screenshot, &ActionButton::clicked, this, &LibraryHeader::screenshotClicked);
    connect(m_settings, &ActionButton::clicked, this, &LibraryHeader::settingsClicked);
    retranslate();
}

QList<LibraryHeader::GivingWay> LibraryHeader::partsGivingWay() const {
    const auto badge = [](ActionButton* button) {
        return GivingWay{button->keyHint(),
                         int(ActionButtonLabel::spacing) + button->keyHint()->sizeHint().width()};
    };
    QList<GivingWay> parts{{m_name, markSpacing + m_name->sizeHint().width()}};
    if (m_snippetsChip->isVisibleTo(this)) {
        parts.append({m_snippetsChip->keyHint(),
                      LibrarySnippetsChip::spacing + m_snippetsChip->keyHint()->sizeHint().width()});
    }
    parts << badge(m_newSnippet) << badge(m_screenshot) << badge(m_settings);
    if (!m_commands->label().title.isEmpty()) {
        parts.append({m_commands->titleLabel(),
                      int(ActionButtonLabel::spacing) + m_commands->titleLabel()->sizeHint().width()});
    }
    return parts;
}

namespace {

// The least width a row layout gives the widget, as Qt's layouts reckon it.
int leastWidthOf(const QWidget* widget) {
    if (widget->minimumWidth() > 0) {
        return widget->minimumWidth();
    }
    const QSizePolicy::Policy policy = widget->sizePolicy().horizontalPolicy();
    if (policy == QSizePolicy::Ignored) {
        return 0;
    }
    return (policy & QSizePolicy::ShrinkFlag) != 0
               ? widget->minimumSizeHint().width()
               : std::max(widget->sizeHint().width(), widget->minimumSizeHint().width());
}

} // namespace

int LibraryHeader::leastRowWidth() const {
    // Summed from the controls themselves: the row's own layout lags behind a part just
    // hidden inside one of them.
    int least = MarkTile::tileSize;
    int controls = 1;
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             m_searchField, m_snippetsChip, m_newSnippet, m_commands, m_screenshot, m_settings}) {
        if (control->isVisibleTo(this)) {
            least += leastWidthOf(control);
            ++controls;
        }
    }
    least += (controls - 1) * controlSpacing;
    for (const GivingWay& way : partsGivingWay()) {
        // The name stands beside the tile, outside the sum.
        if (way.part != m_name && way.part->isVisibleTo(this)) {
            least -= way.room;
        }
    }
    return least;
}

QSize LibraryHeader::minimumSizeHint() const {
    QSize least = QWidget::minimumSizeHint();
    least.setWidth(std::max(leastRowWidth(), m_hintRow->minimumSizeHint().width()));
    return least;
}

void LibraryHeader::placeControls() {
    const QList<GivingWay> parts = partsGivingWay();
    int used = leastRowWidth();
    bool fits = true;
    for (auto way = parts.crbegin(); way != parts.crend(); ++way) {
        used += way->room;
        fits = fits && used <= width();
        if (way->part->isVisibleTo(this) != fits) {
            way->part->setVisible(fits);
        }
    }
    // The search field's key hint gives way before all of them.
    m_searchField->setKeyHintAllowed(fits);
}

bool LibraryHeader::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // A control grew or shrank (the search field's clear button, a longer title): the
    // room for the others may have too.
    if (event->type() == QEvent::LayoutRequest) {
        placeControls();
    }
    return handled;
}

void LibraryHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

void LibraryHeader::setScope(HistoryPresentationScope scope) {
    m_snippetsChip->setVisible(scope == HistoryPresentationScope::snippets);
    placeControls();
}

void LibraryHeader::setPaletteOpen(bool open) {
    m_commands->setStyle(open ? DetailButtonStyle::prominent : DetailButtonStyle::bordered);
}

void LibraryHeader::setHotKeys(const ShortcutMap& shortcuts) {
    m_snippetsChip->setKey(hotKeyText(shortcuts, ShortcutAction::showSnippets, QStringLiteral("⌃⇧B")));
    ActionButtonLabel capture = m_screenshot->label();
    capture.key = hotKeyText(shortcuts, ShortcutAction::captureScreenshot, QStringLiteral("⌃⇧S"));
    m_screenshot->setLabel(capture);
    placeControls();
}

void LibraryHeader::retranslate() {
    m_searchField->setPrompt(L10n::string(QStringLiteral("library.search"),
                                          QStringLiteral("Search copies, images, OCR, and snippets")));
    ActionButtonLabel commands = m_commands->label();
    commands.title = L10n::string(QStringLiteral("library.actions"), QStringLiteral("Commands"));
    m_commands->setLabel(commands);
    placeControls();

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
