#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace corvalo::testing {

// Screens of real widgets in English, as a desktop shows them: the widgets are laid out
// and painted offscreen by the running QApplication, with the style's own icons.

inline QFont desktopFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    return font;
}

// The widget painted at its size, at scale 1.
inline QImage grabbedImage(QWidget& widget, const QSize& size) {
    widget.setFont(desktopFont());
    widget.resize(size);
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    QApplication::processEvents();
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    widget.hide();
    return image;
}

inline QTableWidget* filledTable(const QStringList& header, const QList<QStringList>& rows,
                                 const QList<QIcon>& firstColumnIcons = {}) {
    auto* table = new QTableWidget(int(rows.size()), int(header.size()));
    table->setHorizontalHeaderLabels(header);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (qsizetype row = 0; row < rows.size(); ++row) {
        for (qsizetype column = 0; column < rows.at(row).size(); ++column) {
            auto* item = new QTableWidgetItem(rows.at(row).at(column));
            if (column == 0 && !firstColumnIcons.isEmpty()) {
                item->setIcon(firstColumnIcons.at(row % firstColumnIcons.size()));
            }
            table->setItem(int(row), int(column), item);
        }
    }
    table->selectRow(2);
    return table;
}

// A file browser of 1200×700: a menu bar, a toolbar of icons with their labels and a
// search field, a list of places with icons, a table of files with icons, and a status bar.
inline QImage fileBrowserWindowImage() {
    QStyle* style = QApplication::style();
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("File"));
    window.menuBar()->addMenu(QStringLiteral("Edit"));
    window.menuBar()->addMenu(QStringLiteral("View"));
    window.menuBar()->addMenu(QStringLiteral("Go"));
    window.menuBar()->addMenu(QStringLiteral("Bookmarks"));
    window.menuBar()->addMenu(QStringLiteral("Help"));
    QToolBar* toolbar = window.addToolBar(QStringLiteral("Main"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setIconSize(QSize(24, 24));
    const QList<std::pair<QStyle::StandardPixmap, QString>> tools{
        {QStyle::SP_ArrowBack, "Back"},
        {QStyle::SP_ArrowForward, "Forward"},
        {QStyle::SP_ArrowUp, "Up"},
        {QStyle::SP_BrowserReload, "Reload"},
        {QStyle::SP_FileDialogNewFolder, "New Folder"},
        {QStyle::SP_DialogSaveButton, "Save"},
        {QStyle::SP_TrashIcon, "Delete"},
        {QStyle::SP_FileDialogDetailedView, "Details"},
        {QStyle::SP_FileDialogListView, "Icons"}};
    for (const auto& [icon, label] : tools) {
        toolbar->addAction(style->standardIcon(icon), label);
    }
    toolbar->addSeparator();
    auto* search = new QLineEdit;
    search->setPlaceholderText(QStringLiteral("Search files"));
    search->setMaximumWidth(260);
    toolbar->addWidget(search);

    auto* places = new QListWidget;
    places->setIconSize(QSize(20, 20));
    const QList<std::pair<QStyle::StandardPixmap, QString>> placeItems{
        {QStyle::SP_DirHomeIcon, "Home"},
        {QStyle::SP_DesktopIcon, "Desktop"},
        {QStyle::SP_DirIcon, "Documents"},
        {QStyle::SP_DirIcon, "Downloads"},
        {QStyle::SP_DirIcon, "Music"},
        {QStyle::SP_DirIcon, "Pictures"},
        {QStyle::SP_DirIcon, "Videos"},
        {QStyle::SP_TrashIcon, "Trash"},
        {QStyle::SP_DriveHDIcon, "Data (512 GB)"},
        {QStyle::SP_DriveNetIcon, "Network"},
        {QStyle::SP_ComputerIcon, "Other Locations"}};
    for (const auto& [icon, label] : placeItems) {
        places->addItem(new QListWidgetItem(style->standardIcon(icon), label));
    }
    places->setCurrentRow(2);

    const QList<QStringList> files{{"Projects", "12 items", "Folder", "Mar 14, 09:12"},
                                   {"Receipts", "48 items", "Folder", "Mar 2, 17:40"},
                                   {"Annual report 2024.pdf", "2.4 MB", "PDF document", "Mar 14, 11:05"},
                                   {"Budget forecast.xlsx", "86.1 kB", "Spreadsheet", "Mar 13, 16:22"},
                                   {"Meeting notes.txt", "4.2 kB", "Plain text", "Mar 13, 10:01"},
                                   {"Invoice 2024-118.pdf", "312.5 kB", "PDF document", "Mar 12, 08:47"},
                                   {"Team photo.jpg", "3.8 MB", "JPEG image", "Mar 11, 19:30"},
                                   {"Presentation draft.odp", "1.1 MB", "Presentation", "Mar 10, 14:15"},
                                   {"backup_config.json", "2.0 kB", "JSON document", "Mar 9, 22:03"},
                                   {"Contract signed.pdf", "540.9 kB", "PDF document", "Mar 8, 12:00"},
                                   {"install.sh", "1.3 kB", "Shell script", "Mar 7, 09:55"},
                                   {"Travel plans May.docx", "27.4 kB", "Document", "Mar 6, 18:20"},
                                   {"logo-final.png", "148.0 kB", "PNG image", "Mar 5, 13:44"},
                                   {"Readme.md", "6.7 kB", "Markdown", "Mar 4, 07:32"},
                                   {"archive-2023.tar.gz", "1.9 GB", "Archive", "Feb 28, 23:59"}};
    const QList<QIcon> fileIcons{style->standardIcon(QStyle::SP_DirIcon),
                                 style->standardIcon(QStyle::SP_DirIcon),
                                 style->standardIcon(QStyle::SP_FileIcon)};
    QList<QIcon> iconPerRow;
    for (qsizetype row = 0; row < files.size(); ++row) {
        iconPerRow.append(fileIcons.at(std::min<qsizetype>(row, 2)));
    }
    QTableWidget* table = filledTable({"Name", "Size", "Type", "Modified"}, files, iconPerRow);
    table->setShowGrid(false);
    table->setIconSize(QSize(16, 16));
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->setColumnWidth(1, 110);
    table->setColumnWidth(2, 150);
    table->setColumnWidth(3, 150);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("  Home  ›  Documents  ›  Work")));
    layout->addWidget(table);
    auto* splitter = new QSplitter;
    splitter->addWidget(places);
    splitter->addWidget(content);
    splitter->setSizes({240, 960});
    window.setCentralWidget(splitter);
    window.statusBar()->showMessage(QStringLiteral("15 items, 1 selected (86.1 kB), 212.4 GB free"));
    return grabbedImage(window, QSize(1200, 700));
}

