#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace corvalo {

// The editor's tool icons, drawn here so that every desktop theme shows the same shapes:
// "cursorarrow", "textformat", "circle", "square", "square.fill", "pencil.tip",
// "arrow.right", "arrow.left.and.right", "line.diagonal", "plus", "chevron.left",
// "chevron.right", "trash", "arrow.uturn.backward", "arrow.uturn.forward". A disabled
// control shows the shape faded, the same for every icon and every style.
QIcon annotationToolIcon(const QString& symbol, const QColor& color);

} // namespace corvalo
