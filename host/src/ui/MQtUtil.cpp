#include <maya/MQtUtil.h>

QWidget* MQtUtil::mainWindow() { return nullptr; }
int MQtUtil::dpiScale(int size) { return size; }
float MQtUtil::dpiScale(float size) { return size; }
