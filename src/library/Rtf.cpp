#include "Rtf.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <cctype>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kestrova::rtf {

namespace {

void Escape(QByteArray& out, const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == 0x2028 || u == '\n') {
            out += "\\line ";
        } else if (u == 0x00A0) {
            out += "\\~";
        } else if (u == 0x00AD) {
            out += "\\-";
        } else if (u == 0x2011) {
            out += "\\_";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x80 && u != 0xFFFC) { // U+FFFC stands for an object we do not write
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
}

QString Family(const QTextCharFormat& f, const QFont& fallback) {
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? fallback.family() : families.first();
}

// Writes the editor's document: paragraphs with their runs, and tables row by row.
class CWriter {
public:
    explicit CWriter(const QTextDocument& document) : m_base(document.defaultFont()) {
        m_fonts << m_base.family();
    }

    QByteArray Run(const QTextDocument& document) {
        Frame(document.rootFrame());
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil ";
            Escape(out, m_fonts[i]);
            out += ";}";
        }
        out += "}\r\n{\\colortbl ;";
        for (const QColor& c : m_colors)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" +
                   QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) + ';';
        out += "}\r\n\\viewkind4" + m_body + "}\r\n";
        return out;
    }

private:
    int FontIndex(const QString& family) {
        qsizetype i = m_fonts.indexOf(family);
        if (i < 0) {
            m_fonts << family;
            i = m_fonts.size() - 1;
        }
        return int(i);
    }

    int ColorIndex(const QColor& c) {
        for (size_t i = 0; i < m_colors.size(); ++i)
            if (m_colors[i] == c) return int(i) + 1;
        m_colors.push_back(c);
        return int(m_colors.size());
    }

    void Frame(QTextFrame* frame) {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    Table(table);
                else
                    Frame(child);
            } else {
                Block(it.currentBlock(), false);
                m_body += "\\par\r\n";
            }
        }
    }

    // The blocks of a cell, those of any table inside it included, in reading order.
    static void CellBlocks(QTextFrame::iterator it, std::vector<QTextBlock>& out) {
        for (; !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child)) {
                    for (int r = 0; r < table->rows(); ++r)
                        for (int c = 0; c < table->columns(); ++c) {
                            const QTextTableCell cell = table->cellAt(r, c);
                            if (cell.row() == r && cell.column() == c)
                                CellBlocks(cell.begin(), out);
                        }
                } else {
                    CellBlocks(child->begin(), out);
                }
            } else {
                out.push_back(it.currentBlock());
            }
        }
    }

    void Table(QTextTable* table) {
        const int columns = table->columns();
        const int width = std::max(9000 / std::max(columns, 1), 400);
        for (int r = 0; r < table->rows(); ++r) {
            m_body += "\\trowd\\trgaph108";
            for (int c = 0; c < columns; ++c) m_body += "\\cellx" + QByteArray::number((c + 1) * width);
            m_body += "\r\n";
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                std::vector<QTextBlock> blocks;
                // A merged cell's text is written once, in the cell where the merge starts.
                if (cell.row() == r && cell.column() == c) CellBlocks(cell.begin(), blocks);
                if (blocks.empty()) m_body += "\\pard\\intbl\\ql ";
                for (size_t i = 0; i < blocks.size(); ++i) {
                    Block(blocks[i], true);
                    if (i + 1 < blocks.size()) m_body += "\\par\r\n";
                }
                m_body += "\\cell\r\n";
            }
            m_body += "\\row\r\n";
        }
    }

    void Block(const QTextBlock& block, bool inTable) {
        m_body += "\\pard";
        if (inTable) m_body += "\\intbl";
        const Qt::Alignment align = block.blockFormat().alignment();
        if (align & Qt::AlignHCenter)
            m_body += "\\qc";
        else if (align & Qt::AlignRight)
            m_body += "\\qr";
        else if (align & Qt::AlignJustify)
            m_body += "\\qj";
        else
            m_body += "\\ql";
        if (block.textList())
            m_body += "{\\pntext\\bullet\\tab}{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\bullet}}"
                      "\\fi-360\\li360";
        m_body += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat f = fragment.charFormat();
            const bool link = f.isAnchor() && !f.anchorHref().isEmpty();
            if (link) {
                QString href = f.anchorHref();
                href.replace('"', "%22");
                m_body += "{\\field{\\*\\fldinst HYPERLINK \"";
                Escape(m_body, href);
                m_body += "\"}{\\fldrslt ";
            }
            m_body += "{\\f" + QByteArray::number(FontIndex(Family(f, m_base)));
            const double points = f.fontPointSize() > 0 ? f.fontPointSize() : m_base.pointSizeF();
            m_body += "\\fs" + QByteArray::number(qRound(points * 2));
            if (f.fontWeight() >= QFont::Bold) m_body += "\\b";
            if (f.fontItalic()) m_body += "\\i";
            if (f.fontUnderline()) m_body += "\\ul";
            if (f.fontStrikeOut()) m_body += "\\strike";
            if (f.foreground().style() != Qt::NoBrush)
                m_body += "\\cf" + QByteArray::number(ColorIndex(f.foreground().color()));
            m_body += ' ';
            Escape(m_body, fragment.text());
            m_body += '}';
            if (link) m_body += "}}";
        }
    }

    const QFont m_base;
    QStringList m_fonts;
    std::vector<QColor> m_colors;
    QByteArray m_body;
};

} // namespace

