#include "UI/TextLineLimit.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>

namespace corvalo {

QString textLimitedToLines(const QString& text, const QFont& font, int width, int lines) {
    if (lines <= 0 || width <= 0) {
        return {};
    }
    QString wrappable = text;
    wrappable.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(wrappable, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList shown;
    bool cut = false;
    for (int index = 0;; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        if (index == lines - 1) {
            const QString rest = wrappable.mid(line.textStart());
            const QString lineText = rest.left(line.textLength());
            cut = line.textStart() + line.textLength() < wrappable.size();
            if (cut) {
                // The last line takes what remains of the text, shortened to fit.
                QString remaining = rest;
                remaining.replace(QChar::LineSeparator, QLatin1Char(' '));
                shown.append(QFontMetrics(font).elidedText(remaining.trimmed(), Qt::ElideRight, width));
            } else {
                shown.append(lineText);
            }
            break;
        }
        shown.append(wrappable.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    for (QString& line : shown) {
        if (line.endsWith(QChar::LineSeparator)) {
            line.chop(1);
        }
        line = line.trimmed();
    }
    return shown.join(QLatin1Char('\n'));
}

} // namespace corvalo
