#pragma once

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
class LibraryStoreItems : public QObject {
    Q_OBJECT

public:
    LibraryStoreItems(const ClipboardStore& clipboardStore, const ScreenshotStore& screenshotStore,
                      const SnippetStore& snippetStore, QObject* parent = nullptr);

    QList<LibraryItem> makeAllItems();

Q_SIGNALS:
    void entriesChanged();

private:
    const ClipboardStore& m_clipboardStore;
    const ScreenshotStore& m_screenshotStore;
    const SnippetStore& m_snippetStore;
    LibraryItemCatalog m_catalog;
};

} // namespace corvalo
