#pragma once

#include "UI/Library/LocalizedWidget.h"

class QLabel;

namespace corvalo {

// The tutorial's last step above the list: bring the practice note back by selecting it
// and pressing Return. The panel shows it only at that step of a guided library.
class OnboardingRecopyBanner : public LocalizedWidget {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 16;
    static constexpr int symbolFrame = 32;

    explicit OnboardingRecopyBanner(QWidget* parent = nullptr);

    QString title() const;
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void retranslate() override;
    void applyColors() override;

private:
    QLabel* m_symbol;
    QLabel* m_title;
    QLabel* m_step;
    QLabel* m_message;
};

} // namespace corvalo