QByteArray Write(const QTextDocument& document) {
    return CWriter(document).Run(document);
}

namespace {

// Where the characters of a group go.
enum class Dest {
    Text,       // the document
    FontTable,  // font names
    ColorTable, // colour entries
    FieldInst,  // a field's instruction (a link's address)
    Marker,     // a paragraph's list marker (bullet or number)
    Alternative // {\upr ...}: only its Unicode alternative {\*\ud ...} is read
};

struct State {
    int font = -1;
    int assocFont = -1; // \afN: the font of double-byte text under \dbch
    bool dbch = false;
    int halfPoints = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    int color = 0;
    int uc = 1;
    Dest dest = Dest::Text;
    QString href;

    bool SameLook(const State& o) const {
        return font == o.font && halfPoints == o.halfPoints && bold == o.bold &&
               italic == o.italic && underline == o.underline && strike == o.strike &&
               color == o.color && href == o.href;
    }
};

struct Font {
    QString name;
    int codePage = 0; // 0: the document's own code page
};

// Groups that hold no text for the reader: skipped whole and silently.
bool SilentDestination(const QByteArray& w) {
    static const char* const names[] = {
        "aftncn",    "aftnsep",    "aftnsepc",   "atnauthor",   "atndate",       "atnicn",
        "atnid",     "atnparent",  "atnref",     "atntime",     "atrfend",       "atrfstart",
        "author",    "background", "bkmkend",    "bkmkstart",   "blipuid",       "buptim",
        "category",  "colorschememapping",       "comment",     "company",       "creatim",
        "datafield", "datastore",  "defchp",     "defpap",      "do",            "doccomm",
        "docvar",    "ebcend",     "ebcstart",   "factoidname", "falt",          "fchars",
        "ffdeftext", "ffentrymcr", "ffexitmcr",  "ffformat",    "ffhelptext",    "ffl",
        "ffname",    "ffstattext", "file",       "filetbl",     "fldtype",       "fname",
        "fontemb",   "fontfile",   "formfield",  "ftncn",       "ftnsep",        "ftnsepc",
        "g",         "generator",  "gridtbl",    "hl",          "hlfr",          "hlinkbase",
        "hlloc",     "hlsrc",      "hsv",        "htmltag",     "info",          "keycode",
        "keywords",  "latentstyles", "lchars",   "levelnumbers", "leveltext",    "lfolevel",
        "linkval",   "list",       "listlevel",  "listname",    "listoverride",  "listoverridetable",
        "listpicture", "liststylename", "listtable", "lsdlockedexcept", "mailmerge", "manager",
        "mmathPr",   "nonshppict", "objalias",   "objclass",    "objdata",       "objname",
        "objsect",   "objtime",    "oldcprops",  "oldpprops",   "oldsprops",     "oldtprops",
        "operator",  "panose",     "password",   "passwordhash", "pgdsctbl",     "pn",
        "pnseclvl",  "pntxta",     "pntxtb",     "printim",     "private",       "propname",
        "protend",   "protstart",  "protusertbl", "revtbl",     "revtim",        "rsidtbl",
        "rxe",       "stylesheet", "subject",    "tc",          "template",      "themedata",
        "title",     "txe",        "userprops",  "wgrffmtfilter", "windowcaption", "writereservation",
        "writereservhash", "xe",   "xform",      "xmlattrname", "xmlattrvalue",  "xmlclose",
        "xmlname",   "xmlnstbl",   "xmlopen",    "sp",          "sn",            "sv",
        "mmath"};
    static const QSet<QByteArray> set = [] {
        QSet<QByteArray> s;
        for (const char* n : names) s.insert(n);
        return s;
    }();
    return set.contains(w);
}

// Groups of content that the editor cannot hold: skipped, and named to the learner because a
// save would drop them.
QString LostDestination(const QByteArray& w) {
    if (w == "pict" || w == "shppict") return QStringLiteral("图片");
    if (w == "object") return QStringLiteral("嵌入对象");
    if (w == "shp" || w == "shpgrp" || w == "shpinst") return QStringLiteral("图形");
    if (w == "header" || w == "headerl" || w == "headerr" || w == "headerf" || w == "footer" ||
        w == "footerl" || w == "footerr" || w == "footerf")
        return QStringLiteral("页眉和页脚");
    if (w == "footnote") return QStringLiteral("脚注");
    if (w == "annotation") return QStringLiteral("批注");
    return {};
}

// The Windows code page of a font character set; 0 for the document's own.
int CharsetCodePage(int charset) {
    switch (charset) {
    case 2: return 1252; // symbol fonts: their bytes are taken as they are
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

// Decoders by code page, made once each; Latin-1 where the platform cannot decode one.
class CDecoders {
public:
    QString Decode(int codePage, const QByteArray& bytes) {
        auto it = m_decoders.find(codePage);
        if (it == m_decoders.end()) it = m_decoders.emplace(codePage, Make(codePage)).first;
        QStringDecoder* decoder = it->second.get();
        if (!decoder) return QString::fromLatin1(bytes);
        decoder->resetState();
        return decoder->decode(bytes);
    }

private:
    static std::unique_ptr<QStringDecoder> Make(int cp) {
        QList<QByteArray> names;
        switch (cp) {
        case 936: names = {"GB18030", "GBK"}; break;
        case 932: names = {"windows-31j", "Shift_JIS"}; break;
        case 949: names = {"windows-949", "EUC-KR"}; break;
        case 950: names = {"windows-950", "Big5"}; break;
        case 1361: names = {"johab", "x-Johab"}; break;
        case 874: names = {"windows-874", "TIS-620"}; break;
        case 10000: names = {"macintosh", "x-mac-roman"}; break;
        case 65001: names = {"UTF-8"}; break;
        default:
            names = {"windows-" + QByteArray::number(cp), "cp" + QByteArray::number(cp),
                     "IBM" + QByteArray::number(cp)};
        }
        names << "windows-1252";
        for (const QByteArray& name : names) {
            auto decoder = std::make_unique<QStringDecoder>(name.constData());
            if (decoder->isValid()) return decoder;
        }
        return nullptr;
    }

    std::unordered_map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

// A link's address in a field instruction: HYPERLINK "url" (switches such as \l, a place
// inside the document, give none).
QString HyperlinkTarget(const QString& instruction) {
    const QString s = instruction.trimmed();
    if (!s.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) return {};
    qsizetype i = 9;
    bool local = false;
    while (i < s.size()) {
        while (i < s.size() && s[i].isSpace()) ++i;
        if (i >= s.size()) break;
        if (s[i] == '\\') {
            local = local || (i + 1 < s.size() && s[i + 1] == 'l');
            i += 2;
            continue;
        }
        QString token;
        if (s[i] == '"') {
            const qsizetype end = s.indexOf('"', i + 1);
            token = s.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? s.size() : end + 1;
        } else {
            const qsizetype start = i;
            while (i < s.size() && !s[i].isSpace()) ++i;
            token = s.mid(start, i - start);
        }
        return local ? QString() : token;
    }
    return {};
}

class CReader {
public:
    CReader(const QByteArray& bytes, QTextDocument& doc) : m_in(bytes), m_doc(doc) {}

    ReadResult Run() {
        ReadResult result;
        qsizetype start = 0;
        if (m_in.startsWith("\xEF\xBB\xBF")) start = 3;
        while (start < m_in.size() && std::isspace(static_cast<unsigned char>(m_in[start])))
            ++start;
        if (m_in.mid(start, 5) != "{\\rtf") return result;
        m_pos = start;
        // Reading is not an edit the learner could undo; nor does it fill the undo stack.
        const bool undo = m_doc.isUndoRedoEnabled();
        m_doc.setUndoRedoEnabled(false);
        m_doc.clear();
        m_cursor = QTextCursor(&m_doc);
        while (m_pos < m_in.size()) {
            const char c = m_in[m_pos++];
            if (c == '{') {
                OpenGroup();
            } else if (c == '}') {
                CloseGroup();
                if (m_stack.empty()) break; // what follows the document is not part of it
            } else if (c == '\\') {
                Control();
            } else if (c == '\r' || c == '\n') {
                continue;
            } else if (c == '\t') {
                Char('\t');
            } else if (static_cast<unsigned char>(c) >= 0x20 || c == 0) {
                if (c != 0) Byte(c);
            }
        }
        Flush();
        m_doc.setUndoRedoEnabled(undo);
        result.ok = true;
        result.unshown = m_unshown;
        return result;
    }

private:
    static constexpr size_t MaxDepth = 5000;
    static constexpr int MaxColumns = 63;
    // Qt rebuilds a table's grid after each added row, so a long table is read as several
    // tables of at most this many cells each.
    static constexpr int MaxTableCells = 1000;
    static constexpr int MaxListItems = 128;

    State& S() { return m_stack.back(); }

    // ---- groups ----

    void OpenGroup() {
        FlushBytes();
        if (m_stack.size() >= MaxDepth) {
            m_stack.push_back(m_stack.back());
            SkipRest();
            return;
        }
        m_stack.push_back(m_stack.empty() ? State{} : m_stack.back());
        m_groupStart = true;
        m_ignorable = false;
    }

    void CloseGroup() {
        if (m_stack.empty()) return;
        FlushBytes();
        const State closing = m_stack.back();
        const bool root = m_destRoots.size() && m_destRoots.back() == m_stack.size();
        if (root) {
            m_destRoots.pop_back();
            EndDestination(closing.dest);
        }
        m_stack.pop_back();
        m_groupStart = false;
        if (root && closing.dest == Dest::Marker && !m_literalMarker.isEmpty()) {
            const QString marker = m_literalMarker;
            m_literalMarker.clear();
            for (QChar ch : marker) Char(ch);
        }
    }

    void BeginDestination(Dest dest) {
        Flush();
        S().dest = dest;
        m_destRoots.push_back(m_stack.size());
        if (dest == Dest::FieldInst) m_fieldInst.clear();
        if (dest == Dest::Marker) m_marker.clear();
    }

    void EndDestination(Dest dest) {
        switch (dest) {
        case Dest::FontTable:
            if (!m_fontName.isEmpty()) EndFont();
            break;
        case Dest::FieldInst:
            m_fieldHref = HyperlinkTarget(m_fieldInst);
            break;
        case Dest::Marker: {
            QString marker = m_marker;
            marker.remove('\t');
            marker = marker.trimmed();
            const bool bullet = marker.isEmpty() || marker == QLatin1String("o") ||
                                (marker.size() == 1 && !marker[0].isLetterOrNumber());
            m_bullet = bullet;
            if (!bullet) m_literalMarker = marker + '\t';
            break;
        }
        default:
            break;
        }
    }

    // Skips the rest of the group just opened, whatever it holds, and closes it.
    void SkipRest() {
        int depth = 1;
        while (m_pos < m_in.size()) {
            const char c = m_in[m_pos++];
            if (c == '{') {
                ++depth;
            } else if (c == '}') {
                if (--depth == 0) break;
            } else if (c == '\\' && m_pos < m_in.size()) {
                if (std::isalpha(static_cast<unsigned char>(m_in[m_pos]))) {
                    bool hasParam = false;
                    qint64 param = 0;
                    const QByteArray word = ReadWord(hasParam, param);
                    if (word == "bin" && hasParam) SkipBinary(param);
                } else {
                    ++m_pos; // an escaped character; \'hh's digits are plain bytes here
                }
            }
        }
        m_stack.pop_back();
        m_groupStart = false;
    }

    void SkipBinary(qint64 count) {
        m_pos += qsizetype(std::clamp<qint64>(count, 0, m_in.size() - m_pos));
    }

    void Lose(const QString& what) {
        if (!m_unshown.contains(what)) m_unshown << what;
    }

    // ---- characters ----

    void Byte(char c) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return; // no text, as with \u
        if (static_cast<unsigned char>(c) < 0x80) {
            Char(QChar::fromLatin1(c));
            return;
        }
        m_groupStart = false;
        if (S().dest == Dest::ColorTable || S().dest == Dest::Alternative) return;
        Look();
        const int cp = ByteCodePage();
        if (!m_bytes.isEmpty() && cp != m_bytesCodePage) FlushBytes();
        m_bytesCodePage = cp;
        m_bytes += c;
    }

    int ByteCodePage() const {
        const State& s = m_stack.back();
        if (s.dest == Dest::FontTable) return m_entry.codePage ? m_entry.codePage : m_codePage;
        int font = s.font < 0 ? m_defaultFont : s.font;
        if (s.dbch && s.assocFont >= 0) font = s.assocFont;
        const auto it = m_fonts.constFind(font);
        return it != m_fonts.constEnd() && it->codePage ? it->codePage : m_codePage;
    }

    void Char(QChar c) {
        m_groupStart = false;
        FlushBytes();
        Append(QString(c));
    }

    void Append(const QString& text) {
        switch (S().dest) {
        case Dest::Text:
            Look();
            m_text += text;
            return;
        case Dest::FontTable:
            for (QChar c : text) {
                if (c == ';')
                    EndFont();
                else
                    m_fontName += c;
            }
            return;
        case Dest::ColorTable:
            if (text.contains(';')) {
                m_colors.push_back(QColor(m_red, m_green, m_blue));
                m_red = m_green = m_blue = 0;
            }
            return;
        case Dest::FieldInst:
            m_fieldInst += text;
            return;
        case Dest::Marker:
            m_marker += text;
            return;
        case Dest::Alternative:
            return;
        }
    }

    // Text in a new look ends the run written so far.
    void Look() {
        if (S().dest != Dest::Text) return;
        if (!m_text.isEmpty() || !m_bytes.isEmpty()) {
            if (m_runLook.SameLook(S())) return;
            Flush();
        }
        m_runLook = S();
    }

    // Decodes the bytes gathered so far; they belong to the current run (or destination).
    void FlushBytes() {
        if (m_bytes.isEmpty()) return;
        const QString text = m_decoders.Decode(m_bytesCodePage, std::exchange(m_bytes, {}));
        if (S().dest == Dest::Text)
            m_text += text;
        else
            Append(text);
    }

    void EndFont() {
        m_entry.name = m_fontName.trimmed();
        m_fonts[m_fontIndex] = m_entry;
        m_fontName.clear();
    }

    QTextCharFormat Format(const State& s) const {
        QTextCharFormat f;
        const QString family = m_fonts.value(s.font < 0 ? m_defaultFont : s.font).name;
        if (!family.isEmpty()) f.setFontFamilies({family});
        if (s.halfPoints > 0) f.setFontPointSize(s.halfPoints / 2.0);
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.strike);
        // Entry 0 of the colour table is the automatic colour.
        if (s.color > 0 && s.color < int(m_colors.size()))
            f.setForeground(m_colors[size_t(s.color)]);
        if (!s.href.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(s.href);
        }
        return f;
    }

    void Flush() {
        FlushBytes();
        if (m_text.isEmpty()) return;
        if (!m_paragraphStarted) StartParagraph();
        m_cursor.insertText(m_text, Format(m_runLook));
        m_text.clear();
    }

    // ---- paragraphs, lists and tables ----

    void StartParagraph() {
        m_paragraphStarted = true;
        if (m_intbl)
            EnterCell();
        else if (m_table)
            LeaveTable();
        if (m_joinWithTab) {
            // A cell beyond the widest row we keep: its text joins the last cell's.
            m_joinWithTab = false;
            m_cursor.insertText(QStringLiteral("\t"));
            return;
        }
        if (!m_blockFresh) m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        m_blockFresh = false;
        QTextBlockFormat block;
        block.setAlignment(m_align);
        m_cursor.setBlockFormat(block);
        if (m_bullet) {
            if (m_list && m_listItems < MaxListItems) {
                m_list->add(m_cursor.block());
                ++m_listItems;
            } else {
                QTextListFormat lf;
                lf.setStyle(QTextListFormat::ListDisc);
                m_list = m_cursor.createList(lf);
                m_listItems = 1;
            }
        } else {
            m_list = nullptr;
        }
    }

    void EndParagraph() {
        Flush();
        if (!m_paragraphStarted) StartParagraph();
        m_paragraphStarted = false;
    }

    void MoveToCell(int row, int column) {
        m_cursor = m_table->cellAt(row, column).lastCursorPosition();
        m_blockFresh = true;
        m_list = nullptr;
    }

    void EnterCell() {
        if (!m_table) {
            QTextTableFormat format;
            format.setCellPadding(2);
            format.setBorder(1);
            m_table = m_cursor.insertTable(1, 1, format);
            m_row = m_column = 0;
            m_tableCells = 1;
            m_cellPending = m_rowPending = false;
            MoveToCell(0, 0);
            return;
        }
        if (m_rowPending) {
            m_rowPending = m_cellPending = false;
            if (m_tableCells + m_table->columns() > MaxTableCells) {
                LeaveTable();
                EnterCell();
                return;
            }
            m_table->appendRows(1);
            m_tableCells += m_table->columns();
            ++m_row;
            m_column = 0;
            MoveToCell(m_row, 0);
        } else if (m_cellPending) {
            m_cellPending = false;
            if (m_column + 1 >= MaxColumns) {
                m_joinWithTab = true;
                return;
            }
            ++m_column;
            if (m_column >= m_table->columns()) {
                m_table->appendColumns(1);
                m_tableCells += m_table->rows();
            }
            MoveToCell(m_row, m_column);
        }
    }

    void LeaveTable() {
        m_table = nullptr;
        m_list = nullptr;
        m_rowPending = m_cellPending = m_joinWithTab = false;
        m_cursor.movePosition(QTextCursor::End);
        m_blockFresh = true; // the block that follows a table in the document
    }

    void EndCell() {
        Flush();
        m_intbl = true;
        if (!m_paragraphStarted) StartParagraph();
        m_paragraphStarted = false;
        m_cellPending = true;
    }

    void EndRow() {
        Flush();
        m_paragraphStarted = false;
        m_cellPending = false;
        if (m_table) m_rowPending = true;
    }

    // ---- control words ----

    QByteArray ReadWord(bool& hasParam, qint64& param) {
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && std::isalpha(static_cast<unsigned char>(m_in[m_pos])) &&
               m_pos - start < 32)
            ++m_pos;
        const QByteArray word = m_in.mid(start, m_pos - start);
        hasParam = false;
        param = 0;
        const qsizetype numStart = m_pos;
        if (m_pos < m_in.size() &&
            (m_in[m_pos] == '-' || std::isdigit(static_cast<unsigned char>(m_in[m_pos])))) {
            ++m_pos;
            while (m_pos < m_in.size() && std::isdigit(static_cast<unsigned char>(m_in[m_pos])))
                ++m_pos;
            const QByteArray digits = m_in.mid(numStart, std::min<qsizetype>(m_pos - numStart, 12));
            param = digits.toLongLong(&hasParam);
        }
        if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;
        return word;
    }

    void Control() {
        if (m_pos >= m_in.size()) return;
        const char c = m_in[m_pos];
        if (std::isalpha(static_cast<unsigned char>(c))) {
            bool hasParam = false;
            qint64 param = 0;
            const QByteArray word = ReadWord(hasParam, param);
            const bool groupStart = m_groupStart;
            m_groupStart = false;
            Word(word, hasParam, param, groupStart);
            return;
        }
        ++m_pos;
        switch (c) {
        case '\'':
            Hex();
            break;
        case '*':
            m_ignorable = true; // the group start holds until the destination's word
            break;
        case '~': Char(QChar(0x00A0)); break;
        case '-': Char(QChar(0x00AD)); break;
        case '_': Char(QChar(0x2011)); break;
        case '\\':
        case '{':
        case '}': Char(QChar::fromLatin1(c)); break;
        case '\n':
        case '\r':
            if (S().dest == Dest::Text) EndParagraph();
            break;
        default:
            break; // \| \: and other symbols of formulas and indexes
        }
    }

    void Hex() {
        int value = 0, digits = 0;
        while (digits < 2 && m_pos < m_in.size() &&
               std::isxdigit(static_cast<unsigned char>(m_in[m_pos]))) {
            value = value * 16 + QByteArray(1, m_in[m_pos]).toInt(nullptr, 16);
            ++m_pos;
            ++digits;
        }
        m_groupStart = false;
        if (digits == 0) return;
        Byte(char(value));
    }

    void Word(const QByteArray& w, bool hasParam, qint64 p64, bool groupStart) {
        const int p = int(std::clamp<qint64>(p64, -1000000, 1000000));
        if (groupStart) {
            if (StartsDestination(w)) return;
            if (m_ignorable) { // an ignorable destination we do not know
                SkipRest();
                return;
            }
        }
        if (w == "bin" && hasParam) {
            SkipBinary(p64);
            return;
        }
        if (S().dest == Dest::Alternative) return;
        if (w == "u" && hasParam) {
            const int code = p < 0 ? p + 65536 : p;
            // Control characters other than a tab are no text of a paragraph.
            if ((code >= 0x20 || code == '\t') && code <= 0xFFFF) Char(QChar(char16_t(code)));
            SkipFallback(S().uc);
            return;
        }
        State& s = S();
        if (s.dest == Dest::FontTable) {
            if (w == "f") {
                if (!m_fontName.isEmpty()) EndFont();
                m_fontIndex = p;
                m_entry = Font{};
            } else if (w == "fcharset") {
                if (!m_entry.codePage) m_entry.codePage = CharsetCodePage(p);
            } else if (w == "cpg") {
                m_entry.codePage = p;
            }
            return;
        }
        if (s.dest == Dest::ColorTable) {
            const int v = std::clamp(p, 0, 255);
            if (w == "red")
                m_red = v;
            else if (w == "green")
                m_green = v;
            else if (w == "blue")
                m_blue = v;
            return;
        }
        const bool on = !hasParam || p != 0;
        if (s.dest == Dest::Text && ParagraphWord(w, p)) return;
        if (Symbol(w)) return;
        if (w == "b")
            s.bold = on;
        else if (w == "i")
            s.italic = on;
        else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" ||
                 w == "ulth" || w == "ulwave")
            s.underline = on;
        else if (w == "ulnone")
            s.underline = false;
        else if (w == "strike")
            s.strike = on;
        else if (w == "f")
            s.font = p;
        else if (w == "af")
            s.assocFont = p;
        else if (w == "dbch")
            s.dbch = true;
        else if (w == "loch" || w == "hich")
            s.dbch = false;
        else if (w == "fs")
            s.halfPoints = std::clamp(p, 0, 3276);
        else if (w == "cf")
            s.color = p;
        else if (w == "uc")
            s.uc = std::clamp(p, 0, 10);
        else if (w == "plain") {
            const State kept = s;
            s = State{};
            s.uc = kept.uc;
            s.dest = kept.dest;
            s.href = kept.href;
        } else if (w == "deff")
            m_defaultFont = p;
        else if (w == "ansicpg")
            m_codePage = p > 0 ? p : 1252;
        else if (w == "mac")
            m_codePage = 10000;
        else if (w == "pc")
            m_codePage = 437;
        else if (w == "pca")
            m_codePage = 850;
    }

