// Our Rich Text Format reader and writer for the rich-text editors (study notes, free
// dictation). The writer covers what the editors make: fonts, sizes, colours, bold, italic,
// underline, strike-out, alignment, bullets, tables, links, paragraphs and any Unicode text
// (as \uN). The reader takes RTF from other programs too (word processors, WordPad,
// TextEdit, LibreOffice): it keeps the text with what it understands of its form, decodes the
// legacy code pages that the document and its fonts name, and skips each group it does not
// understand exactly, whatever the group holds (binary pictures included), reading on after
// it. Pure functions.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTextDocument;

namespace kestrova::rtf {

QByteArray Write(const QTextDocument& document);

struct ReadResult {
    bool ok = false; // false when the bytes are not RTF (the document is left as it was)
    // What the document held that the editor cannot show and a save would therefore drop,
    // in the learner's words ("图片", "页眉和页脚", ...), each kind once.
    QStringList unshown;
};
// Replaces the document's content.
ReadResult ReadDocument(const QByteArray& bytes, QTextDocument& document);
inline bool Read(const QByteArray& bytes, QTextDocument& document) {
    return ReadDocument(bytes, document).ok;
}

// The text as the editor shows it: paragraphs, line breaks and table rows end with a line
// end, and a row's cells are separated by a tab. List bullets are decoration, not text.
QString PlainText(const QTextDocument& document);

} // namespace kestrova::rtf
