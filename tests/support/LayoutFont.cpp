#include "support/LayoutFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace corvalo::testing {

namespace {

const QString family = QStringLiteral("DejaVu Sans");

QString loadedFamily() {
    static const QString loaded = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return loaded;
}

} // namespace

QFont layoutFont() {
    EXPECT_EQ(loadedFamily(), family) << "fonts-dejavu-core is missing: run scripts/install-deps.sh";
    QFont font(family);
    font.setStyleHint(QFont::SansSerif, QFont::PreferMatch);
    EXPECT_EQ(QFontInfo(font).family(), family);
    return font;
}

ScopedLayoutFont::ScopedLayoutFont() : m_before(QGuiApplication::font()) {
    QFont font = layoutFont();
    if (m_before.pointSizeF() > 0) {
        font.setPointSizeF(m_before.pointSizeF());
    } else {
        font.setPixelSize(m_before.pixelSize());
    }
    QGuiApplication::setFont(font);
}

ScopedLayoutFont::~ScopedLayoutFont() {
    QGuiApplication::setFont(m_before);
}

} // namespace corvalo::testing
