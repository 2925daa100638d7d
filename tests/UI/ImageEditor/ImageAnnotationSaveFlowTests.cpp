#include "UI/ImageEditor/ImageAnnotationEditorModel.h"

#include "EditorDoubles.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using corvalo::testing::filledImage;
using corvalo::testing::waitUntil;

class ImageAnnotationSaveFlowTest : public ::testing::Test {
protected:
    corvalo::testing::RecordingAnnotatedCopyStore store;
    corvalo::testing::RecordingImageCopier copier;
    ImageAnnotationEditorModel editor{store, copier};
    QSignalSpy closes{&editor, &ImageAnnotationEditorModel::closeRequested};

    void SetUp() override {
        editor.setSource(filledImage(64, 48));
        editor.add();
    }
    bool settled() {
        return waitUntil([&] { return !editor.isBusy(); });
    }
};

TEST_F(ImageAnnotationSaveFlowTest, SavesOnceCopiesAndCloses) {
    editor.save();
    editor.save(); // pressed twice quickly: one save
    EXPECT_TRUE(editor.isBusy());
    EXPECT_FALSE(editor.editable());
    ASSERT_TRUE(settled());
    ASSERT_EQ(store.stored.size(), 1);
    const ScreenshotCapturePayload& payload = store.stored.first();
    EXPECT_EQ(payload.sourceRect(), QRect());
    EXPECT_EQ(payload.image().size(), QSize(64, 48));
    EXPECT_EQ(QImage::fromData(payload.pngData(), "PNG").size(), QSize(64, 48));
    // The default rectangle is drawn: its top-left corner pixel is red.
    EXPECT_EQ(qRed(payload.image().pixel(18, 18)), 237);
    EXPECT_EQ(copier.copied.size(), 1);
    EXPECT_EQ(closes.count(), 1);
    EXPECT_TRUE(editor.savedOutput().has_value());
    EXPECT_FALSE(editor.errorMessage().has_value());
}

TEST_F(ImageAnnotationSaveFlowTest, AFailedCopyIsRetriedWithoutStoringAgain) {
    copier.succeeds = false;
    editor.save();
    ASSERT_TRUE(settled());
    EXPECT_EQ(store.stored.size(), 1);
    EXPECT_EQ(editor.errorMessage(),
              QStringLiteral("Image saved, but copying failed. Try Copy again or close this window."));
    EXPECT_EQ(closes.count(), 0);
    EXPECT_FALSE(editor.editable());
    EXPECT_TRUE(editor.savedOutput().has_value());

    copier.succeeds = true;
    editor.save();
    EXPECT_EQ(store.requests, 1);
    EXPECT_EQ(copier.copied.size(), 1);
    EXPECT_EQ(closes.count(), 1);
}

TEST_F(ImageAnnotationSaveFlowTest, AStoreFailureShowsItsMessageAndEditingResumes) {
    store.answer = AnnotatedCopyStoreOutcome::failed(QStringLiteral("The disk is full."));
    editor.save();
    ASSERT_TRUE(settled());
    EXPECT_EQ(editor.errorMessage(), QStringLiteral("The disk is full."));
    EXPECT_FALSE(editor.savedOutput().has_value());
    EXPECT_TRUE(editor.editable());
    EXPECT_EQ(copier.attempts, 0);

    store.answer.reset();
    editor.save();
    EXPECT_FALSE(editor.errorMessage().has_value()) << "a new save clears the error line";
    ASSERT_TRUE(settled());
    EXPECT_EQ(store.stored.size(), 1);
}

TEST_F(ImageAnnotationSaveFlowTest, CancelStoresNothingAndSaysNothing) {
    store.holds = true;
    editor.save();
    ASSERT_TRUE(waitUntil([&] { return store.pending != nullptr; }));
    editor.cancelSave();
    store.release();
    QCoreApplication::processEvents();
    EXPECT_TRUE(store.stored.isEmpty());
    EXPECT_FALSE(editor.errorMessage().has_value());
    EXPECT_FALSE(editor.isBusy());
    EXPECT_EQ(copier.attempts, 0);

    // Cancelled while the image is still being flattened: the store never hears of it.
    store.holds = false;
    const int requests = store.requests;
    editor.save();
    editor.cancelSave();
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(store.requests, requests);
}

TEST_F(ImageAnnotationSaveFlowTest, GuardsHoldTheSaveBack) {
    bool gesture = true;
    bool composing = false;
    int endedEditing = 0;
    editor.setSaveGuards({[&] { return gesture; }, [&] { return composing; },
                          [&] {
                              ++endedEditing;
                              // The field's pending entry lands before the annotations are read.
                              editor.update(std::nullopt, [](ImageAnnotation& a) { a.filled = true; });
                          }});
    editor.save();
    EXPECT_FALSE(editor.isBusy()) << "a drag in progress";
    gesture = false;
    composing = true;
    editor.save();
    EXPECT_FALSE(editor.isBusy()) << "an input method composing";
    EXPECT_EQ(endedEditing, 0);
    composing = false;
    editor.save();
    EXPECT_EQ(endedEditing, 1);
    ASSERT_TRUE(settled());
    ASSERT_EQ(store.stored.size(), 1);
    EXPECT_EQ(qRed(store.stored.first().image().pixel(32, 24)), 237) << "the filled rectangle was drawn";
}

class ImageAnnotationLoadTest : public ::testing::Test {
protected:
    corvalo::testing::TemporaryHome home;
    corvalo::testing::RecordingAnnotatedCopyStore store;
    corvalo::testing::RecordingImageCopier copier;
    ImageAnnotationEditorModel editor{store, copier};
};

TEST_F(ImageAnnotationLoadTest, FailureShowsWhyAndCancellationShowsNothing) {
    const QString text = QDir(home.path()).filePath(QStringLiteral("notes.png"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();

    editor.load(text);
    ASSERT_TRUE(waitUntil([&] { return editor.errorMessage().has_value(); }));
    EXPECT_EQ(
        *editor.errorMessage(),
        QStringLiteral("Could not open this image. It may be unavailable or exceed the 40-megapixel editing "
                       "limit. The file couldn’t be opened because it isn’t in the correct format."));
    EXPECT_TRUE(editor.source().isNull());
    editor.save();
    EXPECT_FALSE(editor.isBusy());

    const QString image = QDir(home.path()).filePath(QStringLiteral("image.png"));
    ASSERT_TRUE(filledImage(30, 20).save(image));
    ImageAnnotationEditorModel cancelled(store, copier);
    cancelled.load(image);
    cancelled.cancelLoad();
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_TRUE(cancelled.source().isNull());
    EXPECT_FALSE(cancelled.errorMessage().has_value());

    ImageAnnotationEditorModel loaded(store, copier);
    loaded.load(image);
    ASSERT_TRUE(waitUntil([&] { return !loaded.source().isNull(); }));
    EXPECT_EQ(loaded.imageSize(), QSizeF(30, 20));
    EXPECT_TRUE(loaded.editable());
}

} // namespace
} // namespace corvalo
