#pragma once

#include "UI/Details/TagChipLayout.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QAbstractButton;

namespace corvalo {

// An item's tags as capsule chips that wrap over at most three rows; the tags that do not
// fit are summed up in an overflow chip "+N". Every chip opens the item's details.
class TagChipsView : public QWidget {
    Q_OBJECT

public:
    explicit TagChipsView(QWidget* parent = nullptr);

    void setTags(const QStringList& tags);
    const QStringList& tags() const { return m_tags; }

    // What is shown at the current width: the visible tags, then the overflow chip.
    const TagChipFit& fit() const { return m_fit; }
    QList<QAbstractButton*> chips() const { return m_chips; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void editRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TagChipFit fitFor(std::optional<qreal> width) const;
    void arrange();

    QStringList m_tags;
    TagChipFit m_fit;
    QList<QAbstractButton*> m_chips;
};

} // namespace corvalo