    // Handles a group's first word when it names a destination; true when it did.
    bool StartsDestination(const QByteArray& w) {
        const Dest parent = S().dest;
        if (parent == Dest::Alternative) {
            if (w == "ud")
                BeginDestination(Dest::Text);
            else
                SkipRest();
            return true;
        }
        if (w == "fonttbl") {
            BeginDestination(Dest::FontTable);
        } else if (w == "colortbl") {
            BeginDestination(Dest::ColorTable);
        } else if (w == "fldinst") {
            BeginDestination(Dest::FieldInst);
        } else if (w == "field") {
            m_fieldHref.clear();
            return false;
        } else if (w == "fldrslt") {
            Flush();
            S().href = m_fieldHref;
            m_fieldHref.clear();
        } else if (w == "pntext" || w == "listtext") {
            BeginDestination(Dest::Marker);
        } else if (w == "upr") {
            BeginDestination(Dest::Alternative);
        } else if (w == "nesttableprops") {
            // Ends a row of a table inside a cell: its cells' text stays in the cell, a row
            // a line.
            SkipRest();
            EndParagraph();
        } else if (const QString lost = LostDestination(w); !lost.isEmpty()) {
            Lose(lost);
            SkipRest();
        } else if (SilentDestination(w)) {
            SkipRest();
        } else {
            return false;
        }
        return true;
    }

