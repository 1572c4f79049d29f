// The RTF reader takes any bytes without crashing or hanging, and what it read writes back:
// reading what our writer wrote gives the same text again.
#include "library/Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    QTextDocument doc;
    QByteArray bytes("{\\rtf1 ");
    bytes.append(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!kestrova::rtf::Read(bytes, doc)) return 0;
    QTextDocument back;
    if (!kestrova::rtf::Read(kestrova::rtf::Write(doc), back) ||
        kestrova::rtf::PlainText(back) != kestrova::rtf::PlainText(doc))
        __builtin_trap();
    return 0;
}
