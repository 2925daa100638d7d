#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

namespace corvalo {

// Flows buttons or chips into rows that wrap when the next one does not fit, optionally
// pushing the last one to the right edge of its row. Items are top-aligned in their row,
// a row is as tall as its tallest item, and `spacing` separates neighbours and rows. An
// item wider than the whole width that starts a row stays there and overflows.
//
// Pure geometry over measured sizes; the view supplies how to measure each child and
// places them where the frames say. Nothing is cached between passes.
class HistoryActionLayout {
public:
    // The detail panes' action rows and the parts chip row.
    static constexpr qreal detailRowSpacing = 8;

    // How to measure one child: its ideal size, and its size when offered a width (a
    // wrapping label grows in height instead of width).
    struct Child {
        std::function<QSizeF()> idealSize;
        std::function<QSizeF(qreal width)> sizeForWidth;
    };

    HistoryActionLayout(bool trailingLastAction, qreal spacing)
        : m_trailingLastAction(trailingLastAction), m_spacing(spacing) {}

    // Each child at its ideal size, or measured at the available width when wider.
    static QList<QSizeF> measuredSizes(const QList<Child>& children, qreal width);
    // The frames of items of these sizes in a row of this width, relative to its top left.
    QList<QRectF> frames(const QList<QSizeF>& sizes, qreal width) const;
    // The size the children need when offered a width; without a (finite) width, one row
    // at their ideal widths.
    QSizeF sizeThatFits(std::optional<qreal> proposedWidth, const QList<Child>& children) const;
    // Where each child goes, in order, inside the bounds.
    QList<QRectF> placements(const QRectF& bounds, const QList<Child>& children) const;

private:
    bool m_trailingLastAction;
    qreal m_spacing;
};

} // namespace corvalo
