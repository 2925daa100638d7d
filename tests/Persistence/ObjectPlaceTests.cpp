#include "Persistence/ObjectPlace.h"

#include <QByteArray>

#include <gtest/gtest.h>

using namespace corvalo;

// Where an object stands, by the bytes around it: the one marked by `<` and `>` (the marks
// are taken out before reading).
TEST(ObjectPlaceTest, TellsAMembersOwnObjectsFromRecords) {
    struct Case {
        const char* text;
        bool membersOwn;
        bool afterRemains;
        bool commaAfter;
    };
    const Case cases[] = {
        {R"([<{"id":1}>,{"id":2}])", false, false, true},
        {R"([{"id":1},<{"id":2}>])", false, false, false},
        {"[\n    {\"id\": 1},\n    <{\"id\": 2}>\n]\n", false, false, false},
        {R"([{"id":1,"codes":[<{"p":1}>,{"p":2}]}])", true, false, true},
        {R"([{"id":1,"codes":[{"p":1},<{"p":2}>],"t":"x"}])", true, false, false},
        {R"([{"id":1,"codes":[{"p":1},<{"p":2}>]}])", true, false, false},
        {R"([{"id":1,"meta": <{"lang":"en"}>}])", true, false, false},
        {R"([{"id":1,"codes":[{"p":1},<{"p":2}>,{"p":3}]}])", false, false, true},
        // Cut short just after an inner list, the place alone cannot tell (the reader asks the
        // objects before it in that list).
        {R"([{"id":1,"codes":[{"p":1},<{"p":2}>])", false, false, false},
        {R"([{"id":1,"t":"lost quote},<{"id":2}>])", false, false, false},
        {R"([{"id":1,"codes": x<{"p":1}>,{"p":2}]}])", false, true, true},
        {R"([{"id":1,"t":"cut sho<{"id":2}>])", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QByteArray text(c.text);
        const qsizetype start = text.indexOf('<');
        text.remove(start, 1);
        const qsizetype end = text.indexOf('>');
        text.remove(end, 1);
        const ObjectPlace place(text.constData(), text.size());
        EXPECT_EQ(place.isAMembersOwn(start, end), c.membersOwn);
        EXPECT_EQ(place.followsAValuesRemains(start), c.afterRemains);
        EXPECT_EQ(place.nextAfterComma(end) >= 0, c.commaAfter);
        if (c.commaAfter) {
            EXPECT_EQ(text.at(place.nextAfterComma(end)), '{');
        }
    }
}
