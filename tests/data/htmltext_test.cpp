// Text put into HTML stays the text it was.
#include "data/HtmlText.h"

#include <QTextDocument>
#include <gtest/gtest.h>

using namespace hv;

TEST(HtmlText, EscapesMarkupAndKeepsLineBreaks)
{
    EXPECT_EQ(htmlText(QStringLiteral("<h1>LATO</h1> & \"x\"")),
              QStringLiteral("&lt;h1&gt;LATO&lt;/h1&gt; &amp; &quot;x&quot;"));
    EXPECT_EQ(htmlText(QStringLiteral("ul. Długa 5\r\n00-001\nWarszawa\rPL")),
              QStringLiteral("ul. Długa 5<br />00-001<br />Warszawa<br />PL"));
    EXPECT_EQ(htmlText(QString()), QString());
}

TEST(HtmlText, AHintShowsTheTextItself)
{
    const QString name = QStringLiteral("<img src=\"x\"><b>Zima</b> &amp;");
    const QString hint = htmlHint(name);
    ASSERT_TRUE(Qt::mightBeRichText(hint));
    QTextDocument shown;
    shown.setHtml(hint);
    EXPECT_EQ(shown.toPlainText(), name);
    EXPECT_EQ(htmlHint(QString()), QString()) << "no text, no hint";
}
