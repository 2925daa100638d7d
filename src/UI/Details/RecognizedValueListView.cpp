#include "UI/Details/RecognizedValueListView.h"

#include "UI/Library/ActionButton.h"
#include "UI/TextLineLimit.h"

#include <QLabel>

#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace corvalo {

namespace {

constexpr int defaultWidth = 240;

// A value's button: the value on at most two lines, the second cut with "…" when the value
// needs more, broken anywhere so that a long address never widens the list.
class ValueButton : public ActionButton {
public:
    ValueButton(const RecognizedValueButton& value, QWidget* parent)
        : ActionButton(ActionButtonLabel{value.value, RecognizedValueButton::symbol(), value.keyHint, true},
                       DetailButtonStyle::bordered, parent),
          m_value(value.value) {
        setAccessibleName(value.accessibilityLabel);
        setToolTip(value.value);
        limitTitle(defaultWidth);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        ActionButton::resizeEvent(event);
        limitTitle(titleLabel()->width());
    }

private:
    void limitTitle(int width) {
        if (width <= 0) {
            return;
        }
        const QString lines =
            textLimitedToLines(m_value, titleLabel()->font(), width, RecognizedValueButton::maximumLines);
        if (titleLabel()->text() != lines) {
            titleLabel()->setText(lines);
        }
    }

    QString m_value;
};

} // namespace

RecognizedValueListView::RecognizedValueListView(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    viewport()->setAutoFillBackground(false);
}

void RecognizedValueListView::setList(const RecognizedValueList& list) {
    if (list == m_list && widget() != nullptr) {
        return;
    }
    m_list = list;
    m_buttons.clear();
    m_shortcuts.clear();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(RecognizedValueList::spacing));
    for (const RecognizedValueButton& value : list.buttons) {
        auto* button = new ValueButton(value, content);
        const QString text = value.value;
        connect(button, &QAbstractButton::clicked, this, [this, text] { Q_EMIT valueActivated(text); });
        for (const QKeySequence& keys : value.shortcuts) {
            // The pane's own keys: they work wherever the focus is in the panel's window.
            auto* shortcut = new QShortcut(keys, button);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
            m_shortcuts.append(shortcut);
        }
        column->addWidget(button);
        m_buttons.append(button);
    }
    column->addStretch(1);
    setWidget(content); // deletes the previous buttons and their keys
    content->setAutoFillBackground(false);
    setMaximumHeight(int(list.height));
    updateGeometry();
}

int RecognizedValueListView::heightForWidth(int width) const {
    if (widget() == nullptr) {
        return 0;
    }
    // The scroll area scrolls whenever the buttons' least height exceeds its own, so a
    // list that fits is given that much.
    const int content =
        std::max(widget()->layout()->totalHeightForWidth(width), widget()->minimumSizeHint().height());
    return std::min(content, int(m_list.height));
}

QSize RecognizedValueListView::sizeHint() const {
    return {defaultWidth, heightForWidth(defaultWidth)};
}

QSize RecognizedValueListView::minimumSizeHint() const {
    return {0, heightForWidth(defaultWidth)};
}

} // namespace corvalo
