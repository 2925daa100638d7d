#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QPlainTextEdit;

namespace corvalo {

// An item's text, selectable and read-only, in a scroll area on a quiet rounded fill. The
// text is replaced only when it changed, so a redraw keeps the scroll position and the
// selection; a new text shows from the top. A very long text shows its beginning only, so
// laying it out never holds up the panel; the whole text is still what the actions use.
class ReadOnlyHistoryTextView : public QWidget {
    Q_OBJECT

public:
    struct Look {
        int inset = 16;
        qreal fillOpacity = 0.35; // of the quaternary fill; 0 for none
        qreal cornerRadius = 12;
        // At most this high, else as high as the text needs; absent: takes the height
        // it is given.
        std::optional<int> maximumHeight;
    };

    // The most of a text the view lays out.
    static constexpr qsizetype previewLimit = 20000;

    explicit ReadOnlyHistoryTextView(const Look& look, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    // What the view shows: the text, or its first `previewLimit` characters (never half a
    // character) followed by a line with "…".
    static QString previewText(const QString& text);
    // At most this high, else as high as the text needs.
    void setMaximumTextHeight(int height);

    QPlainTextEdit* textEdit() const { return m_edit; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Look m_look;
    QString m_text;
    QPlainTextEdit* m_edit;
};

} // namespace corvalo
