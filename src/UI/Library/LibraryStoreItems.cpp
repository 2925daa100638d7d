#include "UI/Library/LibraryStoreItems.h"

#include "Capture/ScreenshotStore.h"
#include "Clipboard/ClipboardStore.h"
#include "Persistence/SnippetStore.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace corvalo {

LibraryStoreItems::LibraryStoreItems(const ClipboardStore& clipboardStore,
                                     const ScreenshotStore& screenshotStore, const SnippetStore& snippetStore,
                                     QObject* parent)
    : QObject(parent), m_clipboardStore(clipboardStore), m_screenshotStore(screenshotStore),
      m_snippetStore(snippetStore) {
    const auto follow = [this](LibraryItemKind kind) {
        return [this, kind] {
            m_changed[int(kind)] = true;
            Q_EMIT entriesChanged();
        };
    };
    connect(&clipboardStore, &ClipboardStore::entriesChanged, this, follow(LibraryItemKind::clipboard));
    connect(&screenshotStore, &ScreenshotStore::entriesChanged, this, follow(LibraryItemKind::screenshot));
    connect(&snippetStore, &SnippetStore::entriesChanged, this, follow(LibraryItemKind::snippet));
}

QList<LibraryItem> LibraryStoreItems::makeAllItems() {
    return m_catalog.makeAllItems(m_clipboardStore.entries(), m_screenshotStore.entries(),
                                  m_snippetStore.entries());
}

} // namespace corvalo

namespace corvalo {

void LibraryStoreItems::updateDefaultItems(LibrarySearch& search) {
    if (m_followingSearch != &search) {
        m_followingSearch = &search;
        std::fill(std::begin(m_changed), std::end(m_changed), false);
        m_defaultItems.rebuild(search, m_clipboardStore.entries(), m_screenshotStore.entries(),
                               m_snippetStore.entries());
        return;
    }
    if (std::exchange(m_changed[int(LibraryItemKind::clipboard)], false)) {
        m_defaultItems.update(search, m_clipboardStore.entries());
    }
    if (std::exchange(m_changed[int(LibraryItemKind::screenshot)], false)) {
        m_defaultItems.update(search, m_screenshotStore.entries());
    }
    if (std::exchange(m_changed[int(LibraryItemKind::snippet)], false)) {
        m_defaultItems.update(search, m_snippetStore.entries());
    }
}

} // namespace corvalo
