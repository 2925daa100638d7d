#pragma once

#include "Models/ImageAnnotation.h"

#include <QToolButton>

class QColorDialog;

namespace corvalo {

// A colour swatch bound to one colour of the editor. Clicking it, or raising its open
// request, makes it the one well the shared colour dialog (without alpha) drives; a
// colour picked there is reported while the well is enabled.
class ImageAnnotationColorWell : public QToolButton {
    Q_OBJECT

public:
    explicit ImageAnnotationColorWell(int openRequest, QWidget* parent = nullptr);
    ~ImageAnnotationColorWell() override;

    void setColor(const ImageAnnotationColor& color);
    ImageAnnotationColor color() const { return m_color; }
    // Opens the dialog once per change of the counter, and only while enabled.
    void applyOpenRequest(int openRequest);
    void setWellEnabled(bool enabled);
    bool isActive() const;
    void activate();
    void deactivate();

    // The dialog every well shares.
    static QColorDialog& sharedDialog();

Q_SIGNALS:
    void colorPicked(const corvalo::ImageAnnotationColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImageAnnotationColor m_color = ImageAnnotationColor::standardRed();
    int m_lastOpenRequest;
    QMetaObject::Connection m_dialogConnection;
};

} // namespace corvalo
