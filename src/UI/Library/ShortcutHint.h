#pragma once

#include <QWidget>

class QLabel;

namespace corvalo {

class KeyHint;

// A caption in the secondary colour followed by the key badge that does it ("Use ↩").
class ShortcutHint : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 5;

    ShortcutHint(const QString& label, const QString& key, QWidget* parent = nullptr);

    QString label() const;
    void setLabel(const QString& label);
    QString key() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    QLabel* m_label;
    KeyHint* m_key;
};

} // namespace corvalo
