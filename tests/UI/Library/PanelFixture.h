#pragma once

// A library panel over a real application model (its stores in a temporary home, the
// clipboard and hot keys over the test doubles), shown offscreen, with helpers that fill
// the stores as the program would and press keys in the search field.

#include "Application/AppModelHarness.h"
#include "UI/CorvaloGlassSearchField.h"
#include "UI/Library/HistoryPanelView.h"
#include "UI/Library/LibraryListModel.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace corvalo::testing {

inline QByteArray pngOf(const QSize& size, const QColor& color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class PanelFixture : public ::testing::Test {
protected:
    static constexpr QSize panelSize{860, 560};

    AppModel& model() { return *harness.model; }

    // Texts recorded oldest first, so the last one is the newest row.
    void recordTexts(int count, const QString& pattern = QStringLiteral("Copied text %1")) {
        for (int index = 0; index < count; ++index) {
            ASSERT_TRUE(model().clipboardStore().recordText(pattern.arg(index), QStringLiteral("Editor")));
        }
    }

    struct Choice {
        LibraryItem item;
        LibraryChooseStyle style;
    };
    struct Request {
        LibraryPanelCommand command;
        std::optional<LibraryItem> item;
    };

    HistoryPanelView& showPanel() {
        view = std::make_unique<HistoryPanelView>(model());
        QObject::connect(view.get(), &HistoryPanelView::itemChosen,
                         [this](const LibraryItem& item, LibraryChooseStyle style) {
                             chosen.push_back({item, style});
                         });
        QObject::connect(view.get(), &HistoryPanelView::commandRequested,
                         [this](const LibraryPanelCommand& command, const std::optional<LibraryItem>& item) {
                             requested.push_back({command, item});
                         });
        view->resize(panelSize);
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settle();
        return *view;
    }

    // Lets the deferred focus, scrolling and paging of the panel happen.
    static void settle() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
        }
    }

    QLineEdit* field() { return view->searchField()->lineEdit(); }
    LibraryPanelController& controller() { return view->controller(); }
    const LibraryListState& list() { return view->controller().listState(); }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(field(), Qt::Key(key), modifiers);
        settle();
    }

    std::optional<int> selectedRow() { return view->listModel()->selectedRow(); }
    QUuid selectedID() { return controller().selectedItem().value().id(); }

    AppModelHarness harness;
    std::unique_ptr<HistoryPanelView> view;
    // What the panel handed on, in order.
    std::vector<Choice> chosen;
    std::vector<Request> requested;
};

} // namespace corvalo::testing
