#pragma once

#include <QFrame>

#include <optional>

class QPlainTextEdit;

namespace corvalo {

// A plain text editor lying in a quiet rounded well, optionally edged with a hairline. It
// either takes the height it is given or, with a growth range, follows its text's height
// from a minimum to a maximum number of lines and scrolls beyond that.
class RoundedTextWell : public QFrame {
    Q_OBJECT

public:
    RoundedTextWell(int padding, qreal cornerRadius, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    void setEdged(bool edged);
    void setGrowth(int minimumLines, int maximumLines, int minimumHeight);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Growth {
        int minimumLines;
        int maximumLines;
        int minimumHeight;
    };

    QPlainTextEdit* m_editor;
    int m_padding;
    qreal m_cornerRadius;
    bool m_edged = false;
    std::optional<Growth> m_growth;
};

} // namespace corvalo
