#pragma once

#include <QLabel>

namespace corvalo {

// A plain-text label that shows its text in at most a given number of lines of its
// current width, wrapped at word boundaries, the last line ending in "…" when text was
// left out. Its height follows the lines shown; its ideal width is that of the text on
// as few lines as its own line breaks allow.
class LineLimitedLabel : public QLabel {
    Q_OBJECT

public:
    explicit LineLimitedLabel(int lines, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return m_fullText; }
    void setLineLimit(int lines);
    // The width the whole text needs without wrapping.
    int idealWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString shownText(int width) const;
    void reflow();

    QString m_fullText;
    int m_lines;
};

} // namespace corvalo
