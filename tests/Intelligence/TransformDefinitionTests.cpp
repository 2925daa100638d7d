#include "Intelligence/TransformDefinition.h"

#include <gtest/gtest.h>

using namespace corvalo;

TEST(TransformDefinition, BuiltInsAndOneOffInstructions) {
    for (const BuiltInTransform transform :
         {BuiltInTransform::translate, BuiltInTransform::summarize, BuiltInTransform::businessEmail,
          BuiltInTransform::bulletList, BuiltInTransform::structure}) {
        const TransformDefinition definition = TransformDefinition::builtIn(transform);
        EXPECT_EQ(definition.id, rawValue(transform));
        EXPECT_TRUE(definition.autoCopiesResult);
        EXPECT_EQ(definition.engine == TransformDefinition::Engine::translation,
                  transform == BuiltInTransform::translate);
        EXPECT_EQ(definition.instructions.isEmpty(), transform == BuiltInTransform::translate);
    }
    EXPECT_EQ(TransformDefinition::builtIn(BuiltInTransform::businessEmail).outputLanguagePolicy,
              TransformDefinition::OutputLanguagePolicy::businessEmailSelection);

    const QString typed = QStringLiteral("  Make it shorter ");
    const TransformDefinition first = TransformDefinition::oneOff(typed);
    const TransformDefinition second = TransformDefinition::oneOff(typed);
    EXPECT_NE(first.id, second.id);
    EXPECT_TRUE(first.id.startsWith(QStringLiteral("one-off-")));
    EXPECT_EQ(first.id, first.id.toUpper().replace(QStringLiteral("ONE-OFF-"), QStringLiteral("one-off-")));
    EXPECT_EQ(first.instructions, typed);
    EXPECT_EQ(first.name, QStringLiteral("Custom instruction"));
}