    bool ParagraphWord(const QByteArray& w, int p) {
        if (w == "par" || w == "sect" || w == "page") {
            if (S().dest == Dest::Text) EndParagraph();
        } else if (w == "pard") {
            m_align = Qt::AlignLeft;
            m_bullet = false;
            m_intbl = false;
        } else if (w == "intbl") {
            m_intbl = true;
        } else if (w == "itap") {
            m_intbl = p > 0;
        } else if (w == "cell") {
            if (S().dest == Dest::Text) EndCell();
        } else if (w == "row") {
            if (S().dest == Dest::Text) EndRow();
        } else if (w == "nestcell") {
            Char('\t');
        } else if (w == "ql") {
            m_align = Qt::AlignLeft;
        } else if (w == "qc") {
            m_align = Qt::AlignHCenter;
        } else if (w == "qr") {
            m_align = Qt::AlignRight;
        } else if (w == "qj") {
            m_align = Qt::AlignJustify;
        } else {
            return false;
        }
        return true;
    }

    bool Symbol(const QByteArray& w) {
        static const QHash<QByteArray, char16_t> symbols = {
            {"line", 0x2028},      {"tab", '\t'},          {"bullet", 0x2022},
            {"emdash", 0x2014},    {"endash", 0x2013},     {"lquote", 0x2018},
            {"rquote", 0x2019},    {"ldblquote", 0x201C},  {"rdblquote", 0x201D},
            {"emspace", 0x2003},   {"enspace", 0x2002},    {"qmspace", 0x2005},
            {"zwj", 0x200D},       {"zwnj", 0x200C},       {"zwbo", 0x200B},
            {"lbr", 0x2028},       {"chpgn", 0},           {"ltrmark", 0},
            {"rtlmark", 0},        {"chftn", 0},           {"chdate", 0}};
        const auto it = symbols.constFind(w);
        if (it == symbols.constEnd()) return false;
        if (*it) Char(QChar(*it));
        return true;
    }

