#include "UI/Sheets/LibraryParts.h"

#include "UI/L10n.h"

#include <algorithm>

namespace corvalo {

using Kind = ClipboardEntryPart::Kind;

QString localizedPartKindLabel(Kind kind) {
    switch (kind) {
    case Kind::barcode:
        return L10n::string(QStringLiteral("parts.kind.barcode"), QStringLiteral("QR / barcode"));
    case Kind::sourceURL:
        return L10n::string(QStringLiteral("parts.kind.source_url"), QStringLiteral("Page URL"));
    case Kind::sourceTitle:
        return L10n::string(QStringLiteral("parts.kind.source_title"), QStringLiteral("Page title"));
    case Kind::url:
        return L10n::string(QStringLiteral("parts.kind.url"), QStringLiteral("Link"));
    case Kind::email:
        return L10n::string(QStringLiteral("parts.kind.email"), QStringLiteral("Email"));
    case Kind::phone:
        return L10n::string(QStringLiteral("parts.kind.phone"), QStringLiteral("Phone"));
    case Kind::address:
        return L10n::string(QStringLiteral("parts.kind.address"), QStringLiteral("Address"));
    }
    return {};
}

QString LibraryPartsChip::text(const std::function<QString(Kind)>& label) const {
    // An item has one page address and one page title at most: a count says nothing.
    if (kind == Kind::sourceURL || kind == Kind::sourceTitle) {
        return label(kind);
    }
    return label(kind) + u' ' + QString::number(count);
}

namespace LibraryPartsSummary {

QList<LibraryPartsChip> chips(const QList<ClipboardEntryPart>& parts) {
    QList<LibraryPartsChip> chips;
    for (const Kind kind : allCases<Kind>()) {
        const auto count =
            std::count_if(parts.cbegin(), parts.cend(),
                          [kind](const ClipboardEntryPart& part) { return part.kind == kind; });
        if (count > 0) {
            chips.append(LibraryPartsChip{kind, int(count)});
        }
    }
    return chips;
}

QString text(const QList<ClipboardEntryPart>& parts, const std::function<QString(Kind)>& label) {
    QStringList texts;
    for (const LibraryPartsChip& chip : chips(parts)) {
        texts.append(chip.text(label));
    }
    return texts.join(QStringLiteral(" · "));
}

} // namespace LibraryPartsSummary

namespace LibraryPartsPickerLayout {

QList<ClipboardEntryPart> rows(const QList<ClipboardEntryPart>& parts) {
    QList<ClipboardEntryPart> ordered = parts;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ClipboardEntryPart& lhs, const ClipboardEntryPart& rhs) {
                         return static_cast<int>(lhs.kind) < static_cast<int>(rhs.kind);
                     });
    return ordered;
}

int initialIndex(const QList<ClipboardEntryPart>& rows, std::optional<Kind> selecting) {
    if (!selecting) {
        return 0;
    }
    const auto first = std::find_if(rows.cbegin(), rows.cend(),
                                    [&](const ClipboardEntryPart& part) { return part.kind == *selecting; });
    return first == rows.cend() ? 0 : int(first - rows.cbegin());
}

qreal estimatedHeight(int partCount) {
    // Rows of about 30 points 7 apart (the title row counts as one), the footer and
    // the list's insets.
    const int rows = std::max(partCount, 0) + 1;
    return 30.0 * rows + 25 + 7.0 * rows + 28;
}

} // namespace LibraryPartsPickerLayout

std::optional<LibraryPartsPickerRequest>
LibraryPartsPickerRequest::make(const QUuid& itemID, const QList<ClipboardEntryPart>& parts,
                                std::optional<Kind> selecting) {
    QList<ClipboardEntryPart> rows = LibraryPartsPickerLayout::rows(parts);
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    const int initialIndex = LibraryPartsPickerLayout::initialIndex(rows, selecting);
    return LibraryPartsPickerRequest{QUuid::createUuid(), itemID, std::move(rows), initialIndex};
}

QString LibraryPartsEmptyToast::message() {
    return L10n::string(QStringLiteral("parts.empty"),
                        QStringLiteral("No links, addresses, or codes were found in this item."));
}

std::optional<LibraryPartsChipsRow> LibraryPartsChipsRow::make(const QList<ClipboardEntryPart>& parts) {
    QList<LibraryPartsChip> chips = LibraryPartsSummary::chips(parts);
    if (chips.isEmpty()) {
        return std::nullopt;
    }
    return LibraryPartsChipsRow{std::move(chips), QStringLiteral("⌃U"), LibraryPartsSummary::text(parts),
                                L10n::string(QStringLiteral("parts.command"), QStringLiteral("Copy a part…")),
                                true};
}

} // namespace corvalo
