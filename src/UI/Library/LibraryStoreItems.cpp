#include "UI/Library/LibraryStoreItems.h"

#include "Capture/ScreenshotStore.h"
#include "Clipboard/ClipboardStore.h"
#include "Persistence/SnippetStore.h"

namespace corvalo {

LibraryStoreItems::LibraryStoreItems(const ClipboardStore& clipboardStore,
                                     const ScreenshotStore& screenshotStore, const SnippetStore& snippetStore,
                                     QObject* parent)
    : QObject(parent), m_clipboardStore(clipboardStore), m_screenshotStore(screenshotStore),
      m_snippetStore(snippetStore) {
    connect(&clipboardStore, &ClipboardStore::entriesChanged, this, &LibraryStoreItems::entriesChanged);
    connect(&screenshotStore, &ScreenshotStore::entriesChanged, this, &LibraryStoreItems::entriesChanged);
    connect(&snippetStore, &SnippetStore::entriesChanged, this, &LibraryStoreItems::entriesChanged);
}

QList<LibraryItem> LibraryStoreItems::makeAllItems() {
    return m_catalog.makeAllItems(m_clipboardStore.entries(), m_screenshotStore.entries(),
                                  m_snippetStore.entries());
}

} // namespace corvalo
