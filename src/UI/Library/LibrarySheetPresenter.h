#pragma once

#include "UI/Sheets/LibraryNoteEditor.h"
#include "UI/Sheets/LibraryParts.h"

#include <QObject>
#include <QPointer>

namespace corvalo {

class HistoryPanelView;
class LibraryItemActions;
class LibraryNoteEditorSheet;
class OCRLanguageRetrySheet;
class ModalChildSheet;

// Shows the sheets the library's item actions ask for over the library's content: the
// parts picker, whose use of a part goes back to the item actions, and the title, note
// and tags sheet, whose save goes to the item's store. While a sheet is up the panel's
// keys leave it alone; when it goes the search field has the focus again. A new
// presentation of the library closes the parts picker; the note sheet stays.
class LibrarySheetPresenter : public QObject {
    Q_OBJECT

public:
    // Both must outlive the presenter.
    LibrarySheetPresenter(HistoryPanelView& view, LibraryItemActions& actions, QObject* parent = nullptr);

    // The sheets on screen, if any.
    ModalChildSheet* partsPickerSheet() const;
    LibraryNoteEditorSheet* noteEditorSheet() const;
    OCRLanguageRetrySheet* ocrRetrySheet() const;

private:
    void presentPartsPicker(const LibraryPartsPickerRequest& request);
    void presentNoteEditor(const LibraryNoteEditorRequest& request);
    void presentOCRRetry(const QUuid& itemID, bool isScreenshot);
    void sheetDismissed();

    HistoryPanelView& m_view;
    LibraryItemActions& m_actions;
    QPointer<ModalChildSheet> m_partsPicker;
    QPointer<LibraryNoteEditorSheet> m_noteEditor;
    QPointer<OCRLanguageRetrySheet> m_ocrRetry;
};

} // namespace corvalo
