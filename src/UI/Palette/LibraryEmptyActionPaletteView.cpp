#include "UI/Palette/LibraryEmptyActionPaletteView.h"

#include "UI/Details/DetailFonts.h"
#include "UI/KeyHint.h"
#include "UI/Library/ActionButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvalo {

LibraryEmptyActionPaletteView::LibraryEmptyActionPaletteView(LibraryEmptyActionPalette palette,
                                                             QWidget* parent)
    : PopoverOverlay(parent), m_palette(std::move(palette)),
      m_tutorial(new ActionButton(LibraryEmptyActionPalette::tutorialButtonLabel(),
                                  DetailButtonStyle::bordered, surface())) {
    const int padding = int(LibraryEmptyActionPalette::padding);
    auto* layout = new QVBoxLayout(surface());
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(int(LibraryEmptyActionPalette::spacing));

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(LibraryActionPalette::title(), surface());
    title->setFont(DetailFonts::headline(font()));
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(new KeyHint(LibraryEmptyActionPalette::headerKeyHint(), surface()), 0,
                      Qt::AlignVCenter);
    layout->addLayout(header);

    layout->addWidget(m_tutorial);
    connect(m_tutorial, &QAbstractButton::clicked, this, [this] { m_palette.click(); });
    updateSize();
}

void LibraryEmptyActionPaletteView::updateSize() {
    const int width = int(LibraryEmptyActionPalette::width);
    QLayout* layout = surface()->layout();
    setSurfaceSize(QSize(width, layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                            : layout->totalSizeHint().height()));
}

void LibraryEmptyActionPaletteView::changeEvent(QEvent* event) {
    PopoverOverlay::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateSize();
    }
}

} // namespace corvalo
