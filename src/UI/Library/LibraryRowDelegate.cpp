#include "UI/Library/LibraryRowDelegate.h"

#include "UI/Details/DetailFonts.h"
#include "UI/Library/LibraryImageCache.h"
#include "UI/Library/LibraryListModel.h"
#include "UI/Library/LibraryListView.h"
#include "UI/Library/LibraryRowContent.h"
#include "UI/Library/RelativeDateText.h"
#include "UI/Library/TintedSymbol.h"
#include "UI/SemanticColors.h"
#include "UI/SymbolTile.h"
#include "UI/TextLineLimit.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>

namespace corvalo {

namespace {

const LibraryListModel* listModel(const QModelIndex& index) {
    return qobject_cast<const LibraryListModel*>(index.model());
}

QFont captionFont(const QFont& font) {
    return DetailFonts::caption(font);
}

// The user's name for the item, above its title.
QFont nameFont(const QFont& font) {
    QFont name = font;
    name.setWeight(QFont::Medium);
    return name;
}

int captionSymbolSize(const QFont& caption) {
    return QFontMetrics(caption).ascent();
}

} // namespace

// The heights of a row's lines in one font.
struct LibraryRowDelegate::Metrics {
    explicit Metrics(const QFont& font)
        : font(font), titleLineHeight(QFontMetrics(font).height()),
          nameHeight(QFontMetrics(nameFont(font)).height()),
          captionHeight(
              std::max(QFontMetrics(captionFont(font)).height(), captionSymbolSize(captionFont(font)))),
          averageCharWidth(std::max(1, QFontMetrics(font).averageCharWidth())) {}

    QFont font;
    int titleLineHeight;
    int nameHeight;
    int captionHeight;
    int averageCharWidth;
};

// Where the parts of one row go, from its content, font and rectangle.
struct LibraryRowDelegate::Geometry {
    QRect thumbnail;
    QRect column;
    QStringList titleLines;
    int nameHeight = 0;
    int titleLineHeight = 0;
    int captionHeight = 0;
    int columnHeight = 0;
};

LibraryRowDelegate::LibraryRowDelegate(LibraryImageCache& images, QObject* parent)
    : QStyledItemDelegate(parent), m_images(images), m_clock([] { return QDateTime::currentDateTimeUtc(); }) {
}

QStringList LibraryRowDelegate::titleLines(const LibraryRowContent& content, const QFont& font, int width) {
    if (content.name) {
        return {QFontMetrics(font).elidedText(content.title, Qt::ElideRight, width)};
    }
    return textLimitedToLines(content.title, font, width, titleLineLimit).split(QLatin1Char('\n'));
}

QStringList LibraryRowDelegate::metaWords(const LibraryRowContent& content, const QLocale& locale) const {
    // Written the same in every language.
    const QString dot = QStringLiteral("·");
    QStringList words;
    if (content.hasOCRText) {
        words << dot << QStringLiteral("OCR");
    }
    words << dot << RelativeDateText::format(content.activityDate, m_clock(), locale);
    return words;
}

int LibraryRowDelegate::columnHeight(const Metrics& metrics, bool named, qsizetype titleLineCount,
                                     bool semanticLine) {
    int height = metrics.titleLineHeight * int(titleLineCount);
    if (named) {
        height += metrics.nameHeight + lineSpacing;
    }
    if (semanticLine) {
        height += lineSpacing + metrics.captionHeight;
    }
    return height + lineSpacing + metrics.captionHeight;
}

int LibraryRowDelegate::rowHeightFor(int columnHeight) {
    return 2 * verticalPadding + std::max(thumbnailSize.height(), columnHeight);
}

const LibraryRowDelegate::Metrics& LibraryRowDelegate::metricsFor(const QFont& font) const {
    if (!m_metrics || (!m_metrics->font.isCopyOf(font) && m_metrics->font != font)) {
        m_metrics = std::make_shared<const Metrics>(font);
    }
    return *m_metrics;
}

QStringList LibraryRowDelegate::rememberedTitleLines(const LibraryRowContent& content, const QFont& font,
                                                     int width) const {
    // About a few screens of rows; a longer list of titles starts over.
    constexpr qsizetype limit = 1024;
    if (font != m_titleLinesFont || m_titleLines.size() >= limit) {
        m_titleLines.clear();
        m_titleLinesFont = font;
    }
    const TitleLinesKey key{content.title, content.name.has_value(), width};
    auto found = m_titleLines.constFind(key);
    if (found == m_titleLines.cend()) {
        found = m_titleLines.insert(key, titleLines(content, font, width));
    }
    return *found;
}

void LibraryRowDelegate::forgetTitleLines() {
    m_titleLines = {};
}

LibraryRowDelegate::Geometry LibraryRowDelegate::geometry(const LibraryRowContent& content, const QFont& font,
                                                          const QRect& rect) const {
    Geometry geometry;
    const QRect inner =
        rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const int columnLeft = inner.left() + thumbnailSize.width() + columnSpacing;
    const int columnWidth = std::max(1, inner.right() + 1 - minimumTrailingSpace - columnLeft);

    const Metrics& metrics = metricsFor(font);
    geometry.captionHeight = metrics.captionHeight;
    geometry.titleLineHeight = metrics.titleLineHeight;
    geometry.titleLines = rememberedTitleLines(content, font, columnWidth);
    if (content.name) {
        geometry.nameHeight = metrics.nameHeight;
    }
    const int height = columnHeight(metrics, content.name.has_value(), geometry.titleLines.size(),
                                    !content.semanticValues.isEmpty());
    geometry.columnHeight = height;

    const int contentHeight = std::max(thumbnailSize.height(), height);
    const int top = inner.top() + std::max(0, (inner.height() - contentHeight) / 2);
    geometry.thumbnail =
        QRect(QPoint(inner.left(), top + (contentHeight - thumbnailSize.height()) / 2), thumbnailSize);
    geometry.column = QRect(columnLeft, top + (contentHeight - height) / 2, columnWidth, height);
    return geometry;
}

int LibraryRowDelegate::textColumnWidth(const QStyleOptionViewItem& option) {
    int width = option.rect.width();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
        width = view->viewport()->width();
    }
    return width;
}

