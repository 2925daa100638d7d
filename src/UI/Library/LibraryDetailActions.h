#pragma once

#include <QObject>

namespace corvalo {

class DetailPaneView;
class LibraryDetailFrame;
class LibraryItemActions;

// Carries out what the detail views of the library's detail frame ask for, on the item the
// frame shows, through the library's item actions. The screenshot's Pin and Save buttons,
// Copy OCR Text, Retry OCR and the table Copy are left to the subsystems that own them.
class LibraryDetailActions : public QObject {
    Q_OBJECT

public:
    // Both must outlive the object.
    LibraryDetailActions(LibraryDetailFrame& frame, LibraryItemActions& actions, QObject* parent = nullptr);

private:
    void connectPane(DetailPaneView* view);

    LibraryDetailFrame& m_frame;
    LibraryItemActions& m_actions;
};

} // namespace corvalo
