#pragma once
#include <maya/MApiNamespace.h>
#include <QtCore/QList>
#include <QtCore/QString>

class QWidget;

MAYA_NAMESPACE_OPEN

// Qt access to the host's interface.
class MQtUtil
{
public:
    // The host's main window; null in batch mode.
    static QWidget* mainWindow();
};

MAYA_NAMESPACE_CLOSE
