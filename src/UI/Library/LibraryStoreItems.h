#pragma once

#include "UI/Library/LibraryDefaultItems.h"
#include "UI/Library/LibraryItem.h"
#include "UI/Library/LibraryItemCatalog.h"

#include <QList>
#include <QObject>

namespace corvalo {

class ClipboardStore;
class ScreenshotStore;
class SnippetStore;

// The library's items as the three history stores hold them at the moment of the call,
// and one signal for a change in any of the stores. The stores must outlive it.
//
// updateDefaultItems keeps one search's default list in step with the stores, changing
// only the items of the records each store change touched.
class LibraryStoreItems : public QObject {
    Q_OBJECT

public:
    LibraryStoreItems(const ClipboardStore& clipboardStore, const ScreenshotStore& screenshotStore,
                      const SnippetStore& snippetStore, QObject* parent = nullptr);

    QList<LibraryItem> makeAllItems();
    // Brings the search's default list up to the stores: the first call lists every
    // record, later ones follow only the stores that published a change since.
    void updateDefaultItems(LibrarySearch& search);

Q_SIGNALS:
    void entriesChanged();

private:
    const ClipboardStore& m_clipboardStore;
    const ScreenshotStore& m_screenshotStore;
    const SnippetStore& m_snippetStore;
    LibraryItemCatalog m_catalog;
    LibraryDefaultItems m_defaultItems;
    LibrarySearch* m_followingSearch = nullptr;
    bool m_changed[3] = {true, true, true}; // by LibraryItemKind
};

} // namespace corvalo
