#include "UI/Details/TagChipLayout.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvalo;

namespace {

TEST(TagChipFlowLayoutTest, WrapsOnlyWhatPassesTheEdge) {
    const TagChipFlowLayout flow(4);
    // 60 + 4 + 36 = 100: ends exactly at the edge and stays.
    EXPECT_EQ(flow.arrange({QSizeF(60, 20), QSizeF(36, 20)}, 100),
              (QList<QRectF>{QRectF(0, 0, 60, 20), QRectF(64, 0, 36, 20)}));
    // One point wider moves to the next row, below the row's tallest chip.
    EXPECT_EQ(flow.arrange({QSizeF(60, 24), QSizeF(37, 20)}, 100),
              (QList<QRectF>{QRectF(0, 0, 60, 24), QRectF(0, 28, 37, 20)}));
    // A chip wider than the row keeps its place and is offered the row's width.
    EXPECT_EQ(flow.arrange({QSizeF(300, 20), QSizeF(10, 20)}, 100),
              (QList<QRectF>{QRectF(0, 0, 100, 20), QRectF(0, 24, 10, 20)}));
}

TEST(TagChipFlowLayoutTest, SizeWithAndWithoutAWidth) {
    const TagChipFlowLayout flow(4);
    EXPECT_EQ(flow.sizeThatFits({}, 100), QSizeF(0, 0));
    // Without a width: one row, no trailing spacing.
    EXPECT_EQ(flow.sizeThatFits({QSizeF(50, 20), QSizeF(50, 20), QSizeF(50, 20)}, std::nullopt),
              QSizeF(158, 20));
    EXPECT_EQ(flow.sizeThatFits({QSizeF(50, 20), QSizeF(50, 20), QSizeF(50, 20)}, 110), QSizeF(104, 44));
}

TEST(HeightCapLayoutTest, OffersAtMostTheCap) {
    const HeightCapLayout cap{68};
    EXPECT_EQ(cap.childProposalHeight(std::nullopt), 68);
    EXPECT_EQ(cap.childProposalHeight(500), 68);
    EXPECT_EQ(cap.childProposalHeight(40), 40);
}

// Every chip 40 wide, the overflow chip 30: easy rows to count.
qreal fixedWidth(const QString& text) {
    return text.startsWith(u'+') ? 30 : 40;
}

QStringList numberedTags(int count) {
    QStringList tags;
    for (int i = 1; i <= count; ++i) {
        tags.append(QStringLiteral("t%1").arg(i));
    }
    return tags;
}

TEST(LibraryItemTagChipsTest, ShowsWhatFitsInThreeRowsAndCountsTheRest) {
    const struct {
        const char* name;
        int tagCount;
        qreal width;
        std::optional<qreal> offeredHeight;
        int visible;
        std::optional<QString> overflow;
        qreal height;
    } cases[] = {
        // 40 + 4 + 40 = 84 per row of two.
        {"no tags", 0, 84, std::nullopt, 0, std::nullopt, 0},
        {"six tags fill three rows", 6, 84, std::nullopt, 6, std::nullopt, 68},
        {"seven need a fourth row", 7, 84, std::nullopt, 5, QStringLiteral("+2"), 68},
        {"twenty in a narrow area", 20, 84, std::nullopt, 5, QStringLiteral("+15"), 68},
        {"a lower offered height", 7, 84, 44, 3, QStringLiteral("+4"), 44},
        {"not even the overflow chip fits", 20, 84, 10, 0, QStringLiteral("+20"), 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList tags = numberedTags(c.tagCount);
        const TagChipFit fit = LibraryItemTagChips::fit(tags, fixedWidth, c.width, c.offeredHeight);
        EXPECT_EQ(fit.visibleTagCount, c.visible);
        EXPECT_EQ(fit.overflowText, c.overflow);
        EXPECT_EQ(fit.size.height(), c.height);
        EXPECT_EQ(fit.frames.size(), c.visible + (c.overflow ? 1 : 0));
        if (c.overflow) {
            EXPECT_EQ(fit.overflowAccessibilityLabel, tags.mid(c.visible).join(QStringLiteral(", ")));
        } else {
            EXPECT_EQ(fit.overflowAccessibilityLabel, std::nullopt);
        }
    }
}

TEST(LibraryItemTagChipsTest, AnUnboundedWidthShowsEveryTagInOneRow) {
    const TagChipFit fit = LibraryItemTagChips::fit(numberedTags(20), fixedWidth, std::nullopt);
    EXPECT_EQ(fit.visibleTagCount, 20);
    EXPECT_EQ(fit.size, QSizeF(20 * 40 + 19 * 4, 20));
    EXPECT_EQ(LibraryItemTagChips::tooltip(), QStringLiteral("Edit Details…"));
}

} // namespace
