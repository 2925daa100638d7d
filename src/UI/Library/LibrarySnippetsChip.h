#pragma once

#include <QAbstractButton>

class QLabel;

namespace corvalo {

class KeyHint;

// The chip the header shows while the panel lists only the snippets: the snippet symbol,
// "Snippets", a small cross and the key that opens the snippets. Clicking it goes back to
// the whole library. It never takes the focus from the search field.
class LibrarySnippetsChip : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int spacing = 6;

    explicit LibrarySnippetsChip(QWidget* parent = nullptr);

    void setKey(const QString& key);
    QString key() const;
    QString title() const;
    KeyHint* keyHint() const { return m_key; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void applyColors();

    QLabel* m_symbol;
    QLabel* m_title;
    QLabel* m_cross;
    KeyHint* m_key;
};

} // namespace corvalo