    // The fallback characters that follow \uN for readers without Unicode: plain
    // characters or \'hh escapes, up to the group's \uc count.
    void SkipFallback(int count) {
        while (count > 0 && m_pos < m_in.size()) {
            const char c = m_in[m_pos];
            if (c == '{' || c == '}') break;
            if (c == '\\') {
                if (m_pos + 1 < m_in.size() && m_in[m_pos + 1] == '\'') {
                    m_pos = std::min(m_pos + 4, m_in.size());
                    --count;
                    continue;
                }
                break;
            }
            if (c != '\r' && c != '\n') --count;
            ++m_pos;
        }
    }

    const QByteArray& m_in;
    qsizetype m_pos = 0;
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    std::vector<State> m_stack;
    std::vector<size_t> m_destRoots; // stack depths at which a destination began
    bool m_groupStart = false;
    bool m_ignorable = false;
    QStringList m_unshown;

    QHash<int, Font> m_fonts;
    Font m_entry;
    QString m_fontName;
    int m_fontIndex = 0;
    int m_defaultFont = 0;
    int m_codePage = 1252;
    CDecoders m_decoders;
    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;

    QString m_fieldInst, m_fieldHref;
    QString m_marker, m_literalMarker;

    QString m_text;
    State m_runLook;
    QByteArray m_bytes;
    int m_bytesCodePage = 1252;

