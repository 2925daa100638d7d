// Finding an application's .desktop file by the WM_CLASS of its window.
#include "Platform/DesktopEntryIndex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

class DesktopEntryIndexTest : public ::testing::Test {
protected:
    void write(const QString& folder, const QString& relativePath, const QByteArray& contents) {
        const QString path = QDir(folder).filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    QTemporaryDir user;
    QTemporaryDir system;
};

TEST_F(DesktopEntryIndexTest, FindsTheApplicationOfAWindowClass) {
    write(system.path(), "org.gnome.Terminal.desktop",
          "[Desktop Entry]\nType=Application\nName=Terminal\nStartupWMClass=Gnome-terminal\n");
    write(system.path(), "firefox-esr.desktop", "[Desktop Entry]\nType=Application\nName=Firefox ESR\n");
    write(system.path(), "org.kde.konsole.desktop", "[Desktop Entry]\nType=Application\nName=Konsole\n");
    write(system.path(), "kde4/kate.desktop",
          "[Desktop Entry]\nType=Application\nName=Kate\nStartupWMClass=Kate\n");
    write(system.path(), "org.example.Hidden.desktop",
          "[Desktop Entry]\nType=Application\nName=Hidden\nHidden=true\nStartupWMClass=Hidden\n");
    write(system.path(), "folder.desktop", "[Desktop Entry]\nType=Directory\nName=Folder\n");
    DesktopEntryIndex index({user.path(), system.path()});

    struct Case {
        QString instance;
        QString windowClass;
        std::optional<QString> id;
    };
    const QList<Case> cases{
        {"gnome-terminal-server", "Gnome-terminal", "org.gnome.Terminal"}, // StartupWMClass
        {"gnome-terminal-server", "gnome-TERMINAL", "org.gnome.Terminal"}, // ... ignoring case
        {"Navigator", "firefox-esr", "firefox-esr"},                       // the id itself
        {"konsole", "konsole", "org.kde.konsole"},                         // last part of a reverse-domain id
        {"kate", "Kate", "kde4-kate"},                                     // a file in a sub-folder
        {"hidden", "Hidden", std::nullopt},                                // hidden entries are deleted ones
        {"folder", "Folder", std::nullopt},                                // not an application
        {"unknown", "Unknown", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case& example : cases) {
        const auto entry = index.entryForWindowClass(example.instance, example.windowClass);
        EXPECT_EQ(entry ? std::optional(entry->id) : std::nullopt, example.id)
            << example.windowClass.toStdString();
    }
}

TEST_F(DesktopEntryIndexTest, TheUsersOwnFileWinsAndChangesAreSeen) {
    write(system.path(), "editor.desktop", "[Desktop Entry]\nType=Application\nName=System Editor\n");
    DesktopEntryIndex index({user.path(), system.path()});
    EXPECT_EQ(index.entryForWindowClass("editor", "Editor")->name, QStringLiteral("System Editor"));

    write(user.path(), "editor.desktop", "[Desktop Entry]\nType=Application\nName=My Editor\n");
    EXPECT_EQ(index.entryForWindowClass("editor", "Editor")->name, QStringLiteral("My Editor"));
}

TEST(DesktopEntryParsing, ReadsTheMainGroupWithTranslationsAndEscapes) {
    const QByteArray contents = "# comment\n"
                                "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Text\\sEditor\n"
                                "Name[de]=Texteditor\n"
                                "Name[pt_BR]=Editor de texto\n"
                                "StartupWMClass=Editor\n"
                                "[Desktop Action new-window]\n"
                                "Name=New Window\n";
    EXPECT_EQ(DesktopEntryIndex::parse(contents, "editor", "C"),
              (DesktopEntry{"editor", "Text Editor", "Editor"}));
    EXPECT_EQ(DesktopEntryIndex::parse(contents, "editor", "de_AT.UTF-8")->name,
              QStringLiteral("Texteditor"));
    EXPECT_EQ(DesktopEntryIndex::parse(contents, "editor", "pt_BR")->name, QStringLiteral("Editor de texto"));
    EXPECT_EQ(DesktopEntryIndex::parse(contents, "editor", "pt_PT")->name, QStringLiteral("Text Editor"));
    EXPECT_FALSE(DesktopEntryIndex::parse("[Desktop Entry]\nType=Application\n", "nameless", "C"));
}

} // namespace
