#include "UI/Details/TagChipLayout.h"

#include "UI/L10n.h"
#include "UI/Library/HistoryActionLayout.h"

#include <algorithm>
#include <limits>

namespace corvalo {

QList<QRectF> TagChipFlowLayout::arrange(const QList<QSizeF>& idealSizes, qreal width) const {
    // The action rows' wrapping rule, over chips held to the row's width.
    QList<QSizeF> sizes;
    sizes.reserve(idealSizes.size());
    for (const QSizeF& ideal : idealSizes) {
        sizes.append(QSizeF(std::min(width, ideal.width()), ideal.height()));
    }
    return HistoryActionLayout(false, m_spacing).frames(sizes, width);
}

QSizeF TagChipFlowLayout::sizeThatFits(const QList<QSizeF>& idealSizes,
                                       std::optional<qreal> proposedWidth) const {
    const qreal width = proposedWidth.value_or(std::numeric_limits<qreal>::infinity());
    QSizeF size(0, 0);
    for (const QRectF& frame : arrange(idealSizes, width)) {
        size.setWidth(std::max(size.width(), frame.right()));
        size.setHeight(std::max(size.height(), frame.bottom()));
    }
    return size;
}

qreal HeightCapLayout::childProposalHeight(std::optional<qreal> proposedHeight) const {
    return std::min(maximumHeight, proposedHeight.value_or(maximumHeight));
}

namespace LibraryItemTagChips {

TagChipFit fit(const QStringList& tags, const std::function<qreal(const QString&)>& chipWidth,
               std::optional<qreal> width, std::optional<qreal> offeredHeight) {
    const TagChipFlowLayout flow(spacing);
    const qreal heightLimit = HeightCapLayout{maximumHeight}.childProposalHeight(offeredHeight);
    const int tagCount = int(tags.size());
    QList<QSizeF> tagSizes;
    for (const QString& tag : tags) {
        tagSizes.append(QSizeF(chipWidth(tag), chipHeight));
    }
    TagChipFit fit;
    for (int hidden = 0; hidden <= tagCount; ++hidden) {
        QList<QSizeF> sizes = tagSizes.first(tagCount - hidden);
        fit = TagChipFit{tagCount - hidden};
        if (hidden > 0) {
            fit.overflowText = QStringLiteral("+") + QString::number(hidden);
            fit.overflowAccessibilityLabel = tags.sliced(tagCount - hidden).join(QStringLiteral(", "));
            sizes.append(QSizeF(chipWidth(*fit.overflowText), chipHeight));
        }
        fit.size = flow.sizeThatFits(sizes, width);
        fit.frames = flow.arrange(sizes, width.value_or(std::numeric_limits<qreal>::infinity()));
        if (fit.size.height() <= heightLimit) {
            break;
        }
    }
    return fit;
}

QString tooltip() {
    return L10n::string(QStringLiteral("name.command"), QStringLiteral("Edit Details…"));
}

} // namespace LibraryItemTagChips

} // namespace corvalo
