#include "ui/QtHost.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <memory>

#include "core/HostState.h"
#include "ui/Views.h"

namespace hostimpl {
namespace ui {

namespace {

struct QtState
{
    bool batch = false;
    std::unique_ptr<QApplication> app;  // only when the host made it
    std::unique_ptr<QWidget> main;
    QWidget* view = nullptr;  // child of main
};

QtState& state()
{
    static QtState s;
    return s;
}

int qtArgc = 1;
char qtArg0[] = "mayahost";
char* qtArgv[] = {qtArg0, nullptr};

// Each reset gives a new application, so a test can change Qt's scale setting
// (QT_SCALE_FACTOR) before the next main window is made.
struct ResetQt
{
    ResetQt()
    {
        addResetHook("qt", [] {
            QtState& s = state();
            s.view = nullptr;
            s.main.reset();
            s.app.reset();
            s.batch = false;
        });
    }
} resetQt;

} // namespace

bool batchMode() { return state().batch; }

void setBatchMode(bool batch)
{
    QtState& s = state();
    s.batch = batch;
    if (batch)
    {
        s.view = nullptr;
        s.main.reset();
    }
}

QWidget* mainWindow()
{
    QtState& s = state();
    if (s.batch) return nullptr;
    if (!s.main)
    {
        if (!QCoreApplication::instance())
        {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            s.app = std::make_unique<QApplication>(qtArgc, qtArgv);
        }
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
        s.main = std::make_unique<QWidget>();
        s.main->setObjectName("MayaWindow");
        s.main->resize(portWidth() + 200, portHeight() + 150);
        s.view = new QWidget(s.main.get());
        s.view->setObjectName(kModelPanel);
        s.view->setGeometry(100, 75, portWidth(), portHeight());
        s.main->winId();  // a native window, so windowHandle() is set
    }
    return s.main.get();
}

QWidget* viewWidget() { return mainWindow() ? state().view : nullptr; }

double mainWindowPixelRatio()
{
    QWidget* w = mainWindow();
    QWindow* h = w ? w->windowHandle() : nullptr;
    return h ? h->devicePixelRatio() : 1.0;
}

} // namespace ui
} // namespace hostimpl
