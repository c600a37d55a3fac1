/*
 * Checks which addresses count as web addresses and that replies and rich text let no other kind
 * through. The first table tests the rule in WebAddress directly; the other two feed whole inputs
 * to Replies::qrRead() and RichTextFilter::webOnly() and look at what comes out. Each test is a
 * pair of functions, where the _data one fills a table and the other runs once for every row.
 */
#include "net/jsonvalues.h"
#include "net/replies.h"
#include "net/richtextfilter.h"
#include "net/webaddress.h"

#include <QGuiApplication>
#include <QTest>

// The one rule for addresses from outside, and the places that read them from replies.
class TestWebAddresses : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");
        QTest::newRow("http") << "http://example.org/a.png" << true;
        QTest::newRow("https with port and query") << "https://example.org:8443/a?b=c" << true;
        // Schemes are compared without regard to case, yet filter() must return the address as
        // written, with "HTTPS" still in capitals.
        QTest::newRow("scheme in capitals") << "HTTPS://example.org/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        // Has a host, so a test for a host alone would accept it; the scheme must be checked too.
        QTest::newRow("file, host form") << "file://localhost/etc/passwd" << false;
        QTest::newRow("qrc") << "qrc:/qt/qml/QOR/qml/Main.qml" << false;
        QTest::newRow("resource path") << ":/qor/config/defaults.json" << false;
        QTest::newRow("custom scheme") << "qor-app://open?id=1" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:image/png;base64,AAAA" << false;
        QTest::newRow("relative") << "images/a.png" << false;
        QTest::newRow("absolute path") << "/etc/passwd" << false;
        // The reverse case: the scheme fits, but three slashes leave the host empty.
        QTest::newRow("no host") << "http:///etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
    }
    void rule()
    {
        QFETCH(QString, address);
        QFETCH(bool, web);
        // The three functions must agree on every row: accepted addresses give a non-empty from()
        // and come back unchanged from filter(), others give an empty result from both.
        QCOMPARE(WebAddress::isWeb(address), web);
        QCOMPARE(WebAddress::from(address).isEmpty(), !web);
        QCOMPARE(WebAddress::filter(address), web ? address : QString());
    }

    // A QR or code lookup whose link is no web address opens nothing: it reads as a reply without
    // a link.
    void lookupLinks_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("outcome"); // -1: no usable reply
        using O = Replies::QrRead::Outcome;
        QTest::newRow("web link") << QByteArray("{\"browser_link\": \"https://example.org/x\"}")
                                  << int(O::BrowserLink);
        QTest::newRow("file link") << QByteArray("{\"browser_link\": \"file:///etc/passwd\"}") << -1;
        QTest::newRow("custom scheme") << QByteArray("{\"browser_link\": \"market://details?id=x\"}") << -1;
        // Dropping the link must not drop the whole reply. The id and nm beside it are still
        // usable, so the outcome is Leaf where the file link alone gives -1.
        QTest::newRow("file link beside a leaf")
            << QByteArray("{\"browser_link\": \"file:///etc/passwd\", \"id\": 9, \"nm\": \"Bölüm\"}")
            << int(O::Leaf);
    }
    void lookupLinks()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        // The parsed value is dereferenced at once, so the body in every row has to be well-formed
        // JSON.
        const auto read = Replies::qrRead(*JsonValues::parse(body));
        QCOMPARE(read ? int(read->outcome) : -1, outcome);
        // The outcome alone doesn't show which address was stored, so the link itself is put to
        // the same rule.
        if (read && read->outcome == Replies::QrRead::Outcome::BrowserLink)
            QVERIFY(WebAddress::isWeb(read->browserLink));
    }

    void richText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("gone");
        // The relative "a.png" must go as well, since it names no host. The text around the
        // removed images stays.
        QTest::newRow("images")
            << "<p>Şekil <img src=\"file:///etc/passwd\"> ve <img src=\"qrc:/x.png\"> ile "
               "<img src=\"a.png\"> ve <img src=\"https://example.org/s.png\"></p>"
            << QStringList{QStringLiteral("Şekil"), QStringLiteral("https://example.org/s.png")}
            << QStringList{QStringLiteral("file:"), QStringLiteral("qrc:"), QStringLiteral("a.png")};
        // Only the address of the local link goes; its text "yerel" must remain readable.
        QTest::newRow("links")
            << "<a href=\"file:///etc/passwd\">yerel</a> <a href=\"https://example.org/\">web</a>"
            << QStringList{QStringLiteral("yerel"), QStringLiteral("href=\"https://example.org/\"")}
            << QStringList{QStringLiteral("file:")};
        // Images can also be named outside img: in the background attribute of body, table and td,
        // and in a url() within a style. Each of these is a separate place the filter has to
        // cover.
        QTest::newRow("backgrounds")
            << "<body background=\"file:///b.png\"><table background=\"qrc:/t.png\"><tr>"
               "<td background=\"file:///c.png\">hücre</td></tr></table>"
               "<p style=\"background-image: url(file:///d.png)\">paragraf</p></body>"
            << QStringList{QStringLiteral("hücre"), QStringLiteral("paragraf")}
            << QStringList{QStringLiteral("file:"), QStringLiteral("qrc:")};
        // The whole input is expected back in one piece. The missing "<body" shows that a fragment
        // isn't rewrapped as a full document when nothing had to be removed.
        QTest::newRow("nothing to change")
            << "<b>Not:</b> <img src=\"https://example.org/s.png\">"
            << QStringList{QStringLiteral("<b>Not:</b> <img src=\"https://example.org/s.png\">")}
            << QStringList{QStringLiteral("<body")};
        QTest::newRow("style sheet link")
            << "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"file:///s.css\"></head>"
               "<body><b>Not</b></body></html>"
            << QStringList{QStringLiteral("Not")} << QStringList{QStringLiteral("s.css")};
    }
    void richText()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, gone);
        const QString out = RichTextFilter::webOnly(html);
        // Looks for substrings only, so the filter may reformat markup it has changed. On failure
        // the message shows the fragment sought and then the full output.
        for (const QString &k : kept)
            QVERIFY2(out.contains(k), qPrintable(k + u'\n' + out));
        for (const QString &g : gone)
            QVERIFY2(!out.contains(g), qPrintable(g + u'\n' + out));
    }
};

QTEST_MAIN(TestWebAddresses)
#include "tst_webaddresses.moc"
