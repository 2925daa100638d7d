#pragma once

#include <QWidget>

namespace corvalo {

// A widget with texts and colours of its own: it looks its texts up again when the
// display language changes (its root's locale) and recolours itself when the palette
// changes. Subclasses call both once when they are built.
class LocalizedWidget : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    virtual void retranslate() {}
    virtual void applyColors() {}
    void changeEvent(QEvent* event) override;
};

} // namespace corvalo
