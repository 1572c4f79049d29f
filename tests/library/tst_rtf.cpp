// The RTF reader on documents as other editors write them: what is text is kept, with its
// cells, list numbers, code pages and special characters; what is not text is skipped exactly;
// what the editor cannot show is named; and what the reader kept survives our own writer.
#include "library/Rtf.h"

#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

using namespace kestrova;

namespace {

QString Text(const QByteArray& rtf, QStringList* unshown = nullptr) {
    QTextDocument doc;
    const rtf::ReadResult read = rtf::ReadDocument(rtf, doc);
    if (!read.ok) return QStringLiteral("<not rtf>");
    if (unshown) *unshown = read.unshown;
    return rtf::PlainText(doc);
}

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A note as a word processor writes it: document tables, a style sheet, information, list
// definitions, a table, numbered and bulleted paragraphs, a link, a picture in both forms.
const QByteArray kWordProcessorNote =
    "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\froman\\fcharset0"
    "\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}{\\f1\\fnil\\fcharset134 SimSun"
    "{\\*\\falt \\'cb\\'ce\\'cc\\'e5};}{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;}\r\n"
    "{\\stylesheet{\\ql \\f0\\fs24 Normal;}{\\s1\\ql\\b\\f0\\fs32 heading 1;}}\r\n"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel{\\leveltext\\'02\\'00.;}"
    "{\\levelnumbers\\'01;}}{\\listname ;}\\listid1}}{\\*\\listoverridetable{\\listoverride"
    "\\listid1\\ls1}}\r\n"
    "{\\*\\rsidtbl \\rsid1\\rsid2}{\\*\\generator Aspose.Words for .NET 13.9.0.0;}"
    "{\\info{\\title Lesson}{\\author Teacher}{\\creatim\\yr2026\\mo1\\dy2}}\r\n"
    "{\\*\\xmlnstbl {\\xmlns1 http://schemas.microsoft.com/office/word/2003/wordml}}\r\n"
    "\\pard\\plain\\s1\\ql\\b\\f0\\fs32 Unit 3\\par\r\n"
    "\\pard\\plain\\ql\\f0\\fs24 {\\upr{Say \\'93hi\\'94}{\\*\\ud{Say \\u8220\\'93hi\\u8221\\'94}}}"
    "\\par\r\n"
    "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl Coronararterie\\cell Calcium-Score"
    "\\cell\\row\r\n"
    "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl {\\cf2 left}\\cell right\\cell\\row\r\n"
    "\\pard\\ls1{\\listtext\\f0 9.\\tab}nine\\par{\\listtext\\f0 10.\\tab}ten\\par\r\n"
    "\\pard{\\listtext\\pard\\plain\\f2\\'b7\\tab}dot one\\par"
    "{\\listtext\\pard\\plain\\f2\\'b7\\tab}dot two\\par\r\n"
    "\\pard See {\\field{\\*\\fldinst {HYPERLINK \"https://example.org/a\"}}"
    "{\\fldrslt {\\ul\\cf2 the page}}} now.\\par\r\n"
    "\\pard{\\*\\shppict{\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a}}"
    "{\\nonshppict{\\pict\\wmetafile8\\bin4 {{{{}}after the picture\\par\r\n"
    "\\pard\\f1 \\'c4\\'e3\\'ba\\'c3\\par}\r\n";

} // namespace

