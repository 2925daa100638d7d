#pragma once

#include "Capture/DocumentOutputFormat.h"
#include "Models/RecognizedTable.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace corvalo {

// Renders a recognised table as one text to paste into a spreadsheet, a document, a web
// page or a program. Pure: reads only its arguments, any thread.
//
// Lines are separated by a single line feed; no rendering starts or ends with one. Rows
// are written with exactly their own cells, except Markdown (padded to the widest row)
// and the object form of JSON (one member per header cell).
class DocumentFormatter {
public:
    DocumentFormatter() = delete;

    static QString format(const RecognizedTable& table, DocumentOutputFormat format);

private:
    using Rows = QList<QStringList>;

    static QString plainText(const Rows& rows);
    static QString tsv(const Rows& rows);
    static QString csv(const Rows& rows);
    static QString markdown(const Rows& rows);
    static QString json(const Rows& rows);
    static QString html(const Rows& rows);
    static QString xml(const Rows& rows);
};

} // namespace corvalo
