#include "UI/Sheets/LibraryPartsPicker.h"

#include "UI/L10n.h"
#include "UI/Sheets/ScreenFittedHeight.h"

#include <algorithm>

namespace corvalo {

LibraryPartsPicker::LibraryPartsPicker(const LibraryPartsPickerRequest& request,
                                       HistorySelectionMode selectionMode, Callbacks callbacks,
                                       QObject* parent)
    : QObject(parent), m_parts(request.parts), m_selectionMode(selectionMode),
      m_callbacks(std::move(callbacks)),
      m_selectedIndex(request.initialIndex >= 0 && request.initialIndex < request.parts.size()
                          ? request.initialIndex
                          : 0) {}

QString LibraryPartsPicker::title() {
    return L10n::string(QStringLiteral("parts.picker_title"), QStringLiteral("Parts in This Item"));
}

QList<LibraryPartsPickerRow> LibraryPartsPicker::rows() const {
    QList<LibraryPartsPickerRow> rows;
    for (qsizetype index = 0; index < m_parts.size(); ++index) {
        const ClipboardEntryPart& part = m_parts.at(index);
        const QString label = localizedPartKindLabel(part.kind);
        rows.append(LibraryPartsPickerRow{label, part.value, usesMonospacedValue(part.kind),
                                          index == m_selectedIndex, part.value,
                                          label + QStringLiteral(", ") + part.value});
    }
    return rows;
}

QList<LibraryPartsPickerHint> LibraryPartsPicker::footerHints() const {
    const QString copy = L10n::string(QStringLiteral("action.copy"), QStringLiteral("Copy"));
    const bool pastes = m_selectionMode == HistorySelectionMode::paste;
    QList<LibraryPartsPickerHint> hints{
        {pastes ? L10n::string(QStringLiteral("action.paste"), QStringLiteral("Paste")) : copy,
         QStringLiteral("↩")},
        {L10n::string(QStringLiteral("library.plain_paste"), QStringLiteral("Plain text")),
         QStringLiteral("⇧↩")},
    };
    // ⌘↩ (and ⌃↩, the one the desktop leaves alone) copies in both modes; only in paste
    // mode is it worth a hint.
    if (pastes) {
        hints.append({copy, QStringLiteral("⌃↩")});
    }
    return hints;
}

bool LibraryPartsPicker::handleKeyPress(const LibraryKeyPress& press) {
    switch (press.key) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Shift wins over Super; Ctrl copies like Super, since desktops keep Super+Return;
        // other modifiers do not matter.
        const bool copyOnly =
            press.modifiers.testFlag(Qt::MetaModifier) || press.modifiers.testFlag(Qt::ControlModifier);
        const LibraryPartUse how = press.modifiers.testFlag(Qt::ShiftModifier) ? LibraryPartUse::plainPaste
                                   : copyOnly                                  ? LibraryPartUse::copyOnly
                                                                               : LibraryPartUse::use;
        use(m_selectedIndex, how);
        return true;
    }
    case Qt::Key_Down:
        move(1);
        return true;
    case Qt::Key_Up:
        move(-1);
        return true;
    default:
        break;
    }
    if (press.modifiers.testFlag(Qt::ControlModifier)) {
        const QString characters = press.characters();
        if (characters == u"n") {
            move(1);
            return true;
        }
        if (characters == u"p") {
            move(-1);
            return true;
        }
    }
    return false;
}

void LibraryPartsPicker::move(int delta) {
    if (m_parts.isEmpty()) {
        return;
    }
    select(std::clamp<int>(m_selectedIndex + delta, 0, int(m_parts.size()) - 1));
}

void LibraryPartsPicker::hover(int index) {
    if (index >= 0 && index < m_parts.size()) {
        select(index);
    }
}

void LibraryPartsPicker::click(int index) {
    if (index >= 0 && index < m_parts.size()) {
        select(index);
        use(index, LibraryPartUse::use);
    }
}

void LibraryPartsPicker::close() {
    if (m_callbacks.onClose) {
        m_callbacks.onClose();
    }
}

qreal LibraryPartsPicker::height(std::optional<qreal> visibleScreenHeight) const {
    const qreal content = m_measuredListHeight > 0
                              ? m_measuredListHeight + m_measuredFooterHeight
                              : LibraryPartsPickerLayout::estimatedHeight(int(m_parts.size()));
    return ScreenFittedHeight::fitted(content, visibleScreenHeight);
}

bool LibraryPartsPicker::usesMonospacedValue(ClipboardEntryPart::Kind kind) {
    using Kind = ClipboardEntryPart::Kind;
    return kind == Kind::sourceURL || kind == Kind::url || kind == Kind::email || kind == Kind::phone;
}

void LibraryPartsPicker::select(int index) {
    if (index != m_selectedIndex) {
        m_selectedIndex = index;
        Q_EMIT selectedIndexChanged(index);
    }
}

void LibraryPartsPicker::use(int index, LibraryPartUse how) {
    if (index >= 0 && index < m_parts.size() && m_callbacks.onUse) {
        m_callbacks.onUse(m_parts.at(index), how);
    }
}

} // namespace corvalo
