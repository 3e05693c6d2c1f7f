// LeakSanitizer suppressions of both test programs: Qt 5's offscreen platform does not free its
// screen objects when the QApplication that made them is destroyed, the host makes a new
// application after a reset (so a test can change QT_SCALE_FACTOR), and fontconfig keeps what
// Qt's font set-up allocated. The stacks through these libraries are one frame deep, so the
// suppressions name those libraries. The QScreen, cursor and other objects those leaks hold are
// reached only from them, and the sanitizer does not report what a suppressed leak reaches. No
// frame of Qt's own classes is named: QObject::QObject, say, is in the stack of every QObject's
// private data, which reaches the object itself, so it would hide a leaked tool or context too.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:libfontconfig.so\n";
}
