#pragma once

#include <QWidget>

class QLabel;

namespace corvalo {

// A text with its symbol in front, as the titles of the palette's composer and of the
// sheets show them. A symbol the program has no image for takes no room.
class SymbolTextLabel : public QWidget {
    Q_OBJECT

public:
    SymbolTextLabel(const QString& symbol, const QString& text, const QFont& font, QWidget* parent = nullptr);

    QLabel* text() const { return m_text; }
    // The colour of both the symbol and the text.
    void setColor(const QColor& color);

private:
    QString m_symbol;
    QLabel* m_icon;
    QLabel* m_text;
};

} // namespace corvalo