QSize LibraryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Asked for every rendered row at each layout of the list: its view holds the heights.
    if (const auto* view = qobject_cast<const LibraryListView*>(option.widget);
        view != nullptr && view->libraryModel() != nullptr && index.model() == view->libraryModel()) {
        return QSize(view->viewport()->width(), view->rowHeight(option, index.row()));
    }
    const LibraryListModel* model = listModel(index);
    if (model == nullptr) {
        return QStyledItemDelegate::sizeHint(option, index);
    }
    return QSize(textColumnWidth(option), rowHeight(option, model->contentAt(index.row())));
}

int LibraryRowDelegate::rowHeight(const QStyleOptionViewItem& option,
                                  const LibraryRowContent& content) const {
    return rowHeightFor(geometry(content, option.font, QRect(0, 0, textColumnWidth(option), 0)).columnHeight);
}

int LibraryRowDelegate::estimatedRowHeight(const QStyleOptionViewItem& option,
                                           const LibraryRowShape& shape) const {
    const Metrics& metrics = metricsFor(option.font);
    const int columnWidth = textColumnWidth(option) - 2 * horizontalPadding - thumbnailSize.width() -
                            columnSpacing - minimumTrailingSpace;
    const bool wraps = !shape.named && shape.titleLength * metrics.averageCharWidth > columnWidth;
    return rowHeightFor(columnHeight(metrics, shape.named, wraps ? titleLineLimit : 1, shape.semanticLine));
}

void LibraryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const LibraryListModel* model = listModel(index);
    if (model == nullptr) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const LibraryRowContent& content = model->contentAt(index.row());
    const QPalette& palette = option.palette;
    const QColor tint = palette.color(QPalette::Highlight);
    const QColor primary = palette.color(QPalette::WindowText);
    const QColor secondary = SemanticColors::secondaryText(palette);
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(LibraryListModel::SelectedRole).toBool()) {
        QPainterPath background;
        background.addRoundedRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), selectionRadius,
                                  selectionRadius);
        painter->fillPath(background, SemanticColors::withAlpha(tint, 0.20));
        painter->setPen(QPen(SemanticColors::withAlpha(Qt::white, 0.13), 0.7));
        painter->drawPath(background);
    }

    // The row is laid out left to right and mirrored as a whole for a right-to-left language.
    const auto place = [&option](const QRect& rect) {
        return QStyle::visualRect(option.direction, option.rect, rect);
    };
    const Qt::Alignment leading =
        Qt::AlignAbsolute | (option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    // What the user copied or named reads in its own direction (an English sentence keeps
    // its full stop at its end in an Arabic window); the row's alignment stays leading.
    const auto ownDirection = [](const QString& text) {
        return text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    };

    const Geometry layout = geometry(content, option.font, option.rect);
    paintThumbnail(painter, place(layout.thumbnail), content, option);

    const QFont caption = captionFont(option.font);
    const QFontMetrics captionMetrics(caption);
    const int symbolSize = captionSymbolSize(caption);
    const auto symbolAt = [&](const QPoint& topLeft) {
        return place(QRect(topLeft, QSize(symbolSize, symbolSize))).topLeft();
    };
    int y = layout.column.top();
    const int left = layout.column.left();
    const int width = layout.column.width();

    if (content.name) {
        const QFont name = nameFont(option.font);
        const QPixmap tag = tintedSymbol(QStringLiteral("tag"), symbolSize, secondary, ratio);
        painter->drawPixmap(symbolAt(QPoint(left, y + (layout.nameHeight - symbolSize) / 2)), tag);
        const int nameLeft = left + symbolSize + metaSpacing;
        painter->setFont(name);
        painter->setPen(primary);
        painter->drawText(
            place(QRect(nameLeft, y, width - (nameLeft - left), layout.nameHeight)),
            int(leading | Qt::AlignVCenter) | ownDirection(*content.name),
            QFontMetrics(name).elidedText(*content.name, Qt::ElideRight, width - (nameLeft - left)));
        y += layout.nameHeight + lineSpacing;
    }

    painter->setFont(option.font);
    painter->setPen(content.name ? secondary : primary);
    const int titleDirection = ownDirection(layout.titleLines.join(QLatin1Char(' ')));
    for (const QString& line : layout.titleLines) {
        painter->drawText(place(QRect(left, y, width, layout.titleLineHeight)),
                          int(leading | Qt::AlignVCenter) | titleDirection, line);
        y += layout.titleLineHeight;
    }

    painter->setFont(caption);
    painter->setPen(secondary);
    if (!content.semanticValues.isEmpty()) {
        y += lineSpacing;
        painter->drawText(place(QRect(left, y, width, layout.captionHeight)), leading | Qt::AlignVCenter,
                          captionMetrics.elidedText(content.semanticLine(), Qt::ElideRight, width));
        y += layout.captionHeight;
    }

    y += lineSpacing;
    int x = left;
    const int right = left + width;
    painter->drawPixmap(symbolAt(QPoint(x, y + (layout.captionHeight - symbolSize) / 2)),
                        tintedSymbol(content.symbol, symbolSize, secondary, ratio));
    x += symbolSize + metaSpacing - 1;
    const QLocale locale = option.widget != nullptr ? option.widget->locale() : QLocale();
    QStringList words = metaWords(content, locale);
    words.prepend(content.kindLabel);
    for (const QString& word : std::as_const(words)) {
        if (x >= right) {
            break;
        }
        const QString shown = captionMetrics.elidedText(word, Qt::ElideRight, right - x);
        painter->drawText(place(QRect(x, y, right - x, layout.captionHeight)), leading | Qt::AlignVCenter,
                          shown);
        x += captionMetrics.horizontalAdvance(shown) + metaSpacing;
    }
    painter->restore();
}

void LibraryRowDelegate::paintThumbnail(QPainter* painter, const QRect& frame,
                                        const LibraryRowContent& content,
                                        const QStyleOptionViewItem& option) const {
    QPainterPath clip;
    clip.addRoundedRect(QRectF(frame), thumbnailRadius, thumbnailRadius);
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    if (content.imagePath) {
        const QSize pixels(qRound(frame.width() * ratio), qRound(frame.height() * ratio));
        const LibraryImageCache::Lookup lookup =
            m_images.image(*content.imagePath, pixels, LibraryImageCache::Fit::fill);
        if (lookup.state == LibraryImageCache::State::ready) {
            painter->save();
            painter->setClipPath(clip);
            painter->drawImage(QRectF(frame), lookup.image);
            painter->restore();
            return;
        }
    }
    // The symbol tile: also while the image is being read, for an unreadable one and for
    // one too large to show.
    const SymbolTile tile{content.symbol, option.palette.color(QPalette::Highlight), thumbnailRadius,
                          tileSymbolSize};
    tile.paint(*painter, frame);
}

} // namespace corvalo
