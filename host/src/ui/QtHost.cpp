#include "ui/QtHost.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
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
    bool staleApp = false;              // made before the last reset
    std::unique_ptr<QWidget> main;
    QWidget* view = nullptr;  // child of main
};

// Kept to the end of the process: a QApplication destroyed by the exit handlers, after Qt's
// own statics, crashes.
QtState& state()
{
    static QtState* s = new QtState;
    return *s;
}

// The view takes its mouse events, as a viewport does, so they do not go on to the main window.
class ViewWidget : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
};

int qtArgc = 1;
char qtArg0[] = "mayahost";
char* qtArgv[] = {qtArg0, nullptr};

// After a reset the next use makes a new application, so a test can change Qt's scale setting
// (QT_SCALE_FACTOR) for the next main window. The old one lives until then: plug-ins that
// unload during the reset may still reach it.
struct ResetQt
{
    ResetQt()
    {
        addResetHook("qt", [] {
            QtState& s = state();
            s.view = nullptr;
            s.main.reset();
            s.batch = false;
            s.staleApp = s.app != nullptr;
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

QCoreApplication* ensureApplication()
{
    QtState& s = state();
    if (s.staleApp)
    {
        s.app.reset();
        s.staleApp = false;
    }
    if (!QCoreApplication::instance())
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        s.app = std::make_unique<QApplication>(qtArgc, qtArgv);
    }
    return QCoreApplication::instance();
}

bool applicationExists() { return QCoreApplication::instance() != nullptr && !state().staleApp; }

QWidget* mainWindow()
{
    QtState& s = state();
    if (s.batch) return nullptr;
    if (!s.main)
    {
        if (!qobject_cast<QApplication*>(ensureApplication())) return nullptr;
        s.main = std::make_unique<QWidget>();
        s.main->setObjectName("MayaWindow");
        s.main->resize(portWidth() + 200, portHeight() + 150);
        s.view = new ViewWidget(s.main.get());
        s.view->setObjectName(kModelPanel);
        s.view->setGeometry(100, 75, portWidth(), portHeight());
        s.main->winId();  // a native window, so windowHandle() is set
    }
    return s.main.get();
}

QWidget* viewWidget() { return state().main ? state().view : nullptr; }

double mainWindowPixelRatio()
{
    QWidget* w = mainWindow();
    QWindow* h = w ? w->windowHandle() : nullptr;
    return h ? h->devicePixelRatio() : 1.0;
}

} // namespace ui
} // namespace hostimpl
