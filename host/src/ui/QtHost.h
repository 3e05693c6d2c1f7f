#pragma once
// The host's Qt side: a QApplication on Qt's offscreen platform, made when first needed, with a
// main window and the view's widget in it. In batch mode there is neither, as in Maya's batch.
class QWidget;

namespace hostimpl {
namespace ui {

bool batchMode();
void setBatchMode(bool batch);
// Null in batch mode.
QWidget* mainWindow();
QWidget* viewWidget();
// 1 without a main window.
double mainWindowPixelRatio();

} // namespace ui
} // namespace hostimpl
