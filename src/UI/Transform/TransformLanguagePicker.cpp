#include "UI/Transform/TransformLanguagePicker.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace corvalo {

namespace {

// A pop-up that remembers when its menu last closed.
class LanguagePopUp : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override {
        m_open = true;
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        m_open = false;
        m_closed.start();
    }
    bool isOrWasJustOpen() const { return m_open || (m_closed.isValid() && m_closed.elapsed() < 250); }

private:
    bool m_open = false;
    QElapsedTimer m_closed;
};

} // namespace

TransformLanguagePicker::TransformLanguagePicker(const QString& name, const QString& glyph,
                                                 const QString& badgeHelp, bool showsName, int popUpWidth,
                                                 QWidget* parent)
    : QWidget(parent), m_badge(new QPushButton(glyph, this)), m_popUp(new LanguagePopUp(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(showsName ? 8 : 4);
    auto* inner = new QHBoxLayout();
    inner->setSpacing(6);
    if (showsName) {
        auto* label = new QLabel(name, this);
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
        label->setForegroundRole(QPalette::PlaceholderText);
        inner->addWidget(label);
    }
    // The badge: the glyph always reads left to right.
    m_badge->setLayoutDirection(Qt::LeftToRight);
    m_badge->setFocusPolicy(Qt::NoFocus);
    m_badge->setFlat(true);
    m_badge->setToolTip(badgeHelp);
    m_badge->setAccessibleName(name + QLatin1Char(' ') + glyph);
    m_badge->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: palette(highlight); border-radius: 5px;"
                       " padding: 3px 7px; font-weight: bold; font-family: monospace; }"));
    inner->addWidget(m_badge);
    row->addLayout(inner);
    m_popUp->setFixedWidth(popUpWidth);
    m_popUp->setAccessibleName(name);
    m_popUp->setToolTip(name + QStringLiteral(" (") + glyph + QLatin1Char(')'));
    row->addWidget(m_popUp);
    connect(m_badge, &QPushButton::clicked, this, &TransformLanguagePicker::openMenu);
    connect(m_popUp, &QComboBox::activated, this, [this](int index) {
        const QVariant code = m_popUp->itemData(index);
        if (code.typeId() == QMetaType::QString) {
            Q_EMIT selectionChosen(code.toString());
        }
    });
}

void TransformLanguagePicker::setOptions(const QList<Option>& options) {
    if (options == m_options) {
        return;
    }
    const QString selected = selection();
    const QSignalBlocker block(m_popUp);
    m_options = options;
    m_popUp->clear();
    for (const Option& option : options) {
        m_popUp->addItem(option.title, option.code);
    }
    setSelection(selected);
}

void TransformLanguagePicker::setSelection(const QString& code) {
    const int index = m_popUp->findData(code);
    if (index >= 0 && index != m_popUp->currentIndex()) {
        const QSignalBlocker block(m_popUp);
        m_popUp->setCurrentIndex(index);
    }
}

QString TransformLanguagePicker::selection() const {
    return m_popUp->currentData().toString();
}

void TransformLanguagePicker::openMenu() {
    // On the next turn of the event loop, and only while the panel is on screen.
    QPointer<QComboBox> popUp(m_popUp);
    QTimer::singleShot(0, m_popUp, [popUp] {
        if (popUp && popUp->window()->isVisible()) {
            popUp->showPopup();
        }
    });
}

bool TransformLanguagePicker::menuIsOrWasJustOpen() const {
    return static_cast<const LanguagePopUp*>(m_popUp)->isOrWasJustOpen();
}

} // namespace corvalo