    Qt::Alignment m_align = Qt::AlignLeft;
    bool m_bullet = false;
    bool m_intbl = false;
    bool m_paragraphStarted = false;
    bool m_blockFresh = true;
    QTextList* m_list = nullptr;
    int m_listItems = 0;

    QTextTable* m_table = nullptr;
    int m_row = 0, m_column = 0, m_tableCells = 0;
    bool m_rowPending = false, m_cellPending = false, m_joinWithTab = false;
};

void AppendFrame(QTextFrame* frame, QString& out, bool inCell);

void AppendBlock(const QTextBlock& block, QString& out) {
    for (QChar c : block.text()) {
        if (c == QChar(0x2028))
            out += '\n';
        else if (c != QChar(0xFFFC))
            out += c;
    }
}

void AppendTable(QTextTable* table, QString& out, bool inCell) {
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            if (c > 0) out += '\t';
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) continue;
            QString text;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (!text.isEmpty()) text += ' ';
                if (QTextFrame* child = it.currentFrame())
                    AppendFrame(child, text, true);
                else
                    AppendBlock(it.currentBlock(), text);
            }
            out += text;
        }
        out += inCell ? ' ' : '\n';
    }
}

void AppendFrame(QTextFrame* frame, QString& out, bool inCell) {
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(child))
                AppendTable(table, out, inCell);
            else
                AppendFrame(child, out, inCell);
        } else {
            AppendBlock(it.currentBlock(), out);
            out += inCell ? ' ' : '\n';
        }
    }
}

} // namespace

ReadResult ReadDocument(const QByteArray& bytes, QTextDocument& document) {
    return CReader(bytes, document).Run();
}

QString PlainText(const QTextDocument& document) {
    QString out;
    AppendFrame(document.rootFrame(), out, false);
    return out;
}

} // namespace kestrova::rtf
