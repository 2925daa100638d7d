#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvalo {

// Flows chips left to right and wraps them into rows. A chip is never wider than the row
// (a wider one is offered the row's width and truncates its text), and the first chip of a
// row stays there however wide. Pure geometry over the chips' ideal sizes.
class TagChipFlowLayout {
public:
    explicit TagChipFlowLayout(qreal spacing) : m_spacing(spacing) {}

    // One rectangle per chip, in order, for a row of this width.
    QList<QRectF> arrange(const QList<QSizeF>& idealSizes, qreal width) const;
    // The right and bottom edges the chips reach; without a width everything is one row.
    QSizeF sizeThatFits(const QList<QSizeF>& idealSizes, std::optional<qreal> proposedWidth) const;

private:
    qreal m_spacing;
};

// Never offers its one child more than a fixed height.
struct HeightCapLayout {
    qreal maximumHeight = 0;

    // The height offered to the child: the proposal, at most the cap; the cap without one.
    qreal childProposalHeight(std::optional<qreal> proposedHeight) const;
};

// Which of an item's tags the chip area shows: as many leading tags as fit into three rows,
// and when some do not, an overflow chip "+N" standing for the rest.
struct TagChipFit {
    int visibleTagCount = 0;
    std::optional<QString> overflowText;               // "+3"
    std::optional<QString> overflowAccessibilityLabel; // the hidden tags, joined by ", "
    QList<QRectF> frames;                              // the visible chips, then the overflow chip
    QSizeF size;

    friend bool operator==(const TagChipFit&, const TagChipFit&) = default;
};

namespace LibraryItemTagChips {

inline constexpr qreal spacing = 4;
inline constexpr qreal chipHeight = 20;
inline constexpr qreal chipHorizontalPadding = 8;
// Three rows of chips: 3 × 20 + 2 × 4.
inline constexpr qreal maximumHeight = 68;

// `chipWidth` gives the ideal width of a chip showing a text (padding included).
// Tries all tags, then one hidden, two hidden… and takes the first arrangement whose
// height fits; when none does, the overflow chip alone.
TagChipFit fit(const QStringList& tags, const std::function<qreal(const QString&)>& chipWidth,
               std::optional<qreal> width, std::optional<qreal> offeredHeight = std::nullopt);

// The tooltip of the chip area and of the name heading.
QString tooltip();

} // namespace LibraryItemTagChips

// The item's name as a heading over its details, which opens them when clicked.
struct LibraryItemNameHeading {
    static constexpr int maximumLines = 2;
    static QString tooltip() { return LibraryItemTagChips::tooltip(); }
};

} // namespace corvalo
