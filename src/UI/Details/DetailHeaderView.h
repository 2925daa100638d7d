#pragma once

#include "UI/Details/DetailPaneElements.h"

#include <QWidget>

class QLabel;

namespace corvalo {

class DetailTextItem;

// The line at the top of a detail pane: the item's symbol and source (or kind), the kept
// mark when the item is named, tagged or noted, and the date.
class DetailHeaderView : public QWidget {
    Q_OBJECT

public:
    explicit DetailHeaderView(QWidget* parent = nullptr);

    void setHeader(const DetailHeader& header);
    const DetailHeader& header() const { return m_header; }

    QString titleText() const;
    QString dateText() const;
    bool showsKeptMark() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    DetailHeader m_header;
    DetailTextItem* m_title;
    QLabel* m_kept;
    QLabel* m_date;
};

} // namespace corvalo
