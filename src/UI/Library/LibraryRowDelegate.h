#pragma once

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

namespace corvalo {

class LibraryImageCache;
struct LibraryRowContent;
struct LibraryRowShape;

// Draws one row of the library list: the thumbnail (the item's image, or its symbol on a
// faintly tinted tile), the title (under the user's name when the item has one), the
// recognised values that matched the query, and a line with the kind or source
// application, an OCR mark and how long ago the item was active. The selected row lies
// on a tinted, outlined rounded background. Rows read their content from a
// LibraryListModel; images come from the cache as they are ready.
class LibraryRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int horizontalPadding = 9;
    static constexpr int verticalPadding = 7;
    static constexpr QSize thumbnailSize{46, 42};
    static constexpr qreal thumbnailRadius = 8;
    static constexpr int columnSpacing = 10;
    static constexpr int minimumTrailingSpace = 4;
    static constexpr int lineSpacing = 4;
    static constexpr int metaSpacing = 5;
    static constexpr qreal selectionRadius = 13;
    static constexpr int tileSymbolSize = 20;
    // Unnamed titles wrap onto a second line at most.
    static constexpr int titleLineLimit = 2;

    using Clock = std::function<QDateTime()>;

    // The cache must outlive the delegate.
    explicit LibraryRowDelegate(LibraryImageCache& images, QObject* parent = nullptr);

    // What "now" is for the meta line's relative date (the system clock unless set).
    void setClock(Clock clock) { m_clock = std::move(clock); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // In a LibraryListView, the height the view holds for the row (see rowHeight and
    // estimatedRowHeight); elsewhere the row's own.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The height of the row as drawn, its title laid out.
    int rowHeight(const QStyleOptionViewItem& option, const LibraryRowContent& content) const;
    // The height a row of that shape most likely has, without laying out its title: an
    // unnamed title takes a second line when its characters, at the font's average
    // width, would not fit on one.
    int estimatedRowHeight(const QStyleOptionViewItem& option, const LibraryRowShape& shape) const;

    // Lets go of the titles remembered for drawing: they are user text, and the records
    // they came from may be gone.
    void forgetTitleLines();
    qsizetype rememberedTitleCount() const { return m_titleLines.size(); }

    // The title's lines as drawn in a text column of that width.
    static QStringList titleLines(const LibraryRowContent& content, const QFont& font, int width);
    // The meta line's words after the kind label: "·", "OCR" (with recognised text), "·"
    // and the relative date.
    QStringList metaWords(const LibraryRowContent& content, const QLocale& locale) const;

private:
    struct Geometry;
    struct Metrics;
    Geometry geometry(const LibraryRowContent& content, const QFont& font, const QRect& rect) const;
    // titleLines, remembered for the rows drawn lately: a row is laid out for its height,
    // then drawn at every paint, and shaping its title is the dearest part of either.
    QStringList rememberedTitleLines(const LibraryRowContent& content, const QFont& font, int width) const;
    // The text column's height for a row with these lines.
    static int columnHeight(const Metrics& metrics, bool named, qsizetype titleLineCount, bool semanticLine);
    static int rowHeightFor(int columnHeight);
    const Metrics& metricsFor(const QFont& font) const;
    static int textColumnWidth(const QStyleOptionViewItem& option);
    void paintThumbnail(QPainter* painter, const QRect& frame, const LibraryRowContent& content,
                        const QStyleOptionViewItem& option) const;

    LibraryImageCache& m_images;
    Clock m_clock;
    // The line heights of the last font asked for: estimates come for every row of a list.
    mutable std::shared_ptr<const Metrics> m_metrics;
    struct TitleLinesKey {
        QString title;
        bool named = false;
        int width = 0;
        friend bool operator==(const TitleLinesKey&, const TitleLinesKey&) = default;
        friend size_t qHash(const TitleLinesKey& key, size_t seed) {
            return qHashMulti(seed, key.title, key.named, key.width);
        }
    };
    mutable QFont m_titleLinesFont;
    mutable QHash<TitleLinesKey, QStringList> m_titleLines;
};

} // namespace corvalo
