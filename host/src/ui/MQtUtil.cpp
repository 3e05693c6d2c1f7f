/*
 * Forwards the main window query to the host's Qt side, which returns null in batch mode.
 */
#include <maya/MQtUtil.h>

#include "ui/QtHost.h"

QWidget* MQtUtil::mainWindow() { return hostimpl::ui::mainWindow(); }