// A table of 1600×900: a header and 30 rows of names, dates, amounts and states, with
// alternating rows and a grid.
inline QImage invoiceTableImage() {
    const QStringList customers{"Acme Corporation", "Globex Ltd",        "Initech", "Umbrella Health",
                                "Stark Industries", "Wayne Enterprises", "Hooli",   "Vandelay Imports"};
    const QStringList states{"Paid", "Open", "Overdue", "Draft"};
    const QStringList owners{"Alice Martin", "Bob Chen", "Carol Diaz", "Dan Evans"};
    const QStringList notes{"Net 30", "Partial payment received", "Reminder sent", "", "Discount 5 %"};
    QList<QStringList> rows;
    for (int row = 0; row < 30; ++row) {
        const double amount = 120.0 + row * 317.25 + (row % 7) * 41.5;
        rows.append({QStringLiteral("INV-2024-%1").arg(1040 + row), customers.at(row % customers.size()),
                     QStringLiteral("2024-%1-%2")
                         .arg(1 + row % 12, 2, 10, QLatin1Char('0'))
                         .arg(1 + row % 28, 2, 10, QLatin1Char('0')),
                     QStringLiteral("2024-%1-%2")
                         .arg(2 + row % 11, 2, 10, QLatin1Char('0'))
                         .arg(1 + row % 28, 2, 10, QLatin1Char('0')),
                     QString::number(amount, 'f', 2), QString::number(amount * 0.19, 'f', 2),
                     QString::number(amount * 1.19, 'f', 2), states.at(row % states.size()),
                     owners.at(row % owners.size()), notes.at(row % notes.size())});
    }
    std::unique_ptr<QTableWidget> table(filledTable(
        {"Invoice", "Customer", "Issued", "Due", "Amount", "Tax", "Total", "Status", "Owner", "Notes"},
        rows));
    table->horizontalHeader()->setStretchLastSection(true);
    for (int column = 0; column < 9; ++column) {
        table->setColumnWidth(column, column == 1 ? 200 : 140);
    }
    return grabbedImage(*table, QSize(1600, 900));
}

} // namespace corvalo::testing
