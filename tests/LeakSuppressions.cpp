// LeakSanitizer suppressions of both test programs: Qt 5's offscreen platform does not free its
// screen objects when the QApplication that made them is destroyed, the host makes a new
// application after a reset (so a test can change QT_SCALE_FACTOR), and fontconfig keeps what
// Qt's font set-up allocated. The stacks through these libraries are one frame deep, so the
// suppressions name those frames.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:libfontconfig.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:QObject::QObject\n";
}