class TestRtf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsWhatIsText_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unshown");
        QTest::newRow("binary picture skipped exactly")
            << QByteArray("{\\rtf1\\ansi BEFORE {\\pict\\bin6 }}}{{{} AFTER\\par}") << "BEFORE  AFTER\n"
            << U("图片");
        QTest::newRow("hex picture, escapes inside")
            << QByteArray("{\\rtf1 A{\\*\\shppict{\\pict \\{ \\} 89ab {\\*\\blipuid 01}}}"
                          "{\\nonshppict{\\pict 0100}}B}")
            << "AB\n" << U("图片");
        QTest::newRow("ignorable destinations")
            << QByteArray("{\\rtf1 {\\*\\generator Aspose.Words for .NET 13.9.0.0;}"
                          "{\\*\\unknownthing {nested} text}Text}")
            << "Text\n" << QString();
        QTest::newRow("table cells and rows")
            << QByteArray("{\\rtf1 intro\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl "
                          "cell 1\\cell cell 2\\cell\\row\\trowd\\cellx1000\\cellx2000"
                          "\\pard\\intbl a\\par b\\cell\\cell\\row\\pard after\\par}")
            << "intro\ncell 1\tcell 2\na b\t\nafter\n" << QString();
        QTest::newRow("font charsets")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset134 "
                          "SimSun;}{\\f2\\fcharset204 Arial Cyr;}{\\f3\\fcharset222 Tahoma;}}"
                          "\\f1 \\'c4\\'e3\\'ba\\'c3\\f2  \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\f3  "
                          "\\'c0\\'d2\\par}")
            << U("你好 Привет ภา\n") << QString();
        QTest::newRow("document code page and double-byte fonts")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Times;}{\\f1\\fcharset134 "
                          "SimSun;}}\\'c4\\'e0 \\loch\\f0\\hich\\af1\\dbch\\af1 \\'d6\\'d0\\par}")
            << U("Да 中\n") << QString();
        QTest::newRow("mac code page") << QByteArray("{\\rtf1\\mac caf\\'8e\\par}") << U("café\n")
                                       << QString();
        QTest::newRow("unicode with fallbacks")
            << QByteArray("{\\rtf1 a\\u0?b\\u65536?c\\uc2\\u20320\\'c4\\'e3d\\u-3913?\\par}")
            << U("abc你d\uF0B7\n") << QString();
        QTest::newRow("control characters are no text")
            << QByteArray("{\\rtf1 a\\'04b\\u1?c\\'0\\par}") << "abc\n" << QString();
        QTest::newRow("list numbers kept, bullets as a list")
            << QByteArray("{\\rtf1 {\\listtext 10.\\tab}ten\\par\\pard{\\pntext\\'b7\\tab}dot\\par}")
            << "10.\tten\ndot\n" << QString();
        QTest::newRow("special characters")
            << QByteArray("{\\rtf1 soft\\-hy\\_phen\\~x\\emdash y\\ldblquote z\\rdblquote\\line w}")
            << U("soft\u00ADhy\u2011phen\u00A0x\u2014y\u201Cz\u201D\nw\n") << QString();
        QTest::newRow("headers, footers, footnotes, comments")
            << QByteArray("{\\rtf1 {\\headerf HEAD}{\\footerf FOOT}{\\header H}body"
                          "{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} NOTE}"
                          "{\\*\\annotation COMMENT}\\par}")
            << "body\n" << U("页眉和页脚,脚注,批注");
        QTest::newRow("text after the document")
            << QByteArray("\xEF\xBB\xBF \r\n{\\rtf1 inside\\par}outside") << "inside\n" << QString();
        QTest::newRow("not rtf") << QByteArray("plain text") << "<not rtf>" << QString();
        QTest::newRow("word processor note")
            << kWordProcessorNote
            << U("Unit 3\nSay “hi”\nCoronararterie\tCalcium-Score\nleft\tright\n9.\tnine\n"
                 "10.\tten\ndot one\ndot two\nSee the page now.\nafter the picture\n你好\n")
            << U("图片");
    }
    void readsWhatIsText() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QFETCH(QString, unshown);
        QStringList lost;
        QCOMPARE(Text(rtf, &lost), text);
        QCOMPARE(lost.join(','), unshown);
    }

    // Tables stay tables, links stay links, bullets stay a list, and none of it changes at a
    // second round.
    void formsSurviveOurWriter() {
        QTextDocument doc;
        QVERIFY(rtf::Read(kWordProcessorNote, doc));
        QTextTable* table = nullptr;
        for (QTextFrame* frame : doc.rootFrame()->childFrames())
            if ((table = qobject_cast<QTextTable*>(frame))) break;
        QVERIFY(table);
        QCOMPARE(table->rows(), 2);
        QCOMPARE(table->columns(), 2);
        const QByteArray written = rtf::Write(doc);
        QTextDocument back;
        QVERIFY(rtf::Read(written, back));
        QCOMPARE(rtf::PlainText(back), rtf::PlainText(doc));
        QCOMPARE(rtf::Write(back), written);
        int bullets = 0;
        QString href;
        for (QTextBlock b = back.begin(); b.isValid(); b = b.next()) {
            if (b.textList()) ++bullets;
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor())
                    href = it.fragment().charFormat().anchorHref();
        }
        QCOMPARE(bullets, 2);
        QCOMPARE(href, QString("https://example.org/a"));
        bool tableBack = false;
        for (QTextFrame* frame : back.rootFrame()->childFrames())
            tableBack = tableBack || qobject_cast<QTextTable*>(frame);
        QVERIFY(tableBack);
    }

    // A long bulleted note and a long table read whole: every bullet a list item, every row a
    // row (the reader splits them into several lists and tables to stay linear).
    void longListsAndTables() {
        QByteArray rtf = "{\\rtf1 ";
        for (int i = 0; i < 3000; ++i)
            rtf += "\\pard{\\pntext\\bullet\\tab}item " + QByteArray::number(i) + "\\par\r\n";
        for (int i = 0; i < 700; ++i)
            rtf += "\\trowd\\cellx1\\cellx2\\pard\\intbl r" + QByteArray::number(i) +
                   "\\cell x\\cell\\row\r\n";
        rtf += "}";
        QTextDocument doc;
        QVERIFY(rtf::Read(rtf, doc));
        int bullets = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            if (b.textList()) ++bullets;
        QCOMPARE(bullets, 3000);
        const QStringList lines = rtf::PlainText(doc).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3700);
        QCOMPARE(lines.value(2999), QString("item 2999"));
        QCOMPARE(lines.value(3699), QString("r699\tx"));
    }

    // Whatever the bytes, reading ends and keeps the text outside what it could not read.
    void hostileStructure() {
        QByteArray deep = "{\\rtf1 start";
        deep += QByteArray(20000, '{') + "x" + QByteArray(20000, '}') + " end}";
        QCOMPARE(Text(deep), QString("start end\n"));
        QCOMPARE(Text("{\\rtf1 {\\pict\\bin999999999 abc"), QString("\n"));
        QCOMPARE(Text("{\\rtf1 a\\fs999999999999 b\\uc99999 \\u20320 c\\'"), U("ab你\n"));
    }
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TestRtf test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rtf.moc"
