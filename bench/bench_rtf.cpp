// RTF reader benchmarks. A word processor's note of several hundred kB (style sheet, list
// tables, pictures in hex and binary, tables, bullets, numbers, links), read into a text
// document: target under 300 ms, shown beside the baseline of giving the same document its
// text as plain text (the least an editor pays for that text). Bulleted notes of 1 000, 4 000
// and 16 000 items: the time per item must stay flat (a ratio near 1 between 16 000 and 1 000).
// A note of a million short paragraphs: how long the notes page would hold the window.
// Every read is checked for the text it must hold before its time is reported.
#include "library/Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace kestrova;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(const std::function<void()>& f, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "bench_rtf: %s\n", what);
    std::exit(1);
}

QByteArray WordProcessorNote(int sections) {
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
        "{\\f1\\fnil\\fcharset134 SimSun;}{\\f2\\fnil\\fcharset2 Symbol;}}"
        "{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;}{\\stylesheet";
    for (int s = 0; s < 200; ++s)
        rtf += "{\\s" + QByteArray::number(s) + "\\ql\\f0\\fs24 Style " + QByteArray::number(s) +
               ";}";
    rtf += "}{\\*\\listtable{\\list\\listtemplateid1{\\listlevel{\\leveltext\\'02\\'00.;}}\\listid1}}"
           "{\\*\\generator A word processor;}{\\info{\\title Notes}{\\author Teacher}}\r\n";
    const QByteArray hexPicture = QByteArray(4000, 'a');
    const QByteArray binPicture(3000, '}');
    for (int s = 0; s < sections; ++s) {
        const QByteArray n = QByteArray::number(s);
        rtf += "\\pard\\plain\\s1\\b\\f0\\fs32 Section " + n + "\\par\r\n\\pard\\plain\\f0\\fs24 ";
        for (int p = 0; p < 6; ++p)
            rtf += "A paragraph of the lesson's notes with {\\b bold} and {\\i italic} words, "
                   "\\'93quoted\\'94 and {\\f1 \\'c4\\'e3\\'ba\\'c3} in Chinese.\\par\r\n";
        rtf += "{\\*\\shppict{\\pict\\pngblip " + hexPicture + "}}{\\nonshppict{\\pict\\bin" +
               QByteArray::number(binPicture.size()) + " " + binPicture + "}}\\par\r\n";
        for (int r = 0; r < 8; ++r)
            rtf += "\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl word " + n +
                   "\\cell meaning\\cell {\\field{\\*\\fldinst HYPERLINK \"https://example.org/" +
                   QByteArray::number(r) + "\"}{\\fldrslt link}}\\cell\\row\r\n";
        for (int b = 0; b < 10; ++b)
            rtf += "\\pard{\\listtext\\pard\\plain\\f2\\'b7\\tab}point " + QByteArray::number(b) +
                   "\\par\r\n";
        for (int b = 1; b <= 5; ++b)
            rtf += "\\pard{\\listtext " + QByteArray::number(b) + ".\\tab}step\\par\r\n";
    }
    rtf += "\\pard The end of the notes.\\par}";
    return rtf;
}

QByteArray Bullets(int count) {
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
    for (int i = 0; i < count; ++i)
        rtf += "\\pard\\ql{\\pntext\\bullet\\tab}{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\bullet}}"
               "\\fi-360\\li360 {\\f0\\fs24 item " +
               QByteArray::number(i) + "}\\par\r\n";
    return rtf + "}";
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QByteArray note = WordProcessorNote(60);
    QString text;
    const double readMs = Ms(
        [&] {
            QTextDocument doc;
            const rtf::ReadResult read = rtf::ReadDocument(note, doc);
            Require(read.ok && read.unshown.contains(QStringLiteral("图片")), "note not read");
            text = rtf::PlainText(doc);
        },
        5);
    Require(text.count(QStringLiteral("meaning\tlink")) == 60 * 8 &&
                text.contains(QStringLiteral("5.\tstep")) &&
                text.contains(QString::fromUtf8("你好")) &&
                text.trimmed().endsWith(QStringLiteral("The end of the notes.")),
            "the note's text is not all there");
    const double plainMs = Ms(
        [&] {
            QTextDocument doc;
            doc.setPlainText(text);
        },
        5);
    std::printf("word processor note of %lld kB: read %.1f ms (target < 300), plain text of "
                "it %.1f ms, ratio %.2f\n",
                static_cast<long long>(note.size() / 1024), readMs, plainMs, readMs / plainMs);

    std::vector<double> perItem;
    for (int count : {1000, 4000, 16000}) {
        const QByteArray rtf = Bullets(count);
        const double ms = Ms(
            [&] {
                QTextDocument doc;
                Require(rtf::Read(rtf, doc) && doc.blockCount() == count, "bullets not read");
            },
            3);
        perItem.push_back(ms / count);
        std::printf("%5d bullets: %.1f ms (%.1f us an item)\n", count, ms, ms * 1000 / count);
    }
    std::printf("bullets, time an item at 16 000 against 1 000: ratio %.2f (target near 1)\n",
                perItem.back() / perItem.front());

    QByteArray million = "{\\rtf1\\ansi ";
    for (int i = 0; i < 1000000; ++i) million += "line " + QByteArray::number(i % 1000) + "\\par\n";
    million += "}";
    const double millionMs = Ms(
        [&] {
            QTextDocument doc;
            Require(rtf::Read(million, doc) && doc.blockCount() == 1000000, "million not read");
        },
        1);
    std::printf("a note of 1 000 000 paragraphs (%lld MB): read %.0f ms\n",
                static_cast<long long>(million.size() >> 20), millionMs);
    return 0;
}
