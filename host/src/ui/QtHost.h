#pragma once
// The host's Qt side: a QApplication on Qt's offscreen platform, made when first needed, with a
// main window and the view's widget in it. In batch mode there is neither, as in Maya's batch.
class QCoreApplication;
class QWidget;

namespace hostimpl {
namespace ui {

// The application object, made on Qt's offscreen platform when there is none (batch mode too,
// as Maya's batch mode has one): tool contexts install event filters on it.
QCoreApplication* ensureApplication();
bool applicationExists();
bool batchMode();
void setBatchMode(bool batch);
// Null in batch mode.
QWidget* mainWindow();
// The view's widget, once the main window exists.
QWidget* viewWidget();
// 1 without a main window.
double mainWindowPixelRatio();

} // namespace ui
} // namespace hostimpl
